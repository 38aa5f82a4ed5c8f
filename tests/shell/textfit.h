/*
 * Estimates, in pixels, how much room a text needs and compares it with the room its widget leaves
 * for it. textFitProblems walks the root and its descendants and passes each visible one to the
 * check for its class. The checks work out a needed and an available width, from the style or from
 * fixed allowances, and hand both to check, which appends a line to the shared list when the need
 * is larger; labels also compare heights and append those lines themselves. The tree check changes
 * what it looks at: it leaves the tree expanded.
 */
#ifndef TEXTFIT_H
#define TEXTFIT_H

// Checks that every text a window shows is readable whole in the room it is
// given: labels, buttons, check and radio boxes, group box titles, tab titles,
// combo box items and tree items. Call it on a shown window (its layout must
// have run); it returns one line per text that does not fit, naming the
// widget, the text and both widths. Hidden widgets are not looked at: they
// show nothing.
//
//     const QStringList cut = textFitProblems(window);
//     QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace textfit {

// Climbs from the widget to its window and puts each parent in front, giving a path such as
// MainWindow/panel/QLabel; a widget without an object name goes by its class name.
inline QString who(const QWidget *w)
{
    QString path;
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        const QString name = p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                        : p->objectName();
        path = path.isEmpty() ? name : name + "/" + path;
        if (p->isWindow())
            break;
    }
    return path;
}

inline QString plain(QString text)
{
    // A mnemonic "&" is not drawn; "&&" is one "&".
    text.replace(QLatin1String("&&"), QString(QChar(0x1)));
    // The pairs have to be out of the way as U+0001 before the single ampersands go, or both
    // halves of a pair would be lost: "R&&D &x" becomes "R&D x".
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x1), QLatin1Char('&'));
    return text;
}

// The widest line of a text.
inline int widest(const QFontMetrics &fm, const QString &text)
{
    int w = 0;
    // horizontalAdvance measures a string as one line, so a text with line breaks is measured
    // piece by piece. An empty text gives 0.
    for (const QString &line : text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

inline void check(QStringList &out, const QWidget *w, const QString &what, const QString &text, int need,
                  int room)
{
    if (need > room)
        out << QStringLiteral("%1: %2 \"%3\" needs %4 px, has %5 px").arg(who(w), what, text).arg(need).arg(room);
}

inline void checkLabel(QStringList &out, const QLabel *l)
{
    if (l->text().isEmpty())
        return;
    // contentsRect leaves out the frame but not the label's margin, so the margin comes off on all
    // four sides here.
    QRect r = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    int indent = l->indent();
    // A negative indent means QLabel picks its own: half the width of an x when the label has a
    // frame, none otherwise.
    if (indent < 0 && l->frameWidth() > 0)
        indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0 && (l->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
        r.setWidth(r.width() - indent);
    const bool rich = l->textFormat() == Qt::RichText
                      || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    QString text = l->text();
    if (rich) {
        // Markup is not drawn, so its tags must not count towards the width; the document reduces
        // the text to its characters.
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    const QFontMetrics fm = l->fontMetrics();
    if (l->wordWrap()) {
        // Every word fits a line, and all the lines fit the height.
        for (const QString &word : text.split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            check(out, l, QStringLiteral("word of label"), word, fm.horizontalAdvance(word), r.width());
        // The 100000 is a height no label reaches, so that the width alone makes the text wrap and
        // the result is the full height needed.
        const int need = fm.boundingRect(QRect(0, 0, r.width(), 100000), Qt::TextWordWrap, text).height();
        if (need > r.height())
            out << QStringLiteral("%1: label \"%2\" needs %3 px of height, has %4 px")
                       .arg(who(l), text).arg(need).arg(r.height());
        return;
    }
    check(out, l, QStringLiteral("label"), text, widest(fm, text), r.width());
    const int lines = text.count(QLatin1Char('\n')) + 1;
    // The last line needs no spacing below it. With a height of 13, a spacing of 15 and a descent
    // of 3, three lines need 2 * 15 + 13 = 43 px; a label 40 px high still passes and one of 39 px
    // is reported.
    const int needH = lines == 1 ? fm.height() : fm.lineSpacing() * (lines - 1) + fm.height();
    // A line may lose a pixel or two of its descent; whole lines must show.
    if (needH - fm.descent() > r.height())
        out << QStringLiteral("%1: label \"%2\" needs %3 px of height, has %4 px")
                   .arg(who(l), text).arg(needH).arg(r.height());
}

inline void checkButton(QStringList &out, QAbstractButton *b)
{
    const QString text = plain(b->text());
    if (text.isEmpty())
        return;
    const QFontMetrics fm = b->fontMetrics();
    const int iconW = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    QStyle *s = b->style();
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (qobject_cast<QPushButton *>(b)) {
        // Counted once for each side: a margin of 6 and a frame of 1 give 6 / 2 + 1 = 4, so a
        // button 100 px wide leaves 92 for icon and text.
        const int frame = s->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) / 2
                          + s->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        check(out, b, QStringLiteral("button"), text, widest(fm, text) + iconW, b->width() - 2 * frame);
    } else if (qobject_cast<QCheckBox *>(b)) {
        const QRect r = s->subElementRect(QStyle::SE_CheckBoxContents, &opt, b);
        check(out, b, QStringLiteral("check box"), text, widest(fm, text) + iconW, r.width());
    } else if (qobject_cast<QRadioButton *>(b)) {
        const QRect r = s->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
        check(out, b, QStringLiteral("radio button"), text, widest(fm, text) + iconW, r.width());
    } else if (QToolButton *t = qobject_cast<QToolButton *>(b)) {
        if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
            return; // the text is only its tool tip
        check(out, b, QStringLiteral("tool button"), text, widest(fm, text), b->width() - 4);
    } else {
        check(out, b, QStringLiteral("button"), text, widest(fm, text) + iconW, b->width());
    }
}

inline void checkCombo(QStringList &out, QComboBox *c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.iconSize = c->iconSize();
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const QFontMetrics fm = c->fontMetrics();
    // Any item can become the current one, so all must fit the field, not just the one showing.
    for (int i = 0; i < c->count(); ++i) {
        const QString text = c->itemText(i);
        const int iconW = c->itemIcon(i).isNull() ? 0 : c->iconSize().width() + 4;
        check(out, c, QStringLiteral("combo item %1").arg(i), text, fm.horizontalAdvance(text) + iconW,
              field.width());
    }
}

inline void checkTree(QStringList &out, QTreeWidget *t)
{
    // Children of a collapsed item have no rectangle to measure. The layout is then run at once,
    // because the view may otherwise put it off.
    t->expandAll();
    t->doItemsLayout();
    const int room = t->viewport()->width();
    const QFontMetrics fm(t->font());
    const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
    for (QTreeWidgetItemIterator it(t); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (item->isHidden())
            continue;
        for (int col = 0; col < t->columnCount(); ++col) {
            const QString text = item->text(col);
            if (text.isEmpty() || t->isColumnHidden(col))
                continue;
            const QRect cell = t->visualItemRect(item);
            // The two section positions cancel in column 0 and leave the item's own left edge,
            // which moves right with its depth: 0 + (40 - 0) = 40. Other columns start at their
            // section.
            const int x = t->header()->sectionViewportPosition(col)
                          + (col == 0 ? cell.x() - t->header()->sectionViewportPosition(0) : 0);
            const int iconW = item->icon(col).isNull() ? 0 : t->iconSize().width() + 2 * margin;
            // A column that runs past the viewport counts just up to the viewport's edge: a 300 px
            // section at 0 in a 200 px viewport ends at 200.
            const int end = qMin(room, t->header()->sectionViewportPosition(col) + t->header()->sectionSize(col));
            check(out, t, QStringLiteral("tree item"), text,
                  fm.horizontalAdvance(text) + iconW + 2 * margin, end - x);
        }
    }
}

inline void checkGroup(QStringList &out, QGroupBox *g)
{
    const QString text = plain(g->title());
    if (text.isEmpty())
        return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The check box pushes the title along, so the style has to know of it before it is asked for
    // the label's rectangle.
    if (g->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    opt.textAlignment = g->alignment();
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    check(out, g, QStringLiteral("group title"), text, g->fontMetrics().horizontalAdvance(text),
          qMin(label.width(), g->width() - label.x()));
}

inline void checkTabs(QStringList &out, QTabBar *bar)
{
    if (bar->elideMode() == Qt::ElideNone && !bar->usesScrollButtons())
        return; // the tabs take the width their texts need
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = plain(bar->tabText(i));
        const int iconW = bar->tabIcon(i).isNull() ? 0 : bar->iconSize().width() + 4;
        check(out, bar, QStringLiteral("tab %1").arg(i), text,
              bar->fontMetrics().horizontalAdvance(text) + iconW, bar->tabRect(i).width() - 8);
    }
}

} // namespace textfit

inline QStringList textFitProblems(QWidget *root)
{
    QStringList out;
    QList<QWidget *> all = root->findChildren<QWidget *>();
    // findChildren does not return root itself; adding it lets a lone label or button be checked
    // as well.
    all.prepend(root);
    for (QWidget *w : all) {
        if (!w->isVisibleTo(root) && w != root)
            continue;
        if (QLabel *l = qobject_cast<QLabel *>(w))
            textfit::checkLabel(out, l);
        else if (QAbstractButton *b = qobject_cast<QAbstractButton *>(w))
            textfit::checkButton(out, b);
        else if (QComboBox *c = qobject_cast<QComboBox *>(w))
            textfit::checkCombo(out, c);
        else if (QTreeWidget *t = qobject_cast<QTreeWidget *>(w))
            textfit::checkTree(out, t);
        else if (QGroupBox *g = qobject_cast<QGroupBox *>(w))
            textfit::checkGroup(out, g);
        else if (QTabBar *tb = qobject_cast<QTabBar *>(w))
            textfit::checkTabs(out, tb);
    }
    return out;
}

#endif // TEXTFIT_H
