#ifndef WDEVTRACE_H
#define WDEVTRACE_H

#include "app/wwinsub.h"
#include "link/tlinkport.h"
#include "tools/ttracefile.h"
#include "tools/wdevtracedisplay.h"

#include <QDateTime>
#include <QElapsedTimer>

class QCheckBox;
class QPushButton;
class QTextEdit;

// Window kind 27: switches the controller's byte tracing of the radio port
// and the LAN (each received and sent) on and off, shows every traced frame
// as one line, newest on top, and writes the frames to a text or pcap file.
class WDevTrace : public WWinSub, public WWinData
{
    Q_OBJECT

public:
    // The display keeps at most this many lines; the oldest go first.
    enum { MaxLines = TTraceDisplay::MaxLines };
    // Lines reach the display in batches, at most this long after their
    // frame: one insertion for many frames keeps up with a busy channel.
    enum { DisplayDelayMs = TTraceDisplay::DelayMs };

    WDevTrace(QWidget *parent, int winId, TLinkPort *link);
    ~WDevTrace() override;

    void detach() override;
    void readData(QByteArray &msg) override;
    // Lines received but not yet on the display.
    bool displayPending() const { return lines->pending(); }

private slots:
    void slRst();
    void slRun(bool on);
    void slSave(bool on);
    void slConnect();
    void slBusRxd(bool on);
    void slBusTxd(bool on);
    void slLinkRxd(bool on);
    void slLinkTxd(bool on);

private:
    void setChannel(int channel, bool on);
    void sendSwitch(int channel, bool on);
    void dropFile();
    QDateTime frameTime();

    TLinkPortPtr link;
    quint8 mask = 0;
    QCheckBox *channelBox[TraceChannels] = {};
    QCheckBox *fileBox = nullptr;
    QCheckBox *displayBox = nullptr;
    QPushButton *startButton = nullptr;
    QPushButton *resetButton = nullptr;
    QPushButton *closeButton = nullptr;
    QTextEdit *display = nullptr;
    TTraceDisplay *lines = nullptr;
    TTraceFile file;
    QElapsedTimer offsetClock; // since the offset from UTC was looked up
    int utcOffset = 0;
    bool radioSkipNoted = false;
    quint32 fileAsks = 0; // times "Файл" changed: a dialog's answer is for its own
    TLinkReceiver receiver;
};

#endif // WDEVTRACE_H
