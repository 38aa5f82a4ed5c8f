#ifndef TMODALSCOPE_H
#define TMODALSCOPE_H

#include <QObject>

class QWidget;

// Emits sgIdle() when the last nested loop marked by TModalScope has
// returned. It is emitted from the code that ran the loop, still inside the
// window's handler: receivers connect with a queued connection.
class TModalNotifier : public QObject
{
    Q_OBJECT

signals:
    void sgIdle();

private:
    friend class TModalScope;
    void idle() { emit sgIdle(); }
};

// Marks a nested event loop of the terminal: a modal dialog, message box or
// file dialog run with exec() or one of the static QFileDialog / QMessageBox
// calls. It is declared on the stack around the call, naming the window the
// dialog belongs to. While a loop runs, its window's code is still on the
// stack below it: the main window then destroys no window a loop runs in,
// and replaces, drops or switches nothing that such code works on; it takes
// those steps once the last loop has returned.
class TModalScope
{
public:
    explicit TModalScope(QWidget *owner);
    ~TModalScope();
    TModalScope(const TModalScope &) = delete;
    TModalScope &operator=(const TModalScope &) = delete;

    // True while any nested loop runs.
    static bool active();
    // True while a loop runs that belongs to `w` or to a widget inside it.
    static bool runsIn(const QWidget *w);
    // Rejects every modal dialog shown on behalf of `w` (of any window when
    // `w` is null), so that their loops return.
    static void endDialogs(const QWidget *w);
    static TModalNotifier *notifier();
};

#endif // TMODALSCOPE_H
