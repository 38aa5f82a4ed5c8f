#ifndef TMODALSCOPE_H
#define TMODALSCOPE_H

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QDialog;
class QMessageBox;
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
// file dialog run with exec() or one of the static QFileDialog calls. The
// functions below declare it on the stack around the call, naming the window
// the dialog belongs to. While a loop runs, its window's code is still on the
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

// Every nested loop of the terminal runs through one of the three functions
// below, each inside a TModalScope of the window it belongs to.

// A dialog about to run, as the test hook sees it.
struct TModalRequest
{
    enum Kind { Box, Dialog, File };
    Kind kind = Box;
    QWidget *owner = nullptr;  // the window whose loop it is
    QDialog *dialog = nullptr; // Box (the QMessageBox) and Dialog
    // File: what is asked.
    bool save = false;
    QString caption;
    QString start;
    QStringList filters;
    // The answer of a hook that takes the request. Box: the button (null:
    // the default button); Dialog: QDialog::Accepted or Rejected; File: the
    // name (empty: none chosen) and the filter chosen (preset to the one the
    // dialog would show first). A box or dialog the hook or the program has
    // ended meanwhile answers as it was ended.
    QAbstractButton *button = nullptr;
    int result = 0;
    QString fileName;
    QString selectedFilter;
};

// A hook set here sees every request first, inside the scope, and answers
// in place of the user (it returns true), or lets the real dialog run (false).
// Null runs every dialog.
using TModalHook = std::function<bool(TModalRequest &request)>;
void setModalHook(TModalHook hook);

// Runs `box` modally; the button it was answered with, or null when it was
// closed without one.
QAbstractButton *runModalBox(QWidget *owner, QMessageBox *box);
// Runs `dialog` modally; what exec() returns.
int runModalDialog(QWidget *owner, QDialog *dialog);
// Completes a name given in a save dialog by the rule of the window that
// asks: `name` as the dialog reads it (a whole path), `suffix` that of the
// filter chosen (its first pattern's, "pcap" of "*.pcap"; empty for a
// pattern of any name). Returns the name of the file to write; a completed
// name completes to itself.
using TNameRule = std::function<QString(const QString &name, const QString &suffix)>;

// Asks for the name of a file to open or to save with the standard file
// dialog, parented to `owner`; `filters` are offered in order. Empty when
// none was chosen. `selectedFilter`, when given, presets the filter shown
// and receives the one chosen. A save dialog completes the name by `rule`
// (none given: a file name without a dot gets the chosen filter's suffix)
// before its own check for a file of that name, so that its one question
// about replacing a file names the file returned, the one to be written.
enum class TFileAsk { Open, Save };
QString askFileName(QWidget *owner, TFileAsk mode, const QString &caption, const QString &start,
                    const QStringList &filters, QString *selectedFilter = nullptr, const TNameRule &rule = nullptr);

#endif // TMODALSCOPE_H
