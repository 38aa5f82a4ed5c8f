#ifndef WDEVTASK_H
#define WDEVTASK_H

#include "app/wwinsub.h"
#include "link/tlinkport.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QVector>
#include <QtGlobal>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// Common base of the three device operation windows (configuration read,
// configuration write, firmware upload): a small fixed window with a status
// line, a byte-count progress bar and a cancel/close button. It registers with
// the link it is given (the terminal's link object, or a port standing in for
// it) under its window id and turns every reply into exactly one of the
// operations below (or onFail). Each request has a reply time limit; a reply
// that arrives after the operation has ended is ignored. The link going down
// while the operation runs ends it at once: no outstanding reply survives a
// change of the link's state, also when the link is up again by the time the
// window hears of it (the link's connection count tells).
class WDevTask : public WWinSub, public WWinData
{
    Q_OBJECT

public:
    WDevTask(QWidget *parent, int winId, TLinkPort *link, int mode);
    ~WDevTask() override;

    void detach() override;
    void readData(QByteArray &msg) override;

    // True once the operation has ended (success or failure); later replies
    // are ignored.
    bool isFinished() const { return finished; }
    // What the window shows (status line, progress in percent, button text).
    // The status line, the bar and the window grow when a status text is
    // wider than the line.
    QString statusText() const;
    int progressValue() const;
    QString buttonText() const;
    int closeDelay() const { return closeTimer.isActive() ? closeTimer.interval() : -1; }
    // The log line for a window closed now: while the operation runs, what a
    // failure at this point would leave in the controller (damageText);
    // empty once it has ended.
    QString closeDamage() const { return finished ? QString() : damageText(); }

    // Ends the operation, as the link's notice of a change does, when the
    // link is down or has come up again since the operation's last request
    // went out (that request is forgotten). For those who hear of the change
    // before the window does.
    void checkLink();

    // Reply time limit of every request, in milliseconds (default 10000).
    static void setReplyLimit(int ms);
    static int replyLimit();

signals:
    // The operation has just ended (success or failure); the window stays
    // until it is closed.
    void sgEnded(int winId);

protected slots:
    void slExit();

protected:
    // Reply operations; false means the reply does not fit the present state.
    virtual bool onDescriptor(const quint8 *desc); // 109 bytes (or more)
    virtual bool onWritten(quint16 n);
    virtual bool onData(QByteArray &payload);
    virtual bool onFlashMode();
    virtual bool onFlashReply(quint16 len, QByteArray &payload);
    virtual void onFail() = 0;
    // Asked just before onFail: a line for the log when the failure leaves the
    // controller holding something incomplete that must be written again
    // (empty when the controller was not changed).
    virtual QString damageText() const { return QString(); }
    // True for a task whose result the main window takes when the window
    // closes: it closes by itself after a success. Every other ended window
    // stays until the user closes it.
    virtual bool closesWhenDone() const { return false; }

    // Progress in bytes.
    void setTotal(quint32 n);
    void addDone(quint32 n);

    // Sends one tracked request and starts its reply time limit. False when
    // the link refuses it or is not up (the caller treats that as a failure;
    // without a link the log says so).
    bool send(quint8 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen,
              const void *data);
    // Stops waiting for the outstanding request: its reply, should it still
    // come, is dropped when it cannot be the answer to the request sent next
    // (another reply length asked).
    void abandon();
    // Runs onFail once, unless the operation has already ended.
    void fail();
    // Ends the operation: status text, button "Закрыть"; after a success of a
    // task that closesWhenDone, the window closes after closeMs.
    void finish(const QString &status, int closeMs);
    void setStatus(const QString &text);

    int mode;
    QString devModel;

private slots:
    void slReplyTimeout();
    void slLinkState();

private:
    void dispatch(QByteArray &msg);
    // Logs that the operation was not done for want of a link (`text`: why),
    // once, and only while no damage line has been logged. Queued: for a
    // request refused in the constructor, before the main window listens.
    void logNoLink(bool queued, const QString &text);
    bool isLateReply(const QByteArray &msg);

    TLinkPortPtr link;
    QLabel *status;
    QPushButton *button;
    QTimer closeTimer;
    QTimer replyTimer;
    QProgressBar *bar;
    QFrame *line;
    quint32 progressTotal = 0;
    quint32 progressDone = 0;
    bool finished = false;
    bool failing = false;  // onFail is running
    bool noLinkLogged = false;
    bool damageLogged = false; // the failure left a line on what the controller holds
    bool awaiting = false; // a request is outstanding
    // The link's connection the operation runs on (onConnection): the one
    // it was opened on, then the one of each request sent.
    quint32 connection = 0;
    bool onConnection = false;
    // Request/reply matching: the key (module, kind, index) and the reply
    // length of the outstanding request, every key asked before, and the
    // request given up by abandon() whose reply may still come.
    quint32 askedKey = 0;
    quint16 askedReplyLen = 0;
    QVector<quint32> keysAsked;
    bool staleSet = false;
    quint32 staleKey = 0;
    quint16 staleReplyLen = 0;
    bool detached = false;
    TLinkReceiver receiver;
};

#endif // WDEVTASK_H
