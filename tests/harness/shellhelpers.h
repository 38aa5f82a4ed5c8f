#ifndef SHELLHELPERS_H
#define SHELLHELPERS_H

// Shared set-up of the shell tests: application names, icons, terminal
// settings, answers to the main window's message boxes and file dialogs,
// what a message box asks, and a message-box answerer that records it.

#include "app/tmodalscope.h"
#include "app/tz740.h"
#include "link/tlinkcfg.h"
#include "source/resources.h"
#include "source/termsettings.h"
#include "tests/harness/emulink.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <functional>

// Answers in place of the user to the dialogs the main window itself runs,
// through the one modal hook: a message box gets the button `box` returns
// (null: the default button), a file dialog the name `file` returns for
// (save, caption, start path, filters joined by ";;"). A kind without an
// answer function, and every dialog of another window, runs as it is.
using MainBoxAnswer = std::function<QAbstractButton *(QMessageBox *box)>;
using MainFileAnswer = std::function<QString(bool save, const QString &caption, const QString &start,
                                             const QString &filter)>;

struct MainDialogAnswers
{
    MainBoxAnswer box;
    MainFileAnswer file;

    static MainDialogAnswers &current()
    {
        static MainDialogAnswers answers;
        return answers;
    }

    static void install()
    {
        const MainDialogAnswers &a = current();
        if (!a.box && !a.file) {
            setModalHook(nullptr);
            return;
        }
        setModalHook([](TModalRequest &r) {
            const MainDialogAnswers &now = current();
            if (!qobject_cast<TZ740 *>(r.owner))
                return false;
            if (r.kind == TModalRequest::Box && now.box) {
                r.button = now.box(static_cast<QMessageBox *>(r.dialog));
                return true;
            }
            if (r.kind == TModalRequest::File && now.file) {
                r.fileName = now.file(r.save, r.caption, r.start, r.filters.join(QStringLiteral(";;")));
                return true;
            }
            return false;
        });
    }
};

inline void setMainBoxHook(MainBoxAnswer answer)
{
    MainDialogAnswers::current().box = std::move(answer);
    MainDialogAnswers::install();
}

inline void setMainFileHook(MainFileAnswer answer)
{
    MainDialogAnswers::current().file = std::move(answer);
    MainDialogAnswers::install();
}

// What a message box asks: its text, its buttons' texts, and the texts of
// its default and Escape buttons (empty: none).
struct BoxAsked
{
    QString text;
    QStringList buttons;
    QString defaultButton;
    QString escapeButton;
};

inline BoxAsked boxAsked(const QMessageBox *box)
{
    BoxAsked a{box->text(), {}, box->defaultButton() ? box->defaultButton()->text() : QString(),
               box->escapeButton() ? box->escapeButton()->text() : QString()};
    for (QAbstractButton *b : box->buttons())
        a.buttons << b->text();
    return a;
}

// The box's button with the text `text`, or null (the default button).
inline QAbstractButton *buttonWithText(const QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

struct BoxRecord
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QStringList buttons;
};

// Answers every box of the main window with the next queued button text
// (the default button when the queue is empty) and keeps a record of it.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        setMainBoxHook([this](QMessageBox *box) -> QAbstractButton * {
            BoxRecord r;
            r.icon = box->icon();
            r.title = box->windowTitle();
            r.text = box->text();
            for (QAbstractButton *b : box->buttons())
                r.buttons << b->text();
            seen.append(r);
            if (answers.isEmpty())
                return nullptr;
            return buttonWithText(box, answers.takeFirst());
        });
    }
    ~BoxAnswerer() { setMainBoxHook(nullptr); }

    QStringList texts() const
    {
        QStringList out;
        for (const BoxRecord &r : seen)
            out << r.text;
        return out;
    }

    QStringList answers;
    QList<BoxRecord> seen;
};

// Writes the settings file so that the next main window opens the remote
// link to an emulator on loopback at `port`.
inline bool writeEmulatorLink(quint16 port)
{
    TZ740 probe;
    const TLinkCfg cfg = remoteCfg(port);
    const int geometry[4] = {0, 0, 900, 600};
    const quint8 reserved[8] = {};
    return probe.writeIni(cfg, geometry, reserved, 8);
}

inline void shellInitApp()
{
    QCoreApplication::setOrganizationName(QStringLiteral("z740-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("tz740-1z10"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1.0"));
    initResources();
    TTermSettings::setGlobalPath(QStringLiteral(SHELL_FIXTURES "/service.ini"));
}

#endif // SHELLHELPERS_H
