// Arbitrary bytes through the port record's head, mode word and mode records
// and through the USB host driver's records (OTG, CDC, RNDIS) and the radio's
// XNL and XCMP records, and the texts their pages make of them. Byte 0 picks
// the record; the rest is the payload.
#include "reports/common/treportfmt.h"
#include "reports/net/treportnet.h"
#include "reports/port/treportport.h"
#include "reports/usb/treportusb.h"
#include "tests/fuzz/recordcheck.h"

#include <cstddef>
#include <cstdint>

namespace {

// The gm lookups in portText can be handed codes they have no text for, so a null pointer is
// turned into a dash before QString sees it.
QString sourceText(const char *source)
{
    return source ? QString::fromUtf8(source) : QStringLiteral("-");
}

// Sizes and fill levels come straight from the input, so barPercent also meets a zero bufferSize
// and a bufferUsed larger than bufferSize.
QString headText(const TReportPortHead &h)
{
    QString t = fieldsText({h.portMode, h.model, h.flags, h.ipMask, h.bufferSize, h.bufferUsed, h.syncResets,
                            h.syncTimer, h.voltage1, h.voltage2})
                + syncTimerText(h.syncTimer) + QString::number(barPercent(h.bufferUsed, h.bufferSize));
    for (int bit = 0; bit < 8; ++bit)
        t += QLatin1Char(h.flag(bit) ? '1' : '0');
    return t;
}

QString masksText(const TReportPortMasks &m)
{
    return fieldsText({m.remote, m.detector, m.transmitter, m.ptt});
}

// Every mode record read from the bytes after the head.
QString modeRecordsText(const QByteArray &record)
{
    // The same bytes are read as each mode in turn, whatever portMode the head holds, so one input
    // exercises all the layouts. The lambdas select the right readPortRecord through the type of
    // their second argument.
    QString t;
    t += checkRecord<TReportPortDm>(record, TReportPortDm::Size, [](const QByteArray &p, TReportPortDm &r) {
        return readPortRecord(p, r);
    }, [](const TReportPortDm &r) { return masksText(r.masks) + fieldsText({r.signalBits, r.radioState}); });
    t += checkRecord<TReportPortSm>(record, TReportPortSm::Size, [](const QByteArray &p, TReportPortSm &r) {
        return readPortRecord(p, r);
    }, [](const TReportPortSm &r) { return masksText(r.masks) + fieldsText({r.signalBits, r.contacts}); });
    t += checkRecord<TReportPortApx>(record, TReportPortApx::Size, [](const QByteArray &p, TReportPortApx &r) {
        return readPortRecord(p, r);
    }, [](const TReportPortApx &r) { return fieldsText({r.signalBits, r.terminalPtt, r.contacts}); });
    t += checkRecord<TReportPortAud>(record, TReportPortAud::Size, [](const QByteArray &p, TReportPortAud &r) {
        return readPortRecord(p, r);
    }, [](const TReportPortAud &r) { return masksText(r.masks) + fieldsText({r.status}); });
    t += checkRecord<TReportPortGmp>(record, TReportPortGmp::Size, [](const QByteArray &p, TReportPortGmp &r) {
        return readPortRecord(p, r);
    }, [](const TReportPortGmp &r) {
        return masksText(r.masks)
               + fieldsText({r.rxErrors, r.retries, r.signalBits, r.state, r.model, r.txSize, r.txUsed});
    });
    t += checkRecord<TReportPortGmr>(record, TReportPortGmr::Size, [](const QByteArray &p, TReportPortGmr &r) {
        return readPortRecord(p, r);
    }, [](const TReportPortGmr &r) {
        return masksText(r.masks)
               + fieldsText({r.rxErrors, r.retries, r.flags, r.radioPtt, r.state, r.txSize, r.txUsed});
    });
    t += checkRecord<TReportPortMic>(record, TReportPortMic::Size, [](const QByteArray &p, TReportPortMic &r) {
        return readPortRecord(p, r);
    }, [](const TReportPortMic &r) { return masksText(r.masks) + fieldsText({r.signalBits, r.contacts}); });
    t += checkRecord<TReportPortRep>(record, TReportPortRep::Size, [](const QByteArray &p, TReportPortRep &r) {
        return readPortRecord(p, r);
    }, [](const TReportPortRep &r) { return masksText(r.masks) + fieldsText({r.signalBits, r.pttTimer, r.contacts}); });
    return t;
}

// The head, then the page texts of the mode records' coded fields wherever
// a record of any mode could put them, and every mode record.
QString portText(const QByteArray &payload)
{
    QString t = checkRecord<TReportPortHead>(payload, ReportPortHeadSize, readPortHead, headText);
    // The mode word must be readable from three payload bytes on: two bytes have to give false,
    // three have to give true. A trap kills the process, which the fuzzer reports as a crash.
    quint16 word = 0;
    const bool hasWord = portModeWord(payload, word);
    if (hasWord != (payload.size() > 2))
        __builtin_trap();
    TReportPortHead h;
    // A head that reads must agree with the separately read word, portMode in the low byte and
    // model above it: portMode 3 with model 2 gives 3 | 512 = 515. A head that does not read says
    // nothing about the word.
    if (readPortHead(payload, h) && (!hasWord || word != quint16(h.portMode | h.model << 8)))
        __builtin_trap();
    // A payload no longer than the head leaves an empty record here, and the steps below still run
    // on it.
    const QByteArray record = payload.mid(ReportPortHeadSize);
    const TRecordReader r(record);
    // The bound is the fixed radio size, not record.size(), so u16 is also asked for offsets past
    // the end of a short record and has to cope with them. Each word goes through all three
    // lookups, since any value may turn up in any coded field.
    for (int at = 0; at < ReportPortGmRadioSize; at += 2)
        t += sourceText(gmPanelStateSource(r.u16(at))) + sourceText(gmPanelModelSource(r.u16(at)))
             + sourceText(gmRadioStateSource(r.u16(at)));
    return t + modeRecordsText(record);
}

// The size comes first, so an empty list gives "0" and the values 7 and 0 give "2 7 0".
QString countersText(const QVector<quint32> &v)
{
    QString t = QString::number(v.size());
    for (const quint32 c : v)
        t += QLatin1Char(' ') + QString::number(c);
    return t;
}

QString rndisText(const TReportUsbRndis &r)
{
    return fieldsText({r.packetSize, r.frameSize, r.blockSize, r.speed, r.state, r.rxSize, r.rxUsed, r.txSize,
                       r.txUsed})
           + rndisMacText(r.mac) + rndisSpeedText(r.speed) + QString::number(barPercent(r.rxUsed, r.rxSize));
}

QString xnlText(const TReportUsbXnl &x)
{
    return fieldsText({x.state, x.version, x.address, x.txdSize, x.txdUsed, x.rxErrors, x.ackErrors, x.retries})
           + xnlVersionText(x.version) + xnlAddressText(x.address);
}

QString xcmpText(const TReportUsbXcmp &x)
{
    // The count comes from the input and may be any 32-bit value, while the entry list is capped
    // at UsbXcmpEntries. The minimum is taken unsigned before the cast: casting a count of
    // 4294967295 first would give -1.
    if (x.entries.size() != int(qMin<quint32>(x.count, UsbXcmpEntries)))
        __builtin_trap();
    QString t = fieldsText({x.state, x.count}) + xcmpVersionText(x.version);
    for (const TXcmpEntry &e : x.entries)
        t += fieldsText({e.number, e.id, e.on});
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a first byte there is no record to pick, and size - 1 below would wrap around.
    if (size == 0)
        return 0;
    // QByteArray copies the bytes, so the readers work on their own buffer. A one-byte input gives
    // an empty payload, which is still checked.
    const QByteArray payload(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    // Binds the expected number of counters, giving readCounters the two-argument form of the
    // other readers. The count is captured by value because the inner lambda outlives this call.
    auto counters = [](int count) {
        return [count](const QByteArray &p, QVector<quint32> &out) { return readCounters(p, count, out); };
    };
    QString sink;
    // The remainder maps all 256 byte values onto the six cases: 13 gives 1, the OTG record, and
    // only a remainder of 5 reaches default.
    switch (data[0] % 6) {
    case 0:
        sink = portText(payload);
        break;
    case 1:
        sink = checkRecord<QVector<quint32>>(payload, UsbOtgSize, readUsbOtg, countersText);
        break;
    case 2:
        sink = checkRecord<QVector<quint32>>(payload, UsbCdcSize, counters(UsbCdcCounters), countersText);
        break;
    case 3:
        sink = checkRecord<TReportUsbRndis>(payload, UsbRndisSize, readUsbRndis, rndisText);
        break;
    case 4:
        sink = checkRecord<TReportUsbXnl>(payload, UsbXnlSize, readUsbXnl, xnlText);
        break;
    default:
        sink = checkRecord<TReportUsbXcmp>(payload, UsbXcmpSize, readUsbXcmp, xcmpText);
        break;
    }
    // Building the text is the test; its content is not compared with anything.
    Q_UNUSED(sink);
    return 0;
}
