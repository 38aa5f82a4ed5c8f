#include "tests/harness/emutest.h"
#include "tests/harness/cipherblocks.h"

#include "source/math/fields.h"
#include "source/math/txtea.h"
#include "source/termsettings.h"

#include <QElapsedTimer>
#include <QTest>
#include <QtEndian>

QString settingsPath()
{
    return QStringLiteral(SETTINGS_PATH);
}

QString settingsText(const QString &key)
{
    QString v;
    TTermSettings(settingsPath()).text(key, &v);
    return v;
}

int EmuProcess::badExits = 0;

int EmuProcess::takeBadExits()
{
    const int bad = badExits;
    badExits = 0;
    return bad;
}

bool startLoggedIn(EmuProcess &emu, EmuClient &c, const QStringList &args)
{
    return emu.start(args) && c.connectTo(emu.port) && c.login();
}

EmuProcess::~EmuProcess()
{
    stop();
}

bool EmuProcess::start(const QStringList &args, bool captureStderr, quint16 listenPort)
{
    capture = captureStderr;
    proc.setProcessChannelMode(captureStderr ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    QStringList all = {QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                       QString::number(listenPort), QStringLiteral("--settings"), settingsPath()};
    if (qEnvironmentVariableIsSet("Z740_EMU_TRACE") || captureStderr)
        all << QStringLiteral("--trace");
    all << args;
    proc.start(QStringLiteral(EMULATOR_PATH), all);
    if (!proc.waitForStarted(StateWaitMs))
        return false;
    QString line;
    if (!waitLine(QStringLiteral("listening "), StateWaitMs, &line))
        return false;
    port = quint16(line.section(QLatin1Char(' '), 2, 2).toUInt());
    return port != 0;
}

void EmuProcess::stop()
{
    if (proc.state() == QProcess::NotRunning)
        return;
    proc.terminate();
    if (!proc.waitForFinished(StateWaitMs)) {
        proc.kill();
        proc.waitForFinished(5000);
        ++badExits;
    } else if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) {
        ++badExits;
    }
    pump();
}

void EmuProcess::kill()
{
    proc.kill();
    proc.waitForFinished(5000);
    pump();
}

QByteArray EmuProcess::takeStderr()
{
    pump();
    QByteArray text;
    text.swap(errText);
    return text;
}

void EmuProcess::pump()
{
    outText.append(proc.readAllStandardOutput());
    if (capture)
        errText.append(proc.readAllStandardError());
    int nl;
    while ((nl = outText.indexOf('\n')) >= 0) {
        lines.append(QString::fromUtf8(outText.left(nl)));
        outText.remove(0, nl + 1);
    }
}

bool EmuProcess::waitLine(const QString &prefix, int ms, QString *line)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        pump();
        for (int i = seen; i < lines.size(); ++i) {
            if (lines[i].startsWith(prefix)) {
                if (line)
                    *line = lines[i];
                seen = i + 1;
                return true;
            }
        }
        if (t.elapsed() > ms || proc.state() == QProcess::NotRunning)
            return false;
        proc.waitForReadyRead(20);
        QCoreApplication::processEvents();
    }
}

bool EmuProcess::command(const QString &line, QString *answer)
{
    proc.write((line + QLatin1Char('\n')).toUtf8());
    proc.waitForBytesWritten(1000);
    const QString word = line.section(QLatin1Char(' '), 0, 0);
    QElapsedTimer t;
    t.start();
    for (;;) {
        pump();
        for (int i = seen; i < lines.size(); ++i) {
            if (lines[i] == QStringLiteral("ok ") + word || lines[i].startsWith(QStringLiteral("error ") + word + QLatin1Char(':'))) {
                const bool ok = lines[i].startsWith(QLatin1String("ok "));
                if (answer)
                    *answer = lines[i];
                lines.removeAt(i);
                return ok;
            }
        }
        if (t.elapsed() > StateWaitMs || proc.state() == QProcess::NotRunning)
            return false;
        proc.waitForReadyRead(20);
    }
}

bool EmuClient::connectTo(quint16 port)
{
    sock.connectToHost(QStringLiteral("127.0.0.1"), port);
    return sock.waitForConnected(StateWaitMs);
}

QByteArray EmuClient::wire(quint16 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen,
                           const QByteArray &payload)
{
    QByteArray m(8, '\0');
    uchar *p = reinterpret_cast<uchar *>(m.data());
    qToBigEndian<quint16>(module, p);
    p[2] = kind;
    p[3] = index;
    qToBigEndian<quint16>(len, p + 4);
    qToBigEndian<quint16>(replyLen, p + 6);
    return m + payload;
}

QByteArray EmuClient::frame(const QByteArray &msg)
{
    QByteArray f(2, '\0');
    qToBigEndian<quint16>(quint16(msg.size()), reinterpret_cast<uchar *>(f.data()));
    return f + msg;
}

void EmuClient::send(quint16 module, quint8 kind, quint8 index, const QByteArray &payload, quint16 replyLen)
{
    sendWithLen(module, kind, index, quint16(payload.size()), replyLen, payload);
}

void EmuClient::sendWithLen(quint16 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen,
                            const QByteArray &payload)
{
    sendRaw(frame(wire(module, kind, index, len, replyLen, payload)));
}

void EmuClient::sendRaw(const QByteArray &bytes)
{
    sock.write(bytes);
    sock.flush();
}

bool EmuClient::nextFrame(QByteArray *frameOut, int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        in.append(sock.readAll());
        if (in.size() >= 2) {
            const int n = qFromBigEndian<quint16>(in.constData());
            if (in.size() >= 2 + n) {
                *frameOut = in.mid(2, n);
                in.remove(0, 2 + n);
                return true;
            }
        }
        const int left = ms - int(t.elapsed());
        if (left <= 0 || sock.state() != QAbstractSocket::ConnectedState)
            return false;
        sock.waitForReadyRead(qMin(left, 50));
    }
}

bool EmuClient::next(EmuMsg *m, int ms)
{
    QByteArray f;
    if (!nextFrame(&f, ms) || f.size() < 8)
        return false;
    const uchar *p = reinterpret_cast<const uchar *>(f.constData());
    m->module = qFromBigEndian<quint16>(p);
    m->kind = p[2];
    m->index = p[3];
    m->len = qFromBigEndian<quint16>(p + 4);
    m->replyLen = qFromBigEndian<quint16>(p + 6);
    m->payload = f.mid(8);
    return true;
}

bool EmuClient::waitClosed(int ms)
{
    QElapsedTimer t;
    t.start();
    while (sock.state() == QAbstractSocket::ConnectedState && t.elapsed() < ms) {
        sock.waitForReadyRead(50);
        in.append(sock.readAll());
    }
    return sock.state() != QAbstractSocket::ConnectedState;
}

QByteArray EmuClient::encipher(const QByteArray &data) const
{
    TCipherParams c {};
    if (!TTermSettings(settingsPath()).cipher(TTermSettings::UseLogin, &c))
        return QByteArray();
    return encipherBlocks(c, data);
}

QByteArray EmuClient::loginBlock(const QString &user, const QString &password) const
{
    QByteArray block(64, '\0');
    strToField(user, block.data(), 32);
    strToField(password, block.data() + 32, 32);
    return encipher(block);
}

bool EmuClient::login()
{
    send(3, 0, 0, loginBlock(settingsText(QStringLiteral("login/user")), settingsText(QStringLiteral("login/password"))));
    EmuMsg m;
    if (!next(&m) || m.module != 3 || m.kind != 0 || m.payload.isEmpty())
        return false;
    send(3, 1, 0, encipher(m.payload));
    return next(&m) && m.module == 3 && m.kind == 1;
}
