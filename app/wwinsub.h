#ifndef WWINSUB_H
#define WWINSUB_H

#include <QList>
#include <QMdiSubWindow>
#include <QPair>
#include <QPointer>
#include <QRect>

class QCloseEvent;
class QEvent;
class QBoxLayout;
class QKeyEvent;
class QMdiArea;
class QMouseEvent;
class QScrollArea;
class QString;
class QShowEvent;
class QTabWidget;
class QWidget;

// Base of every child window of the main window's document area. A child
// window never closes, hides or deletes itself: every close request becomes
// sgClose(winId), and the main window removes it, calls detach() once and
// deletes it through the event loop.
class WWinSub : public QMdiSubWindow
{
    Q_OBJECT

public:
    WWinSub(QWidget *parent, int winId, int width, int height);

    // Called once by the main window after it has forgotten the window and
    // before it schedules the deletion. Windows registered with the link
    // unregister here.
    virtual void detach();

    // Label-and-value grid: a fixed-width widget whose columns get the given
    // share of the window width as their minimum width.
    QWidget *createGrid(QList<double> ratios);
    static void addGridRow(QWidget *grid, const QString &label, QWidget *field);
    void addSeparator();
    // Fixes the height of `w` to its hint and adds it to the window's body:
    // a column that scrolls where the window is smaller than it.
    void addFixedWidget(QWidget *w);

    // The name of a file to open, asked with the standard file dialog, whose
    // loop runs as a nested loop of this window (TModalScope); empty when
    // none was chosen.
    QString askOpenFileName(const QString &caption, const QString &filter);

    // Sizes the window to what it holds now (winFitSize): the size its
    // contents ask for to show whole, never below the size it was built
    // with, or the size the user gave grown by as much as the contents came
    // to need more since; never past the room of the document area, where
    // the contents scroll instead (the button row stays in view). The same
    // contents give the same size. A window moves only to stay inside the
    // area: when it grew, when it is shown and when the area changed; one
    // larger than the area lies at its left or top edge. A maximised or
    // minimised window keeps the size the area gives it.
    //
    // The minimums marked with keepBuiltMinimum go back to their built
    // values first, so that a window whose contents shrank (another mode,
    // emptied tables) shrinks as well. A text field or list counts with its
    // least size: its stock size hint is no need. A tab bar asks for all its
    // tabs, but where the window is narrower it scrolls.
    void fitToContents();
    // After the contents changed on their own (a poll's reply): as
    // fitToContents, but what they needed since the last fit of the user's
    // acts still counts, so the window grows where they need more and
    // never gets smaller. The next fitToContents starts from what they
    // need then.
    void growToContents();

    // "Разместить все" (tile) or "Каскадом": the windows are arranged, each
    // keeps what it got as the user's size, within the area where its least
    // size allows. Tiled, they lie side by side wherever their least sizes
    // (title bar and button row) fit the area (winTile), their contents
    // scrolling in a tile smaller than them. Cascaded windows keep the size
    // they had.
    static void arrangeWindows(QMdiArea *area, bool tile);

    // Marks the least and greatest size `w` has now (in the directions
    // given) as those fitToContents starts from: fitting may raise them for
    // what `w` holds at the time.
    static void keepBuiltMinimum(QWidget *w, Qt::Orientations which = Qt::Horizontal | Qt::Vertical);
    // The room of the pages made in `host` (a tab widget or what stands in
    // for it): its contents size when the first page was made in it. Every
    // later page gets the same room, however wide the host has grown since.
    static QSize pageRoom(QWidget *host);

    // Adds `w` below the scrolling body (addFixedWidget): a button row that
    // stays in view however small the window is.
    void addFoot(QWidget *w);
    // A separator line as wide as the window was built, for addFoot.
    QWidget *separatorLine();

    // The size the user gave (a drag of the frame, tiling, cascading);
    // invalid when none.
    QSize userSize() const { return user; }

signals:
    void sgClose(int winId);
    // A line for the main window's log panel.
    void sgLog(QString text);

public slots:
    // Asks the main window to close this window (emits sgClose).
    void slQuit();

private:
    // What the contents ask for and the least they can do with.
    struct Need
    {
        QSize need;
        QSize least;
    };
    // `following`: what follows the window's width (followWindowWidth),
    // held at the width it was built with.
    Need measure(const QList<QWidget *> &following);
    // One round of fitToContents: measures and sizes the window, the
    // contents needing at least `floor`; true when its size changed.
    bool fitOnce(const QList<QWidget *> &following, const QSize &floor);
    // fitToContents (`fresh`) or growToContents.
    void fit(bool fresh);
    // The tab widgets ask for what their shown page and their tabs need;
    // the pages only for what their rows need. Returns the tab widgets
    // that ask for the width of all their tabs, each with the width it
    // needs without them.
    QList<QPair<QTabWidget *, int>> fitTabWidgets(const QList<QWidget *> &inside);
    // What holds `tabs` with a minimum set by hand (a fixed height) takes
    // what its layout needs now.
    void holdTabs(QTabWidget *tabs);
    // The room the document area gives its windows (as it is with no
    // scroll bar); invalid outside a shown area.
    QSize areaRoom() const;
    static QSize roomOf(const QMdiArea *area);
    // "Разместить все": each window that is not minimised gets its tile.
    static void tileWindows(QMdiArea *area);
    // The size the window has after a resize of the user's: taken as the
    // user's size when it changed since the act began.
    void takeUserSize();
    // Tiled or cascaded: the size the area gave is the user's; a tile
    // holds whatever the contents come to need.
    void takeArranged(const QSize &kept, bool tiled);
    // Fits the window once the event loop runs (one fit for many calls).
    void refitLater();
    // The scrolling column of addFixedWidget, made on first use.
    QBoxLayout *bodyColumn();

    bool refitQueued = false;
    int changingState = 0;   // the area is changing the window's state
    bool placeNext = false;  // the next fit moves the window inside the area
    // The area whose size the window follows. Held as a plain object: the
    // area's events still reach the filter while it is being destroyed, when
    // it is no longer a QMdiArea.
    QPointer<QObject> watched;
    QSize placedIn;          // the area's room when the window was last placed
    QSize fitNeed;           // what the contents needed at the last fit
    QSize heldNeed;          // the most they needed since the user's last act
    QSize fitLeast;          // the least they could do with then
    QSize user;              // the size the user gave, invalid when none
    QSize userNeed;          // fitNeed when the user gave it
    bool userHolds = false;  // the user's size is a tile (TWinFit::userHolds)
    QSize gestureFrom;       // the size as a press or key of the user's began
    QRect normalGeometry;    // where the window was before it was maximised or minimised
    QSize normalMax;         // the greatest size to restore, lifted while maximised
    QPointer<QScrollArea> body; // the scrolling column's view

protected:
    void closeEvent(QCloseEvent *event) override;
    // Widens what the window shows where a text would be cut.
    void showEvent(QShowEvent *event) override;
    // A press, drag or key on the frame (the window's own events: its
    // contents take theirs): a size it leaves is the user's.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The document area's resizes.
    bool eventFilter(QObject *o, QEvent *event) override;
    // Maximised or minimised, the window keeps where it was; restored, it
    // is there again, fitted to what it holds.
    void changeEvent(QEvent *event) override;

    // Kind in bits 0-15, index in bits 16-23, group in bits 24-31.
    int winId;
};

#endif // WWINSUB_H
