// Window factory, closing and evaluation of child windows, access modes.

#include "app/tz740.h"

#include "app/tmodalscope.h"
#include "app/wservice.h"
#include "app/winfo.h"
#include "app/wwinsub.h"
#include "device/tcfgmeaning.h"
#include "device/tdevcfg.h"
#include "device/wdevtaskfw.h"
#include "device/wdevtaskrd.h"
#include "device/wdevtaskwd.h"
#include "link/tlink.h"
#include "reports/general/wdevreportgeneral.h"
#include "reports/general/wlinkreportgeneral.h"
#include "reports/net/wdevreportdecch.h"
#include "reports/net/wdevreportenet.h"
#include "reports/net/wdevreportenetch.h"
#include "reports/net/wdevreporthnet.h"
#include "reports/net/wdevreporthnetch.h"
#include "reports/net/wlinkreporthnet.h"
#include "reports/net/wlinkreporthnetch.h"
#include "reports/port/wdevreportport.h"
#include "settings/audio/wdevcodecinp.h"
#include "settings/audio/wdevcodecout.h"
#include "settings/audio/wdevcodecouth.h"
#include "settings/audio/wdevcodecreg.h"
#include "settings/audio/wdevdecoder.h"
#include "settings/audio/wdevencoder.h"
#include "settings/audio/wdevrecorder.h"
#include "settings/common/wdevcfgwin.h"
#include "settings/device/wdevboard.h"
#include "settings/device/wdevphy.h"
#include "settings/device/wdevuser.h"
#include "settings/net/wdevnetarp.h"
#include "settings/net/wdevnetch.h"
#include "settings/net/wdevnetdhcp.h"
#include "settings/net/wdevnetmux.h"
#include "settings/ports/wdevport.h"
#include "tools/wdevoscilloscope.h"
#include "tools/wdevtrace.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidgetItem>

#include <cstring>
#include <memory>

TLinkPort *TZ740::linkPort() const
{
    if (portInPlace)
        return portInPlace;
    return devLink;
}

quint16 TZ740::portModeWord(int index) const
{
    if (index > 1 || !devCfg)
        return 0x0908;
    const quint8 *port = devCfg->data() + CfgMap::PortOffset + CfgMap::PortSize * index;
    return quint16(port[1] << 8 | port[0]);
}

void TZ740::slWinOpen(int winId)
{
    if (WWinSub *open = winMap.value(winId, nullptr)) {
        // An ended device task stays for the user to read; asking for the
        // task again starts it anew in its place.
        const WDevTask *task = dynamic_cast<const WDevTask *>(open);
        if (!task || !task->isFinished()) {
            mdiArea->setActiveSubWindow(open);
            return;
        }
        slWinClose(winId);
    }
    const int kind = winIdKind(winId);
    const int index = winIdIndex(winId);
    if (kind == KindNone || kind > KindLast)
        return;

    // A device task reports its end.
    const auto watched = [this](WDevTask *task) {
        connect(task, &WDevTask::sgEnded, this, [this](int id) { taskEnded(id); });
        return task;
    };

    TDevCfg *cfg = devCfg;
    WWinSub *w = nullptr;
    switch (kind) {
    case KindTaskRead: {
        std::unique_ptr<TDevCfg> defaults(new TDevCfg());
        defaultConfig(defaults.get());
        WDevTaskRd *read = new WDevTaskRd(this, winId, linkPort(), defaults.get(), accessMode);
        // The record comes from the window's detach(), when the main window
        // has already disconnected from it: the window itself is the context
        // of this connection.
        connect(read, &WDevTaskRd::sgRead, read, [this](const TDevCfg &record) { readEnded(record); });
        w = watched(read);
        break;
    }
    case KindTaskWrite:
        if (cfg) {
            // The task stamps the record: a stamp alone is no change of the
            // user's. What it takes is what the controller holds once it
            // has succeeded.
            noteConfigChange();
            w = watched(new WDevTaskWd(this, winId, linkPort(), cfg, accessMode));
            cfgShadow = configBytes();
            cfgWriting = cfgShadow;
        }
        break;
    case KindTaskFirmware:
        w = watched(new WDevTaskFw(this, winId, linkPort(), accessMode));
        break;
    case KindReset: {
        QMessageBox box(QMessageBox::Warning, windowTitle(), tr("Выполнить сброс контроллера") + " ?",
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowIcon(windowIcon());
        box.setDefaultButton(QMessageBox::Ok);
        const int answer = runBox(&box, QList<QAbstractButton *>() << box.button(QMessageBox::Ok)
                                                                   << box.button(QMessageBox::Cancel));
        if (answer == 0) {
            TLinkPort *port = linkPort();
            if (!port || !port->request(ResetRequestId, 2, 0, 0, 0, 0, nullptr, false))
                slLog(tr("Запрос сброса контроллера не отправлен"));
        }
        return;
    }
    case KindNetArp:
        if (cfg)
            w = new WDevNetArp(this, winId, arpHoldCfg(cfg), accessMode);
        break;
    case KindNetDhcp:
        if (cfg)
            w = new WDevNetDhcp(this, winId, netCfg(cfg), cfgSerialNumber(cfg), accessMode);
        break;
    case KindNetCh:
        if (cfg && netChCfg(cfg, index)) {
            WDevNetCh *channel = new WDevNetCh(this, winId, netChCfg(cfg, index), accessMode);
            channel->followOnClose(cfg, [this]() { return accessMode; });
            w = channel;
        }
        break;
    case KindNetMux:
        if (cfg)
            w = new WDevNetMux(this, winId, muxCfg(cfg), accessMode);
        break;
    case KindUser:
        if (cfg)
            w = new WDevUser(this, winId, userCfg(cfg), accessMode);
        break;
    case KindPhy:
        if (cfg)
            w = new WDevPhy(this, winId, phyCfg(cfg), accessMode);
        break;
    case KindCodecReg:
        if (cfg)
            w = new WDevCodecReg(this, winId, codecRegsCfg(cfg), accessMode);
        break;
    case KindPort:
        if (cfg && portCfg(cfg, index)) {
            WDevPort *port = new WDevPort(this, winId, portCfg(cfg, index), accessMode);
            connect(port, &WDevPort::sgMode, this, &TZ740::slDevPortMode);
            w = port;
        }
        break;
    case KindCodecInp:
        if (cfg && codecInpCfg(cfg, index)) {
            WDevCodecInp *inp = new WDevCodecInp(this, winId, linkPort(), codecInpCfg(cfg, index), accessMode);
            inp->setPortMode(portModeWord(index));
            w = inp;
        }
        break;
    case KindCodecOut:
        if (cfg && codecOut1Cfg(cfg, index)) {
            WDevCodecOut *out = new WDevCodecOut(this, winId, linkPort(), codecOut1Cfg(cfg, index), accessMode);
            out->setPortMode(portModeWord(index));
            w = out;
        }
        break;
    case KindCodecOutH:
        if (cfg && codecOut2Cfg(cfg, index)) {
            WDevCodecOutH *out = new WDevCodecOutH(this, winId, linkPort(), codecOut2Cfg(cfg, index), accessMode);
            out->setPortMode(portModeWord(index));
            w = out;
        }
        break;
    case KindEncoder:
        if (cfg && encoderCfg(cfg, index) && encoderVoxCfg(cfg, index)) {
            WDevEncoder *enc = new WDevEncoder(this, winId, linkPort(), encoderCfg(cfg, index),
                                               encoderVoxCfg(cfg, index), accessMode);
            enc->setPortMode(portModeWord(index));
            w = enc;
        }
        break;
    case KindDecoder:
        if (cfg && decoderCfg(cfg, index))
            w = new WDevDecoder(this, winId, linkPort(), decoderCfg(cfg, index), accessMode);
        break;
    case KindRecorder:
        if (cfg)
            w = new WDevRecorder(this, winId, linkPort(), recorderCfg(cfg, 0), recorderCfg(cfg, 1), accessMode);
        break;
    case KindReportGeneral:
        w = new WDevReportGeneral(this, winId, linkPort(), accessMode);
        break;
    case KindReportPort:
        w = new WDevReportPort(this, winId, linkPort(), accessMode);
        break;
    case KindReportENet:
        w = new WDevReportENet(this, winId, linkPort(), accessMode);
        break;
    case KindReportENetCh:
        w = new WDevReportENetCh(this, winId, linkPort(), accessMode);
        break;
    case KindReportHNet:
        w = new WDevReportHNet(this, winId, linkPort(), accessMode);
        break;
    case KindReportHNetCh:
        w = new WDevReportHNetCh(this, winId, linkPort(), accessMode);
        break;
    case KindReportDecCh:
        w = new WDevReportDecCh(this, winId, linkPort(), accessMode);
        break;
    case KindOscilloscope:
        w = new WDevOscilloscope(this, winId, linkPort());
        break;
    case KindTrace:
        w = new WDevTrace(this, winId, linkPort());
        break;
    case KindBoard:
        if (cfg)
            w = new WDevBoard(this, winId, cfg, accessMode);
        break;
    case KindInfo:
        w = new WInfo(this, winId, accessMode);
        break;
    case KindLinkReportGeneral:
        w = new WLinkReportGeneral(this, winId, linkPort(), accessMode);
        break;
    case KindLinkReportHNet:
        w = new WLinkReportHNet(this, winId, linkPort(), accessMode);
        break;
    case KindLinkReportHNetCh:
        w = new WLinkReportHNetCh(this, winId, linkPort(), accessMode);
        break;
    default:
        break;
    }
    if (!w)
        return;

    // Any window may report to the log panel.
    connect(w, &WWinSub::sgLog, this, &TZ740::slLog);

    if (QTreeWidgetItem *item = itemOf(winId)) {
        w->setWindowIcon(item->icon(0));
        QString title = item->text(0);
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            title = p->text(0) + " - " + title;
        w->setWindowTitle(title);
    }

    // A settings window's own way of showing its section is no edit.
    if (WDevCfgWin *settings = dynamic_cast<WDevCfgWin *>(w))
        settings->noteOpened();

    connect(w, &WWinSub::sgClose, this, &TZ740::slWinClose);
    mdiArea->addSubWindow(w, Qt::WindowFlags());
    winMap.insert(winId, w);
    w->show();
}

void TZ740::slWinClose(int winId)
{
    WWinSub *w = winMap.value(winId, nullptr);
    if (!w)
        return;
    winMap.remove(winId);
    disconnect(w, nullptr, this, nullptr);
    mdiArea->removeSubWindow(w);

    // A write or an upload ended by closing its window ("Отменить", the
    // title bar, a quit) leaves what a failure at that point leaves.
    if (const WDevTask *task = dynamic_cast<const WDevTask *>(w)) {
        const QString damage = task->closeDamage();
        if (!damage.isEmpty())
            slLog(damage);
    }

    // A settings window's "Сохранить" has stored its section by now; its
    // "Закрыть" has left the record as it was.
    noteConfigChange();

    const int kind = winIdKind(winId);
    switch (kind) {
    case KindTaskWrite:
        if (WDevTaskWd *task = dynamic_cast<WDevTaskWd *>(w))
            if (task->isDone())
                statusBar()->showMessage(tr("Записана конфигурация"), 2000);
        break;
    case KindTaskFirmware:
        if (WDevTaskFw *task = dynamic_cast<WDevTaskFw *>(w))
            if (task->isDone())
                statusBar()->showMessage(tr("Загружено ПО MCU процессора"), 2000);
        break;
    case KindNetDhcp:
        if (devCfg)
            devDock->setWindowTitle(netName());
        break;
    default:
        break;
    }

    // The window's own close path: a read hands over its record (readEnded),
    // the channel 8 window copies it over channels 9-11 below the full
    // service mode. What it writes into the record is no change of the user's.
    w->detach();
    cfgShadow = configBytes();
    if (TModalScope::runsIn(w)) {
        // A dialog of the window runs its own event loop, and the window's
        // code waits below it: the dialog is ended, and the window goes once
        // the loop has returned.
        TModalScope::endDialogs(w);
        closedInLoop.append(w);
        return;
    }
    w->deleteLater();
}

bool TZ740::postponeWhileModal(const char *step, std::function<void()> run)
{
    if (!TModalScope::active())
        return false;
    const QByteArray name(step);
    for (const auto &p : qAsConst(postponed))
        if (p.first == "quit")
            return true; // quitting makes every other step moot
    if (name == "quit")
        postponed.clear();
    for (int i = postponed.size() - 1; i >= 0; --i)
        if (postponed.at(i).first == name)
            postponed.removeAt(i);
    postponed.append(qMakePair(name, std::move(run)));
    return true;
}

void TZ740::runPostponed()
{
    if (TModalScope::active())
        return;
    const QList<QPointer<QWidget>> closed = closedInLoop;
    closedInLoop.clear();
    for (const QPointer<QWidget> &w : closed)
        if (w)
            w->deleteLater();
    // A step may run a dialog of its own; what is asked for meanwhile waits
    // for the next pass.
    while (!postponed.isEmpty() && !TModalScope::active()) {
        const std::function<void()> run = postponed.takeFirst().second;
        run();
    }
}

void TZ740::readEnded(const TDevCfg &record)
{
    statusBar()->showMessage(tr("Прочитана конфигурация"), 2000);
    // The result is taken over after the current call chain (which may be a
    // tree rebuild) has ended.
    const QByteArray bytes = cfgBytes(record);
    QMetaObject::invokeMethod(this, [this, bytes]() { takeReadResult(bytes); }, Qt::QueuedConnection);
}

void TZ740::takeReadResult(const QByteArray &record)
{
    if (shuttingDown || record.size() != CfgMap::TotalSize)
        return;
    // Asked, and taken, once no dialog is open: the question never comes up
    // over another dialog, and no window is dropped under its own.
    if (postponeWhileModal("read", [this, record]() { takeReadResult(record); }))
        return;
    if (devCfg) {
        // The full service mode replaces the configuration unasked, unless
        // it is changed or a settings window holds edits. Whatever answer
        // keeps the configuration drops the read's result, and the log says
        // so; "Прочитать" fetches it again.
        const QString question = tr("Заменить текущую конфигурацию контроллера");
        QStringList plain;
        if (accessMode != ModeService)
            plain << tr("&Да") << tr("&Нет");
        if (!confirmDropWork(question, true, plain, 1) || !confirmStopTasks()) {
            slLog(tr("Прочитанная из контроллера конфигурация не загружена"));
            return;
        }
        dropConfig();
    }
    devCfg = new TDevCfg();
    std::memcpy(devCfg->data(), record.constData(), CfgMap::TotalSize);
    markConfigClean();
    buildTree(true);
}

void TZ740::slDevPortMode(int winId)
{
    WDevPort *port = dynamic_cast<WDevPort *>(winMap.value(winId, nullptr));
    if (!port)
        return;
    const quint16 word = port->mode();
    // The port's other windows: the same index and group, another kind.
    const auto sibling = [this, winId](int kind) {
        return winMap.value(winIdPack(kind, winIdIndex(winId), winIdGroup(winId)), nullptr);
    };
    if (WDevCodecInp *w = dynamic_cast<WDevCodecInp *>(sibling(KindCodecInp)))
        w->setPortMode(word);
    if (WDevCodecOut *w = dynamic_cast<WDevCodecOut *>(sibling(KindCodecOut)))
        w->setPortMode(word);
    if (WDevCodecOutH *w = dynamic_cast<WDevCodecOutH *>(sibling(KindCodecOutH)))
        w->setPortMode(word);
    if (WDevEncoder *w = dynamic_cast<WDevEncoder *>(sibling(KindEncoder)))
        w->setPortMode(word);
}

// A configuration write or firmware upload that has not ended yet.
bool TZ740::isRunningTask(int winId) const
{
    if (winIdKind(winId) != KindTaskWrite && winIdKind(winId) != KindTaskFirmware)
        return false;
    const WDevTask *task = dynamic_cast<const WDevTask *>(winMap.value(winId, nullptr));
    return task && !task->isFinished();
}

bool TZ740::hasRunningTask() const
{
    return isRunningTask(KindTaskWrite) || isRunningTask(KindTaskFirmware);
}

// Asks before a running write or firmware upload is ended; true when there is
// none or the user agreed (the tasks still running are then closed).
bool TZ740::confirmStopTasks(bool *endedWhileAsked)
{
    if (endedWhileAsked)
        *endedWhileAsked = false;
    if (!hasRunningTask())
        return true;
    const QString what = isRunningTask(KindTaskWrite) ? tr("Выполняется запись конфигурации в контроллер")
                                          : tr("Выполняется загрузка ПО в контроллер");
    // The question is about the tasks running now: once the last of them has
    // ended it closes unanswered, and the step it guards is not taken (the
    // user sees how the task ended and asks for the step again), unless the
    // caller takes it then (endedWhileAsked). "Нет" is the default: Enter
    // and Escape let the task go on.
    bool ended = false;
    QList<int> asked;
    const auto prepare = [this, &ended, &asked](QMessageBox *box) {
        box->setDefaultButton(qobject_cast<QPushButton *>(box->escapeButton()));
        for (int kind : {KindTaskWrite, KindTaskFirmware}) {
            WDevTask *task = dynamic_cast<WDevTask *>(winMap.value(kind, nullptr));
            if (!task || task->isFinished())
                continue;
            asked << kind;
            connect(task, &WDevTask::sgEnded, box, [this, box, &ended]() {
                if (!hasRunningTask()) {
                    ended = true;
                    box->done(QDialog::Rejected);
                }
            });
        }
    };
    const int answer = ask(what + ". " + tr("Прервать") + " ?", QStringList() << tr("&Да") << tr("&Нет"), 1,
                           prepare);
    if (ended && !hasRunningTask()) {
        // Only tasks that all succeeded leave nothing to see: one that
        // failed meanwhile keeps its window, and its lines in the log, in
        // front of the user.
        if (endedWhileAsked) {
            *endedWhileAsked = true;
            for (int kind : qAsConst(asked))
                if (!taskSucceeded(kind))
                    *endedWhileAsked = false;
        }
        return false;
    }
    if (answer != 0)
        return false;
    for (int kind : {KindTaskWrite, KindTaskFirmware})
        if (isRunningTask(kind))
            slWinClose(kind);
    return true;
}

bool TZ740::taskSucceeded(int winId) const
{
    const WWinSub *w = winMap.value(winId, nullptr);
    if (const WDevTaskWd *write = dynamic_cast<const WDevTaskWd *>(w))
        return write->isDone();
    if (const WDevTaskFw *upload = dynamic_cast<const WDevTaskFw *>(w))
        return upload->isDone();
    return false;
}

void TZ740::taskEnded(int winId)
{
    // A write that succeeded with the record as it took it leaves nothing
    // unwritten.
    const WDevTaskWd *write = dynamic_cast<const WDevTaskWd *>(winMap.value(winId, nullptr));
    if (!write || !write->isDone())
        return;
    if (devCfg && sameCfgMeaning(devCfg->data(), cfgWriting))
        markConfigClean();
}

QByteArray TZ740::configBytes() const
{
    if (!devCfg)
        return QByteArray();
    return cfgBytes(*devCfg);
}

// What a record says counts, not its bytes: a text stored again unchanged
// gets new random filler behind it.
void TZ740::noteConfigChange()
{
    const QByteArray now = configBytes();
    if (now == cfgShadow)
        return;
    if (devCfg && !sameCfgMeaning(devCfg->data(), cfgShadow))
        cfgChanged = true;
    cfgShadow = now;
}

void TZ740::markConfigClean()
{
    cfgChanged = false;
    cfgShadow = configBytes();
    cfgWriting.clear();
}

QStringList TZ740::windowsWithEdits() const
{
    QStringList titles;
    for (WWinSub *w : qAsConst(winMap))
        if (const WDevCfgWin *settings = dynamic_cast<const WDevCfgWin *>(w))
            if (settings->holdsUnsavedEdits())
                titles << settings->windowTitle();
    return titles;
}

// The questions about the user's work: "Да" drops it, "Нет" (the default,
// Enter and Escape) keeps it.
bool TZ740::askDropWork(const QString &text)
{
    const auto keepByDefault = [](QMessageBox *box) {
        // Window titles come from the record: shown as they are.
        box->setTextFormat(Qt::PlainText);
        box->setDefaultButton(qobject_cast<QPushButton *>(box->escapeButton()));
    };
    return ask(text, QStringList() << tr("Да") << tr("Нет"), 1, keepByDefault) == 0;
}

namespace {
// The lines naming the settings windows whose edits would be lost, ahead of
// a question.
QString editsNotice(const QStringList &titles)
{
    return QCoreApplication::translate("TZ740", "Не сохранены изменения в окнах") + ":\n" + titles.join("\n") + "\n";
}
} // namespace

// Every act that closes the settings windows or drops the configuration
// asks here, once. `dropsConfig`: the act drops the configuration (the quit,
// "Закрыть...", "Создать", "Открыть", a recent file, a read that replaces
// it), and a configuration changed since it was created, opened, read, saved
// or written is named first. With a changed configuration or edits in an open
// settings window, one question names them ahead of `question` ("Да" goes on;
// "Нет", the default and Escape, keeps everything); with neither, the act
// asks its own `question` with `plainButtons` (the first goes on, Escape
// answers `plainEscape`; none: the act goes on unasked). True: go on.
bool TZ740::confirmDropWork(const QString &question, bool dropsConfig, const QStringList &plainButtons,
                            int plainEscape)
{
    if (dropsConfig)
        noteConfigChange();
    const bool changed = dropsConfig && devCfg && cfgChanged;
    const QStringList unsaved = windowsWithEdits();
    if (!changed && unsaved.isEmpty())
        return plainButtons.isEmpty() || ask(question, plainButtons, plainEscape) == 0;
    QString text;
    if (changed)
        text = tr("Конфигурация изменена и не сохранена.") + " ";
    if (!unsaved.isEmpty())
        text += editsNotice(unsaved);
    return askDropWork(text + question);
}

// A device task window that a rebuild of the tree leaves open: a write or
// firmware upload, running or ended, and an ended read. The user closes them.
bool TZ740::keepsOnRebuild(int winId) const
{
    const WDevTask *task = dynamic_cast<const WDevTask *>(winMap.value(winId, nullptr));
    if (!task)
        return false;
    return winIdKind(winId) == KindTaskWrite || winIdKind(winId) == KindTaskFirmware || task->isFinished();
}

void TZ740::closeWindows(const QList<int> &ids, bool keepTasks)
{
    for (int id : ids) {
        if (keepTasks && keepsOnRebuild(id))
            continue;
        slWinClose(id);
    }
}

void TZ740::setMode(int mode)
{
    if (mode == accessMode) {
        userAct->setChecked(accessMode == ModeUser);
        return;
    }
    if (postponeWhileModal("mode", [this, mode]() { setMode(mode); }))
        return;
    // The rebuild below closes the settings windows, whose unsaved edits are
    // asked about; it leaves the device task windows running. "Нет" keeps the
    // mode and every window.
    if (!confirmDropWork(tr("Сменить режим без сохранения ?"), false)) {
        userAct->setChecked(accessMode == ModeUser);
        serviceAct->setChecked(accessMode != ModeUser);
        return;
    }
    accessMode = mode;
    userAct->setChecked(mode == ModeUser);
    serviceAct->setChecked(mode != ModeUser);
    buildTree(true);
    buildTree(devDock->isVisible());
    if (devLink)
        devLink->setMode(mode);
}

void TZ740::slService()
{
    int level = 0;
    WService *dialog = new WService(this, &level);
    if (runModalDialog(this, dialog) == QDialog::Accepted && level != 0)
        setMode(level);
    serviceAct->setChecked(accessMode != ModeUser);
}

void TZ740::slServiceUser()
{
    if (accessMode != ModeUser)
        setMode(ModeUser);
    else
        userAct->setChecked(true);
}
