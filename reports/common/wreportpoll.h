#ifndef WREPORTPOLL_H
#define WREPORTPOLL_H

#include "app/winkind.h"
#include "app/wwinsub.h"
#include "link/tlinkmsg.h"
#include "link/tlinkport.h"

#include <QByteArray>
#include <QMap>
#include <QVector>

class QPushButton;
class QTabWidget;
class QTimer;
class TReportView;

// One request of a poll or reset list.
struct TReportRequest
{
    quint8 code = 0;     // module
    quint8 command = 0;  // kind
    quint8 index = 0;
    QByteArray data;     // request payload (most requests carry none)
};

// A polling statistics window: the button row (Start, Reset, Close), the
// poll timer, the request lists, the checks on each reply and the tabs of
// pages made when the first reply of their key arrives. A window states its
// differences as parameters and hooks:
//   - Params: timer interval, which side answers (controller or the
//     terminal's own link), the module the replies must carry, whether an
//     empty payload is dropped, whether a new page first takes its own size
//     (whatever the rule, the window follows what its shown page asks
//     for: larger on a reply, larger or smaller on the user's acts, after
//     "Сброс" and with a new set of pages, within the document area, every
//     tab in view where the area has the room; a page's view scrolls
//     beyond; a size the user gave stands);
//   - setPollList / setResetList, or poll() / resetRequests() when the
//     lists depend on state;
//   - replyKey(): the page key of an accepted reply (default: its command);
//   - newPage(): the page of a key that has none yet (null: no page).
// Every link clean-up happens in detach(); a window deleted without it
// unregisters as it goes.
class WReportPoll : public WWinSub, public WWinData
{
    Q_OBJECT

public:
    // Who answers the window's requests.
    enum Source {
        Controller, // request() with reply routing; Start follows the connection
        Terminal    // requestLink(); Start follows the link thread's existence
    };
    // How the window follows its pages.
    enum Growth {
        GrowNone,     // no step of its own: the window follows its pages
        GrowOnReply,  // as GrowNone
        FitOnNewPage  // a new page first takes its own size
    };
    struct Params
    {
        int interval = 1000;         // poll timer, ms
        Source source = Controller;
        int code = -1;               // module every reply must carry; -1: any
        bool dropEmpty = true;       // ignore replies without payload
        Growth growth = GrowOnReply;
    };

    WReportPoll(QWidget *parent, int winId, TLinkPort *link, int mode, const Params &params);
    ~WReportPoll() override;

    // Unregisters from the link, stops polling, deletes the pages.
    void detach() override;

    // After the contents of page `w` changed (a record shown, the page
    // added): fits the parts of the page, then the window to what it holds.
    void followPage(QWidget *w);
    void readData(QByteArray &msg) override;

    // For the window's own use and for tests.
    QTabWidget *tabWidget() const { return tabs; }
    QPushButton *startButton() const { return btStart; }
    QPushButton *resetButton() const { return btReset; }
    QPushButton *closeButton() const { return btClose; }
    QWidget *buttonBar() const { return bar; }
    bool isPolling() const;
    // The poll timer's interval (ms); tests that do not look at it make it
    // shorter.
    int pollInterval() const;
    void setPollInterval(int ms);
    int accessMode() const { return mode; }
    // Bits 16-23 of the window id: the port, channel or decoder.
    quint8 windowIndex() const { return quint8(winIdIndex(winId)); }
    TReportView *pageAt(quint32 key) const { return pages.value(key, nullptr); }
    int pageCount() const { return pages.size(); }

protected:
    void setPollList(const QVector<TReportRequest> &list) { pollList = list; }
    void setResetList(const QVector<TReportRequest> &list) { resetList = list; }

    // The requests of one tick (default: the poll list, in order).
    virtual void poll();
    // The reset requests (default: the reset list); a poll follows.
    virtual void resetRequests();
    // Key of an accepted reply; may take bytes off the payload or clear the
    // pages. False drops the reply. Default: the reply's command.
    virtual bool replyKey(const TLinkHeader &header, QByteArray &payload, quint32 &key);
    // The page of a key without one; null when the key has none. Pages are
    // made with tabWidget() as their parent.
    virtual TReportView *newPage(quint32 key) = 0;

    // One request through the link; the result is not looked at (a refused
    // request is sent again on the next tick).
    void request(const TReportRequest &r);
    void request(quint8 code, quint8 command, quint8 index = 0, const QByteArray &data = QByteArray());
    // Removes every tab and deletes every page.
    void clearPages();
    // The page of a key, made (and shown as the last tab) when needed.
    TReportView *pageFor(quint32 key);

    TLinkPortPtr link;
    int mode;

protected slots:
    void slReset();
    void slTmr();

private slots:
    void slRun(bool on);
    void slConnect();

private:
    void buildLayout();
    // Widens or lengthens each part of a page whose contents need more room
    // than it was given.
    static void fitPage(QWidget *w);
    // The window follows what it holds (WWinSub::growToContents; after
    // "Сброс" or with new pages, WWinSub::fitToContents).
    void fitContents();
    // The replies of this tick and the next fit the window anew: what the
    // window showed before is gone.
    void fitFresh();
    bool linkReady() const;

    Params params;
    int freshTicks = 0; // ticks whose replies fit the window anew (fitFresh)
    QTimer *timer;
    QTabWidget *tabs = nullptr;
    QWidget *bar = nullptr;
    QPushButton *btStart = nullptr;
    QPushButton *btReset = nullptr;
    QPushButton *btClose = nullptr;
    QMap<quint32, TReportView *> pages;
    QVector<TReportRequest> pollList;
    QVector<TReportRequest> resetList;
    TLinkReceiver receiver;
};

#endif // WREPORTPOLL_H
