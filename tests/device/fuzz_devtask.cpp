// Fuzz target: the reply dispatcher of the device task windows in every
// state. The input picks the task (read, write, firmware), how many genuine
// exchanges with the emulated controller run first (which sets the state),
// and then a sequence of replies, each either the controller's genuine next
// reply or bytes from the input.
#include "tests/harness/taskport.h"

#include "device/tcfgimage.h"
#include "device/tdevcfg.h"
#include "device/wdevtaskfw.h"
#include "device/wdevtaskrd.h"
#include "device/wdevtaskwd.h"
#include "source/accessmode.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdint>
#include <cstdlib>

namespace {

QString firmwareFile()
{
    static QString path;
    if (path.isEmpty()) {
        path = QDir::temp().filePath(QString("z740-fuzz-fw-%1.bin").arg(QCoreApplication::applicationPid()));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QByteArray fw(600, '\0');
            for (int i = 0; i < fw.size(); ++i)
                fw[i] = char(i * 7);
            f.write(fw);
        }
    }
    return path;
}

void ensureApp()
{
    static QApplication *app = nullptr;
    if (!app) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_devtask";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    ensureApp();
    harness::EmuPort emu;
    harness::prepareForTasks(emu);
    TDevCfg cfg;
    for (int i = 0; i < CfgRecordSize; ++i)
        cfg.data()[i] = quint8(i * 13);
    TDevCfg src = cfg;
    const QByteArray image = TCfgImage::build(src.data(), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    emu.setMemory(image);
    WDevTask::setReplyLimit(600000);

    const int kind = data[0] % 3;
    const int mode = (data[0] / 3) % 2 ? ModeFirmware : ModeUser;
    const int genuine = data[1];
    WDevTask *task = nullptr;
    if (kind == 0) {
        task = new WDevTaskRd(nullptr, 1, &emu, &cfg, mode);
    } else if (kind == 1) {
        task = new WDevTaskWd(nullptr, 2, &emu, &cfg, mode);
    } else {
        WDevTaskFw::setTestFile(firmwareFile());
        task = new WDevTaskFw(nullptr, 3, &emu, mode);
    }

    // Genuine exchanges first; the write and firmware tasks wait on their
    // step timers between some of them.
    for (int i = 0; i < genuine && !task->isFinished(); ++i) {
        if (emu.held.isEmpty()) {
            QCoreApplication::processEvents();
            if (emu.held.isEmpty())
                QThread::usleep(1000);
            QCoreApplication::processEvents();
            if (emu.held.isEmpty())
                break;
        }
        QByteArray m = emu.held.takeFirst().msg;
        task->readData(m);
    }

    // Then the input: [selector][length, 16 bits LE][bytes]...
    size_t pos = 2;
    while (pos < size) {
        const uint8_t sel = data[pos++];
        if (sel & 1) {
            if (!emu.held.isEmpty()) {
                QByteArray m = emu.held.takeFirst().msg;
                task->readData(m);
            }
            continue;
        }
        if (size - pos < 2)
            break;
        size_t len = data[pos] | (size_t(data[pos + 1]) << 8);
        pos += 2;
        if (len > size - pos)
            len = size - pos;
        QByteArray m(reinterpret_cast<const char *>(data + pos), int(len));
        pos += len;
        task->readData(m);
        if (sel & 2)
            QCoreApplication::processEvents();
        if (task->progressValue() < 0 || task->progressValue() > 100)
            std::abort();
    }

    if (kind == 0) {
        TDevCfg out;
        static_cast<WDevTaskRd *>(task)->takeResult(out);
    }
    task->detach();
    delete task;
    return 0;
}
