/*
 * Writes a configuration image to the controller piece by piece, then reads it back and compares
 * it byte by byte. The image is built once in the constructor, and both passes walk over it with
 * the same offset, position and remaining, which are reset between them. While writing, a
 * confirmed piece starts a short timer whose slot sends the next piece or, with nothing left,
 * starts the read-back. While verifying, each reply requests the next read directly. The state st
 * also tells damageText what a failure at that point leaves in the controller.
 */
#include "device/wdevtaskwd.h"

#include "device/tcfgimage.h"
#include "device/tdevcfg.h"
#include "device/tdevdsc.h"
#include "link/tlinkmsg.h"
#include "source/accessmode.h"

#include <QDateTime>
#include <QIcon>

#include <cstring>

namespace {
constexpr int PieceBlock = 64;  // a write never crosses a 64-byte block
constexpr int ReadMax = 256;
} // namespace

WDevTaskWd::WDevTaskWd(QWidget *parent, int winId, TLinkPort *link, TDevCfg *cfg, int mode)
    : WDevTask(parent, winId, link, mode)
{
    setWindowIcon(QIcon(":/images/db_save.png"));
    stepTimer.stop();
    stepTimer.setSingleShot(true);
    st = StBuilding;
    if (cfg)
        image = TCfgImage::build(cfg->data(), QDateTime::currentDateTime());

    // Without a configuration the image stays empty and the task fails before anything is sent.
    if (image.isEmpty() || !send(LinkModGeneral, LinkGenDescriptor, 0, 0, 0, nullptr)) {
        fail();
    } else {
        setStatus(tr("Запрос идентификатора устройства"));
        st = StDescriptor;
    }
    connect(&stepTimer, &QTimer::timeout, this, &WDevTaskWd::slTm);
}

bool WDevTaskWd::isDone() const
{
    return st == StWritten;
}

bool WDevTaskWd::onDescriptor(const quint8 *desc)
{
    if (st != StDescriptor)
        return false;
    TDevDsc d;
    if (mode == ModeUser) {
        d.setBytes(desc, DevDscSize);
        if (!d.check(nullptr))
            return false;
    } else if (mode != ModeFirmware && mode != ModeService) {
        return false;
    }
    devModel = d.modelText();
    setStatus(tr("Контроллер") + " " + devModel + ", " + tr("загрузка конфигурации."));

    remaining = quint32(image.size());
    offset = 0;
    position = 0;
    setTotal(quint32(image.size()));
    if (!writePiece())
        return false;
    // Set only after the first piece has been accepted for sending. If that send is refused, the
    // state is still StDescriptor and damageText reports no damage.
    st = StWriting;
    emit sgLog(tr("Процесс загрузки конфигурации запущен."));
    return true;
}

bool WDevTaskWd::writePiece()
{
    if ((remaining & 0xFFFF) == 0 || offset >= 32768)
        return false;
    // The room left up to the next 64-byte boundary. From offset 0 the pieces are 64 bytes long;
    // if the controller confirms only 40 of them, the next piece starts at 40 and is limited to
    // 24, which restores the alignment.
    const quint32 room = quint32(PieceBlock - offset % PieceBlock);
    const quint16 n = quint16(remaining < room ? remaining : room);
    quint8 data[2 + PieceBlock];
    data[0] = quint8(offset >> 8);
    data[1] = quint8(offset);
    std::memcpy(data + 2, image.constData() + position, n);
    pendingLen = n;
    return send(LinkModConfig, 0, 0, quint16(n + 2), 0, data);
}

// Unlike a write, a read need not stop at 64-byte boundaries; it is limited only by ReadMax and
// the bytes left.
bool WDevTaskWd::readNext()
{
    if ((remaining & 0xFFFF) == 0)
        return false;
    const quint8 data[2] = {quint8(offset >> 8), quint8(offset)};
    const quint16 n = quint16(remaining < quint32(ReadMax) ? remaining : quint32(ReadMax));
    pendingLen = n;
    return send(LinkModConfig, 0, 0, 2, n, data);
}

bool WDevTaskWd::onWritten(quint16 n)
{
    if (st != StWriting)
        return false;
    // The task moves on by the count the controller confirms, never by more
    // than it sent.
    if (n == 0 || n > pendingLen)
        return false;
    pendingLen = 0;
    offset = quint16(offset + n);
    remaining -= n;
    position += n;
    addDone(n);
    // The next step runs from slTm and not from inside this reply handler. The last piece takes
    // this path too, and slTm then finds remaining at 0.
    stepTimer.start(1);
    return true;
}

void WDevTaskWd::slTm()
{
    if (isFinished())
        return;
    if (st != StWriting) {
        fail();
        return;
    }
    if (remaining != 0) {
        if (!writePiece())
            fail();
        return;
    }
    emit sgLog(tr("Процесс загрузки конфигурации завершён."));
    // The read-back starts again at the beginning of the image, and the progress bar gets a new
    // total for the second pass.
    remaining = quint32(image.size());
    errors = 0;
    offset = 0;
    position = 0;
    setTotal(quint32(image.size()));
    if (!readNext()) {
        fail();
        return;
    }
    st = StVerifying;
    emit sgLog(tr("Процесс проверки конфигурации запущен."));
}

bool WDevTaskWd::onData(QByteArray &payload)
{
    if (st != StVerifying)
        return false;
    // Surplus bytes are cut off, so the comparison below never indexes past the end of the image.
    if (payload.size() > int(remaining))
        payload.truncate(int(remaining));
    const int n = payload.size();
    // Differences are counted through the whole image and not ended at the first one, so the log
    // gives the full number. One differing byte is enough to fail the task.
    for (int i = 0; i < n; ++i)
        if (payload.at(i) != image.at(position + i))
            ++errors;
    position += n;
    offset = quint16(offset + n);
    remaining -= quint32(n);
    addDone(quint32(n));
    if (remaining != 0)
        return readNext();

    emit sgLog(tr("Проверка данных выполнена. Ошибочных ") + QString::number(errors) + " "
               + tr("байтов"));
    if (errors != 0)
        return false;
    st = StWritten;
    finish(tr("Контроллер") + " " + devModel + ", " + tr("конфигурация загружена."), 1000);
    return true;
}

void WDevTaskWd::onFail()
{
    stepTimer.stop();
    // This overwrites the state damageText depends on, so the damage line has to be fetched before
    // this call.
    st = StFailed;
    finish(tr("Ошибка. Загрузка конфигурации прервана."), 5000);
}

QString WDevTaskWd::damageText() const
{
    // Once the first piece has gone out the controller's configuration memory
    // no longer holds the old configuration whole.
    if (st != StWriting && st != StVerifying)
        return QString();
    // Every piece confirmed and the read-back not through: the controller
    // holds the whole new configuration, only unchecked. Once the read-back
    // has found a differing byte the memory is not to be trusted.
    const bool unchecked = st == StWriting ? remaining == 0 : errors == 0;
    if (unchecked)
        return tr("Проверка конфигурации не завершена: конфигурация записана в контроллер полностью, "
                  "но не проверена.");
    return tr("Запись конфигурации не завершена: контроллер содержит неполную конфигурацию, "
              "её необходимо записать заново.");
}
