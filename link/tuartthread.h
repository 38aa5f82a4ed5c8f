#ifndef TUARTTHREAD_H
#define TUARTTHREAD_H

#include <atomic>
#include <mutex>
#include <QSerialPort>
#include <QString>

#include "link/ciodevice.h"
#include "link/tuartframe.h"

class QTimer;

// Serial driver of the local link. Opens the controller's USB-to-UART bridge
// and carries whole Ethernet frames between the port and the in-program
// stack. Mode 0: framed frames at 3,000,000 baud (the local link's mode);
// mode 1: raw bytes at 115200 baud, even parity; any other mode never opens.
//
// The port is the system serial port with the bridge's USB vendor and product
// ids and exactly the configured name; a configured name that is an absolute
// path (a device node, a udev link, a pseudo-terminal) is opened directly.
// While the port is missing, busy or broken the driver retries every 250 ms.
class TUartThread : public CIODevice
{
    Q_OBJECT

public:
    enum { QueueSize = 6144, RetryMs = 250, ReadChunk = 256 };
    static constexpr quint16 VendorId = 0x10C4;
    static constexpr quint16 ProductId = 0xEA60;

    TUartThread(const QString &portName, int mode);
    ~TUartThread() override;

    // The 36-byte TUartCounters record (queue figures read now); *len = 36.
    // Called from the link thread.
    void counters(void *out, quint16 *len);
    // Zeroes the five counters; the queue figures are not affected.
    void resetCounters();

    // In mode 0 a frame goes onto the line at once, from the caller's
    // thread, when nothing is waiting before it; otherwise it takes the send
    // queue like in the other modes. Bytes the port cannot take at once are
    // finished by the driver thread.
    int write(const void *frame, quint16 len, int timeoutMs) override;

signals:
    // Why the port could not be opened or was lost; once per failure
    // streak, in the terminal's language.
    void sgMessage(QString text);

public slots:
    void slTmr();
    void slRead();
    void slSend();
    void slError(QSerialPort::SerialPortError error);

protected:
    void run() override;

private:
    void openDevice();
    void closeDevice();
    bool findPort();
    void handleDeferredError();
    void reportFailure(const QString &text);
    void writeFrame(const quint8 *data, int len);
    void writeLine(const quint8 *line, int n);
    bool flushLine();
    static bool takeFrame(void *context, const quint8 *data, int len);

    QString portName;
    int mode;
    QSerialPort *port = nullptr;
    QTimer *retryTimer = nullptr;
    std::mutex mutex;
    TUartFramer framer;
    TUartDeframer deframer;
    quint32 bytesSent = 0;
    quint32 sendErrors = 0;
    // Set while a slot of this thread holds the mutex: a port error raised
    // from inside such a slot (the port signals synchronously) is noted and
    // handled when the slot lets go, never by locking the mutex again.
    bool inLockedCall = false;
    std::atomic<bool> errorDeferred{false};
    // Line bytes of a frame the port has not taken yet (under the mutex).
    QByteArray unsent;
    QString failure; // the reason last reported; empty while the port is open
};

#endif // TUARTTHREAD_H
