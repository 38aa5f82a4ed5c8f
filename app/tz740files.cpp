// Configuration record, configuration files, recent files, settings file.

#include "app/tz740.h"

#include "app/cdevtree.h"
#include "app/tmodalscope.h"
#include "app/wwinsub.h"
#include "device/tdevcfg.h"
#include "link/tlinkcfg.h"
#include "settings/audio/wdevcodecinp.h"
#include "settings/audio/wdevcodecout.h"
#include "settings/audio/wdevcodecouth.h"
#include "settings/audio/wdevcodecreg.h"
#include "settings/audio/wdevdecoder.h"
#include "settings/audio/wdevencoder.h"
#include "settings/audio/wdevrecorder.h"
#include "settings/device/wdevboard.h"
#include "settings/device/wdevphy.h"
#include "settings/device/wdevuser.h"
#include "settings/net/wdevnetarp.h"
#include "settings/net/wdevnetch.h"
#include "settings/net/wdevnetdhcp.h"
#include "settings/net/wdevnetmux.h"
#include "settings/ports/wdevport.h"
#include "source/termsettings.h"
#include "source/tmcdfile.h"
#include "source/tsettingsfile.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QtEndian>

#include <cstring>

namespace {
// Keeps the controller's configuration record, devCfg, and moves it to and from its encrypted
// file, and does the same for the terminal's own settings file. openFile decodes into a local
// record, asks about the loaded one, drops it and then builds the tree; saveFile encodes devCfg,
// and a finished save sets curFile and marks the record clean. A record must go through
// closeConfig before another takes its place, because windows hold pointers into it. The settings
// methods leave the text of a failure in iniError instead of showing it.
const char RecentKey[] = "recentFileList";

// Constructs a window in the defaults mode and deletes it again: it stores its
// defaults into its section on construction.
template <typename W, typename... Args>
void storeDefaults(Args... args)
{
    // The arguments are taken by value, but a section pointer still leads into the caller's
    // record, so what the constructor stores there outlives the window.
    W *w = new W(args...);
    delete w;
}
} // namespace

// Configuration record.

void TZ740::defaultConfig(TDevCfg *record)
{
    // Fills the record section by section, each through the window that edits it, so the default
    // values live in those window classes. A null record is left alone.
    if (!record)
        return;
    const int mode = ModeDefaults;
    storeDefaults<WDevBoard>(this, 0, record, mode);
    storeDefaults<WDevCodecReg>(this, 0, codecRegsCfg(record), mode);
    for (int port = 0; port < 2; ++port) {
        // KindNone, because these windows do not stand for a tree item; the id carries just the
        // port index, 0 or 1.
        const int id = makeId(KindNone, port);
        storeDefaults<WDevCodecInp>(this, id, linkPort(), codecInpCfg(record, port), mode);
        storeDefaults<WDevCodecOut>(this, id, linkPort(), codecOut1Cfg(record, port), mode);
        storeDefaults<WDevCodecOutH>(this, id, linkPort(), codecOut2Cfg(record, port), mode);
        storeDefaults<WDevPort>(this, id, portCfg(record, port), mode);
    }
    for (int j = 0; j < CfgMap::EncoderCount; ++j)
        storeDefaults<WDevEncoder>(this, makeId(KindNone, j), linkPort(), encoderCfg(record, j), encoderVoxCfg(record, j), mode);
    for (int k = 0; k < CfgMap::DecoderCount; ++k)
        storeDefaults<WDevDecoder>(this, makeId(KindNone, k), linkPort(), decoderCfg(record, k), mode);
    storeDefaults<WDevNetArp>(this, 0, arpHoldCfg(record), mode);
    storeDefaults<WDevNetDhcp>(this, 0, netCfg(record), cfgSerialNumber(record), mode);
    storeDefaults<WDevUser>(this, 0, userCfg(record), mode);
    // Channels 8 and up get group 2, matching the ids buildTree gives the service channels: i = 7
    // gives group 0, i = 8 gives group 2.
    for (int i = 0; i < CfgMap::NetChCount; ++i)
        storeDefaults<WDevNetCh>(this, makeId(KindNone, i, i >= 8 ? 2 : 0), netChCfg(record, i), mode);
    storeDefaults<WDevNetMux>(this, 0, muxCfg(record), mode);
    storeDefaults<WDevPhy>(this, 0, phyCfg(record), mode);
    storeDefaults<WDevRecorder>(this, 0, linkPort(), recorderCfg(record, 0), recorderCfg(record, 1), mode);
}

// Replaces any loaded record with one holding defaults. The record has to be filled and assigned
// before buildTree, which stops early on a null devCfg.
void TZ740::newConfig()
{
    if (devCfg)
        dropConfig();
    devCfg = new TDevCfg();
    defaultConfig(devCfg);
    markConfigClean();
    slLog(tr("Создана новая конфигурация контроллера ") + "Z-740");
    buildTree(true);
}

// Takes the order windows, tree, record: windows were given pointers into devCfg and must close
// before it is deleted. The ids are copied out of winMap first, so closing windows does not
// disturb the list being walked.
void TZ740::closeConfig()
{
    const QList<int> ids = winMap.keys();
    closeWindows(ids, false);
    // Clearing the tree deletes its items, and itemMap is keyed by their addresses, so both are
    // emptied together. The tasks group goes too; dropConfig puts it back.
    devTree->clear();
    itemMap.clear();
    curFile.clear();
    // The pointer is nulled as well, since a null devCfg is how the other methods know that no
    // configuration is loaded.
    delete devCfg;
    devCfg = nullptr;
    markConfigClean();
    saveAct->setEnabled(false);
    saveAsAct->setEnabled(false);
}

// Closes the configuration and leaves a usable tree with just the tasks group, keeping the dock
// shown or hidden as it was.
void TZ740::dropConfig()
{
    closeConfig();
    resetTree(devDock->isVisible());
}

// The scan stops at the first zero byte or at NetNameSize, so a name that fills the whole field
// needs no terminator. Bytes 'a', 'b', 0 give len 2 and "ab". Without a record the name is empty.
QString TZ740::netName() const
{
    if (!devCfg)
        return QString();
    const char *name = devCfg->net.netName;
    int len = 0;
    while (len < CfgMap::NetNameSize && name[len] != 0)
        ++len;
    return QString::fromLatin1(name, len);
}

QString TZ740::strippedName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Configuration files.

bool TZ740::openFile(const QString &path)
{
    // The lambda holds its own copy of path, because it runs after this call has returned. False
    // here means put off, not failed.
    if (postponeWhileModal("open", [this, path]() { openFile(path); }))
        return false;
    QFileInfo info(path);
    // A file shorter than McdFileSize is refused before reading; a longer one passes, and its
    // first McdFileSize bytes are used.
    if (!info.exists() || !info.isFile() || info.size() < McdFileSize) {
        warnFile(path, tr("поврежден"));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warnFile(path, tr("не удалось открыть"));
        return false;
    }
    QByteArray bytes = file.read(McdFileSize);
    file.close();
    // The size was checked by name earlier, but the read itself can still come up short.
    if (bytes.size() != McdFileSize) {
        warnFile(path, tr("поврежден"));
        return false;
    }
    TCipherParams cp;
    QString error;
    if (!TTermSettings::global().cipher(TTermSettings::UseMcd, &cp, &error)) {
        warnSetting(tr("Файл контроллера не открыт"), error);
        return false;
    }
    // Decoding goes into a local record, so a damaged file leaves the loaded configuration and its
    // windows untouched.
    TDevCfg record;
    if (mcdFileDecode(bytes, cp, record) != McdDecoded) {
        warnFile(path, tr("поврежден"));
        return false;
    }
    // The user is asked once the new file has proved readable. Both questions come before
    // dropConfig, as a refusal after it would have nothing left to keep.
    if (devCfg) {
        const QString question = tr("Заменить текущую конфигурацию контроллера");
        if (!confirmDropWork(question, true, QStringList() << tr("&Да") << tr("&Нет"), 1))
            return false;
        if (!confirmStopTasks())
            return false;
        dropConfig();
    }
    // Named open only once it is loaded.
    slLog(tr("Открыт файл контроллера") + ": " + path + "(" + "7216" + " " + tr("байт") + ")");
    // Set after dropConfig, because closeConfig clears curFile.
    curFile = path;
    // A heap copy that devCfg owns until closeConfig deletes it.
    devCfg = new TDevCfg(record);
    markConfigClean();
    buildTree(true);
    return true;
}

// Returns true once the file is in place. Each failure returns before curFile and the clean mark
// are touched, so the changes still count as unsaved.
bool TZ740::saveFile(const QString &path)
{
    if (!devCfg)
        return false;
    TCipherParams cp;
    QString error;
    if (!TTermSettings::global().cipher(TTermSettings::UseMcd, &cp, &error)) {
        warnSetting(tr("Файл контроллера не сохранен"), error);
        return false;
    }
    // Written beside the old file and put in its place only when complete,
    // so a failed save leaves the old file as it was.
    // Unbuffered, so that a short write (a full disk, a file size limit) shows
    // in the count of write() instead of vanishing in a buffered flush.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        warnFile(path, tr("не удалось открыть"));
        return false;
    }
    const QByteArray bytes = mcdFileEncode(*devCfg, cp);
    // write() gives -1 on error or a smaller count on a short write; both differ from McdFileSize,
    // and commit() is then skipped.
    if (file.write(bytes) != McdFileSize || !file.commit()) {
        file.cancelWriting();
        warnFile(path, tr("не удалось записать"));
        return false;
    }
    addRecentFile(path);
    statusBar()->showMessage(tr("Файл контроллера") + " " + tr("сохранен"), 2000);
    slLog(tr("Конфигурация контроллера") + " " + "(" + "7216" + " " + tr("байт") + ") " + tr("записана в файл")
          + ": " + path);
    // After a save under a new name, later calls of slSave go to that file.
    curFile = path;
    // What the file holds is the record as it is now, the changes noted so
    // far and any not yet noted alike.
    markConfigClean();
    return true;
}

void TZ740::slCreate()
{
    if (postponeWhileModal("create", [this]() { slCreate(); }))
        return;
    // With nothing loaded there is nothing to lose, so the questions are skipped.
    if (devCfg) {
        const QString question = tr("Создать новую конфигурацию ?");
        if (!confirmDropWork(question, true, QStringList() << tr("Да") << tr("Отменить"), -1))
            return;
        if (!confirmStopTasks())
            return;
        dropConfig();
    }
    newConfig();
}

void TZ740::slOpen()
{
    const QString path = fileDialog(false, "Открыть файл", QString(),
                                    tr("файл контроллера (*.mcd);;Все файлы (*)"));
    if (!path.isEmpty())
        openFile(path);
}

// The path comes from the action's data, where updateRecentActions put it in full; the visible
// text holds just the file name. Without a sending action nothing is opened.
void TZ740::slOpenRecentFile()
{
    QAction *act = qobject_cast<QAction *>(sender());
    if (!act)
        return;
    const QString path = act->data().toString();
    if (!path.isEmpty())
        openFile(path);
}

// A record without a file goes to slSaveAs. Otherwise the current file is overwritten after answer
// 0, the first button.
void TZ740::slSave()
{
    if (!devCfg)
        return;
    if (curFile.isEmpty()) {
        slSaveAs();
        return;
    }
    if (ask(tr("Сохранить конфигурацию ?"), QStringList() << tr("Да") << tr("Отмена"), -1) == 0)
        saveFile(curFile);
}

void TZ740::slSaveAs()
{
    if (!devCfg)
        return;
    // The suggested name carries the serial number: 15 gives "Z740-15".
    const QString start = QStringLiteral("Z740") + "-" + QString::number(cfgSerialNumber(devCfg));
    // A name that does not hold ".mcd" anywhere gets it; the dialog does so
    // before it asks about replacing a file, so it asks about this one.
    const auto mcdName = [](const QString &name, const QString &) {
        // So "unit" becomes "unit.mcd", while "unit.mcd.old" stays as typed.
        return name.contains(QLatin1String(".mcd")) ? name : name + QLatin1String(".mcd");
    };
    const QString name = fileDialog(true, "Coхранить файл", start, tr("файл контроллера (*.mcd)"), mcdName);
    if (!name.isEmpty())
        saveFile(name);
}

// Leaves the terminal without a configuration. The drop happens after both the unsaved work and
// the running tasks have been agreed on.
void TZ740::slShut()
{
    if (postponeWhileModal("shut", [this]() { slShut(); }))
        return;
    const QString question = tr("Удалить конфигурацию ?");
    if (!confirmDropWork(question, true, QStringList() << tr("Дa") << tr("Отмена"), -1))
        return;
    if (!confirmStopTasks())
        return;
    dropConfig();
}

// Recent files.

void TZ740::addRecentFile(const QString &path)
{
    setWindowFilePath(path);
    QSettings settings;
    QStringList files = settings.value(RecentKey).toStringList();
    // Removing before prepending keeps a path from appearing twice and puts the newest first:
    // saving b with a, b, c stored gives b, a, c.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > MaxRecentFiles)
        files.removeLast();
    settings.setValue(RecentKey, files);
    updateRecentActions();
}

// Shows the first n actions and hides the rest, reading the stored list afresh. With three stored
// paths and room for them, actions 0 to 2 are shown.
void TZ740::updateRecentActions()
{
    QSettings settings;
    const QStringList files = settings.value(RecentKey).toStringList();
    const int n = qMin(int(MaxRecentFiles), files.size());
    for (int i = 0; i < n; ++i) {
        // Gives "&1 name.mcd", with the digit as the shortcut key. The name is put in last, so a
        // percent sign in it is not taken for a place marker.
        recentActs[i]->setText(tr("&%1 %2").arg(i + 1).arg(strippedName(files.at(i))));
        recentActs[i]->setData(files.at(i));
        recentActs[i]->setVisible(true);
    }
    for (int i = n; i < MaxRecentFiles; ++i)
        recentActs[i]->setVisible(false);
    if (recentSeparator)
        recentSeparator->setVisible(n > 0);
}

// Settings file (source/tsettingsfile.h), in the user's configuration folder.

QString TZ740::iniPath() const
{
    // Cuts the name at ".exe": "term.exe" has it at 4 and gives "term". A match at 0 is not cut,
    // which would leave an empty name. Callers add ".ini".
    QString name = appName;
    const int exe = name.indexOf(".exe");
    if (exe > 0)
        name = name.left(exe);
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/" + name;
}

// The output arguments are written after all checks have passed, so on false the caller's values
// stand. False with an empty iniError means that no file exists yet.
bool TZ740::readIni(TLinkCfg &link, int geometry[4], quint8 *reserved, int reservedSize)
{
    iniError.clear();
    QFile file(iniPath() + ".ini");
    if (!file.exists())
        return false; // a first start: nothing to report
    // A file that is there but cannot be used is named in iniError; the
    // terminal starts with the default link and replaces it at close.
    const QString name = tr("Файл") + " " + QDir::toNativeSeparators(file.fileName()) + " ";
    const QString fallback = tr("используются настройки соединения по умолчанию") + ".";
    if (!file.open(QIODevice::ReadOnly)) {
        iniError = name + tr("не удалось открыть") + ": " + fallback;
        return false;
    }
    QByteArray read = file.read(SettingsFileSize);
    file.close();
    // A length between SettingsFilePlainSize and SettingsFileSize is let through;
    // settingsFileDecode then decides.
    if (read.size() < SettingsFilePlainSize) {
        iniError = name + tr("поврежден") + ": " + fallback;
        return false;
    }
    TCipherParams cp;
    QString error;
    if (!TTermSettings::global().cipher(TTermSettings::UseSettings, &cp, &error)) {
        iniError = name + tr("не прочитан") + " (" + error + "): " + fallback;
        return false;
    }
    TSettingsFileContent content;
    if (!settingsFileDecode(read, cp, content)) {
        iniError = name + tr("поврежден") + ": " + fallback;
        return false;
    }
    // Bounds the copy to 0 to 8 bytes whatever the caller passes: 16 copies 8, and -1 copies none.
    std::memcpy(reserved, content.reserved, size_t(qBound(0, reservedSize, 8)));
    link = content.link;
    for (int i = 0; i < 4; ++i)
        geometry[i] = content.geometry[i];
    return true;
}

bool TZ740::writeIni(const TLinkCfg &link, const int geometry[4], const quint8 *reserved, int reservedSize)
{
    const QString path = iniPath() + ".ini";
    TCipherParams cp;
    QString error;
    if (!TTermSettings::global().cipher(TTermSettings::UseSettings, &cp, &error)) {
        iniError = tr("Файл") + " " + QDir::toNativeSeparators(path) + " " + tr("не удалось записать") + ": " + error
                   + ".";
        return false;
    }
    // QSaveFile does not create missing folders, so the configuration folder must exist before
    // open().
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        iniError = tr("Файл") + " " + path + " " + tr("не удалось открыть") + ".";
        return false;
    }
    // The file carries the link settings: readable by its owner only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TSettingsFileContent content;
    // Zeroed first, so that reserved bytes beyond reservedSize are written as zeros and not as
    // stray memory.
    std::memset(&content, 0, sizeof(content));
    std::memcpy(content.reserved, reserved, size_t(qBound(0, reservedSize, 8)));
    content.link = link;
    for (int i = 0; i < 4; ++i)
        content.geometry[i] = geometry[i];
    const QByteArray out = settingsFileEncode(content, cp);
    if (file.write(out) != out.size() || !file.commit()) {
        file.cancelWriting();
        iniError = tr("Файл") + " " + path + " " + tr("не удалось записать") + ".";
        return false;
    }
    // Applied again to the final name, now that commit() has put the file there.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
