/*
 * Answers the control messages of one connection and, where knobs ask for it, spoils the answers
 * on purpose. receive decodes a message and classify gives it a step; handle builds a Reply, and
 * deliver and sendNow apply the reply knobs and pass the bytes to `io`. Until a Login and then a
 * matching Challenge have succeeded, other steps are not answered. Memory, flash, knobs and audio
 * belong to the device, while the login state, the message count and `closing` belong to this
 * object.
 */
#include "emulator/temucontroller.h"

#include "emulator/temudevice.h"
#include "emulator/temulog.h"
#include "emulator/temurtp.h"
#include "emulator/temustatsch.h"
#include "emulator/temustatsgen.h"
#include "emulator/temustatsnet.h"
#include "emulator/temustreams.h"
#include "emulator/temustatsport.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QtEndian>

namespace {
constexpr quint16 ModuleKeepAlive = 0;
constexpr quint16 ModuleGeneral = 2;
constexpr quint16 ModuleLogin = 3;
constexpr quint16 ModuleFlash = 4;
constexpr quint16 ModuleCfg = 5;

constexpr quint8 FlashReadStatus = 0x05;
constexpr quint8 FlashWriteEnable = 0x06;
constexpr quint8 FlashSectorErase = 0x20;
constexpr quint8 FlashPageProgram = 0x02;
constexpr quint8 FlashReadData = 0x03;
constexpr quint8 FlashReadId = 0x9F;

// Needs at least 4 bytes, which callers check. Byte 0 is the flash command and bytes 1 to 3 are
// the address, high byte first: 20 01 20 00 gives 0x012000.
quint32 address24(const QByteArray &p)
{
    return (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8) | quint32(quint8(p[3]));
}
} // namespace

TEmuController::TEmuController(TEmuDevice *d, Io i, QObject *parent)
    : QObject(parent), device(d), streams(new TEmuStreams(d, this)), io(std::move(i))
{
}

TEmuController::~TEmuController()
{
    // onRtp passed this object's pointer to arm, so it has to be withdrawn before the object is
    // gone.
    if (device->rtp)
        device->rtp->disarm(this);
    // The expected login answer is overwritten before its memory is released, as onLogin and
    // onChallenge also do.
    expectedAnswer.fill('\0');
}

// Chooses the step from the header and, for flash commands, the first payload byte. It looks
// neither at the login state nor at whether the payload is complete; receive deals with both
// afterwards.
EmuStep TEmuController::classify(const TEmuHeader &h, const QByteArray &payload)
{
    // Asked before the switch, so a request the general statistics accept does not reach the
    // module cases, even if its module is listed there.
    if (TEmuStatsGeneral::handles(h))
        return EmuStep::StatsGeneral;
    switch (h.module) {
    case ModuleKeepAlive:
        return EmuStep::KeepAlive;
    case ModuleGeneral:
        if (h.kind == 0)
            return EmuStep::Reset;
        if (h.kind == 1)
            return EmuStep::Rtp;
        if (h.kind == 2)
            return EmuStep::Descriptor;
        return EmuStep::Other;
    case ModuleLogin:
        if (h.kind == 0)
            return EmuStep::Login;
        if (h.kind == 1)
            return EmuStep::Challenge;
        return EmuStep::Other;
    case ModuleFlash:
        if (h.kind == 0)
            return EmuStep::FlashMode;
        // Kind 1 carries a flash command in its first byte. The test for an empty payload also
        // keeps the access to payload[0] below within range.
        if (h.kind != 1 || payload.isEmpty())
            return EmuStep::FlashOther;
        switch (quint8(payload[0])) {
        case FlashReadStatus:
            return EmuStep::FlashStatus;
        case FlashWriteEnable:
            return EmuStep::FlashWren;
        case FlashSectorErase:
            return EmuStep::FlashErase;
        case FlashPageProgram:
            return EmuStep::FlashProgram;
        case FlashReadData:
            return EmuStep::FlashRead;
        default:
            return EmuStep::FlashOther;
        }
    case ModuleCfg:
        if (h.kind != 0 || h.len < 2)
            return EmuStep::Other;
        // The payload starts with a two-byte offset: len 2 is an offset alone and so a read, while
        // len 3 writes one byte.
        return h.len == 2 ? EmuStep::CfgRead : EmuStep::CfgWrite;
    default:
        if (TEmuStatsNet::handles(h))
            return EmuStep::StatsNet;
        if (TEmuStatsPort::handles(h))
            return EmuStep::StatsPort;
        if (TEmuStatsCh::handlesChannel(h))
            return EmuStep::StatsCh;
        if (TEmuStatsCh::handlesDecoder(h))
            return EmuStep::StatsDec;
        return EmuStep::Other;
    }
}

namespace {
// What the trace adds for memory and flash requests: the decoded address.
QString detail(EmuStep step, const QByteArray &payload)
{
    // classify went by the header's len, but a cut-off message is traced too and may hold fewer
    // bytes, so the real size is tested before the offset is decoded.
    if ((step == EmuStep::CfgRead || step == EmuStep::CfgWrite) && payload.size() >= 2)
        return QStringLiteral(" (offset %1)").arg(qFromBigEndian<quint16>(payload.constData()));
    if ((step == EmuStep::FlashErase || step == EmuStep::FlashProgram || step == EmuStep::FlashRead)
        && payload.size() >= 4)
        return QStringLiteral(" (address 0x%1)").arg(address24(payload), 6, 16, QLatin1Char('0'));
    return QString();
}
} // namespace

void TEmuController::receive(const QByteArray &msg)
{
    // Once a close has been decided, later messages are dropped without being counted, even while
    // a delayed reply is still waiting.
    if (closing)
        return;
    TEmuHeader h;
    if (!EmuMsg::fromWire(msg, &h)) {
        EmuLog::trace(QStringLiteral("<- TCP %1 bytes: shorter than a header, ignored").arg(msg.size()));
        return;
    }
    // Every message with a full header counts, including those that get no answer: with
    // close-after 3 the third one is the last, whether or not it is answered.
    ++received;
    const qint64 closeAfterN = device->knobs.number("close-after");
    const bool closeAfter = closeAfterN > 0 && received >= quint64(closeAfterN);

    QByteArray payload = msg.mid(EmuMsg::HeaderSize);
    // With len 4, a message with 6 payload bytes is cut to 4, while one with 3 is not whole and is
    // traced but not answered.
    const bool whole = payload.size() >= h.len;
    if (whole)
        payload.truncate(h.len);
    const EmuStep step = classify(h, payload);
    if (EmuLog::traceOn())
        EmuLog::trace(QStringLiteral("<- TCP %1: %2%3")
                          .arg(TEmuKnobs::stepName(step), EmuMsg::describe(h, payload, h.module == ModuleLogin),
                               detail(step, payload)));

    Reply reply;
    if (!whole) {
        EmuLog::trace(QStringLiteral("   payload shorter than its len: not answered"));
    } else if (device->knobs.on("close-at", step)) {
        EmuLog::trace(QStringLiteral("   close-at: closing the connection"));
        // Set before io.close, so that a message handed over during or after that call is ignored.
        closing = true;
        io.close();
        return;
    } else if (state != Authenticated && step != EmuStep::Login && step != EmuStep::Challenge) {
        EmuLog::trace(QStringLiteral("   not logged in: not answered"));
    } else if (device->knobs.on("echo", step)) {
        // An echo takes the place of the normal action, so nothing is read, stored or logged in.
        // It returns replyLen zero bytes, or the request's own payload when replyLen is 0.
        reply = answer(h, h.replyLen > 0 ? QByteArray(h.replyLen, '\0') : payload);
    } else {
        reply = handle(step, h, payload);
    }
    // Called even when there is no answer, because close-after may still have to close the
    // connection.
    deliver(step, reply, closeAfter);
}

// The number of bytes to leave off the end of a reply, or of the data to be stored for a write.
// Callers limit it to the size of their data, so a large value leaves nothing.
int TEmuController::shortBy(EmuStep step) const
{
    return device->knobs.on("short-on", step) ? int(device->knobs.number("short")) : 0;
}

// The request's header is copied, so module, kind and index match. replyLen gets the real payload
// size; len repeats the request's value unless `echoLen` is 0 or more, which writes use to report
// how much was taken.
TEmuController::Reply TEmuController::answer(const TEmuHeader &h, const QByteArray &payload, int echoLen) const
{
    Reply r;
    r.answer = true;
    r.header = h;
    r.header.len = echoLen >= 0 ? quint16(echoLen) : h.len;
    r.header.replyLen = quint16(payload.size());
    r.payload = payload;
    return r;
}

// Receives whole messages that have passed the login check. A default Reply means that nothing is
// answered.
TEmuController::Reply TEmuController::handle(EmuStep step, const TEmuHeader &h, const QByteArray &payload)
{
    switch (step) {
    case EmuStep::KeepAlive:
        return answer(h, QByteArray());
    case EmuStep::Login:
        return onLogin(h, payload);
    case EmuStep::Challenge:
        return onChallenge(h, payload);
    case EmuStep::Rtp:
        return onRtp(h, payload);
    case EmuStep::Descriptor:
        return answer(h, device->descriptor());
    case EmuStep::Reset:
        EmuLog::event(QStringLiteral("reset"));
        return answer(h, QByteArray());
    case EmuStep::CfgRead:
    case EmuStep::CfgWrite:
        return onCfg(step, h, payload);
    case EmuStep::FlashMode:
    case EmuStep::FlashStatus:
    case EmuStep::FlashWren:
    case EmuStep::FlashErase:
    case EmuStep::FlashProgram:
    case EmuStep::FlashRead:
    case EmuStep::FlashOther:
        return onFlash(step, h, payload);
    case EmuStep::StatsNet: {
        QByteArray out = TEmuStatsNet::of(device).answer(h, payload);
        // Shortened before the reply is built, so replyLen agrees with what is sent: 20 bytes with
        // "short" at 4 give a payload and a replyLen of 16.
        out.chop(qMin(out.size(), shortBy(step)));
        return answer(h, out);
    }
    case EmuStep::StatsPort: {
        QByteArray out = TEmuStatsPort::of(device).answer(h, payload);
        out.chop(qMin(out.size(), shortBy(step)));
        return answer(h, out);
    }
    case EmuStep::StatsCh:
    case EmuStep::StatsDec: {
        QByteArray out = TEmuStatsCh::of(device).answer(h, payload);
        out.chop(qMin(out.size(), shortBy(step)));
        return answer(h, out);
    }
    case EmuStep::StatsGeneral: {
        QByteArray out = TEmuStatsGeneral::of(device).answer(h, payload);
        out.chop(qMin(out.size(), shortBy(step)));
        return answer(h, out);
    }
    case EmuStep::Other:
        if (TEmuAudio::handles(h)) {
            device->audio.receive(h, payload);
            return answer(h, QByteArray());
        }
        // The streams are offered only what the audio part did not accept; if they decline as
        // well, the request stays unanswered.
        if (streams->take(h, payload))
            return answer(h, QByteArray());
        break;
    case EmuStep::Count:
        break;
    }
    EmuLog::trace(QStringLiteral("   not handled: not answered"));
    return Reply();
}

TEmuController::Reply TEmuController::onLogin(const TEmuHeader &h, const QByteArray &payload)
{
    // A login starts over even on an authenticated connection. State and expected answer are
    // cleared first, so a refusal leaves the connection logged out.
    state = NotLoggedIn;
    expectedAnswer.fill('\0');
    expectedAnswer.clear();
    if (device->knobs.flag("refuse-login") || !device->checkLogin(payload)) {
        EmuLog::event(QStringLiteral("login refused"));
        // A refused login is answered without a payload, whereas a wrong challenge answer gets no
        // reply at all.
        return answer(h, QByteArray());
    }
    QByteArray challenge(int(device->knobs.number("challenge-size")), '\0');
    for (int i = 0; i < challenge.size(); ++i)
        challenge[i] = char(QRandomGenerator::system()->generate());
    // Only the enciphered form is kept; onChallenge compares the terminal's answer with it byte
    // for byte.
    expectedAnswer = device->encipher(challenge);
    state = ChallengeSent;
    EmuLog::event(QStringLiteral("login challenge"));
    return answer(h, challenge);
}

TEmuController::Reply TEmuController::onChallenge(const TEmuHeader &h, const QByteArray &payload)
{
    if (state != ChallengeSent) {
        EmuLog::trace(QStringLiteral("   no challenge outstanding: not answered"));
        return Reply();
    }
    const bool ok = payload == expectedAnswer;
    // The expected answer is wiped whatever the result, so it serves for one attempt: after a
    // wrong answer the terminal has to begin again with Login.
    expectedAnswer.fill('\0');
    expectedAnswer.clear();
    if (!ok) {
        state = NotLoggedIn;
        EmuLog::event(QStringLiteral("login failed"));
        return Reply();
    }
    state = Authenticated;
    EmuLog::event(QStringLiteral("login accepted"));
    return answer(h, QByteArray());
}

TEmuController::Reply TEmuController::onRtp(const TEmuHeader &h, const QByteArray &payload)
{
    if (payload.size() < 8) {
        EmuLog::trace(QStringLiteral("   RTP parameters shorter than 8 bytes: not answered"));
        return Reply();
    }
    // Bytes 0 to 3 hold the SSRC in little-endian order and byte 4 the payload type; the reply
    // uses the same layout and leaves bytes 5 to 7 zero.
    const quint32 terminalSsrc = qFromLittleEndian<quint32>(payload.constData());
    const quint8 terminalPt = quint8(payload[4]);
    quint32 own = 0;
    const QString knob = device->knobs.text("rtp-ssrc");
    if (knob == QLatin1String("random")) {
        // Zero is drawn again, so a random SSRC is nonzero; a number given in the knob is taken as
        // it is, zero included.
        while (own == 0)
            own = QRandomGenerator::global()->generate();
    } else {
        own = quint32(knob.toULongLong(nullptr, 0));
    }
    QByteArray out(8, '\0');
    qToLittleEndian<quint32>(own, reinterpret_cast<uchar *>(out.data()));
    out[4] = char(device->knobs.number("rtp-pt"));
    // Armed before the answer is delivered, so the channel is already set up when the terminal
    // learns this side's SSRC.
    if (device->rtp)
        device->rtp->arm(this, io.peer, terminalSsrc, terminalPt, own);
    EmuLog::event(QStringLiteral("rtp-params %1 %2").arg(terminalSsrc).arg(own));
    return answer(h, out);
}

TEmuController::Reply TEmuController::onCfg(EmuStep step, const TEmuHeader &h, const QByteArray &payload)
{
    // classify required a len of at least 2 and receive let only whole payloads through, so both
    // offset bytes are there.
    const quint16 offset = qFromBigEndian<quint16>(payload.constData());
    if (step == EmuStep::CfgRead) {
        QByteArray data = device->cfg.read(offset, qMin<int>(h.replyLen, int(device->knobs.number("read-max"))));
        // flip-at is an address in the memory, not in the reply: a read from offset 100 with
        // flip-at 103 inverts data[3]. Only the copy changes, and an address outside the data read
        // has no effect.
        const qint64 flip = device->knobs.number("flip-at") - offset;
        if (flip >= 0 && flip < data.size())
            data[int(flip)] = char(~data[int(flip)]);
        data.chop(qMin(data.size(), shortBy(step)));
        return answer(h, data);
    }
    // write-max and "short" cut the data before it is stored, so the memory really receives fewer
    // bytes.
    QByteArray data = payload.mid(2, int(device->knobs.number("write-max")));
    data.chop(qMin(data.size(), shortBy(step)));
    const int n = device->cfg.write(offset, data);
    if (n != payload.size() - 2)
        EmuLog::trace(QStringLiteral("   %1 of %2 bytes written").arg(n).arg(payload.size() - 2));
    if (n > 0)
        device->memoryChanged();
    // The echoed len counts the two offset bytes and what was stored. If no knob cuts it, a write
    // of 40 bytes at offset 100 stops at the block end after 28, so a request with len 42 is
    // answered with len 30.
    return answer(h, QByteArray(), n + 2);
}

TEmuController::Reply TEmuController::onFlash(EmuStep step, const TEmuHeader &h, const QByteArray &payload)
{
    TEmuFlash &flash = device->flash;
    switch (step) {
    case EmuStep::FlashMode:
        EmuLog::event(QStringLiteral("flash-mode %1").arg(payload.isEmpty() ? -1 : int(quint8(payload[0]))));
        return answer(h, QByteArray());
    case EmuStep::FlashStatus: {
        const char status = char(flash.readStatus());
        return answer(h, QByteArray(1, status));
    }
    case EmuStep::FlashWren:
        flash.writeEnable();
        return answer(h, QByteArray());
    case EmuStep::FlashErase:
        // A refused erase gets the same empty answer as a successful one; the difference shows
        // only in the trace.
        if (payload.size() < 4 || !flash.eraseSector(address24(payload)))
            EmuLog::trace(QStringLiteral("   sector erase refused"));
        return answer(h, QByteArray());
    case EmuStep::FlashProgram: {
        // Without a complete address nothing is programmed, and the echoed len is simply the size
        // received.
        if (payload.size() < 4)
            return answer(h, QByteArray(), payload.size());
        QByteArray data = payload.mid(4);
        data.chop(qMin(data.size(), shortBy(step)));
        const int n = flash.program(address24(payload), data);
        if (n != payload.size() - 4)
            EmuLog::trace(QStringLiteral("   %1 of %2 bytes programmed").arg(n).arg(payload.size() - 4));
        // The 4 stands for the command byte and three address bytes. For 256 data bytes with
        // "short" at 6, a flash that takes the remaining 250 gives len 254, against 260 in the
        // request.
        return answer(h, QByteArray(), n + 4);
    }
    case EmuStep::FlashRead: {
        if (payload.size() < 4)
            return answer(h, QByteArray());
        QByteArray data = flash.read(address24(payload), qMin<int>(h.replyLen, int(device->knobs.number("read-max"))));
        data.chop(qMin(data.size(), shortBy(step)));
        return answer(h, data);
    }
    default:
        if (!payload.isEmpty() && quint8(payload[0]) == FlashReadId) {
            // Identification: maker, memory type, capacity code (size = 2^code,
            // rounded down for a size that is not a power of two).
            const QString idMode = device->knobs.text("flash-id");
            if (idMode == QLatin1String("silent")) {
                EmuLog::trace(QStringLiteral("   flash-id: not answered"));
                return Reply();
            }
            if (idMode == QLatin1String("empty"))
                return answer(h, QByteArray());
            int code = 0;
            // Stops at the largest power of two that is not above the size: 4 MiB and 5 MiB both
            // give 22. The mode "zero" ends the loop at once and leaves code 0.
            while (idMode != QLatin1String("zero") && code < 31 && (quint64(1) << (code + 1)) <= flash.size())
                ++code;
            QByteArray id;
            id.append(char(0xEF)).append(char(0x40)).append(char(code));
            return answer(h, id);
        }
        return answer(h, QByteArray());
    }
}

// Applies the knobs that change a reply, then sends it now or after a delay. Suppressing and
// emptying come first, so the header changes below work on what is left.
void TEmuController::deliver(EmuStep step, Reply reply, bool closeAfter)
{
    const TEmuKnobs &k = device->knobs;
    // takeCount stands last because it uses up the counter: a reply that is not to be silenced
    // must not lower it.
    if (reply.answer && k.on("silent", step) && takeCount("silent-count")) {
        EmuLog::trace(QStringLiteral("   silent: not answered"));
        reply.answer = false;
    }
    if (reply.answer && k.on("empty", step) && takeCount("empty-count")) {
        EmuLog::trace(QStringLiteral("   empty: answered without payload"));
        reply.payload.clear();
        // Keeps the header in step with the emptied payload; the reply-len knob below can still
        // shift it.
        reply.header.replyLen = 0;
    }
    if (reply.answer) {
        if (k.on("wrong-module", step))
            reply.header.module = quint16(reply.header.module + 1);
        if (k.on("wrong-kind", step))
            reply.header.kind = quint8(reply.header.kind + 1);
        if (k.on("wrong-index", step))
            reply.header.index = quint8(reply.header.index + 1);
        // Changes only the announced length, not the payload: 16 bytes with reply-len -4 are
        // announced as 12. The result is held within the 16-bit field instead of wrapping.
        if (k.number("reply-len") != 0 && k.on("reply-len-on", step))
            reply.header.replyLen = quint16(qBound<qint64>(0, reply.header.replyLen + k.number("reply-len"), 65535));
        if (k.number("len-echo") != 0 && k.on("len-echo-on", step))
            reply.header.len = quint16(qBound<qint64>(0, reply.header.len + k.number("len-echo"), 65535));
    }
    if (!reply.answer && !closeAfter)
        return;
    const int delay = k.on("delay-on", step) ? int(k.number("delay")) : 0;
    // Set here and not in the lambda, so that no further message is accepted while the delay runs.
    if (closeAfter)
        closing = true;
    // The reply is captured by value because a delayed run happens after this call has returned.
    auto run = [this, step, reply, closeAfter] {
        if (reply.answer)
            sendNow(step, reply);
        if (closeAfter) {
            EmuLog::trace(QStringLiteral("   close-after: closing the connection"));
            io.close();
        }
    };
    // With `this` as the context object, Qt drops the pending call if the controller is destroyed
    // first, so the lambda does not use a dead object.
    if (delay > 0)
        QTimer::singleShot(delay, this, run);
    else
        run();
}

// A negative count means no limit and zero means used up. A positive one is lowered in the knob
// itself, so it belongs to the device and not to one connection: with silent-count 2, two replies
// are held back and the third goes out.
bool TEmuController::takeCount(const char *knob)
{
    const qint64 left = device->knobs.number(knob);
    if (left < 0)
        return true;
    if (left == 0)
        return false;
    QString error;
    device->knobs.set(QLatin1String(knob), QString::number(left - 1), &error);
    return true;
}

void TEmuController::sendNow(EmuStep step, const Reply &reply)
{
    const TEmuKnobs &k = device->knobs;
    const QString inject = k.text("inject");
    // The extra frame goes out once, ahead of the reply, so the terminal has to cope with it
    // before it finds its answer.
    if (inject != QLatin1String("none") && k.on("inject-on", step)) {
        QByteArray extra;
        if (inject == QLatin1String("max")) {
            // A keep-alive header with a payload that fills the largest frame.
            TEmuHeader filler;
            filler.len = filler.replyLen = EmuMsg::MaxFrame - EmuMsg::HeaderSize;
            extra = EmuMsg::toWire(filler, QByteArray(EmuMsg::MaxFrame - EmuMsg::HeaderSize, '\0'));
        } else if (inject == QLatin1String("over")) {
            // One byte more than the largest frame, filled with a single repeated value and
            // without a message header of its own.
            extra = QByteArray(EmuMsg::MaxFrame + 1, char(0x5A));
        }
        EmuLog::trace(QStringLiteral("-> TCP injected frame of %1 bytes").arg(extra.size()));
        io.send(extra);
    }
    // A duplicate is the same reply sent twice in a row, with the same header changes in both.
    const int times = k.on("duplicate", step) ? 2 : 1;
    for (int i = 0; i < times; ++i) {
        EmuLog::trace(QStringLiteral("-> TCP %1: %2")
                          .arg(TEmuKnobs::stepName(step),
                               EmuMsg::describe(reply.header, reply.payload, step == EmuStep::Login || step == EmuStep::Challenge)));
        io.send(EmuMsg::toWire(reply.header, reply.payload));
    }
    // Comes after the sending, so the reset's answer is handed over before the close. A reset
    // whose answer was silenced does not get here and leaves the connection open.
    if (step == EmuStep::Reset && k.flag("reset-close")) {
        closing = true;
        io.close();
    }
}
