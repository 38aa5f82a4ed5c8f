#include "app/textroom.h"

#include "app/wwinsub.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

// Width of the longest line of `text`.
int textWidth(const QFontMetrics &fm, const QString &text)
{
    int w = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

// A button text as drawn: "&x" shows x, "&&" shows "&".
QString drawnText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

void fitTexts(QWidget *top);

int labelShort(const QLabel *l)
{
    if (l->text().isEmpty() || l->wordWrap())
        return 0;
    const QString text = labelPlainText(l);
    int room = l->contentsRect().width() - 2 * l->margin();
    int indent = l->indent();
    if (indent < 0 && l->frameWidth() > 0)
        indent = l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0 && (l->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
        room -= indent;
    return textWidth(l->fontMetrics(), text) - room;
}

int buttonShort(QAbstractButton *b)
{
    const QString text = drawnText(b->text());
    if (text.isEmpty())
        return 0;
    const int need = textWidth(b->fontMetrics(), text) + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    QStyle *s = b->style();
    if (qobject_cast<QPushButton *>(b)) {
        const int frame = s->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) / 2
                          + s->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, b);
        return need - (b->width() - 2 * frame);
    }
    if (qobject_cast<QCheckBox *>(b))
        return need - s->subElementRect(QStyle::SE_CheckBoxContents, &opt, b).width();
    if (qobject_cast<QRadioButton *>(b))
        return need - s->subElementRect(QStyle::SE_RadioButtonContents, &opt, b).width();
    return 0;
}

int comboShort(QComboBox *c)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.iconSize = c->iconSize();
    // The label is drawn a pixel inside the field on either side.
    const int room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width() - 2;
    int need = 0;
    for (int i = 0; i < c->count(); ++i)
        need = qMax(need, c->fontMetrics().horizontalAdvance(c->itemText(i))
                              + (c->itemIcon(i).isNull() ? 0 : c->iconSize().width() + 4));
    return need - room;
}

int groupShort(QGroupBox *g)
{
    const QString text = drawnText(g->title());
    if (text.isEmpty())
        return 0;
    return g->fontMetrics().horizontalAdvance(text) - groupTitleRoom(g);
}

// A line edit shows its whole text (a masked one every place of its mask).
int lineEditShort(QLineEdit *e)
{
    const QString text = e->displayText();
    if (text.isEmpty())
        return 0;
    return e->fontMetrics().horizontalAdvance(text) + 1 - lineEditTextRect(e).width();
}

// Pixels the text of `w` lacks, 0 when it fits or `w` shows no text.
int shortOf(QWidget *w)
{
    if (QAbstractSpinBox *box = qobject_cast<QAbstractSpinBox *>(w)) {
        QLineEdit *e = box->findChild<QLineEdit *>();
        return e ? lineEditShort(e) : 0;
    }
    if (QLineEdit *e = qobject_cast<QLineEdit *>(w))
        return qobject_cast<QAbstractSpinBox *>(e->parentWidget()) ? 0 : lineEditShort(e);
    if (QLabel *l = qobject_cast<QLabel *>(w))
        return labelShort(l);
    if (QAbstractButton *b = qobject_cast<QAbstractButton *>(w))
        return buttonShort(b);
    if (QComboBox *c = qobject_cast<QComboBox *>(w))
        return comboShort(c);
    if (QGroupBox *g = qobject_cast<QGroupBox *>(w))
        return groupShort(g);
    return 0;
}

// Lets pending layout work run so that every geometry is current.
void settle(QWidget *top)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (top->layout())
        top->layout()->activate();
    for (QWidget *w : top->findChildren<QWidget *>())
        if (w->layout() && w->isVisibleTo(top))
            w->layout()->activate();
}

// Raises the least and greatest width of `w` to at least `width`.
void allowWidth(QWidget *w, int width)
{
    if (w->maximumWidth() < width)
        w->setMaximumWidth(width);
    if (w->minimumWidth() < width)
        w->setMinimumWidth(width);
}

// Widens `w` by `missing` pixels, and each enclosing widget up to `top` by as
// much where its layout then needs more room than it has. A layout may be
// short of room already where every text fits: it gets no more than `missing`.
void widen(QWidget *w, int missing, QWidget *top)
{
    allowWidth(w, w->width() + missing);
    for (QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
        int need;
        if (QLayout *l = a->layout()) {
            l->invalidate();
            need = l->totalMinimumSize().width();
        } else {
            need = a->minimumSizeHint().width();
        }
        const int width = qMin(need, qMax(a->width(), a->minimumWidth()) + missing);
        if (width > a->maximumWidth())
            a->setMaximumWidth(width);
        // A minimum set by hand hides the layout's own.
        if (a->minimumWidth() > 0 && a->minimumWidth() < width)
            a->setMinimumWidth(width);
        const bool placed = a != top && a->parentWidget() && a->parentWidget()->layout();
        if (!placed && a->width() < width)
            a->resize(width, a->height());
        if (a == top)
            break;
    }
}

int depthUnder(const QWidget *w, const QWidget *top)
{
    int d = 0;
    for (const QWidget *p = w; p && p != top; p = p->parentWidget())
        ++d;
    return d;
}

// Whether `w` is placed by its parent's layout (else by hand or by a widget
// of Qt's own, such as a tab widget placing its page stack).
bool placedByLayout(const QWidget *w)
{
    const QWidget *p = w->parentWidget();
    return p && p->layout() && p->layout()->indexOf(const_cast<QWidget *>(w)) >= 0;
}

// A tab page is made as tall as its whole tab widget; where its rows fit
// the room under the tab bar, it takes that room.
void fitPagesToTabs(QWidget *top)
{
    for (QTabWidget *tabs : top->findChildren<QTabWidget *>()) {
        if (!tabs->isVisibleTo(top))
            continue;
        QWidget *stack = tabs->currentWidget() ? tabs->currentWidget()->parentWidget() : nullptr;
        if (!stack)
            continue;
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget *page = tabs->widget(i);
            const int room = stack->height();
            if (page->minimumHeight() <= room)
                continue;
            const int need = page->layout() ? page->layout()->totalMinimumSize().height() : 0;
            if (need <= room)
                page->setMinimumHeight(room);
        }
    }
}

// Where a layout (or a tab widget's page) needs more room than its widget
// may take, the widget may take what is needed, and so on up to the window,
// which grows by what it lacks. Nothing grows where everything fits.
bool fitLayouts(QWidget *top)
{
    bool grew = false;
    fitPagesToTabs(top);
    settle(top);
    QList<QWidget *> all;
    for (QWidget *w : top->findChildren<QWidget *>())
        if (w->isVisibleTo(top) && !w->isWindow() && (w->layout() || qobject_cast<QTabWidget *>(w)))
            all << w;
    std::stable_sort(all.begin(), all.end(), [top](const QWidget *a, const QWidget *b) {
        return depthUnder(a, top) > depthUnder(b, top);
    });
    for (QWidget *w : all) {
        QSize need;
        if (QLayout *l = w->layout()) {
            l->invalidate();
            need = l->totalMinimumSize();
        } else if (QTabWidget *tabs = qobject_cast<QTabWidget *>(w)) {
            // The tab widget grows by what its page lacks in the room it
            // gives the page.
            QWidget *page = tabs->currentWidget();
            QWidget *stack = page ? page->parentWidget() : nullptr;
            if (!stack)
                continue;
            // The page stack as the tab widget places it (a widened page may
            // have stretched it for the moment).
            QEvent relayout(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(tabs, &relayout);
            const QSize pageMin(page->minimumWidth() > 0 ? page->minimumWidth() : page->minimumSizeHint().width(),
                                page->minimumHeight() > 0 ? page->minimumHeight()
                                                          : page->minimumSizeHint().height());
            // Only in the direction the page lacks room: the other keeps the
            // tab widget's own least size, not the size it has now.
            const QSize lack = (pageMin - stack->size()).expandedTo(QSize(0, 0));
            if (lack.isNull())
                continue;
            need = QSize(lack.width() > 0 ? tabs->width() + lack.width() : 0,
                         lack.height() > 0 ? tabs->height() + lack.height() : 0);
        }
        if (w->maximumWidth() < need.width())
            w->setMaximumWidth(need.width());
        if (w->maximumHeight() < need.height())
            w->setMaximumHeight(need.height());
        // A minimum set by hand hides the layout's own.
        if (w->minimumWidth() > 0 && w->minimumWidth() < need.width())
            w->setMinimumWidth(need.width());
        if (w->minimumHeight() > 0 && w->minimumHeight() < need.height())
            w->setMinimumHeight(need.height());
        if (!placedByLayout(w) && (w->width() < need.width() || w->height() < need.height())) {
            w->resize(w->size().expandedTo(need));
            grew = true;
        }
    }
    settle(top);
    const QSize need = top->minimumSizeHint();
    if (need.isValid() && (top->width() < need.width() || top->height() < need.height())) {
        // A document-area window that may be resized takes its size from its
        // fit, which follows right after: a least size set here would outlast
        // what needed it.
        if (!qobject_cast<WWinSub *>(top) || top->minimumSize() == top->maximumSize())
            top->setMinimumSize(top->minimumSize().expandedTo(need));
        top->resize(top->size().expandedTo(need));
        grew = true;
    }
    settle(top);
    return grew;
}

// Fits the widgets `top` shows now; a few rounds, as a widened grid may
// hand its room out unevenly at first.
void fitShown(QWidget *top)
{
    fitTexts(top);
    for (int round = 0; round < 4 && fitLayouts(top); ++round)
        fitTexts(top);
    followWindowWidths(top);
    settle(top);
    // A window resized while its layout waited to run keeps the old places
    // of its contents until the layout runs anew.
    if (top->layout()) {
        top->layout()->invalidate();
        top->layout()->activate();
    }
}

void fitTexts(QWidget *top)
{
    for (int round = 0; round < 16; ++round) {
        settle(top);
        QList<QPair<QWidget *, int>> cut;
        for (QWidget *w : top->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(top))
                continue;
            const int missing = shortOf(w);
            if (missing > 0)
                cut.append({w, missing});
        }
        if (cut.isEmpty())
            return;
        for (const auto &c : cut)
            widen(c.first, c.second, top);
    }
    settle(top);
}

// The item of followWindowWidth that carries the width `w` follows; null
// for a widget without a layout.
QSpacerItem *widthCarrier(QWidget *w)
{
    const QVariant at = markOf(w, "z740WidthCarrier");
    QLayoutItem *item = at.isValid() && w->layout() ? w->layout()->itemAt(at.toInt()) : nullptr;
    return item ? item->spacerItem() : nullptr;
}

} // namespace

void fitTextRoom(QWidget *top)
{
    if (!top || !top->isVisible())
        return;
    // Visiting the pages moves the focus off a page that hides; it comes back.
    QPointer<QWidget> focus = QApplication::focusWidget();
    fitShown(top);
    for (QTabWidget *tabs : top->findChildren<QTabWidget *>()) {
        if (!tabs->property("textRoomWatched").toBool()) {
            tabs->setProperty("textRoomWatched", true);
            QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [tabs] { refitTextRoom(tabs); });
        }
        if (!tabs->isVisibleTo(top) || tabs->count() < 2)
            continue;
        const int shown = tabs->currentIndex();
        const bool wasBlocked = tabs->blockSignals(true);
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown)
                continue;
            tabs->setCurrentIndex(i);
            fitShown(top);
        }
        tabs->setCurrentIndex(shown);
        tabs->blockSignals(wasBlocked);
    }
    settle(top);
    if (focus && focus->isVisible() && top->isAncestorOf(focus))
        focus->setFocus();
}

QVariant markOf(const QObject *o, const char *name)
{
    return o->dynamicPropertyNames().contains(name) ? o->property(name) : QVariant();
}

void followWindowWidths(QWidget *top)
{
    const int built = top->property("z740BuiltWidth").toInt();
    if (built <= 0)
        return;
    // As much as the window's fit widened them last (its width now may be
    // one the fit is about to change).
    const QVariant fitted = top->property("z740FollowGrown");
    const int grown = fitted.isValid() ? fitted.toInt() : qMax(0, top->width() - built);
    for (QWidget *w : top->findChildren<QWidget *>()) {
        const QVariant base = markOf(w, "z740FollowsWidth");
        if (!base.isValid() || !w->isVisibleTo(top))
            continue;
        int width = base.toInt() + grown;
        // Inside a scrolling part, never wider than its view: the part would
        // scroll for it.
        bool scrolls = false;
        for (QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
            if (QAbstractScrollArea *view = qobject_cast<QAbstractScrollArea *>(p->parentWidget())) {
                if (view->viewport() == p) {
                    width = qMax(base.toInt(), qMin(width, p->width()));
                    scrolls = true;
                }
            }
        // Outside one (a button row at the foot), it asks for that width
        // (its layout's width carrier), takes no more, and needs no more
        // than its own least: a window made narrower keeps it whole down to
        // that.
        const int least = scrolls ? width : qMin(width, followerLeast(w, top));
        if (QSpacerItem *carrier = widthCarrier(w)) {
            if (carrier->sizeHint().width() != width) {
                carrier->changeSize(width, 0, QSizePolicy::Preferred, QSizePolicy::Fixed);
                w->layout()->invalidate();
            }
        }
        if (w->maximumWidth() != width || w->minimumWidth() != least) {
            w->setMinimumWidth(least);
            w->setMaximumWidth(width);
        }
    }
}

int followerLeast(const QWidget *w, const QWidget *top)
{
    for (const QWidget *p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (const QAbstractScrollArea *view = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()))
            if (view->viewport() == p)
                return -1;
    if (!w->layout())
        return 0;
    return w->layout()->totalMinimumSize().width();
}

QString labelPlainText(const QLabel *l)
{
    QString text = l->text();
    if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    return text;
}

QStyleOptionGroupBox groupTitleOption(const QGroupBox *g)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    opt.textAlignment = g->alignment();
    return opt;
}

int groupTitleRoom(const QGroupBox *g)
{
    const QStyleOptionGroupBox opt = groupTitleOption(g);
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    return qMin(label.width(), g->width() - label.x());
}

QRect lineEditTextRect(const QLineEdit *e)
{
    // As the edit's paint computes it: the style's contents rectangle less
    // the text margins and the edit's own 2 pixels on either side.
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->contentsRect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (e->isReadOnly())
        opt.state |= QStyle::State_ReadOnly;
    opt.features = QStyleOptionFrame::None;
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins m = e->textMargins();
    r.adjust(m.left() + 2, m.top(), -m.right() - 2, -m.bottom());
    return r;
}

int textGap(const QWidget *w)
{
    return w->fontMetrics().horizontalAdvance(QLatin1Char('x'));
}

void followWindowWidth(QWidget *w)
{
    if (!w)
        return;
    w->setProperty("z740FollowsWidth", w->width());
    // A widget's size hint comes from its layout: an item of no height
    // there carries the width the widget follows, which its least width
    // does not include (the item shrinks to nothing).
    if (QLayout *l = w->layout()) {
        l->addItem(new QSpacerItem(w->width(), 0, QSizePolicy::Preferred, QSizePolicy::Fixed));
        w->setProperty("z740WidthCarrier", l->count() - 1);
    }
}


void refitTextRoom(QWidget *inside)
{
    QWidget *top = inside;
    while (top && !qobject_cast<QMdiSubWindow *>(top) && !top->isWindow())
        top = top->parentWidget();
    if (!top || !top->isVisible() || top->property("textRoomPending").toBool())
        return;
    top->setProperty("textRoomPending", true);
    QTimer::singleShot(0, top, [top] {
        top->setProperty("textRoomPending", false);
        if (!top->isVisible())
            return;
        fitShown(top);
        // What grew for its texts takes the window with it, within the
        // document area.
        if (WWinSub *sub = qobject_cast<WWinSub *>(top))
            sub->fitToContents();
    });
}
