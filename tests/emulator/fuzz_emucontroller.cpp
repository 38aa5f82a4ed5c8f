// Fuzz target: whole control messages into the emulator's controller logic,
// after a real login. Input: one byte of knob choices, then messages, each a
// 2-byte big-endian length and that many bytes.

#include "emulator/temucontroller.h"
#include "emulator/temudevice.h"
#include "emulator/temulog.h"
#include "source/math/fields.h"
#include "source/math/txtea.h"
#include "source/termsettings.h"
#include "tests/harness/cipherblocks.h"

#include <QtEndian>

#include <cstdint>

namespace {
// Builds the 8-byte header in front of the payload: module in bytes 0-1, kind in byte 2, payload
// size in bytes 4-5, numbers big-endian, the rest zero. Module 3, kind 0 with 64 bytes gives 00 03
// 00 00 00 40 00 00.
QByteArray wire(quint16 module, quint8 kind, const QByteArray &payload)
{
    QByteArray m(8, '\0');
    uchar *p = reinterpret_cast<uchar *>(m.data());
    qToBigEndian<quint16>(module, p);
    p[2] = kind;
    qToBigEndian<quint16>(quint16(payload.size()), p + 4);
    return m + payload;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TTermSettings settings{QStringLiteral(SETTINGS_PATH)};
    static TEmuDevice *device = [] {
        auto *d = new TEmuDevice;
        QString error;
        EmuLog::setEvents(false);
        if (!d->loadLogin(settings, &error))
            abort();
        return d;
    }();
    if (size < 1)
        return 0;
    QString error;
    // The device is static and serves every input of the process, so knobs chosen by the previous
    // input must go before this one's bits are applied.
    device->knobs.resetAll();
    const quint8 k = data[0];
    if (k & 0x01)
        device->setKnob(QStringLiteral("short"), QStringLiteral("3"), &error);
    if (k & 0x02)
        device->setKnob(QStringLiteral("len-echo"), QStringLiteral("-3"), &error);
    if (k & 0x04)
        device->setKnob(QStringLiteral("wrong-kind"), QStringLiteral("all"), &error);
    if (k & 0x08)
        device->setKnob(QStringLiteral("descriptor-size"), QStringLiteral("7"), &error);
    if (k & 0x10)
        device->setKnob(QStringLiteral("inject"), QStringLiteral("over"), &error);
    if (k & 0x20)
        device->setKnob(QStringLiteral("flash-size"), QStringLiteral("8192"), &error);
    device->applyKnobs();

    QList<QByteArray> sent;
    TEmuController::Io io;
    io.send = [&sent](const QByteArray &m) {
        if (m.size() > 0xFFFF)
            abort();
        sent.append(m);
    };
    io.close = [] {};
    TEmuController controller(device, io);

    // Log in the way a terminal does.
    TCipherParams c {};
    QString user, password;
    if (!settings.cipher(TTermSettings::UseLogin, &c) || !settings.text(QStringLiteral("login/user"), &user)
        || !settings.text(QStringLiteral("login/password"), &password))
        abort();
    // Two fixed 32-byte fields, user then password, zero-filled and enciphered as one block.
    QByteArray block(64, '\0');
    strToField(user, block.data(), 32);
    strToField(password, block.data() + 32, 32);
    controller.receive(wire(3, 0, encipherBlocks(c, block)));
    if (sent.isEmpty() || sent.last().size() <= 8)
        abort();
    // The second login step returns the payload of the controller's answer, enciphered, without
    // its 8-byte header. If the login failed, the fuzzed messages would never reach the code
    // behind it, hence the aborts.
    controller.receive(wire(3, 1, encipherBlocks(c, sent.last().mid(8))));
    if (!controller.isLoggedIn())
        abort();

    size_t at = 1;
    while (at + 2 <= size) {
        const size_t n = size_t(data[at]) << 8 | data[at + 1];
        at += 2;
        // A length larger than what is left is cut to the remainder: a stated 256 with 3 bytes
        // left delivers 3. The loop condition guarantees at <= size here, so the unsigned
        // subtraction can't wrap.
        const size_t take = n < size - at ? n : size - at;
        controller.receive(QByteArray(reinterpret_cast<const char *>(data + at), int(take)));
        at += take;
    }
    // Every answer carries its own payload length in replyLen.
    for (const QByteArray &m : sent) {
        if (m.size() < 8 || m.size() == 1459)
            continue; // an injected over-long frame
        const quint16 replyLen = qFromBigEndian<quint16>(m.constData() + 6);
        // The 8 is the header, so a 12-byte answer must state 4. Shorter messages were skipped
        // above because they have no complete field at byte 6.
        if (replyLen != m.size() - 8)
            abort();
    }
    return 0;
}
