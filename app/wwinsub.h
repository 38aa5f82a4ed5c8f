#ifndef WWINSUB_H
#define WWINSUB_H

#include <QList>
#include <QMdiSubWindow>
#include <QPair>
#include <QPointer>

class QCloseEvent;
class QEvent;
class QResizeEvent;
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
    void addFixedWidget(QWidget *w);

    // The name of a file to open, asked with the standard file dialog, whose
    // loop runs as a nested loop of this window (TModalScope); empty when
    // none was chosen.
    QString askOpenFileName(const QString &caption, const QString &filter);

    // Sizes the window to what it holds now: the size its contents ask for,
    // never below the size it was built with, and never past the visible
    // part of the document area; where the window must grow it first moves
    // left and up to stay inside. The minimums marked with keepBuiltMinimum
    // go back to their built values first, so that a window whose contents
    // shrank (another mode, emptied tables) shrinks as well. A text field or
    // list counts with its least size: its stock size hint is no need. A tab
    // bar asks for all its tabs, but where the area is narrower it scrolls.
    //
    // What the user did stands: a maximised or minimised window keeps the
    // size the area gives it, and a size the user gave (by dragging, or by
    // tiling or cascading the windows) is never taken back. From it the
    // window grows only as far as its contents come to need more than they
    // did when the user gave it, within the area, and returns to it when
    // they need less again.
    void fitToContents();

    // While one lives, the resizes of the window `w` (when it is one of
    // these windows) are the fit's own, not the user's.
    class FitScope
    {
    public:
        explicit FitScope(QWidget *w);
        ~FitScope();
        FitScope(const FitScope &) = delete;
        FitScope &operator=(const FitScope &) = delete;

    private:
        QPointer<WWinSub> sub;
    };
    // Marks the least and greatest size `w` has now (in the directions
    // given) as those fitToContents starts from: fitting may raise them for
    // what `w` holds at the time.
    static void keepBuiltMinimum(QWidget *w, Qt::Orientations which = Qt::Horizontal | Qt::Vertical);
    // The room of the pages made in `host` (a tab widget or what stands in
    // for it): its contents size when the first page was made in it. Every
    // later page gets the same room, however wide the host has grown since.
    static QSize pageRoom(QWidget *host);

signals:
    void sgClose(int winId);
    // A line for the main window's log panel.
    void sgLog(QString text);

public slots:
    // Asks the main window to close this window (emits sgClose).
    void slQuit();

private:
    // The tab widgets ask for what their shown page and their tabs need;
    // the pages only for what their rows need. Returns the tab widgets
    // that ask for the width of all their tabs, each with the width it
    // needs without them.
    QList<QPair<QTabWidget *, int>> fitTabWidgets(const QList<QWidget *> &inside);
    // What holds `tabs` with a minimum set by hand (a fixed height) takes
    // what its layout needs now.
    void holdTabs(QTabWidget *tabs);
    // The size of the window for contents that want `want` (within the
    // area) and need at least `least`, after what the user did.
    QSize sizeFor(const QSize &want, const QSize &least) const;
    // A resize that is neither the fit's nor the area's for a maximised or
    // minimised window: the user's size.
    void noteResize();
    // Fits the window once the event loop runs (one fit for many calls).
    void refitLater();

    int fitting = 0;        // FitScopes alive
    bool refitQueued = false;
    bool resizedInFit = false;
    bool placeInside = false; // the next fit moves the window inside the area
    QSize fitSize;          // the size the last fit left the window at
    QSize fitWant;          // what the contents wanted at the last fit
    QSize userSize;         // the size the user gave, invalid when none
    QSize userShort;        // how much less than fitWant the user chose
    QSize normalMax;        // the greatest size to restore, lifted while maximised

protected:
    void closeEvent(QCloseEvent *event) override;
    // Widens what the window shows where a text would be cut.
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Maximised, minimised or restored: the window fits what it holds into
    // the size it has then.
    void changeEvent(QEvent *event) override;

    // Kind in bits 0-15, index in bits 16-23, group in bits 24-31.
    int winId;
};

#endif // WWINSUB_H
