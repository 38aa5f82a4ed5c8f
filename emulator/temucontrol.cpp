/*
 * Takes commands from standard input through the event loop and runs them against the device and
 * the server. slInput gathers bytes in `pending` and cuts out complete lines, execute splits a
 * line into words and prints the answer, and run picks the command. A command fails by returning
 * false with its reason in `error`, which execute puts into the answer line.
 */
#include "emulator/temucontrol.h"

#include "emulator/temudevice.h"
#include "emulator/temuimage.h"
#include "emulator/temulog.h"
#include "emulator/temumsg.h"
#include "emulator/temurtp.h"
#include "emulator/temuserver.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

namespace {
// The words from `from` on are joined first, so digits may be grouped freely: "0a f f" gives the
// two bytes 0a ff. No digits at all is accepted and gives an empty array.
bool parseHex(const QStringList &words, int from, QByteArray *out, QString *error)
{
    const QString t = words.mid(from).join(QString());
    for (const QChar c : t) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))) {
            *error = QStringLiteral("not hexadecimal bytes");
            return false;
        }
    }
    if (t.size() % 2 != 0) {
        *error = QStringLiteral("odd number of hexadecimal digits");
        return false;
    }
    *out = QByteArray::fromHex(t.toLatin1());
    return true;
}

bool parseHeader(const QStringList &words, TEmuHeader *h, QByteArray *payload, QString *error)
{
    if (words.size() < 4) {
        *error = QStringLiteral("needs MODULE KIND INDEX [HEX]");
        return false;
    }
    bool ok1 = false, ok2 = false, ok3 = false;
    // Base 0 takes decimal, 0x hexadecimal and octal with a leading zero, so 010 means 8.
    const uint module = words[1].toUInt(&ok1, 0);
    const uint kind = words[2].toUInt(&ok2, 0);
    const uint index = words[3].toUInt(&ok3, 0);
    if (!ok1 || !ok2 || !ok3 || module > 0xFFFF || kind > 0xFF || index > 0xFF) {
        *error = QStringLiteral("bad MODULE KIND INDEX");
        return false;
    }
    if (!parseHex(words, 4, payload, error))
        return false;
    if (payload->size() > EmuMsg::MaxMessage - EmuMsg::HeaderSize) {
        *error = QStringLiteral("payload too long");
        return false;
    }
    // The header is filled in only after all checks have passed, and both length fields take the
    // size of the payload.
    h->module = quint16(module);
    h->kind = quint8(kind);
    h->index = quint8(index);
    h->len = quint16(payload->size());
    h->replyLen = quint16(payload->size());
    return true;
}
} // namespace

TEmuControl::TEmuControl(TEmuDevice *d, TEmuServer *s, QObject *parent)
    : QObject(parent), device(d), server(s), notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(notifier, &QSocketNotifier::activated, this, &TEmuControl::slInput);
}

void TEmuControl::slInput()
{
    char buf[4096];
    // One read per activation: the notifier has reported input, so this does not hold up the event
    // loop, and a line cut off at the end waits in `pending` for the next call.
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof(buf));
    // The notifier has to be switched off here, because a descriptor at its end stays readable and
    // would activate this slot again and again.
    if (n <= 0) {
        // End of the control input: the emulator goes on without it.
        notifier->setEnabled(false);
        return;
    }
    pending.append(buf, int(n));
    // Only an unfinished line is left over from the previous call and a read adds at most 4096
    // bytes, so the limit is passed only when that line was already longer than 61440 bytes.
    // Everything gathered so far is dropped.
    if (pending.size() > 65536) {
        EmuLog::event(QStringLiteral("error input: line too long"));
        pending.clear();
        return;
    }
    int nl;
    while ((nl = pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
        pending.remove(0, nl + 1);
        if (!line.isEmpty())
            execute(line);
    }
}

void TEmuControl::execute(const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    QString error;
    // The answer comes after the command's own output: "show" prints its knob lines first and "ok
    // show" last, so a reader can wait for the answer line.
    if (run(words, &error))
        EmuLog::event(QStringLiteral("ok ") + words[0]);
    else
        EmuLog::event(QStringLiteral("error %1: %2").arg(words[0], error));
}

// Needs at least one word in `w`, which execute makes sure of.
bool TEmuControl::run(const QStringList &w, QString *error)
{
    const QString &cmd = w[0];
    if (cmd == QLatin1String("set")) {
        if (w.size() < 2) {
            *error = QStringLiteral("needs NAME [VALUE]");
            return false;
        }
        // The value is put together again with single spaces, so it may consist of several words;
        // without one an empty string is passed.
        return device->setKnob(w[1], w.mid(2).join(QLatin1Char(' ')), error);
    }
    if (cmd == QLatin1String("clear")) {
        device->knobs.resetAll();
        device->applyKnobs();
        return true;
    }
    if (cmd == QLatin1String("show")) {
        for (const TEmuKnobs::Def &d : TEmuKnobs::defs())
            EmuLog::event(QStringLiteral("knob %1 %2").arg(QLatin1String(d.name), device->knobs.value(QLatin1String(d.name))));
        return true;
    }
    if (cmd == QLatin1String("send")) {
        TEmuHeader h;
        QByteArray payload;
        if (!parseHeader(w, &h, &payload, error))
            return false;
        // With no connection open nothing is sent and the command still succeeds.
        for (TEmuConnection *c : server->connections())
            c->sendFrame(EmuMsg::toWire(h, payload));
        return true;
    }
    if (cmd == QLatin1String("frame") || cmd == QLatin1String("raw")) {
        QByteArray bytes;
        if (!parseHex(w, 1, &bytes, error))
            return false;
        for (TEmuConnection *c : server->connections()) {
            if (cmd == QLatin1String("frame"))
                c->sendFrame(bytes);
            else
                c->sendBytes(bytes);
        }
        return true;
    }
    if (cmd == QLatin1String("close")) {
        for (TEmuConnection *c : server->connections())
            c->close();
        return true;
    }
    if (cmd == QLatin1String("stream")) {
        TEmuHeader h;
        QByteArray payload;
        // The stream is sent only when the header could be parsed.
        return parseHeader(w, &h, &payload, error) && server->rtp()->sendStream(h, payload, error);
    }
    if (cmd == QLatin1String("udp")) {
        QByteArray bytes;
        return parseHex(w, 1, &bytes, error) && server->rtp()->sendRaw(bytes, error);
    }
    if (cmd == QLatin1String("image")) {
        EmuImage::Fault fault;
        // The word count is tested first, so w[1] exists when it is read.
        if (w.size() != 2 || !EmuImage::faultFromName(w[1], &fault)) {
            *error = QStringLiteral("needs one of: ") + EmuImage::faultNames();
            return false;
        }
        device->cfg.setImage(EmuImage::defaultImage(fault));
        device->memoryChanged();
        return true;
    }
    if (cmd == QLatin1String("save")) {
        // A path on the command line may contain spaces and is used for this save only; without
        // one the device saves to its own memory file.
        if (w.size() > 1)
            return device->cfg.save(w.mid(1).join(QLatin1Char(' ')), error);
        if (device->memoryPath().isEmpty()) {
            *error = QStringLiteral("no memory file given");
            return false;
        }
        return device->saveMemory(error);
    }
    if (cmd == QLatin1String("load")) {
        if (w.size() < 2) {
            *error = QStringLiteral("needs PATH");
            return false;
        }
        if (!device->cfg.load(w.mid(1).join(QLatin1Char(' ')), error))
            return false;
        // Here, as for "image", cfg is changed directly and not through a request, so the device
        // has to be told. A failed load has returned before this point.
        device->memoryChanged();
        return true;
    }
    if (cmd == QLatin1String("codec")) {
        EmuLog::event(QStringLiteral("codec-regs ") + device->audio.registersText());
        EmuLog::event(QStringLiteral("recorder-record ") + QString::fromLatin1(device->audio.recorder().toHex()));
        return true;
    }
    if (cmd == QLatin1String("quit")) {
        // This only asks the event loop to end, so control comes back here and execute still
        // prints "ok quit".
        QCoreApplication::quit();
        return true;
    }
    *error = QStringLiteral("unknown command");
    return false;
}
