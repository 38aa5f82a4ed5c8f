// Shared pieces of the oscilloscope and trace window tests: the window under
// test on a link of its own, reply messages as the link hands them over,
// finding widgets, and answering the modal dialogs a window opens.
#ifndef TOOLHELPERS_H
#define TOOLHELPERS_H

#include "link/tlink.h"
#include "link/tlinkmsg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// A tool window in an MDI area on a link of its own, as the main window
// holds it: a test class makes the link and the area with renew() from
// init(), the window with add(), and ends all three with release() from
// cleanup().
template <class Win>
class ToolWindowRig
{
public:
    void renew(int mode)
    {
        release();
        link.reset(new TLink(nullptr, mode, nullptr));
        area.reset(new QMdiArea);
    }
    Win *add(Win *window)
    {
        w = window;
        area->addSubWindow(w);
        return w;
    }
    // The window leaves the link before the area and the link go.
    void release()
    {
        if (w) {
            w->detach();
            delete w;
            w = nullptr;
        }
        area.reset();
        link.reset();
    }

    std::unique_ptr<TLink> link;
    std::unique_ptr<QMdiArea> area;
    Win *w = nullptr;
};

// Reply message: status, little-endian header, payload.
inline QByteArray toolMsg(int module, int kind, int index, const QByteArray &payload, int status = LinkReplyOk)
{
    const TLinkHeader h{quint16(module), quint8(index), quint8(kind), 0, quint16(payload.size())};
    return QByteArray(1, char(status)) + QByteArray(reinterpret_cast<const char *>(&h), sizeof h) + payload;
}

inline QString textOf(const QGroupBox *g) { return g->title(); }
template <typename T>
QString textOf(const T *w) { return w->text(); }

// The child of type T showing `text` (a group box: as its title).
template <typename T>
T *childWithText(QWidget *w, const QString &text)
{
    const QList<T *> all = w->findChildren<T *>();
    for (T *c : all)
        if (textOf(c) == text)
            return c;
    return nullptr;
}

// Answers the modal dialogs that open while it lives, in order: a file
// dialog gets the next name (an empty name cancels it), typed after choosing
// the next of `filters` as a user does (an empty one keeps the dialog's
// choice); a message box is answered Ok (or Yes) and its text kept.
class DialogAnswers : public QObject
{
public:
    explicit DialogAnswers(const QStringList &names = QStringList(), const QStringList &filters = QStringList())
    {
        for (const QString &n : names)
            fileNames.enqueue(n);
        for (const QString &f : filters)
            filterChoices.enqueue(f);
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this] { poll(); });
        timer.start();
    }

    QStringList boxTexts;
    QStringList dialogCaptions;
    QStringList dialogFilters;
    int dialogs = 0;
    // Buttons for the next message boxes that have them, in order.
    QQueue<QMessageBox::StandardButton> boxAnswers;
    // Runs while each file dialog is open, before it is answered: what
    // happens around a dialog that waits for its user.
    std::function<void()> whileOpen;
    // How a file dialog is answered. Set: as a user does, the name typed
    // into the dialog's folder without that folder and the dialog's own
    // button pressed, so that the dialog completes the name and asks its
    // own questions (answered from boxAnswers; after a "No" the user
    // cancels the dialog). Not set: the whole path typed and the dialog
    // closed with what it reads back.
    bool asUser = false;
    // As a user, with the whole path typed into the name field, not the
    // name into its folder.
    bool wholePath = false;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal == last) {
            // A file dialog that did not take its answer yet.
            if (qobject_cast<QFileDialog *>(modal) && answeredAt.elapsed() > 50)
                answer(static_cast<QFileDialog *>(modal));
            return;
        }
        if (QFileDialog *d = qobject_cast<QFileDialog *>(modal)) {
            if (d == lastFile) {
                // Back from a question of its own that was not answered
                // "Yes": the user gives up.
                last = d;
                d->reject();
                return;
            }
            last = d;
            lastFile = d;
            ++dialogs;
            dialogCaptions << d->windowTitle();
            dialogFilters << d->nameFilters().join(QStringLiteral(";;"));
            name = fileNames.isEmpty() ? QString() : fileNames.dequeue();
            const QString filter = filterChoices.isEmpty() ? QString() : filterChoices.dequeue();
            if (!filter.isEmpty())
                chooseFilter(d, filter);
            if (whileOpen)
                whileOpen();
            answer(d);
        } else if (QMessageBox *b = qobject_cast<QMessageBox *>(modal)) {
            last = b;
            boxTexts << b->text();
            // The next queued answer, else Ok, or Yes to replacing a file
            // that exists.
            if (!boxAnswers.isEmpty() && b->button(boxAnswers.head()))
                b->button(boxAnswers.dequeue())->click();
            else if (QAbstractButton *ok = b->button(QMessageBox::Ok))
                ok->click();
            else if (QAbstractButton *yes = b->button(QMessageBox::Yes))
                yes->click();
        }
    }

    // Picks `filter` in the dialog's list as a user does, with a key from
    // the next entry: the dialog hears of the choice as of the user's.
    static void chooseFilter(QFileDialog *d, const QString &filter)
    {
        QComboBox *list = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        const int to = list ? list->findText(filter) : -1;
        if (to < 0 || list->count() < 2) {
            d->selectNameFilter(filter);
            return;
        }
        const bool up = to == 0;
        list->setCurrentIndex(up ? 1 : to - 1);
        QKeyEvent key(QEvent::KeyPress, up ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(list, &key);
    }

    void answer(QFileDialog *d)
    {
        answeredAt.start();
        if (name.isEmpty()) {
            d->reject();
            return;
        }
        const QFileInfo typed(name);
        QLineEdit *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (asUser) {
            if (!wholePath)
                d->setDirectory(typed.absolutePath());
            if (edit)
                edit->setText(wholePath ? typed.absoluteFilePath() : typed.fileName());
            QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
            return;
        }
        // The whole path typed into the name field, as a user may do; the
        // dialog is closed only when it reads it back, else tried again.
        const QString path = typed.absoluteFilePath();
        if (edit)
            edit->setText(path);
        const QString back = d->selectedFiles().value(0);
        if (back == path)
            static_cast<QDialog *>(d)->done(QDialog::Accepted);
    }

    QQueue<QString> fileNames;
    QQueue<QString> filterChoices;
    QString name;
    QElapsedTimer answeredAt;
    QPointer<QWidget> last;
    QPointer<QFileDialog> lastFile;
    QTimer timer;
};

#endif // TOOLHELPERS_H
