#ifndef WWINSUB_H
#define WWINSUB_H

#include <QList>
#include <QMdiSubWindow>

class QCloseEvent;
class QString;
class QShowEvent;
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
    // list counts with its least size: its stock size hint is no need.
    void fitToContents();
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
    // the pages only for what their rows need.
    void fitTabWidgets(const QList<QWidget *> &inside);

protected:
    void closeEvent(QCloseEvent *event) override;
    // Widens what the window shows where a text would be cut.
    void showEvent(QShowEvent *event) override;

    // Kind in bits 0-15, index in bits 16-23, group in bits 24-31.
    int winId;
};

#endif // WWINSUB_H
