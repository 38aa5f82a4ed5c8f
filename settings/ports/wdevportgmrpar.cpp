/*
 * Edits the model number, detector and receive level of a transmitter port, and names the radio
 * while its number is being typed. The number is handled as 14 characters on screen but as 12 in
 * the block, without the leading "MD". Each change of the text runs through the decoder to refresh
 * the label, and storing decodes the number again to fill the radio parameter bytes.
 */
#include "settings/ports/wdevportgmrpar.h"

#include "settings/common/mycombobox.h"
#include "settings/ports/gmrmodel.h"
#include "settings/ports/portcfg.h"
#include "settings/ports/portwidgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <cstring>

namespace {
// GM transmitter block offsets.
constexpr int GmrRxLevelAt = 2;
constexpr int GmrNumberAt = 4;
// Six parameter bytes follow directly on the 12 number bytes at offsets 4-15.
constexpr int GmrParamsAt = 16;
constexpr int GmrNumberLength = 14; // typed, with the two leading characters
} // namespace

WDevPortGmrPar::WDevPortGmrPar(QWidget *parent, int level)
    : WDevPage(parent, level)
{
    QWidget *grid = createGrid({0.63, 0.37});
    const int w = portColumn1(grid);
    numberEdit = new QLineEdit(grid);
    numberEdit->setMaxLength(GmrNumberLength);
    numberEdit->setFixedSize(w, 20);
    numberEdit->setAlignment(Qt::AlignLeft);
    modelLabel = new QLabel(grid);
    modelLabel->setTextFormat(Qt::PlainText);
    modelLabel->setFixedSize(w, 20);
    modelLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    detectorBox = newPortCombo(grid, w, {{0, QStringLiteral("OFF")}, {1, QStringLiteral("VOX")}});
    rxLevelBox = new QSpinBox(grid);
    rxLevelBox->setFixedSize(70, 20);
    rxLevelBox->setAlignment(Qt::AlignRight);
    rxLevelBox->setRange(0, 255);
    addRow(grid, tr("Номер модели") + QStringLiteral(", MDMxxxxxxxxxxx:"), numberEdit);
    addRow(grid, tr("Модель радиостанции") + ":", modelLabel);
    addRow(grid, tr("Управление детектором сигнала") + ":", detectorBox);
    addRow(grid, tr("Уровень аудио RX") + QStringLiteral(", 0..255 :"), rxLevelBox);
    addSection(grid);
    connect(numberEdit, &QLineEdit::textChanged, this, &WDevPortGmrPar::chgModel);
    // A text of the wrong length puts the "not determined" wording into the label before any
    // number is set.
    chgModel(QStringLiteral("-"));
    setObjectName(tr("Параметры"));
}

void WDevPortGmrPar::chgModel(const QString &text)
{
    GmrModel m;
    // Only a complete number is decoded, and without its first two characters: "MDM25RHF9AN5AE" is
    // passed on as "M25RHF9AN5AE".
    if (text.size() == numberEdit->maxLength())
        m = decodeGmrModel(text.mid(2, 12).toLatin1());
    if (!m.known) {
        modelLabel->setText(tr("Модель не определена"));
        return;
    }
    QString shown = QStringLiteral("GM") + m.digits;
    if (!m.band.isEmpty())
        shown += m.band + tr("МГц");
    modelLabel->setText(shown);
}

bool WDevPortGmrPar::store(quint8 *block)
{
    const QString text = numberEdit->text();
    // The length is checked before the first write, so a refusal leaves the block untouched.
    if (text.size() != GmrNumberLength)
        return false;
    char *number = reinterpret_cast<char *>(block + GmrNumberAt);
    toLatin1Field(text.mid(2), number, 12);
    // The parameter bytes are replaced only for a number starting with "M25"; with another number
    // the block keeps the six bytes it had.
    if (std::memcmp(number, "M25", 3) == 0) {
        const GmrModel m = decodeGmrModel(QByteArray(number, 12));
        std::memcpy(block + GmrParamsAt, m.params.constData(), 6);
    }
    storeLe16(block + GmrRxLevelAt, quint16(rxLevelBox->value()));
    block[0] = quint8(detectorBox->currentValue());
    return true;
}

void WDevPortGmrPar::load(const quint8 *block)
{
    numberEdit->setText(QStringLiteral("MD") + fromLatin1Field(reinterpret_cast<const char *>(block + GmrNumberAt), 12));
    // Setting a text equal to the current one emits no signal, so the label is refreshed
    // explicitly.
    chgModel(numberEdit->text());
    detectorBox->setCurrentValue(block[0]);
    quint16 rx = loadLe16(block + GmrRxLevelAt);
    if (rx > 255) {
        // Loading corrects the record in place.
        rx = 255;
        // The block must be writable memory despite its const type. A level of 300 becomes 255
        // both here and in the box, without a save.
        storeLe16(const_cast<quint8 *>(block) + GmrRxLevelAt, rx);
    }
    rxLevelBox->setValue(rx);
}

void WDevPortGmrPar::setDefault()
{
    numberEdit->setText(QStringLiteral("MDM25RHF9AN5AE"));
    chgModel(numberEdit->text());
    detectorBox->setCurrentValue(1);
    rxLevelBox->setValue(120);
}

void WDevPortGmrPar::setModel(int model)
{
    Q_UNUSED(model);
    setDefault();
}
