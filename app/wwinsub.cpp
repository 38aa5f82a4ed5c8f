#include "app/wwinsub.h"

#include "app/textroom.h"
#include "app/tfitscroll.h"
#include "app/winfit.h"
#include "app/tmodalscope.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QShowEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVariant>
#include <QWindowStateChangeEvent>

WWinSub::WWinSub(QWidget *parent, int winId, int width, int height)
    : QMdiSubWindow(nullptr, Qt::WindowFlags())
{
    setParent(parent);
    setCursor(Qt::ArrowCursor);
    setContentsMargins(0, 0, 0, 0);
    resize(width, height);
    // The least size the window asks for; no least size the area must
    // give: what the window holds scrolls where it gets less.
    setProperty("z740BuiltSize", QSize(width, height));
    // What follows the window's width (followWindowWidth) widens from here.
    setProperty("z740BuiltWidth", width);
    this->winId = winId;
    // The standard close key belongs to the main window's "Закрыть...": the
    // system menu's own close action would make it ambiguous, and then do
    // nothing, while a child window has the focus. The menu item stays.
    if (QMenu *menu = systemMenu()) {
        const QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
        for (QAction *act : menu->actions())
            for (const QKeySequence &key : act->shortcuts())
                if (closeKeys.contains(key)) {
                    act->setShortcuts(QList<QKeySequence>());
                    break;
                }
    }
}

void WWinSub::detach()
{
}

void WWinSub::closeEvent(QCloseEvent *event)
{
    event->ignore();
    emit sgClose(winId);
}

void WWinSub::showEvent(QShowEvent *event)
{
    QMdiSubWindow::showEvent(event);
    QMdiArea *area = mdiArea();
    if (area && area != watched.data()) {
        if (watched)
            watched->removeEventFilter(this);
        watched = area;
        area->installEventFilter(this);
    }
    fitTextRoom(this);
    placeNext = true;
    fitToContents();
}

namespace {
// Whether the area, not the window, sizes `w` now: maximised, minimised or
// rolled up to its title bar.
bool sizedByArea(const QMdiSubWindow *w)
{
    return (w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) || w->isShaded();
}
} // namespace

bool WWinSub::eventFilter(QObject *o, QEvent *event)
{
    if (event->type() == QEvent::Resize && o == watched.data())
        refitLater();
    return QMdiSubWindow::eventFilter(o, event);
}

void WWinSub::mousePressEvent(QMouseEvent *event)
{
    // A press on a minimised or maximised window's title bar (its restore
    // button) sizes nothing of the user's: the area gives that size.
    gestureFrom = sizedByArea(this) ? QSize() : size();
    QMdiSubWindow::mousePressEvent(event);
}

void WWinSub::mouseMoveEvent(QMouseEvent *event)
{
    QMdiSubWindow::mouseMoveEvent(event);
    if (event->buttons() & Qt::LeftButton)
        takeUserSize();
}

void WWinSub::mouseReleaseEvent(QMouseEvent *event)
{
    QMdiSubWindow::mouseReleaseEvent(event);
    takeUserSize();
    gestureFrom = QSize();
}

void WWinSub::keyPressEvent(QKeyEvent *event)
{
    // The keys of the system menu's "Размер" reach the window itself.
    gestureFrom = sizedByArea(this) ? QSize() : size();
    QMdiSubWindow::keyPressEvent(event);
    takeUserSize();
    gestureFrom = QSize();
}

void WWinSub::takeUserSize()
{
    if (!gestureFrom.isValid() || size() == gestureFrom || sizedByArea(this))
        return;
    // A frame dragged past the area's edge stops at it.
    QSize s = size();
    const QSize room = areaRoom();
    if (room.isValid())
        s = s.boundedTo(QSize(room.width() - x(), room.height() - y())).expandedTo(fitLeast);
    if (s != size())
        resize(s);
    gestureFrom = size();
    user = size();
    userNeed = fitNeed;
    userHolds = false;
    // What follows the window's width follows the user's size as well, and
    // what cannot stop at the edge comes inside.
    placeNext = true;
    refitLater();
}

void WWinSub::arrangeWindows(QMdiArea *area, bool tile)
{
    if (!area)
        return;
    // Cascaded, a window keeps its size: the area gives its own size hint.
    QList<QPair<QPointer<WWinSub>, QSize>> kept;
    for (QMdiSubWindow *s : area->subWindowList()) {
        WWinSub *w = qobject_cast<WWinSub *>(s);
        if (!w)
            continue;
        QSize was = w->size();
        if (sizedByArea(w))
            was = w->normalGeometry.isValid() ? w->normalGeometry.size() : QSize();
        kept.append({w, tile ? QSize() : was});
    }
    if (tile)
        tileWindows(area);
    else
        area->cascadeSubWindows();
    for (const auto &k : qAsConst(kept))
        if (k.first)
            k.first->takeArranged(k.second, tile);
}

void WWinSub::tileWindows(QMdiArea *area)
{
    // Side by side within the area's room (winTile), each window no smaller
    // than what must not scroll in it: its title bar and button row. A
    // minimised window stays so; a maximised one takes its tile.
    QList<QMdiSubWindow *> wins;
    QList<QSize> least;
    for (QMdiSubWindow *w : area->subWindowList()) {
        if (!w->isVisible() || w->isMinimized())
            continue;
        if (w->isMaximized() || w->isShaded())
            w->showNormal();
        wins << w;
        least << w->minimumSizeHint().expandedTo(w->minimumSize());
    }
    const QList<QRect> places = winTile(least, roomOf(area));
    for (int i = 0; i < wins.size() && i < places.size(); ++i)
        wins.at(i)->setGeometry(places.at(i));
}

void WWinSub::takeArranged(const QSize &kept, bool tiled)
{
    if (!isVisible() || sizedByArea(this))
        return;
    QSize s = (kept.isValid() ? kept : size()).expandedTo(fitLeast);
    const QSize room = areaRoom();
    if (room.isValid()) {
        // Past the area's right or bottom edge the window is as much smaller
        // as its least size allows, and moves in by the rest.
        s = s.boundedTo(QSize(room.width() - x(), room.height() - y())).expandedTo(fitLeast);
    }
    s = s.expandedTo(minimumSize()).boundedTo(maximumSize());
    user = s;
    userNeed = fitNeed;
    userHolds = tiled;
    if (s != size())
        resize(s);
    if (room.isValid()) {
        move(winFitPlace(pos(), size(), room));
        placedIn = room;
    }
    refitLater();
}

void WWinSub::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::WindowStateChange) {
        QMdiSubWindow::changeEvent(event);
        return;
    }
    const Qt::WindowStates sized = Qt::WindowMaximized | Qt::WindowMinimized;
    const Qt::WindowStates was = static_cast<QWindowStateChangeEvent *>(event)->oldState() & sized;
    const Qt::WindowStates now = windowState() & sized;
    // The area has not placed the window yet: this is where it was. (Taking
    // it to the area's size, Qt passes through the normal state again.)
    if (!was && now && !normalGeometry.isValid())
        normalGeometry = geometry();
    // A maximised window fills the area, whatever greatest size it has;
    // restored, it has that size again.
    const bool maximised = now & Qt::WindowMaximized;
    const QSize any(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (maximised && !(was & Qt::WindowMaximized) && maximumSize() != any) {
        normalMax = maximumSize();
        setMaximumSize(any);
    }
    // A size the state leaves (restored by a title bar button) is none the
    // user gave.
    if (was != now)
        gestureFrom = QSize();
    ++changingState;
    QMdiSubWindow::changeEvent(event);
    --changingState;
    if (!maximised && normalMax.isValid()) {
        setMaximumSize(normalMax);
        normalMax = QSize();
    }
    if (was && !now && normalGeometry.isValid()) {
        setGeometry(normalGeometry);
        normalGeometry = QRect();
        // The area may have become smaller meanwhile.
        placeNext = true;
    }
    // Activation changes the state as well: only a change of size counts.
    // Restored, what follows the window's width follows it at once, before
    // it can hold the window at the area's width.
    if (was != now) {
        if (!now && isVisible())
            fitToContents();
        else
            refitLater();
    }
}

void WWinSub::refitLater()
{
    if (refitQueued)
        return;
    refitQueued = true;
    QTimer::singleShot(0, this, [this] {
        refitQueued = false;
        if (isVisible())
            fitToContents();
    });
}

QSize WWinSub::roomOf(const QMdiArea *area)
{
    if (!area || !area->isVisible())
        return QSize();
    // The scroll bars show only while a window lies outside.
    QSize room = area->viewport()->size();
    if (area->verticalScrollBar()->isVisible())
        room.rwidth() += area->verticalScrollBar()->width();
    if (area->horizontalScrollBar()->isVisible())
        room.rheight() += area->horizontalScrollBar()->height();
    return room;
}

QSize WWinSub::areaRoom() const
{
    return roomOf(mdiArea());
}

void WWinSub::keepBuiltMinimum(QWidget *w, Qt::Orientations which)
{
    if (!w)
        return;
    w->setProperty("z740BuiltMin", w->minimumSize());
    w->setProperty("z740BuiltMax", w->maximumSize());
    w->setProperty("z740BuiltDir", int(which));
}

namespace {

// Puts the least and greatest size of `w` back to those it was built with,
// in the directions it was marked for; true when anything changed.
bool backToBuilt(QWidget *w)
{
    const QVariant min = markOf(w, "z740BuiltMin");
    if (!min.isValid())
        return false;
    const Qt::Orientations which(w->property("z740BuiltDir").toInt());
    const QSize max = w->property("z740BuiltMax").toSize();
    QSize lo = w->minimumSize(), hi = w->maximumSize();
    if (which & Qt::Horizontal) {
        lo.setWidth(min.toSize().width());
        hi.setWidth(max.width());
    }
    if (which & Qt::Vertical) {
        lo.setHeight(min.toSize().height());
        hi.setHeight(max.height());
    }
    if (lo == w->minimumSize() && hi == w->maximumSize())
        return false;
    w->setMinimumSize(lo);
    w->setMaximumSize(hi);
    return true;
}

// Lets the layouts under `top` (whose widgets are `inside`) take in what
// changed inside them. A layout request posted while the pending ones are
// handled waits for the next round, so a change deep inside (a statistics
// page's table) climbs one level a round: as many rounds as `top` is deep.
void settleLayouts(QWidget *top, const QList<QWidget *> &inside)
{
    int depth = 1;
    for (QWidget *w : inside) {
        int d = 0;
        for (QWidget *p = w; p && p != top; p = p->parentWidget())
            ++d;
        depth = qMax(depth, d);
    }
    for (int round = 0; round <= depth; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}
} // namespace

QSize WWinSub::pageRoom(QWidget *host)
{
    if (!host)
        return QSize();
    const QVariant kept = host->property("z740PageRoom");
    if (kept.isValid())
        return kept.toSize();
    const QSize room = host->contentsRect().size();
    host->setProperty("z740PageRoom", room);
    return room;
}

QList<QPair<QTabWidget *, int>> WWinSub::fitTabWidgets(const QList<QWidget *> &inside)
{
    QList<QPair<QTabWidget *, int>> wide;
    for (QWidget *w : inside) {
        QTabWidget *tabs = qobject_cast<QTabWidget *>(w);
        if (!tabs)
            continue;
        // A page is made as tall as its whole tab widget, tab bar included;
        // it asks only for what its rows need, the tab widget's own minimum
        // keeping the window's built size.
        // One with no rows of its own takes the room it has now, as it does
        // when shown (the fit goes on where the window then changes).
        QWidget *stack = tabs->currentWidget() ? tabs->currentWidget()->parentWidget() : nullptr;
        for (int i = 0; i < tabs->count(); ++i) {
            QWidget *page = tabs->widget(i);
            if (!page)
                continue;
            const int rows = page->layout() ? page->layout()->totalMinimumSize().height()
                                            : (stack ? stack->height() : page->minimumHeight());
            if (page->minimumHeight() > rows)
                page->setMinimumHeight(rows);
        }
        if (!tabs->isVisibleTo(this))
            continue;
        // A minimum set by hand hides the one of the tab widget's parts: the
        // shown page below the tab bar, and every tab in view. Where the
        // area is narrower than the tabs, the tab bar scrolls.
        QSize min = tabs->minimumSize();
        if (min.isNull())
            continue;
        min = min.expandedTo(tabs->minimumSizeHint());
        const int bare = min.width();
        min.setWidth(qMax(min.width(), tabs->tabBar()->sizeHint().width()));
        if (min.width() > bare) {
            tabs->setUsesScrollButtons(true);
            wide.append({tabs, bare});
        }
        if (min != tabs->minimumSize())
            tabs->setMinimumSize(min);
        // A tab widget built with a fixed size keeps no maximum below it.
        if (tabs->maximumWidth() < min.width() || tabs->maximumHeight() < min.height())
            tabs->setMaximumSize(tabs->maximumSize().expandedTo(min));
        holdTabs(tabs);
    }
    return wide;
}

void WWinSub::holdTabs(QTabWidget *tabs)
{
    // Each part raised here starts from its own size again at the next fit.
    for (QWidget *a = tabs->parentWidget(); a && a != this; a = a->parentWidget()) {
        QLayout *l = a->layout();
        if (!l)
            continue;
        l->invalidate();
        const QSize need = l->totalMinimumSize();
        QSize lo = a->minimumSize();
        if (lo.width() > 0)
            lo.setWidth(qMax(lo.width(), need.width()));
        if (lo.height() > 0)
            lo.setHeight(qMax(lo.height(), need.height()));
        const QSize hi = a->maximumSize().expandedTo(need);
        if (lo == a->minimumSize() && hi == a->maximumSize())
            continue;
        if (!a->property("z740BuiltMin").isValid())
            keepBuiltMinimum(a);
        a->setMaximumSize(hi);
        a->setMinimumSize(lo);
    }
}

WWinSub::Need WWinSub::measure(const QList<QWidget *> &following)
{
    // What earlier contents raised goes back to the built minimums; what the
    // contents hold now raises them again through the layouts.
    // A part of fixed size (a page) widened for its texts is fitted anew.
    // Every widget of the window, looked up once for all the steps below.
    const QList<QWidget *> inside = findChildren<QWidget *>();
    bool refit = false;
    for (QWidget *w : inside)
        refit |= backToBuilt(w) && w->minimumWidth() == w->maximumWidth();
    if (refit)
        fitTextRoom(this);
    const QList<QPair<QTabWidget *, int>> wide = fitTabWidgets(inside);
    // A text field or list asks for a stock size whatever it holds: while
    // the window is measured it asks for its least size only, and the room
    // it gets beyond that is what the window has to spare.
    QList<QPair<QWidget *, QSize>> stock;
    for (QWidget *c : inside) {
        QAbstractScrollArea *w = qobject_cast<QAbstractScrollArea *>(c);
        if (!w)
            continue;
        const bool stockHint = qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)
                               || qobject_cast<QAbstractItemView *>(w);
        if (!stockHint || w->sizeAdjustPolicy() != QAbstractScrollArea::AdjustIgnored || !w->isVisibleTo(this))
            continue;
        const QSize hint = w->minimumSizeHint();
        const QSize least(w->minimumWidth() > 0 ? w->minimumWidth() : hint.width(),
                          w->minimumHeight() > 0 ? w->minimumHeight() : hint.height());
        const QSize cap = least.expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
        if (cap == w->maximumSize())
            continue;
        stock.append({w, w->maximumSize()});
        w->setMaximumSize(cap);
    }
    // A view that asks for what it holds asks anew.
    for (QWidget *w : inside)
        if (TFitScroll *view = qobject_cast<TFitScroll *>(w))
            view->updateGeometry();
    settleLayouts(this, inside);
    Need n;
    n.need = property("z740BuiltSize").toSize();
    if (QLayout *l = layout()) {
        l->invalidate();
        l->activate();
        n.need = n.need.expandedTo(l->totalSizeHint()).expandedTo(l->totalMinimumSize());
        // Every tab in view is a wish the window may not have the room for:
        // narrower, the tab bar scrolls. What follows the window's width
        // outside the scrolling body (its button row) needs no more than
        // its own least width.
        QList<QPair<QWidget *, int>> lowered;
        for (QWidget *w : following) {
            const int least = followerLeast(w, this);
            if (least >= 0 && least < w->minimumWidth()) {
                lowered.append({w, w->minimumWidth()});
                w->setMinimumWidth(least);
            }
        }
        if (!wide.isEmpty() || !lowered.isEmpty()) {
            for (const auto &t : wide) {
                t.first->setMinimumWidth(t.second);
                holdTabs(t.first);
            }
            for (QWidget *w : inside)
                if (TFitScroll *view = qobject_cast<TFitScroll *>(w))
                    view->updateGeometry();
            settleLayouts(this, inside);
            l->invalidate();
            l->activate();
        }
        n.least = l->totalMinimumSize();
        for (const auto &f : qAsConst(lowered))
            f.first->setMinimumWidth(f.second);
    }
    for (const auto &s : qAsConst(stock))
        s.first->setMaximumSize(s.second);
    if (!stock.isEmpty())
        settleLayouts(this, inside);
    return n;
}

bool WWinSub::fitOnce(const QList<QWidget *> &following, const QSize &floor)
{
    const Need n = measure(following);
    fitNeed = n.need.expandedTo(floor);
    fitLeast = n.least;
    // A maximised or minimised window has the size the area gives it; a
    // minimised one left below or right of an area that became smaller
    // comes inside at once (the area lines them up again later).
    if (isMinimized()) {
        const QSize room = areaRoom();
        if (room.isValid() && !QRect(QPoint(0, 0), room).contains(geometry()))
            move(winFitPlace(pos(), size(), room));
    }
    bool resized = false;
    if (!sizedByArea(this)) {
        // Where the window was before it was maximised or minimised is
        // known only until it is back (the area may restore it itself).
        if (!changingState)
            normalGeometry = QRect();
        TWinFit f;
        f.need = n.need;
        f.held = floor;
        f.least = n.least;
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        f.bars = QSize(bar, bar);
        f.user = user;
        f.userNeed = userNeed;
        f.userHolds = userHolds;
        f.area = areaRoom();
        const QSize target = winFitSize(f).expandedTo(minimumSize()).boundedTo(maximumSize());
        resized = target != size();
        if (resized)
            resize(target);
        if (f.area.isValid() && (resized || placeNext || f.area != placedIn)) {
            const QPoint at = winFitPlace(pos(), size(), f.area);
            if (at != pos())
                move(at);
            placedIn = f.area;
        }
        placeNext = false;
        // Grown in steps, a part that paints its own background (a page's
        // view) may be left with the strip it grew by unpainted, the
        // document area showing through, until it is painted for itself:
        // each is.
        if (resized)
            for (QWidget *w : findChildren<QWidget *>())
                if (w->autoFillBackground() && w->isVisible())
                    w->update();
    }
    return resized;
}

void WWinSub::fitToContents()
{
    fit(true);
}

void WWinSub::growToContents()
{
    fit(false);
}

void WWinSub::fit(bool fresh)
{
    // What follows the window's width (followWindowWidth) asks for the width
    // it was built with while the window is measured, and follows it after.
    setProperty("z740FollowGrown", 0);
    QList<QWidget *> following;
    for (QWidget *w : findChildren<QWidget *>()) {
        if (markOf(w, "z740FollowsWidth").isValid() && w->isVisibleTo(this)) {
            following << w;
            w->setFixedWidth(w->property("z740FollowsWidth").toInt());
        }
    }
    // A part that takes the room it is given (a page as tall as its tab
    // widget) asks for less in a smaller window: the fit goes on until the
    // size it gives is the one its contents ask for there.
    // Fitted anew, the rounds follow what the contents need now; grown,
    // never less than they needed before.
    const QSize floor = fresh ? QSize() : heldNeed;
    for (int round = 0; round < 3 && fitOnce(following, floor); ++round) {
    }
    heldNeed = fitNeed;
    if (QLayout *l = layout()) {
        l->invalidate();
        l->activate();
    }
    setProperty("z740FollowGrown", qMax(0, width() - property("z740BuiltWidth").toInt()));
    if (!following.isEmpty()) {
        followWindowWidths(this);
        if (QLayout *l = layout()) {
            l->invalidate();
            l->activate();
        }
        // Each is placed at once in what holds it, which keeps its size.
        for (QWidget *w : qAsConst(following))
            if (QLayout *l = w->parentWidget() ? w->parentWidget()->layout() : nullptr) {
                l->invalidate();
                l->activate();
            }
    }
}

void WWinSub::slQuit()
{
    emit sgClose(winId);
}

QWidget *WWinSub::createGrid(QList<double> ratios)
{
    QWidget *grid = new QWidget(this);
    QGridLayout *layout = new QGridLayout();
    const int w = contentsRect().width() - 10;
    grid->setFixedWidth(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setCursor(Qt::ArrowCursor);
    grid->setLayout(layout);
    layout->setContentsMargins(2, 2, 2, 0);
    // A caption and its field a character apart.
    layout->setHorizontalSpacing(textGap(grid));
    layout->setVerticalSpacing(2);
    for (int i = 0; i < ratios.size(); ++i)
        layout->setColumnMinimumWidth(i, int(w * ratios.at(i)));
    return grid;
}

void WWinSub::addGridRow(QWidget *grid, const QString &label, QWidget *field)
{
    if (!grid)
        return;
    QGridLayout *layout = qobject_cast<QGridLayout *>(grid->layout());
    if (!layout)
        return;
    const int row = layout->rowCount();
    if (!label.isEmpty())
        layout->addWidget(new QLabel(label, grid), row, 0, Qt::AlignLeft);
    if (field)
        layout->addWidget(field, row, 1, Qt::AlignLeft);
    layout->setRowMinimumHeight(row, 20);
}

void WWinSub::addSeparator()
{
    addFixedWidget(separatorLine());
}

QBoxLayout *WWinSub::bodyColumn()
{
    QBoxLayout *box = qobject_cast<QBoxLayout *>(layout());
    if (!box) {
        // The document-area frame normally provides a vertical box; make one
        // if a derived window removed it.
        if (layout())
            delete layout();
        box = new QVBoxLayout();
        box->setContentsMargins(0, 0, 0, 0);
        setLayout(box);
    }
    if (body)
        return qobject_cast<QBoxLayout *>(body->widget()->layout());
    QWidget *column = new QWidget();
    QVBoxLayout *c = new QVBoxLayout(column);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(box->spacing());
    // The rows keep to the top, whatever height the window has.
    c->setAlignment(Qt::AlignTop);
    body = new TFitScroll(column, this);
    box->addWidget(body, 4);
    return c;
}

void WWinSub::addFixedWidget(QWidget *w)
{
    if (!w)
        return;
    const int h = w->sizeHint().height();
    w->setMinimumHeight(h);
    w->setMaximumHeight(h);
    QBoxLayout *box = bodyColumn();
    box->addWidget(w, 4);
    w->show();
    box->update();
}

void WWinSub::addFoot(QWidget *w)
{
    if (!w)
        return;
    bodyColumn();
    const int h = w->sizeHint().height();
    w->setMinimumHeight(h);
    w->setMaximumHeight(h);
    QBoxLayout *box = qobject_cast<QBoxLayout *>(layout());
    w->setParent(this);
    box->addWidget(w, 0);
    w->show();
    box->update();
}

QWidget *WWinSub::separatorLine()
{
    QFrame *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, 0, contentsRect().width() - 10, 2);
    return line;
}

QString WWinSub::askOpenFileName(const QString &caption, const QString &filter)
{
    return askFileName(this, TFileAsk::Open, caption, QString(), filter.split(QStringLiteral(";;")));
}
