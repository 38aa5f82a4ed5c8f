/*
 * Reads the controller's configuration as a chain of requests: the descriptor, the image header,
 * then the stream behind it, with one reply leading to the next request. The state st decides
 * which reply is accepted, while offset and remaining carry the read position through both header
 * and stream and move by the bytes received. After the last byte the stream is checked and its
 * records are placed into block. The result can be taken from there only in the state StRead,
 * which detach relies on when it hands the record over.
 */
#include "device/wdevtaskrd.h"

#include "device/tdevcfg.h"
#include "link/tlinkmsg.h"

#include <QIcon>

#include <cstring>
#include <memory>

WDevTaskRd::WDevTaskRd(QWidget *parent, int winId, TLinkPort *link, const TDevCfg *defaults, int mode)
    : WDevTask(parent, winId, link, mode)
{
    setWindowIcon(QIcon(":/images/db_serv.png"));
    descriptor.reset();
    // The defaults are copied here and the pointer is not kept, so the caller's record has to live
    // only as long as this call.
    if (defaults)
        std::memcpy(block, defaults->data() + CfgBlockOffset, CfgBlockSize);
    else
        std::memset(block, 0, CfgBlockSize);
    std::memset(header, 0, sizeof header);

    if (!send(LinkModGeneral, LinkGenDescriptor, 0, 0, 0, nullptr)) {
        fail();
        return;
    }
    setStatus(tr("Запрос идентификатора устройства"));
    st = StDescriptor;
}

void WDevTaskRd::detach()
{
    // The record exceeds 7 KB, so it is held on the heap. It is freed on return: a directly
    // connected slot may use the reference only during the emit.
    std::unique_ptr<TDevCfg> result(new TDevCfg());
    if (takeResult(*result))
        emit sgRead(*result);
    WDevTask::detach();
}

bool WDevTaskRd::takeResult(TDevCfg &out) const
{
    if (st != StRead)
        return false;
    descriptor.getHw(out.dscHw);
    descriptor.getSw(out.dscSw);
    descriptor.getUid(out.dscUid);
    std::memcpy(out.data() + CfgBlockOffset, block, CfgBlockSize);
    return true;
}

bool WDevTaskRd::onDescriptor(const quint8 *desc)
{
    if (st != StDescriptor)
        return false;
    if (mode == ModeUser) {
        descriptor.setBytes(desc, DevDscSize);
        QString why;
        if (!descriptor.check(&why)) {
            if (!why.isEmpty())
                emit sgLog(why);
            return false;
        }
    } else if (mode == ModeFirmware || mode == ModeService) {
        // The controller's own descriptor goes into the result as it is: in
        // these modes the terminal may talk to another software version, and
        // the record must not claim a descriptor the controller does not have.
        descriptor.setBytes(desc, DevDscSize);
    } else {
        return false;
    }
    devModel = descriptor.modelText();
    setStatus(tr("Контроллер") + " " + devModel + ", " + tr("чтение конфигурации."));

    offset = 0;
    remaining = CfgImageHeaderSize;
    headerFill = 0;
    if (!readNext())
        return false;
    st = StHeader;
    emit sgLog(tr("Процесс чтения конфигурации запущен"));
    return true;
}

bool WDevTaskRd::readNext()
{
    // The read address goes out high byte first: offset 300 becomes the bytes 1 and 44.
    const quint8 data[2] = {quint8(offset >> 8), quint8(offset)};
    const quint16 n = remaining < 256 ? remaining : 256;
    return send(LinkModConfig, 0, 0, 2, n, data);
}

bool WDevTaskRd::onData(QByteArray &payload)
{
    if (st == StHeader) {
        // A reply may hold fewer or more bytes than are still due. The clamp keeps the copy inside
        // header, and a short reply leads to another request for the rest.
        const int n = qMin(payload.size(), int(remaining));
        std::memcpy(header + headerFill, payload.constData(), size_t(n));
        headerFill += n;
        offset = quint16(offset + n);
        remaining = quint16(remaining - n);
        if (remaining != 0)
            return readNext();

        const quint8 *h = header;
        // Both header fields are little-endian: length bytes 44, 1, 0, 0 give 300.
        crc = quint32(h[0]) | quint32(h[1]) << 8 | quint32(h[2]) << 16 | quint32(h[3]) << 24;
        length = quint32(h[4]) | quint32(h[5]) << 8 | quint32(h[6]) << 16 | quint32(h[7]) << 24;
        if (length == 0)
            return false;
        // The full 32-bit value is tested before it is cut to 16 bits below.
        if (!TCfgImage::lengthValid(length)) {
            // A length beyond the configuration memory: the image is damaged.
            emit sgLog(TCfgImage::crcMessage());
            return false;
        }
        // The offset is not reset, because the stream starts right after the header. A length of
        // 300 is asked for as 256 bytes and then 44.
        remaining = quint16(length);
        setTotal(remaining);
        stream.clear();
        st = StStream;
        return readNext();
    }
    if (st == StStream) {
        if (payload.size() > int(remaining))
            payload.truncate(remaining);
        stream.append(payload);
        addDone(quint32(payload.size()));
        offset = quint16(offset + payload.size());
        remaining = quint16(remaining - payload.size());
        if (remaining != 0)
            return readNext();

        QStringList log;
        // The records are parsed only from a stream that has passed the check. The log lines are
        // emitted in either case, so the reason for a refusal is not lost.
        bool ok = TCfgImage::check(crc, length, stream, &log)
            && TCfgImage::parse(stream, block, &log);
        for (const QString &line : qAsConst(log))
            emit sgLog(line);
        if (!ok)
            return false;
        // Set before finish, so that whatever finish sets off already finds the result available.
        st = StRead;
        finish(tr("Контроллер") + " " + devModel + ", " + tr("конфигурация прочитана."), 500);
        return true;
    }
    return false;
}

void WDevTaskRd::onFail()
{
    st = StFailed;
    // The read may have been started by the link coming up, with nobody
    // watching its window: the log must say that no configuration came.
    const QString text = tr("Ошибка. Чтение конфигурации прервано.");
    emit sgLog(text);
    finish(text, 5000);
}
