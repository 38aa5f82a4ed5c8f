/*
 * Keeps one TCP connection alive on a thread's own event loop and turns its byte stream into whole
 * messages and back. Start and stop requests pass through a list guarded by the mutex to slRun,
 * which opens or closes the socket; the socket's signals then drive setState, where the connected
 * flag changes. Incoming bytes go through slReceive into rxQueue for read, while write fills
 * txQueue, which slTransmit empties into the socket. A failed or closed connection is not retried
 * here: it takes a new setRunning(true).
 */
#include "link/tnettcpthread.h"

#include <QHostAddress>
#include <mutex>
#include <QTcpSocket>

#include "link/tfifo.h"
#include "source/math/tbyteorder.h"

namespace {
const int QueueSize = 32768;
const int QueueWaitMs = 5;
} // namespace

TNetTcpThread::TNetTcpThread(const QString &localAddress, const QString &host, quint16 port)
    : localAddress(localAddress), host(host), port(port)
{
    rxQueue = new TFifo(QueueSize, true);
    txQueue = new TFifo(QueueSize, true);
    connect(txQueue, &TFifo::sgData, this, &TNetTcpThread::slTransmit);
    connect(this, &TNetTcpThread::sgRun, this, &TNetTcpThread::slRunRequests);
    // The object must live in its own thread, or the queued slots would run in the creator's
    // thread, away from the socket.
    moveToThread(this);
}

TNetTcpThread::~TNetTcpThread()
{
    // Blocks until run() has returned, so the event loop must have been told to quit before the
    // object is deleted.
    std::lock_guard<std::mutex> ended(runLock);
    // The queues stay until the object goes: the link thread may still read
    // from them after the channel's thread has ended.
    delete rxQueue;
    delete txQueue;
}

quint16 TNetTcpThread::read(void *buf, quint16 max, int timeoutMs)
{
    if (!connected.load())
        return 0;
    return quint16(rxQueue->read(buf, max, timeoutMs));
}

quint16 TNetTcpThread::write(const void *msg, quint16 len)
{
    // The upper limit matches the payload room of the frame buffer in slTransmit.
    if (!connected.load() || len == 0 || len > LinkMaxFrame)
        return 0;
    return quint16(txQueue->write(msg, len, QueueWaitMs));
}

void TNetTcpThread::setRunning(bool on)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        runRequests.append(on);
    }
    emit sgRun();
}

void TNetTcpThread::slRunRequests()
{
    for (;;) {
        bool on;
        {
            // Held just long enough to take one request: slRun locks the same non-recursive mutex
            // through putMessage and setState.
            std::lock_guard<std::mutex> lock(mutex);
            if (runRequests.isEmpty())
                return;
            on = runRequests.takeFirst();
        }
        slRun(on);
    }
}

QString TNetTcpThread::peerAddress()
{
    std::lock_guard<std::mutex> lock(mutex);
    return peerText;
}

bool TNetTcpThread::readMessage(QString &text)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (messages.isEmpty())
        return false;
    text = QStringLiteral("TCP->") + messages.takeFirst();
    return true;
}

void TNetTcpThread::putMessage(const QString &text)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (messages.size() < 100)
            messages.append(text);
    }
    emit sgMessage();
}

void TNetTcpThread::run()
{
    std::lock_guard<std::mutex> running(runLock);
    // Created here, not in the constructor, so that the socket belongs to this thread.
    socket = new QTcpSocket;
    connect(socket, &QTcpSocket::connected, this, &TNetTcpThread::slConnect);
    connect(socket, &QTcpSocket::disconnected, this, &TNetTcpThread::slDisconnect);
    connect(socket, &QTcpSocket::errorOccurred, this, &TNetTcpThread::slError);
    connect(socket, &QTcpSocket::readyRead, this, &TNetTcpThread::slReceive);
    slRun(true);
    exec();
    slRun(false);
    // Keeps the abort below from calling the slots again during teardown.
    socket->disconnect(this);
    socket->abort();
    delete socket;
    socket = nullptr;
    setState(false);
}

void TNetTcpThread::slRun(bool on)
{
    if (!socket)
        return;
    if (on && !running.load()) {
        putMessage(tr("Устанавливается соединение с контроллером") + QStringLiteral(" ") + host
                   + QStringLiteral("[") + QString::number(port) + QStringLiteral("]"));
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->abort();
        // Set after the abort, which can emit disconnected and so make slDisconnect clear the
        // flag.
        running = true;
        const QHostAddress local(localAddress);
        // Binding to "any" adds nothing and would fix the protocol family.
        if (!local.isNull() && local != QHostAddress(QHostAddress::AnyIPv4)
            && local != QHostAddress(QHostAddress::Any))
            socket->bind(local, 0);
        socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    } else if (!on && running.load()) {
        running = false;
        socket->disconnectFromHost();
        // Refuses read and write at once, even if the socket is still closing; a later
        // disconnected signal then finds nothing to change.
        setState(false);
    }
}

void TNetTcpThread::slConnect()
{
    // Emptied before the state goes up: write refuses messages until then, so what is dropped here
    // belongs to an earlier connection.
    txQueue->clear();
    rxQueue->clear();
    setState(true);
}

void TNetTcpThread::slDisconnect()
{
    // A clean close by the peer ends this attempt, so that the link thread's
    // next start request is carried out.
    running = false;
    setState(false);
}

void TNetTcpThread::setState(bool up)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Several paths report the same close; this lets one of them log it and signal it.
        if (up == connected.load())
            return;
        // A new stream begins with a length prefix, so a half-received frame must not carry over.
        lengthPending = false;
        frameLen = 0;
        discard = 0;
        QString text;
        if (up) {
            peerText = socket->peerAddress().toString();
            endpoints = QStringLiteral(" ") + socket->localAddress().toString() + QStringLiteral("[")
                        + QString::number(socket->localPort()) + QStringLiteral("] <=> ") + peerText
                        + QStringLiteral("[") + QString::number(socket->peerPort()) + QStringLiteral("]");
            text = tr("Открыто соединение c контроллером") + endpoints;
        } else {
            text = tr("Закрыто соединение c контроллером") + endpoints;
        }
        connected = up;
        // Appended directly because putMessage would lock the mutex already held here.
        if (messages.size() < 100)
            messages.append(text);
        emit sgMessage();
        emit sgConnect();
    }
}

void TNetTcpThread::slError(QAbstractSocket::SocketError error)
{
    if (!running.load() || !socket)
        return;
    if (error == QAbstractSocket::AddressInUseError)
        return;
    const QString reason = socket->errorString();
    // Read before the abort, which can reach setState(false) through slDisconnect.
    const bool wasConnected = connected.load();
    if (error != QAbstractSocket::NetworkError)
        socket->abort();
    slRun(false);
    putMessage(tr("Ошибка") + QStringLiteral(": ") + reason);
    // An attempt that never connected changes no state, so setState emits nothing and the failure
    // is signalled here.
    if (!wasConnected)
        emit sgConnect();
}

void TNetTcpThread::slReceive()
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Loops until the buffered bytes run out, since one readyRead may cover several frames or part
    // of one.
    for (;;) {
        if (discard > 0) {
            const qint64 avail = socket->bytesAvailable();
            if (avail <= 0)
                return;
            const qint64 n = socket->skip(qMin<qint64>(avail, discard));
            if (n <= 0)
                return;
            // With a prefix of 2000 and 600 bytes buffered, 1400 remain to be skipped when more
            // data arrives.
            discard -= int(n);
            continue;
        }
        if (!lengthPending) {
            if (socket->bytesAvailable() < 2)
                return;
            quint8 prefix[2];
            if (socket->read(reinterpret_cast<char *>(prefix), 2) != 2)
                return;
            const quint16 len = loadBe16(prefix);
            if (len > LinkMaxFrame) {
                discard = len;
                continue;
            }
            frameLen = len;
            lengthPending = true;
        }
        // The payload stays in the socket's buffer until it is complete; lengthPending keeps the
        // next call from reading a prefix again.
        if (socket->bytesAvailable() < frameLen)
            return;
        if (frameLen > 0 && socket->read(reinterpret_cast<char *>(rxBuf), frameLen) != frameLen)
            return;
        lengthPending = false;
        rxQueue->write(rxBuf, frameLen, QueueWaitMs);
        emit sgReceive();
    }
}

void TNetTcpThread::slTransmit()
{
    std::lock_guard<std::mutex> lock(mutex);
    quint8 frame[2 + LinkMaxFrame];
    while (txQueue->available() > 0) {
        const int n = txQueue->read(frame + 2, LinkMaxFrame, 0);
        // Messages read while the socket is not connected are dropped, not kept for the next
        // connection.
        if (n <= 0 || !socket || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        // The payload was read in behind two free bytes, so prefix and payload go out in one
        // write; a length of 300 becomes 0x01 0x2C.
        storeBe16(frame, quint16(n));
        socket->write(reinterpret_cast<const char *>(frame), 2 + n);
    }
}
