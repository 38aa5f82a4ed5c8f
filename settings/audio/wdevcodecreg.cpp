/*
 * Edits a table of codec registers as two-digit hex fields. Codec::regRows fixes the labels,
 * register numbers and defaults, and its order is also that of the fields and of the record's byte
 * pairs. In each pair the register number comes first and the value second; load reads only the
 * values, while save writes both.
 */
#include "settings/audio/wdevcodecreg.h"

#include "app/textroom.h"
#include "device/tdevcfg.h"
#include "source/audio/codecregs.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>

WDevCodecReg::WDevCodecReg(QWidget *parent, int winId, TCodecRegsCfg *regs, int mode)
    : WDevCodecWin(parent, winId, nullptr, mode), record(regs)
{
    setWindowIcon(QIcon(":/images/codec.png"));
    QWidget *form = new QWidget(this);
    QGridLayout *grid = new QGridLayout(form);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(textGap(form));
    grid->setVerticalSpacing(5);
    const int width = contentsRect().width() - 10;
    const double ratios[7] = {0.15, 0.05, 0.15, 0.15, 0.15, 0.05, 0.3};
    for (int c = 0; c < 7; ++c)
        grid->setColumnMinimumWidth(c, int(width * ratios[c]));
    for (int i = 0; i < Codec::RegsPairs; ++i) {
        QLineEdit *f = new QLineEdit(form);
        f->setFixedSize(40, 20);
        f->setInputMask(QStringLiteral("HH"));
        f->setMaxLength(2);
        f->setText(QStringLiteral("00"));
        fields[i] = f;
        // Two registers share a row: index 5 goes to row 2, columns 4 to 6. Column 3 stays empty
        // as a gap.
        const int row = i / 2;
        const int col = (i % 2) * 4;
        grid->addWidget(new QLabel(QString::fromLatin1(Codec::regRows[i].label), form), row, col, Qt::AlignLeft);
        grid->addWidget(new QLabel(QStringLiteral("0x"), form), row, col + 1, Qt::AlignRight);
        grid->addWidget(f, row, col + 2, Qt::AlignLeft);
    }
    // The first two registers are shown but cannot be edited; they are still loaded and saved.
    fields[0]->setEnabled(false);
    fields[1]->setEnabled(false);
    addFixedWidget(form);
    addButtonRow(false);
    slDefault();
    finishConstruction();
}

void WDevCodecReg::slDefault()
{
    // Padded to two digits, so 10 is shown as 0A.
    for (int i = 0; i < Codec::RegsPairs; ++i)
        fields[i]->setText(QStringLiteral("%1").arg(Codec::regRows[i].value, 2, 16, QLatin1Char('0')).toUpper());
}

void WDevCodecReg::load(const TCodecRegsCfg *r)
{
    for (int i = 0; i < Codec::RegsPairs; ++i)
        fields[i]->setText(QStringLiteral("%1").arg(r->raw[2 * i + 1], 2, 16, QLatin1Char('0')).toUpper());
}

bool WDevCodecReg::save(TCodecRegsCfg *r)
{
    for (int i = 0; i < Codec::RegsPairs; ++i) {
        r->raw[2 * i] = Codec::regRows[i].reg;
        const QString text = fields[i]->text();
        quint8 v = 0;
        int shift = 0;
        // Reads the digits from the right, four bits each: for A5, 5 fills the low half and A the
        // high half. A single 7 gives 07, and an empty field gives 0.
        for (int k = text.size() - 1; k >= 0 && shift < 8; --k) {
            const int digit = QString(text.at(k)).toInt(nullptr, 16);
            v = quint8(v | digit << shift);
            shift += 4;
        }
        r->raw[2 * i + 1] = v;
    }
    return true;
}
