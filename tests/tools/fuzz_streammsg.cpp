// Arbitrary messages through the readers of the streamed messages: traced
// frames (on to the trace line and the pcap record) and oscilloscope samples
// (on to the RMS meter). Byte 0 picks the reader, and the trace channel mask
// or the oscilloscope's signal; the rest is the message.
#include "tools/trms.h"
#include "tools/tstreammsg.h"
#include "tools/ttracefile.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Offsets count from the status byte. The link header follows it at byte 1, and the payload begins
// at byte 9.
enum { Status = 0, Index = 3, Kind = 4, Data = 9 };

void traceFrame(const QByteArray &msg, quint8 mask)
{
    // States the acceptance rule a second time, independently of the reader. The size comes first
    // because the later terms index the message, and the channel is bounded before it serves as a
    // shift count. A frame needs at least one payload byte, hence > and not >=. With mask 5,
    // channels 0 and 2 pass and channel 1 does not.
    const bool wanted = msg.size() > Data && quint8(msg[Status]) == 1 && quint8(msg[Kind]) == TraceFrame
                        && quint8(msg[Index]) < TraceChannels && (mask >> quint8(msg[Index])) & 1u;
    TLinkHeader h;
    std::memset(&h, 0xA5, sizeof(h));
    const bool taken = takeTraceFrame(msg, mask, h);
    if (taken != wanted)
        __builtin_trap();
    if (!taken) {
        // On refusal the header must still hold the fill pattern.
        if (h.index != 0xA5 || h.kind != 0xA5)
            __builtin_trap();
        return;
    }
    if (std::memcmp(&h, msg.constData() + 1, sizeof(h)) != 0)
        __builtin_trap();
    const int channel = h.index;
    const QByteArray frame = msg.mid(1 + LinkHeaderSize);
    const QString label = traceLabel(channel);
    const QString line = traceLine(QTime(23, 59, 59, 999), channel, frame);
    if (label.isEmpty() || line.size() != 14 + label.size() + 6 * frame.size())
        __builtin_trap();
    const QDateTime when(QDate(2026, 5, 4), QTime(13, 2, 5, 250));
    // A pcap record header takes 16 bytes, and the frame follows it uncut.
    if (TTraceFile::pcapRecord(when, frame).size() != 16 + frame.size())
        __builtin_trap();
}

void scopeSamples(const QByteArray &msg, int index)
{
    // Unlike a traced frame, a message without any payload is accepted here and gives an empty
    // list, which must replace the 42.0 below.
    const bool wanted = msg.size() >= Data && quint8(msg[Status]) == 1 && quint8(msg[Kind]) == ScopeSamples
                        && quint8(msg[Index]) == index;
    QVector<double> samples{42.0};
    const bool taken = takeScopeSamples(msg, index, samples);
    if (taken != wanted)
        __builtin_trap();
    if (!taken) {
        if (samples != QVector<double>{42.0})
            __builtin_trap();
        return;
    }
    // The division drops an odd last byte: a message of 14 bytes has 5 of payload and gives 2
    // samples.
    if (samples.size() != (msg.size() - Data) / 2)
        __builtin_trap();
    TRms rms(7, 3);
    double shown = 0;
    QObject::connect(&rms, &TRms::sgCalc, [&shown](qreal v) { shown = v; });
    for (int i = 0; i < samples.size(); ++i) {
        // Little-endian, joined as int and then narrowed to get the sign: bytes 00 80 give 0x8000,
        // which is -32768.
        const qint16 s = qint16(quint8(msg[Data + 2 * i]) | quint8(msg[Data + 2 * i + 1]) << 8);
        if (samples[i] != s / 32767.0)
            __builtin_trap();
        rms.add(samples[i]);
        // Written as a negated range so that NaN traps too. The upper slack is needed because
        // -32768 / 32767 has a magnitude of about 1.00003.
        if (!(shown >= -1e-9 && shown <= 1.0 + 1e-4))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without a first byte there is nothing to choose by, and size - 1 would wrap around.
    if (size == 0)
        return 0;
    const QByteArray msg(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    // For example, 0x0B is odd and gives signal (0x0B >> 1) & 3 = 1, while 0x0A is even and gives
    // mask 5.
    if (data[0] & 1)
        scopeSamples(msg, (data[0] >> 1) & 3);
    else
        traceFrame(msg, quint8((data[0] >> 1) & 0x0F));
    return 0;
}
