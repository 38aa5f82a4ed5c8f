/*
 * Shows the controller's descriptor and programming stamp from the configuration, and lets the
 * user edit just the description text. The constructor builds the value labels under object names,
 * and showConfiguration later finds them by those names and fills them. A check box unlocks the
 * editor, whose text slTxt holds to the size of the stored field. The close button runs slSave, so
 * closing that way writes the text back through saveRecord. In defaults mode storeRecord first
 * writes a fresh descriptor and stamp, then the empty text.
 */
#include "settings/device/wdevboard.h"

#include "app/textroom.h"
#include "app/tfitscroll.h"
#include "device/tdevcfg.h"
#include "device/tdevdsc.h"
#include "settings/common/inputsnapshot.h"
#include "settings/common/textlimit.h"
#include "settings/common/wsettingsform.h"
#include "source/accessmode.h"
#include "source/math/fields.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtEndian>

#include <cstring>

namespace {
// A dividing line across the window's room.
QFrame *boardLine(QWidget *parent)
{
    QFrame *line = createFormLine(parent);
    line->setFixedHeight(2);
    return line;
}

// A grid of captions and values: close to the window's edges, its columns a
// character apart.
QGridLayout *boardGrid(QWidget *w)
{
    QGridLayout *g = new QGridLayout(w);
    g->setContentsMargins(2, 2, 2, 0);
    g->setHorizontalSpacing(textGap(w));
    g->setVerticalSpacing(2);
    return g;
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
} // namespace

// The window works directly on the record's bytes, not on a copy. Without a record cfg is null:
// loading and storing then do nothing and the labels keep their dashes.
WDevBoard::WDevBoard(QWidget *parent, int winId, TDevCfg *record, int mode)
    : WDevCfgWin(parent, winId, mode), cfg(record ? record->data() : nullptr)
{
    setWindowIcon(QIcon(":/images/info.png"));
    // What the window shows scrolls where the window is smaller than it; the
    // line and the button row below stay in view.
    QWidget *body = new QWidget(this);
    QVBoxLayout *outer = new QVBoxLayout(body);
    outer->setContentsMargins(7, 2, 7, 2);
    outer->setSpacing(2);
    QWidget *shown = new QWidget();
    QVBoxLayout *v = new QVBoxLayout(shown);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    outer->addWidget(new TFitScroll(shown, body), 1);
    // The room of a grid's columns: the window's room less its margins and
    // the grid's own.
    const int w = WinWidth - 10 - 14 - 4;
    // Freezes a block at its preferred height, so that spare height goes to the editor, the one
    // widget added with a stretch. The block has to be filled before this call, since the hint is
    // taken once. addWidget also moves the block from body into the scrolled widget.
    auto fixed = [v](QWidget *x) {
        x->setFixedHeight(x->sizeHint().height());
        v->addWidget(x);
    };

    // Header: logo and title.
    QWidget *head = new QWidget(body);
    QGridLayout *hg = boardGrid(head);
    // The second column takes the remainder, so rounding loses no pixel: with w = 382 and a gap of
    // 7 the room is 375, split into 131 and 244.
    const int headRoom = w - hg->horizontalSpacing();
    hg->setColumnMinimumWidth(0, int(headRoom * 0.35));
    hg->setColumnMinimumWidth(1, headRoom - int(headRoom * 0.35));
    QLabel *logo = new QLabel(head);
    logo->setFixedSize(128, 58);
    logo->setFrameStyle(QFrame::Box | QFrame::Plain);
    logo->setPixmap(QPixmap(":/images/logo.png"));
    hg->addWidget(logo, 0, 0, Qt::AlignLeft);
    QLabel *title = new QLabel(tr("Контроллер") + " " + "Z-740", head);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 1);
    title->setFont(f);
    hg->addWidget(title, 0, 1, Qt::AlignCenter);
    fixed(head);
    fixed(boardLine(body));

    // Descriptor values: captions in columns 0 and 2, values right of them.
    const bool showHash = accessMode == ModeFirmware || accessMode == ModeService;
    QWidget *dsc = new QWidget(body);
    QGridLayout *dg = boardGrid(dsc);
    QStringList captions[2] = {{tr("Модель") + ":", tr("Сер. ном") + ".:", "BOOT " + tr("ПО") + ":",
                                "MCU " + tr("ПО") + ":", QStringLiteral("MCU UID:")},
                               {tr("Дата") + ":", QStringLiteral("MAC:")}};
    // Added only when it is shown, so that a missing row does not widen the caption column. It
    // then stands at index 5, which is read below under the same condition.
    if (showHash)
        captions[0] << "MCU " + tr("ПО") + " HASH:";
    // The columns take their share of the room, a caption column at least
    // its widest caption; the value columns share what is left.
    const int gap = dg->horizontalSpacing();
    // Four columns have three gaps between them. With a gap of 7 the room is 382 - 21 = 361, and
    // the caption columns start at 72 and 36 before their captions are measured.
    const int room = w - 3 * gap;
    int cols[4] = {int(room * 0.2), 0, int(room * 0.1), 0};
    for (int i = 0; i < 2; ++i)
        for (const QString &c : captions[i])
            cols[2 * i] = qMax(cols[2 * i], dsc->fontMetrics().horizontalAdvance(c));
    const int valueRoom = room - cols[0] - cols[2];
    // Multiplied before dividing to keep the integer result close. If the captions fit into 72 and
    // 36, 253 pixels are left: 253 * 15 / 70 gives 54, and the last column gets the other 199.
    cols[1] = valueRoom * 15 / 70;
    cols[3] = valueRoom - cols[1];
    for (int i = 0; i < 4; ++i)
        dg->setColumnMinimumWidth(i, cols[i]);
    // Makes a value label as wide as the columns it covers plus the gaps between them, less 2
    // pixels. With a gap of 7 and columns of 54, 36 and 199, a span of 3 gives 14 + 289 - 2 = 301.
    // The object name is what value() searches for, so it has to match the name used in
    // showConfiguration.
    auto valueLabel = [&](const char *name, int col, int span) {
        QLabel *l = new QLabel(QStringLiteral("-"), dsc);
        l->setObjectName(QLatin1String(name));
        // Keeps text from the record from being interpreted as markup.
        l->setTextFormat(Qt::PlainText);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        int width = (span - 1) * gap;
        for (int c = col; c < col + span; ++c)
            width += cols[c];
        l->setFixedWidth(width - 2);
        return l;
    };
    auto put = [&](int row, int col, const QString &label, QLabel *value, int span) {
        dg->addWidget(new QLabel(label, dsc), row, col, Qt::AlignLeft);
        dg->addWidget(value, row, col + 1, 1, span, Qt::AlignLeft);
        if (row > 0)
            dg->setRowMinimumHeight(row, 24);
    };
    put(0, 0, captions[0].at(0), valueLabel("model", 1, 1), 1);
    put(1, 0, captions[0].at(1), valueLabel("serial", 1, 1), 1);
    put(1, 2, captions[1].at(0), valueLabel("date", 3, 1), 1);
    put(2, 0, captions[0].at(2), valueLabel("boot", 1, 1), 1);
    put(2, 2, captions[1].at(1), valueLabel("mac", 3, 1), 1);
    put(3, 0, captions[0].at(3), valueLabel("sw", 1, 1), 1);
    put(3, 2, captions[1].at(0), valueLabel("swDate", 3, 1), 1);
    int row = 4;
    // Created in every mode because showConfiguration fills it without a check. Where it has no
    // row it is hidden, or it would lie unplaced over the grid.
    QLabel *hash = valueLabel("hash", 1, 3);
    if (showHash)
        put(row++, 0, captions[0].at(5), hash, 3);
    else
        hash->hide();
    // Follows the hash if there is one: row 5 with it, row 4 without.
    put(row, 0, captions[0].at(4), valueLabel("uid", 1, 3), 3);
    fixed(dsc);
    fixed(boardLine(body));

    // Programming date and time, and the description switch; the values
    // column takes what the widest caption leaves.
    QWidget *prog = new QWidget(body);
    QGridLayout *pg = boardGrid(prog);
    const QString progCaptions[3] = {tr("Дата программирования") + ":", tr("Время программирования") + ":",
                                     tr("Редактировать текст описания") + ":"};
    const int progRoom = w - pg->horizontalSpacing();
    int progCaption = int(progRoom * 0.55);
    // Measures just the captions that get a row: outside service mode the first two are left out
    // and the loop starts at the last.
    for (int i = accessMode == ModeService ? 0 : 2; i < 3; ++i)
        progCaption = qMax(progCaption, prog->fontMetrics().horizontalAdvance(progCaptions[i]));
    pg->setColumnMinimumWidth(0, progCaption);
    pg->setColumnMinimumWidth(1, progRoom - progCaption);
    QLabel *progDate = new QLabel(QStringLiteral("-"), prog);
    QLabel *progTime = new QLabel(QStringLiteral("-"), prog);
    progDate->setObjectName(QStringLiteral("progDate"));
    progTime->setObjectName(QStringLiteral("progTime"));
    int prow = 0;
    if (accessMode == ModeService) {
        pg->addWidget(new QLabel(progCaptions[0], prog), prow, 0, Qt::AlignLeft);
        pg->addWidget(progDate, prow++, 1, Qt::AlignLeft);
        pg->addWidget(new QLabel(progCaptions[1], prog), prow, 0, Qt::AlignLeft);
        pg->addWidget(progTime, prow, 1, Qt::AlignLeft);
        pg->setRowMinimumHeight(prow++, 24);
    } else {
        // Both labels still have to exist, since showConfiguration sets their texts in every mode
        // but defaults.
        progDate->hide();
        progTime->hide();
    }
    // Governs the editor alone; neither storeText nor writeDefaultHeader writes its state to the
    // record.
    editOn = new QCheckBox(prog);
    editOn->setFixedSize(20, 20);
    markNotStored(editOn);
    pg->addWidget(new QLabel(progCaptions[2], prog), prow, 0, Qt::AlignLeft);
    pg->addWidget(editOn, prow, 1, Qt::AlignLeft);
    if (prow > 0)
        pg->setRowMinimumHeight(prow, 24);
    fixed(prog);

    edit = new QTextEdit(body);
    // Pasted formatting is dropped, as the record holds plain text.
    edit->setAcceptRichText(false);
    edit->setReadOnly(true);
    edit->setContentsMargins(7, 5, 7, 5);
    v->addWidget(edit, 1);
    // Like fixed, but adds to the outer layout, outside the scrolled part.
    auto foot = [outer](QWidget *x) {
        x->setFixedHeight(x->sizeHint().height());
        outer->addWidget(x);
    };
    foot(boardLine(body));

    QWidget *row2 = new QWidget(body);
    QHBoxLayout *bl = new QHBoxLayout(row2);
    bl->setContentsMargins(0, 5, 0, 5);
    QPushButton *quit = new QPushButton(tr("Закрыть"), row2);
    quit->setFixedSize(75, 23);
    quit->setAutoDefault(false);
    bl->addWidget(quit, 0, Qt::AlignCenter);
    foot(row2);
    setWidget(body);

    connect(editOn, &QCheckBox::toggled, this, &WDevBoard::slEn);
    connect(edit, &QTextEdit::textChanged, this, &WDevBoard::slTxt);
    // There is no separate save button, so this one has to store the description before the window
    // closes.
    connect(quit, &QPushButton::clicked, this, &WDevBoard::slSave);

    // Stays last: loading needs the labels and the editor, and with the signals already connected
    // a loaded text passes through slTxt like a typed one.
    finishConstruction();
}

void WDevBoard::loadRecord()
{
    if (cfg)
        showConfiguration(cfg);
}

void WDevBoard::storeRecord()
{
    if (!cfg)
        return;
    // Goes first because it also clears the editor; storeText then writes the cleared text. In the
    // other order the old description would be stored.
    writeDefaultHeader(cfg);
    storeText(cfg);
}

// Gives null for an unknown name, and the callers use the result unchecked, so a renamed label has
// to be renamed in showConfiguration too.
QLabel *WDevBoard::value(const QString &name) const
{
    return findChild<QLabel *>(name);
}

// Fills the descriptor with what a TDevDsc built from null pointers hands out, then stamps the
// current date and time. The blocks are copied as bytes, so their offsets in the configuration
// need no particular alignment.
void WDevBoard::writeDefaultHeader(quint8 *c)
{
    TDevDsc dsc(nullptr, nullptr, nullptr);
    TDevDscHw hw;
    TDevDscSw sw;
    TDevDscUid uid;
    dsc.getHw(hw);
    dsc.getSw(sw);
    dsc.getUid(uid);
    std::memcpy(c + CfgMap::DscHwOffset, &hw, sizeof hw);
    std::memcpy(c + CfgMap::DscSwOffset, &sw, sizeof sw);
    std::memcpy(c + CfgMap::DscUidOffset, &uid, sizeof uid);
    quint8 *s = c + CfgMap::StampOffset;
    s[2] = 0;
    // 257 is 0x0101, so s[0] and s[1] both become 1. Byte s[3] is not written and keeps its value.
    qToLittleEndian<quint16>(257, s);
    // Read once, so that the date and the time belong to the same moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // The low byte comes first: 2000 is 0x07D0, giving s[4] = 0xD0 and s[5] = 0x07.
    qToLittleEndian<quint16>(quint16(now.date().year()), s + 4);
    s[6] = quint8(now.date().month());
    s[7] = quint8(now.date().day());
    s[8] = quint8(now.time().hour());
    s[9] = quint8(now.time().minute());
    s[10] = quint8(now.time().second());
    edit->clear();
}

// Turns year-month-day into day.month.year and drops what follows the first space: "2000-3-7
// 12:00" becomes "07.03.2000". A text whose date does not split into three numbers comes back
// whole, including the part after the space.
QString WDevBoard::swDateShown(const QString &text)
{
    const QString date = text.section(QLatin1Char(' '), 0, 0);
    const QStringList parts = date.split(QLatin1Char('-'));
    bool y = false, m = false, d = false;
    if (parts.size() == 3) {
        const int year = parts.at(0).toInt(&y);
        const int month = parts.at(1).toInt(&m);
        const int day = parts.at(2).toInt(&d);
        if (y && m && d)
            return twoDigits(day) + "." + twoDigits(month) + "." + QString::number(year);
    }
    return text;
}

void WDevBoard::showConfiguration(const quint8 *c)
{
    TDevDscHw hw;
    TDevDscSw sw;
    TDevDscUid uid;
    std::memcpy(&hw, c + CfgMap::DscHwOffset, sizeof hw);
    std::memcpy(&sw, c + CfgMap::DscSwOffset, sizeof sw);
    std::memcpy(&uid, c + CfgMap::DscUidOffset, sizeof uid);
    // Works on the local copies, so the descriptor object never points into the packed
    // configuration.
    TDevDsc dsc(&hw, &sw, &uid);
    value(QStringLiteral("model"))->setText(dsc.modelText());
    value(QStringLiteral("serial"))->setText(dsc.serialText());
    value(QStringLiteral("date"))->setText(dsc.dateText());
    value(QStringLiteral("boot"))->setText(dsc.bootText());
    value(QStringLiteral("mac"))->setText(dsc.macText());
    value(QStringLiteral("sw"))->setText(dsc.swText());
    value(QStringLiteral("swDate"))->setText(swDateShown(dsc.swDateText()));
    value(QStringLiteral("hash"))->setText(dsc.hashText());
    value(QStringLiteral("uid"))->setText(dsc.uidText());
    const quint8 *s = c + CfgMap::StampOffset;
    // Reads the stamp at the positions where writeDefaultHeader puts it: day in s[7], month in
    // s[6], year in s[4] and s[5].
    value(QStringLiteral("progDate"))->setText(twoDigits(s[7]) + "." + twoDigits(s[6]) + "."
                                               + QString::number(qFromLittleEndian<quint16>(s + 4)) + tr("г."));
    value(QStringLiteral("progTime"))->setText(twoDigits(s[8]) + tr("ч.") + twoDigits(s[9]) + tr("м.") + twoDigits(s[10]) + tr("с."));
    edit->setPlainText(strFromField(reinterpret_cast<const char *>(c + CfgMap::BoardTextOffset), TextSize));
}

void WDevBoard::slEn(bool on)
{
    edit->setReadOnly(!on);
}

// The description keeps to the field's bytes, cut between characters, so
// that what is stored is what the editor shows.
void WDevBoard::slTxt()
{
    const QString text = edit->toPlainText();
    const QString cut = utf8Prefix(text, TextSize);
    // The cut text is a prefix, so equal lengths mean that nothing was removed. This return also
    // ends the recursion: setPlainText below emits textChanged, and the second run finds a text
    // that fits.
    if (cut.size() == text.size())
        return;
    QTextCursor cursor = edit->textCursor();
    // Taken before the text is replaced, because setPlainText moves the cursor to the start. The
    // bound keeps the position inside the shortened text.
    const int pos = qMin(cursor.position(), cut.size());
    edit->setPlainText(cut);
    cursor = edit->textCursor();
    cursor.setPosition(pos);
    edit->setTextCursor(cursor);
}

void WDevBoard::storeText(quint8 *configuration)
{
    // saveRecord passes cfg on unchecked, so a window without a record ends here.
    if (!configuration)
        return;
    // Cut by UTF-8 bytes, not characters: in a field of 5 bytes, three Cyrillic letters of 2 bytes
    // would be reduced to two.
    strToField(utf8Prefix(edit->toPlainText(), TextSize), configuration + CfgMap::BoardTextOffset, TextSize);
}

// Replaces the inherited save, which would run storeRecord and so overwrite the descriptor and the
// stamp with defaults and clear the description. Here only the text is written, and it is never
// refused because slTxt has already fitted it.
bool WDevBoard::saveRecord()
{
    storeText(cfg);
    return true;
}
