#include "tests/harness/emuport.h"

#include "emulator/temucontroller.h"
#include "emulator/temudevice.h"
#include "emulator/temumsg.h"
#include "link/tlinkmsg.h"
#include "source/math/fields.h"
#include "source/termsettings.h"

#include <QCoreApplication>
#include <QThread>
#include <QtDebug>

namespace harness {

bool loadEmuLogin(TEmuDevice &device)
{
    QString error;
    if (device.loadLogin(TTermSettings(QStringLiteral(EMU_LOGIN_SETTINGS)), &error))
        return true;
    qWarning("emulated controller: %s", qPrintable(error));
    return false;
}

bool setEmuKnob(TEmuDevice &device, const QString &name, const QString &value)
{
    QString error;
    if (device.setKnob(name, value, &error))
        return true;
    qWarning("emulated controller: %s", qPrintable(error));
    return false;
}

QByteArray replyMessage(int module, int kind, int index, int len, int replyLen, const QByteArray &payload,
                        int status)
{
    TLinkHeader h;
    h.module = quint16(module);
    h.index = quint8(index);
    h.kind = quint8(kind);
    h.len = quint16(len);
    h.replyLen = quint16(replyLen);
    QByteArray m(1, char(status));
    m.append(reinterpret_cast<const char *>(&h), sizeof h);
    m.append(payload);
    return m;
}

namespace {
// A control message as the link puts it on the wire.
QByteArray wireMessage(int module, int kind, int index, const QByteArray &payload, int replyLen)
{
    const TEmuHeader h{quint16(module), quint8(index), quint8(kind), quint16(payload.size()), quint16(replyLen)};
    return EmuMsg::toWire(h, payload);
}
} // namespace

EmuPort::EmuPort(QObject *parent) : QObject(parent), dev(new TEmuDevice)
{
    loadEmuLogin(*dev);
    TEmuController::Io io;
    io.send = [this](const QByteArray &wire) { fromController(wire); };
    io.close = [this] { connected = false; };
    controller = new TEmuController(dev.get(), io, this);

    // The login exchange, as the link makes it on connecting.
    QString user, password;
    const TTermSettings settings(QStringLiteral(EMU_LOGIN_SETTINGS));
    settings.text(QStringLiteral("login/user"), &user);
    settings.text(QStringLiteral("login/password"), &password);
    QByteArray block(64, '\0');
    strToField(user, block.data(), 32);
    strToField(password, block.data() + 32, 32);
    controller->receive(wireMessage(LinkModLogin, 0, 0, dev->encipher(block), 0));
    block.fill('\0');
    const QByteArray answer = dev->encipher(loginAnswer);
    controller->receive(wireMessage(LinkModLogin, 1, 0, answer, 0));
    loginAnswer.clear();
    if (!controller->isLoggedIn())
        qWarning("emulated controller: the login was not accepted");
}

EmuPort::~EmuPort()
{
    delete controller; // before the device it uses
    controller = nullptr;
}

bool EmuPort::setKnob(const QString &name, const QString &value)
{
    return setEmuKnob(*dev, name, value);
}

void EmuPort::setMemory(const QByteArray &image)
{
    dev->cfg.setImage(image);
}

QByteArray EmuPort::descriptor() const
{
    return dev->descriptor();
}

bool EmuPort::loggedIn() const
{
    return controller->isLoggedIn();
}

void EmuPort::addReceiver(int winId, WWinData *w)
{
    ++adds;
    if (!receivers.contains(winId))
        receivers.insert(winId, w);
}

void EmuPort::removeReceiver(int winId)
{
    ++removes;
    for (int i = pending.size() - 1; i >= 0; --i)
        if (pending.at(i).winId == winId)
            pending.removeAt(i);
    receivers.remove(winId);
}

int EmuPort::findPending(int module, int kind, int index) const
{
    if (module == LinkModTrace || module == LinkModScope)
        kind = 0;
    for (int i = 0; i < pending.size(); ++i) {
        const Pending &p = pending.at(i);
        if (p.module == module && p.index == index && p.kind == kind)
            return i;
    }
    return -1;
}

bool EmuPort::request(int winId, quint8 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen,
                      const void *data, bool track)
{
    if (!open || !accept || len > LinkMaxFramePayload || (len > 0 && !data)
        || (refuseAfter >= 0 && log.size() >= refuseAfter)) {
        ++refused;
        return false;
    }
    if (!clock.isValid())
        clock.start();
    PortRequest r;
    r.winId = winId;
    r.module = module;
    r.kind = kind;
    r.index = index;
    r.len = len;
    r.replyLen = replyLen;
    r.data = QByteArray(static_cast<const char *>(data), data ? len : 0);
    r.track = track;
    r.at = clock.elapsed();
    log.append(r);
    const int n = log.size() - 1;
    if (!connected || n == failAt) {
        if (track)
            deliver(winId, QByteArray(1, char(LinkReplyFailed)));
        return true;
    }
    if (track && findPending(module, kind, index) < 0)
        pending.append(Pending{winId, module, kind, index});
    if (n != loseAt)
        controller->receive(wireMessage(module, kind, index, r.data, replyLen));
    return true;
}

bool EmuPort::requestLink(int winId, quint8 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen,
                          const void *data)
{
    // Nothing the link answers by itself here: a single failure.
    Q_UNUSED(module);
    Q_UNUSED(kind);
    Q_UNUSED(index);
    Q_UNUSED(replyLen);
    if (!open || len > LinkMaxPayload || (len > 0 && !data))
        return false;
    deliver(winId, QByteArray(1, char(LinkReplyFailed)));
    return true;
}

void EmuPort::fromController(const QByteArray &wire)
{
    TEmuHeader h;
    if (!EmuMsg::fromWire(wire, &h))
        return;
    if (!controller || !controller->isLoggedIn()) {
        loginAnswer = wire.mid(EmuMsg::HeaderSize);
        return;
    }
    if (!connected || h.module == LinkModKeepAlive)
        return;
    const int i = findPending(h.module, h.kind, h.index);
    if (i < 0)
        return;
    deliver(pending.at(i).winId,
            replyMessage(h.module, h.kind, h.index, h.len, h.replyLen, wire.mid(EmuMsg::HeaderSize), LinkReplyOk));
}

void EmuPort::deliver(int winId, const QByteArray &msg)
{
    // Later, to whoever is registered then.
    held.append(Reply{winId, msg});
    if (hold || flushPosted)
        return;
    flushPosted = true;
    QMetaObject::invokeMethod(this, &EmuPort::flush, Qt::QueuedConnection);
}

void EmuPort::flush()
{
    flushPosted = false;
    while (!hold && !held.isEmpty())
        deliverNext();
}

void EmuPort::deliverNext()
{
    if (held.isEmpty())
        return;
    Reply r = held.takeFirst();
    if (WWinData *w = receivers.value(r.winId, nullptr))
        w->readData(r.msg);
}

void EmuPort::setConnected(bool up)
{
    if (up != connected) {
        pending.clear();
        if (up)
            ++connections;
    }
    connected = up;
    emit state.sgConnect();
}

void EmuPort::bounce()
{
    pending.clear();
    ++connections;
    connected = true;
    emit state.sgConnect();
    emit state.sgConnect();
}

QVector<PortRequest> EmuPort::of(int module) const
{
    QVector<PortRequest> v;
    for (const PortRequest &r : log)
        if (r.module == module)
            v.append(r);
    return v;
}

bool EmuPort::run(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (!held.isEmpty()) {
            deliverNext();
            continue;
        }
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(200);
    }
    return done();
}

} // namespace harness
