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

signals:
    void sgClose(int winId);
    // A line for the main window's log panel.
    void sgLog(QString text);

public slots:
    // Asks the main window to close this window (emits sgClose).
    void slQuit();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Widens what the window shows where a text would be cut.
    void showEvent(QShowEvent *event) override;

    // Kind in bits 0-15, index in bits 16-23, group in bits 24-31.
    int winId;
};

#endif // WWINSUB_H
