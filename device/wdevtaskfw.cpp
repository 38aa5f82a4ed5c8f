#include "device/wdevtaskfw.h"

#include "link/tlinkmsg.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>

#include <cstring>

namespace {
constexpr quint32 SectorSize = 4096;
constexpr quint32 PageSize = 256;
constexpr quint32 AddressRange = 1u << 24;  // 24-bit flash addresses
constexpr int EmptyReadLimit = 8;            // empty read-data replies in a row
constexpr int IdWaitMs = 500;                // how long the identification may take
constexpr qint64 EraseWaitMs = 100;          // after a sector erase, at the least

constexpr quint8 InstrReadStatus = 0x05;
constexpr quint8 InstrWriteEnable = 0x06;
constexpr quint8 InstrSectorErase = 0x20;
constexpr quint8 InstrPageProgram = 0x02;
constexpr quint8 InstrReadData = 0x03;
constexpr quint8 InstrReadId = 0x9F;

int s_busyPollLimit = 4000; // status polls while one step stays busy
bool s_testFileSet = false;
QString s_testFile;
} // namespace

void WDevTaskFw::setBusyPollLimit(int polls)
{
    s_busyPollLimit = polls > 0 ? polls : 4000;
}

void WDevTaskFw::setTestFile(const QString &path)
{
    s_testFileSet = true;
    s_testFile = path;
}

WDevTaskFw::WDevTaskFw(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WDevTask(parent, winId, link, mode)
{
    setWindowIcon(QIcon(":/images/db_serv.png"));
    stepTimer.stop();
    stepTimer.setSingleShot(true);
    // The flash waits are minimums: a coarse timer may end the 100 ms erase
    // wait up to 5 ms early (a second wake-up for the rest) or 5 ms late.
    stepTimer.setTimerType(Qt::PreciseTimer);
    file.clear();
    devModel = "Z-740";
    st = StFailed;

    if (!loadFile()) {
        onFail();
    } else {
        const quint8 on = 0;
        if (send(LinkModFlash, 0, 0, 1, 0, &on)) {
            setStatus(tr("Загрузка программы"));
            st = StFlashMode;
        } else {
            fail();
        }
    }
    connect(&stepTimer, &QTimer::timeout, this, &WDevTaskFw::slTm);
}

bool WDevTaskFw::isDone() const
{
    return st == StLoaded;
}

void WDevTaskFw::warn(const QString &text)
{
    emit sgLog(text);
    // Not blocking: the window goes on to its failure text while the box shows.
    QMessageBox *box = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool WDevTaskFw::loadFile()
{
    QString name;
    if (s_testFileSet) {
        name = s_testFile;
        s_testFileSet = false;
    } else {
        name = askOpenFileName(QString::fromUtf8("Открыть файл"), tr("ПО MCU контроллера (*.bin);;Все файлы (*.*)"));
    }
    if (name.isEmpty())
        return false;

    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
        warn(tr("Файл") + " " + name + " " + tr("не удалось открыть") + ".");
        return false;
    }
    const qint64 size = f.size();
    // Refused before anything is sent: an empty file, or one beyond the
    // 24-bit flash address range.
    if (size <= 0) {
        warn(tr("Файл") + " " + name + " " + tr("пуст") + ".");
        return false;
    }
    if (size > qint64(AddressRange)) {
        warn(tr("Файл") + " " + name + " " + tr("больше памяти контроллера") + ".");
        return false;
    }
    file = f.read(size);
    f.close();
    if (file.size() != size) {
        warn(tr("Файл") + " " + name + " " + tr("не удалось прочитать") + ".");
        file.clear();
        return false;
    }
    fileName = name;
    return true;
}

bool WDevTaskFw::readStatus()
{
    const quint8 instr = InstrReadStatus;
    return send(LinkModFlash, 1, 0, 1, 1, &instr);
}

bool WDevTaskFw::flashMode(quint8 value)
{
    return send(LinkModFlash, 0, 0, 1, 0, &value);
}

bool WDevTaskFw::readNext()
{
    const quint16 n = quint16(remaining < PageSize ? remaining : PageSize);
    const quint8 data[4] = {InstrReadData, quint8(address >> 16), quint8(address >> 8), quint8(address)};
    pendingLen = n;
    return send(LinkModFlash, 1, 0, 4, n, data);
}

bool WDevTaskFw::onFlashMode()
{
    if (st == StFlashMode) {
        // Learn the flash size first: nothing is erased for a file that does
        // not fit.
        const quint8 instr = InstrReadId;
        if (!send(LinkModFlash, 1, 0, 1, 3, &instr))
            return false;
        st = StIdentifying;
        // Not every controller passes the identification through: without
        // an answer in a short while the upload goes on without the check.
        stepTimer.start(IdWaitMs);
        return true;
    }
    if (st != StFlashModeEnd)
        return false;
    if (refused)
        return false;

    emit sgLog(tr("Процесс загрузки программы завершён, передано") + " "
               + QString::number(file.size()) + " " + tr("байт"));
    remaining = quint32(file.size());
    address = 0;
    position = 0;
    errors = 0;
    emptyReads = 0;
    setTotal(quint32(file.size()));
    if (!readNext())
        return false;
    st = StVerifying;
    setStatus(tr("Проверка программы"));
    emit sgLog(tr("Процесс проверки данных запущен"));
    return true;
}

bool WDevTaskFw::startProgramming()
{
    emit sgLog(tr("Процесс загрузки программы запущен"));
    remaining = quint32(file.size());
    sectorErased = false;
    position = 0;
    address = 0;
    busyPolls = 0;
    setTotal(quint32(file.size()));
    if (!readStatus())
        return false;
    st = StStatus;
    return true;
}

bool WDevTaskFw::onFlashReply(quint16 len, QByteArray &payload)
{
    switch (st) {
    case StIdentifying: {
        // JEDEC identification: manufacturer, memory type, capacity code
        // (size = 2^code). A flash that gives no usable code is bounded by
        // the 24-bit address range.
        stepTimer.stop();
        flashSize = AddressRange;
        if (payload.size() >= 3) {
            const quint8 code = quint8(payload.at(2));
            if (code >= 10 && code < 24)
                flashSize = 1u << code;
        }
        if (quint32(file.size()) > flashSize) {
            warn(tr("Файл") + " " + fileName + " " + tr("больше памяти контроллера") + " ("
                 + QString::number(file.size()) + " > " + QString::number(flashSize) + " "
                 + tr("байт") + ").");
            // Leave the flash mode, then end with the failure text.
            refused = true;
            if (!flashMode(1))
                return false;
            st = StFlashModeEnd;
            return true;
        }
        return startProgramming();
    }
    case StStatus: {
        if (payload.isEmpty())
            return false;
        if (payload.at(0) & 0x01) {
            if (++busyPolls > s_busyPollLimit) {
                emit sgLog(tr("Память контроллера не отвечает."));
                return false;
            }
            stepTimer.start(5);
            return true;
        }
        busyPolls = 0;
        if (remaining != 0) {
            const quint8 instr = InstrWriteEnable;
            if (!send(LinkModFlash, 1, 0, 1, 0, &instr))
                return false;
            st = StWriteEnable;
            return true;
        }
        if (!flashMode(1))
            return false;
        st = StFlashModeEnd;
        return true;
    }
    case StWriteEnable: {
        if (address % SectorSize == 0 && !sectorErased) {
            const quint8 data[4] = {InstrSectorErase, quint8(address >> 16), quint8(address >> 8),
                                    quint8(address)};
            if (!send(LinkModFlash, 1, 0, 4, 0, data))
                return false;
            st = StErasing;
            sectorErased = true;
            return true;
        }
        sectorErased = false;
        const quint32 room = PageSize - address % PageSize;
        const quint16 n = quint16(remaining < room ? remaining : room);
        quint8 data[4 + PageSize];
        data[0] = InstrPageProgram;
        data[1] = quint8(address >> 16);
        data[2] = quint8(address >> 8);
        data[3] = quint8(address);
        std::memcpy(data + 4, file.constData() + position, n);
        pendingLen = n;
        if (!send(LinkModFlash, 1, 0, quint16(n + 4), 0, data))
            return false;
        st = StProgramming;
        return true;
    }
    case StErasing:
        eraseClock.start();
        stepTimer.start(int(EraseWaitMs));
        return true;
    case StProgramming: {
        // Moves on by the count the flash confirms, never by more than sent
        // and never by nothing.
        if (len <= 4)
            return false;
        const quint16 n = quint16(len - 4);
        if (n > pendingLen)
            return false;
        pendingLen = 0;
        remaining -= n;
        address += n;
        position += n;
        addDone(n);
        stepTimer.start(1);
        return true;
    }
    case StVerifying: {
        if (payload.isEmpty()) {
            // Ask again for the same bytes, a bounded number of times.
            if (++emptyReads > EmptyReadLimit)
                return false;
            return readNext();
        }
        emptyReads = 0;
        if (payload.size() > int(remaining))
            payload.truncate(int(remaining));
        const int n = payload.size();
        for (int i = 0; i < n; ++i)
            if (payload.at(i) != file.at(position + i))
                ++errors;
        address += quint32(n);
        position += n;
        remaining -= quint32(n);
        addDone(quint32(n));
        if (remaining != 0)
            return readNext();
        emit sgLog(tr("Проверка данных выполнена, проверено") + " " + QString::number(file.size()) + " "
                   + tr("байт") + ", " + tr("ошибочных ") + QString::number(errors) + " " + tr("байт"));
        if (errors != 0)
            return false;
        st = StLoaded;
        finish(tr("Контроллер") + " " + devModel + ", " + tr("ПО загружено."), 1000);
        return true;
    }
    default:
        return false;
    }
}

void WDevTaskFw::slTm()
{
    if (isFinished())
        return;
    if (st == StIdentifying) {
        // No identification in time: its reply, should it still come, is
        // dropped, and the upload starts as without the size check.
        abandon();
        if (!startProgramming())
            fail();
        return;
    }
    if (st == StErasing && eraseClock.elapsed() < EraseWaitMs) {
        // The timer may fire a little early: the erase gets its full time.
        stepTimer.start(int(qMax<qint64>(1, EraseWaitMs - eraseClock.elapsed())));
        return;
    }
    if (st == StStatus) {
        if (!readStatus())
            fail();
    } else if (st == StErasing || st == StProgramming) {
        if (!readStatus())
            fail();
        else
            st = StStatus;
    }
}

void WDevTaskFw::onFail()
{
    stepTimer.stop();
    st = StFailed;
    finish(tr("Ошибка. Загрузка ПО прервана."), 5000);
}

QString WDevTaskFw::damageText() const
{
    // From the first erase on the flash no longer holds the old firmware whole.
    const bool touched = st == StErasing || st == StProgramming || st == StVerifying
                         || ((st == StStatus || st == StWriteEnable || st == StFlashModeEnd)
                             && (sectorErased || address > 0));
    if (!touched)
        return QString();
    // Every page programmed and the read-back not through: the flash holds
    // the whole new firmware, only unchecked. Once the read-back has found a
    // differing byte the flash is not to be trusted.
    const bool unchecked = st == StVerifying ? errors == 0 : st == StFlashModeEnd && remaining == 0;
    if (unchecked)
        return tr("Проверка ПО не завершена: ПО MCU загружено в контроллер полностью, но не проверено.");
    return tr("Загрузка ПО не завершена: контроллер содержит неполное ПО MCU, его необходимо загрузить заново.");
}
