#include "link/tuartthread.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QTimer>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "link/tfifo.h"

namespace {

// Marks the driver thread as inside a locked slot for the lifetime of the
// object; the mutex must already be held.
class LockedCall
{
public:
    explicit LockedCall(bool &flag) : flag(flag) { flag = true; }
    ~LockedCall() { flag = false; }

private:
    bool &flag;
};

} // namespace

TUartThread::TUartThread(const QString &name, int m)
    : CIODevice(QueueSize, QueueSize)
    , portName(name)
    , mode(m)
{
    deframer.setSink(&TUartThread::takeFrame, this);
    moveToThread(this);
}

TUartThread::~TUartThread()
{
}

void TUartThread::run()
{
    retryTimer = new QTimer;
    retryTimer->setSingleShot(true);
    retryTimer->setInterval(RetryMs);
    connect(retryTimer, &QTimer::timeout, this, &TUartThread::slTmr);
    connect(txQueue, &TFifo::sgData, this, &TUartThread::slSend);

    port = new QSerialPort;
    {
        std::lock_guard<std::mutex> lock(mutex);
        LockedCall call(inLockedCall);
        openDevice();
    }
    handleDeferredError();

    exec();

    disconnect(txQueue, nullptr, this, nullptr);
    disconnect(retryTimer, nullptr, this, nullptr);
    {
        std::lock_guard<std::mutex> lock(mutex);
        LockedCall call(inLockedCall);
        closeDevice();
        delete port;
        port = nullptr;
        delete retryTimer;
        retryTimer = nullptr;
    }
    errorDeferred = false;
}

bool TUartThread::findPort()
{
    if (portName.isEmpty())
        return false;
    if (QDir::isAbsolutePath(portName)) {
        if (!QFileInfo::exists(portName))
            return false;
        port->setPortName(portName);
        return true;
    }
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()
            && info.vendorIdentifier() == VendorId && info.productIdentifier() == ProductId
            && info.portName() == portName) {
            port->setPort(info);
            return true;
        }
    }
    return false;
}

// Under the mutex.
void TUartThread::openDevice()
{
    if (isUp())
        return;
    if (mode != 0 && mode != 1) {
        retryTimer->start();
        return;
    }
    if (!findPort()) {
        reportFailure(tr("Порт") + QLatin1Char(' ') + portName + QLatin1Char(' ') + tr("не найден"));
        retryTimer->start();
        return;
    }
    rxQueue->clear();
    txQueue->clear();
    if (!port->open(QIODevice::ReadWrite)) {
        reportFailure(tr("Порт") + QLatin1Char(' ') + portName + QLatin1Char(' ') + tr("не открывается") + ": "
                      + port->errorString());
        retryTimer->start();
        return;
    }

    port->clear(QSerialPort::AllDirections);
    port->clearError();
    const qint32 baud = mode == 0 ? 3000000 : 115200;
    if (!port->setBaudRate(baud)) {
        reportFailure(tr("Порт") + QLatin1Char(' ') + portName + QLatin1Char(' ') + tr("не настраивается на")
                      + QLatin1Char(' ') + QString::number(baud) + QLatin1Char(' ') + tr("бод") + ": "
                      + port->errorString());
        port->clearError();
        port->close();
        retryTimer->start();
        return;
    }
    port->setDataBits(QSerialPort::Data8);
    port->setParity(mode == 0 ? QSerialPort::NoParity : QSerialPort::EvenParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    rxQueue->setPacketMode(mode == 0);
    failure.clear();
    // An error raised while configuring belongs to this attempt, not to the
    // open device.
    port->clearError();
    errorDeferred = false;

    retryTimer->stop();
    setUp(true);
    bytesSent = 0;
    sendErrors = 0;
    deframer.resetCounters();
    connect(port, &QSerialPort::readyRead, this, &TUartThread::slRead);
    connect(port, &QSerialPort::errorOccurred,
            this, &TUartThread::slError, Qt::DirectConnection);
    emit signal(StatusChanged);
    // Bytes that arrived before the connection are not announced again.
    if (port->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, "slRead", Qt::QueuedConnection);
}

// Under the mutex.
void TUartThread::closeDevice()
{
    if (retryTimer)
        retryTimer->stop();
    if (!port)
        return;
    port->disconnect(this);
    unsent.clear();
    if (port->isOpen()) {
        port->clear(QSerialPort::AllDirections);
        port->clearError();
        port->close();
    }
    if (isUp()) {
        rxQueue->clear();
        txQueue->clear();
        setUp(false);
        emit signal(StatusChanged);
    }
}

void TUartThread::handleDeferredError()
{
    if (!errorDeferred)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    LockedCall call(inLockedCall);
    errorDeferred = false;
    if (port && port->error() != QSerialPort::NoError)
        reportFailure(tr("Ошибка порта") + QLatin1Char(' ') + portName + ": " + port->errorString());
    closeDevice();
    if ((mode == 0 || mode == 1) && retryTimer)
        retryTimer->start();
}

void TUartThread::reportFailure(const QString &text)
{
    // Once per failure streak: the retries repeat the same reason silently.
    if (text == failure)
        return;
    failure = text;
    emit sgMessage(text);
}

void TUartThread::slTmr()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        LockedCall call(inLockedCall);
        if (!isUp())
            openDevice();
    }
    handleDeferredError();
}

void TUartThread::slError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError)
        return;
    errorDeferred = true;
    if (inLockedCall)
        return; // handled when the running slot lets go of the mutex
    handleDeferredError();
}

bool TUartThread::takeFrame(void *context, const quint8 *data, int len)
{
    TUartThread *self = static_cast<TUartThread *>(context);
    const bool ok = self->rxQueue->write(data, len, 10) > 0;
    emit self->signal(FrameReceived);
    return ok;
}

void TUartThread::slRead()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        LockedCall call(inLockedCall);
        quint8 buf[ReadChunk];
        while (isUp() && !errorDeferred && port && port->bytesAvailable() > 0) {
            const qint64 n = port->read(reinterpret_cast<char *>(buf), sizeof buf);
            if (n <= 0)
                break;
            if (mode == 0) {
                deframer.feed(buf, int(n));
            } else if (rxQueue->write(buf, int(n), 5) > 0) {
                emit signal(FrameReceived);
            }
        }
    }
    handleDeferredError();
}

// Under the mutex, device up. Mode 0 writes the port's descriptor itself,
// never through the port's own buffer, so that frames from any thread keep
// their order and none waits for the driver thread's next turn.
void TUartThread::writeFrame(const quint8 *data, int len)
{
    qint64 r;
    if (mode == 0) {
        quint8 line[UartLine::MaxLine];
        const int n = framer.frame(data, len, line);
        if (n <= 0)
            return;
        writeLine(line, n);
        return;
    } else {
        r = port->write(reinterpret_cast<const char *>(data), len);
    }
    if (r > 0) {
        bytesSent += quint32(r);
    } else if (r == 0) {
        ++sendErrors;
    } else {
        // The port is broken: close and look for it again.
        errorDeferred = true;
    }
}

// Under the mutex, mode 0, device up.
void TUartThread::writeLine(const quint8 *line, int n)
{
    if (!unsent.isEmpty()) {
        // Behind bytes still waiting: in order, after them.
        unsent.append(reinterpret_cast<const char *>(line), n);
        bytesSent += quint32(n);
        return;
    }
    const ssize_t r = ::write(port->handle(), line, size_t(n));
    if (r == n) {
        bytesSent += quint32(n);
        return;
    }
    if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        // The port is broken: close and look for it again.
        errorDeferred = true;
        return;
    }
    const int done = r > 0 ? int(r) : 0;
    unsent.append(reinterpret_cast<const char *>(line) + done, n - done);
    bytesSent += quint32(n);
}

// Under the mutex: writes what waits; true when nothing is left.
bool TUartThread::flushLine()
{
    if (unsent.isEmpty())
        return true;
    if (!isUp() || errorDeferred || !port || !port->isOpen()) {
        unsent.clear();
        return true;
    }
    const ssize_t r = ::write(port->handle(), unsent.constData(), size_t(unsent.size()));
    if (r > 0)
        unsent.remove(0, int(r));
    else if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        errorDeferred = true;
    return unsent.isEmpty() || errorDeferred;
}

int TUartThread::write(const void *frame, quint16 len, int timeoutMs)
{
    if (mode != 0 || !frame || len == 0)
        return CIODevice::write(frame, len, timeoutMs);
    bool later = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (len <= UartLine::MaxData && isUp() && !errorDeferred && port && port->isOpen()
            && txQueue->available() == 0) {
            writeFrame(static_cast<const quint8 *>(frame), len);
            later = !unsent.isEmpty() || errorDeferred;
            emit signal(FrameTaken);
            if (!later)
                return len;
        }
    }
    if (later) {
        // The driver thread finishes the frame (or handles the error).
        QMetaObject::invokeMethod(this, "slSend", Qt::QueuedConnection);
        return len;
    }
    return CIODevice::write(frame, len, timeoutMs);
}

void TUartThread::slSend()
{
    // What the port could not take at once: wait for room a few
    // milliseconds at a time, without holding the mutex meanwhile.
    for (int round = 0; round < 200; ++round) {
        int fd = -1;
        {
            std::lock_guard<std::mutex> lock(mutex);
            LockedCall call(inLockedCall);
            if (flushLine())
                break;
            fd = port->handle();
        }
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 5);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        LockedCall call(inLockedCall);
        if (!unsent.isEmpty()) {
            // The line has not moved for a second: the rest is lost.
            unsent.clear();
            ++sendErrors;
        }
        quint8 buf[UartLine::MaxData];
        while (txQueue->available() > 0) {
            // An entry longer than one frame is discarded by the queue (0).
            const int n = txQueue->read(buf, sizeof buf, 0);
            emit signal(FrameTaken);
            if (n <= 0 || !isUp() || errorDeferred)
                continue; // dropped
            writeFrame(buf, n);
        }
    }
    handleDeferredError();
}

void TUartThread::counters(void *out, quint16 *len)
{
    TUartCounters c;
    {
        std::lock_guard<std::mutex> lock(mutex);
        c.bytesSent = bytesSent;
        c.sendErrors = sendErrors;
        c.bytesReceived = deframer.bytesReceived();
        c.receiveErrors = deframer.badFrames();
        c.framesLost = deframer.framesLost();
        c.rxUsed = quint32(rxQueue->usedBytes());
        c.rxSize = quint32(rxQueue->capacity());
        c.txUsed = quint32(txQueue->usedBytes());
        c.txSize = quint32(txQueue->capacity());
    }
    if (out)
        c.store(out);
    if (len)
        *len = TUartCounters::Size;
}

void TUartThread::resetCounters()
{
    std::lock_guard<std::mutex> lock(mutex);
    bytesSent = 0;
    sendErrors = 0;
    deframer.resetCounters();
}
