#ifndef SHELLHELPERS_H
#define SHELLHELPERS_H

// Shared set-up of the shell tests: application names, icons, terminal
// settings, and a message-box answerer that records what was asked.

#include "app/tz740.h"
#include "link/tlinkcfg.h"
#include "source/resources.h"
#include "source/termsettings.h"
#include "tests/harness/emulink.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QStringList>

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
        TZ740::setBoxHook([this](QMessageBox *box) -> QAbstractButton * {
            BoxRecord r;
            r.icon = box->icon();
            r.title = box->windowTitle();
            r.text = box->text();
            for (QAbstractButton *b : box->buttons())
                r.buttons << b->text();
            seen.append(r);
            if (answers.isEmpty())
                return nullptr;
            const QString want = answers.takeFirst();
            for (QAbstractButton *b : box->buttons())
                if (b->text() == want)
                    return b;
            return nullptr;
        });
    }
    ~BoxAnswerer() { TZ740::setBoxHook(nullptr); }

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
