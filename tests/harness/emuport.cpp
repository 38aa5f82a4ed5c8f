#include "tests/harness/emuport.h"

#include "emulator/temucontroller.h"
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

namespace {
TEmuHeader header(int module, int kind, int index, int len, int replyLen)
{
    TEmuHeader h;
    h.module = quint16(module);
    h.kind = quint8(kind);
    h.index = quint8(index);
    h.len = quint16(len);
    h.replyLen = quint16(replyLen);
    return h;
}
} // namespace

EmuPort::EmuPort(QObject *parent) : QObject(parent)
{
    loadEmuLogin(dev);
    TEmuController::Io io;
    io.send = [this](const QByteArray &wire) { fromController(wire); };
    io.close = [this] { connected = false; };
    controller = new TEmuController(&dev, io, this);

    // The login exchange, as the link makes it on connecting.
    QString user, password;
    const TTermSettings settings(QStringLiteral(EMU_LOGIN_SETTINGS));
    settings.text(QStringLiteral("login/user"), &user);
    settings.text(QStringLiteral("login/password"), &password);
    QByteArray block(64, '\0');
    strToField(user, block.data(), 32);
    strToField(password, block.data() + 32, 32);
    controller->receive(EmuMsg::toWire(header(LinkModLogin, 0, 0, 64, 0), dev.encipher(block)));
    block.fill('\0');
    const QByteArray answer = dev.encipher(loginAnswer);
    controller->receive(EmuMsg::toWire(header(LinkModLogin, 1, 0, answer.size(), 0), answer));
    loginAnswer.clear();
    if (!controller->isLoggedIn())
        qWarning("emulated controller: the login was not accepted");
}

EmuPort::~EmuPort() = default;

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
        || (refuseAfter >= 0 && log.size() >= refuseAfter))
        return false;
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
    losing = n == loseAt;
    controller->receive(EmuMsg::toWire(header(module, kind, index, len, replyLen), r.data));
    losing = false;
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
    if (losing || !connected || h.module == LinkModKeepAlive)
        return;
    const int i = findPending(h.module, h.kind, h.index);
    if (i < 0)
        return;
    const TLinkHeader lh = {h.module, h.index, h.kind, h.len, h.replyLen};
    QByteArray msg(1, char(LinkReplyOk));
    msg.append(reinterpret_cast<const char *>(&lh), sizeof lh);
    msg.append(wire.mid(EmuMsg::HeaderSize));
    deliver(pending.at(i).winId, msg);
}

void EmuPort::deliver(int winId, const QByteArray &msg)
{
    // Later, from the event loop, to whoever is registered then.
    QMetaObject::invokeMethod(this, [this, winId, msg] {
        QByteArray m = msg;
        if (WWinData *w = receivers.value(winId, nullptr))
            w->readData(m);
    }, Qt::QueuedConnection);
}

QVector<PortRequest> EmuPort::of(int module) const
{
    QVector<PortRequest> v;
    for (const PortRequest &r : log)
        if (r.module == module)
            v.append(r);
    return v;
}

bool EmuPort::runUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::usleep(200);
    }
    return done();
}

} // namespace harness
