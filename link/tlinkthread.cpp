/*
 * Runs the controller session in a thread with its own event loop. putTask() writes GUI requests
 * as packets into the task queue; slTsk() sends them or answers them locally. Replies are matched
 * against the pending list by onTcpData() or onRtpData() and queued by putRead() for readReply().
 * After TCP comes up, slAuth() performs login, RTP setup and device check in that order before the
 * link counts as up. Control messages pass through transact(); replies it gave up waiting for are
 * remembered in the owed list, so that they are not mistaken for answers to a window.
 */
#include "link/tlinkthread.h"

#include <mutex>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <cstring>

#include "device/tdevdsc.h"
#include "link/tfifo.h"
#include "source/accessmode.h"
#include "source/math/tbyteorder.h"
#include "source/math/fields.h"
#include "source/math/txtea.h"

namespace {
constexpr qint64 OwedLifeMs = 10000; // how late a reply may still come
}

TLinkThread::TLinkThread(int m)
    : mode(m)
{
    std::memset(loginUser, 0, sizeof(loginUser));
    std::memset(loginPassword, 0, sizeof(loginPassword));
    std::memset(&loginCipher, 0, sizeof(loginCipher));
    taskQueue = new TFifo(LinkTaskQueueSize, true);
    replyQueue = new TFifoByteArray(LinkReplyQueueSize);
    messageQueue = new TFifoByteArray(LinkMessageQueueSize);
    // write() emits sgData() in the writer's thread, while this object moves to its own thread
    // below, so slTsk() runs queued in the link thread.
    connect(taskQueue, &TFifo::sgData, this, &TLinkThread::slTsk);
    loadLogin();
    moveToThread(this);
}

TLinkThread::~TLinkThread()
{
    waitRunEnd();
    // The queues outlive run(): the GUI thread may still look at them until
    // the link object has waited for the thread.
    delete taskQueue;
    delete replyQueue;
    delete messageQueue;
    std::memset(loginUser, 0, sizeof(loginUser));
    std::memset(loginPassword, 0, sizeof(loginPassword));
    std::memset(&loginCipher, 0, sizeof(loginCipher));
}

void TLinkThread::loadLogin()
{
    const TTermSettings &ts = TTermSettings::global();
    QString user, password, error;
    loginReady = false;
    // Ready only when all three values were read; the first failure ends the chain and its text is
    // kept for slAuth() to show.
    if (!ts.text(QStringLiteral("login/user"), &user, &error)
        || !ts.text(QStringLiteral("login/password"), &password, &error)
        || !ts.cipher(TTermSettings::UseLogin, &loginCipher, &error)) {
        loginError = error;
        return;
    }
    strToField(user, loginUser, sizeof(loginUser));
    strToField(password, loginPassword, sizeof(loginPassword));
    loginReady = true;
}

// ---------------------------------------------------------------- GUI thread

bool TLinkThread::putTask(quint8 task, int winId, quint16 track, const TLinkHeader *msg)
{
    TLinkTask t;
    t.task = task;
    t.winId = quint32(winId);
    t.track = track;
    // A drop task is the 7 leading bytes alone; a request with 10 payload bytes takes 7 + 8 + 10 =
    // 25.
    int size = LinkTaskHeadSize;
    if (msg) {
        const TLinkHeader h = linkHeaderOf(msg);
        if (h.len > LinkMaxPayload)
            return false;
        std::memcpy(reinterpret_cast<quint8 *>(&t) + LinkTaskHeadSize, msg, sizeof(TLinkHeader) + h.len);
        size = LinkTaskMinRequest + h.len;
    }
    return taskQueue->write(&t, size, 100) == size;
}

bool TLinkThread::putRequest(int winId, const TLinkHeader *msg, bool track)
{
    // The time-out doubles as the mark of a tracked request; 0 tells sendRequest() that no window
    // waits for replies.
    return putTask(LinkTaskRequest, winId, track ? replyTimeout : 0, msg);
}

bool TLinkThread::putLinkRequest(int winId, const TLinkHeader *msg)
{
    return putTask(LinkTaskLink, winId, 0, msg);
}

void TLinkThread::putDropTask(int winId)
{
    putTask(LinkTaskDrop, winId, 0, nullptr);
}

// Pairs with putRead(), which puts the entry before it sets the flag: an entry put while the flag
// is still set is found by the second look, and one put after the flag is cleared raises a new
// signal. Swapping either order could leave a reply lying in the queue.
bool TLinkThread::readReply(int &winId, QByteArray &msg)
{
    QByteArray entry;
    for (;;) {
        if (!replyQueue->get(entry)) {
            // Empty: the next reply signals again. One more look catches a
            // reply put before the writer could see that.
            readSignalled = false;
            if (!replyQueue->get(entry))
                return false;
        }
        if (entry.size() < 5)
            continue;
        const quint8 *p = reinterpret_cast<const quint8 *>(entry.constData());
        winId = int(loadLe32(p));
        msg = entry.mid(4);
        return true;
    }
}

bool TLinkThread::getMessage(QString &text)
{
    QByteArray entry;
    if (!messageQueue->get(entry))
        return false;
    const int zero = entry.indexOf('\0');
    text = QString::fromUtf8(zero < 0 ? entry : entry.left(zero));
    return true;
}

// --------------------------------------------------------------- link thread

void TLinkThread::run()
{
    std::lock_guard<std::mutex> running(runLock);
    // Created inside run() because Qt wants a timer started from the thread it lives in. Both
    // pointers go back to null at the end, which is why other methods test them.
    loginTimer = new QTimer(this);
    loginTimer->setSingleShot(true);
    connect(loginTimer, &QTimer::timeout, this, &TLinkThread::slAuth);
    lossTimer = new QTimer(this);
    lossTimer->setSingleShot(true);
    lossTimer->setInterval(LossQuietMs);
    connect(lossTimer, &QTimer::timeout, this, &TLinkThread::slLoss);
    open();
    exec();
    // Nothing that close() logs or signals reaches the link object any more.
    disconnect(this, &TLinkThread::sgConnect, nullptr, nullptr);
    disconnect(this, &TLinkThread::sgMessage, nullptr, nullptr);
    disconnect(this, &TLinkThread::sgRead, nullptr, nullptr);
    close();
    loginTimer->stop();
    delete loginTimer;
    loginTimer = nullptr;
    delete lossTimer;
    lossTimer = nullptr;
}

void TLinkThread::slMes(const QString &text)
{
    putMessage(text);
}

void TLinkThread::putMessage(const QString &text)
{
    if (text.isEmpty())
        return;
    messageQueue->put(text.toUtf8());
    emit sgMessage();
}

// Builds one entry: window id (4 bytes, little-endian), status byte, then the message, so a
// 20-byte reply makes 25 bytes. Null data or a negative length leaves just the 5 leading bytes.
bool TLinkThread::putRead(int winId, bool ok, const void *data, int len)
{
    if (!data || len < 0)
        len = 0;
    QByteArray entry;
    entry.reserve(5 + len);
    quint8 head[5];
    storeLe32(head, quint32(winId));
    head[4] = quint8(ok ? LinkReplyOk : LinkReplyFailed);
    entry.append(reinterpret_cast<const char *>(head), 5);
    if (len > 0)
        entry.append(static_cast<const char *>(data), len);
    const bool accepted = replyQueue->put(entry);
    if (!accepted)
        countLoss(len >= LinkHeaderSize ? linkHeaderOf(data).module : quint16(LinkModKeepAlive), LossQueueFull);
    // The reader drains the whole queue on each signal: a reply that finds
    // a signal on its way needs none of its own.
    if (!readSignalled.exchange(true))
        emit sgRead();
    return accepted;
}

QString TLinkThread::lossLine(quint16 module, int reason, quint64 count)
{
    QString what;
    if (module == LinkModTrace)
        what = tr("Потеряно кадров трассировки");
    else if (module == LinkModScope)
        what = tr("Потеряно выборок осциллографа");
    else if (module == LinkModUnknown)
        what = tr("Потеряно кадров трассировки или выборок осциллографа");
    else
        what = tr("Потеряно ответов контроллера");
    QString why;
    if (reason == LossTooLong)
        why = tr("длиннее, чем пропускает канал потока");
    else if (reason == LossMissing)
        why = tr("не дошли до терминала");
    else if (reason == LossRefused)
        why = tr("отброшены терминалом: недопустимый пакет RTP");
    else
        why = tr("очередь приема переполнена");
    return what + QStringLiteral(": ") + QString::number(count) + QStringLiteral(" (") + why + QStringLiteral(")");
}

// Losses add up and are reported together: lossClock measures from the first loss, lossTimer
// restarts on each later one. The report comes when losses pause for LossQuietMs, or at the next
// loss once LossReportMs have passed since the first.
void TLinkThread::countLoss(quint16 module, int reason, quint32 count)
{
    if (count == 0 || reason < 0 || reason >= LossReasons)
        return;
    const int kind = module == LinkModTrace     ? LossTrace
                     : module == LinkModScope   ? LossScope
                     : module == LinkModUnknown ? LossStream
                                                : LossReply;
    lost[kind][reason] += count;
    if (!lossClock.isValid())
        lossClock.start();
    if (lossClock.elapsed() >= LossReportMs)
        reportLoss(); // a long burst: what it cost so far
    else if (lossTimer)
        lossTimer->start();
}

void TLinkThread::slLoss()
{
    reportLoss();
}

void TLinkThread::reportLoss()
{
    if (lossTimer)
        lossTimer->stop();
    if (!lossClock.isValid())
        return;
    lossClock.invalidate();
    // Turns a loss kind back into a module for lossLine(), so the order must follow the kinds
    // countLoss() uses as index. LinkModKeepAlive stands for ordinary replies, since lossLine()
    // has no text of its own for it.
    static const quint16 modules[LossKinds] = {LinkModTrace, LinkModScope, LinkModKeepAlive, LinkModUnknown};
    for (int k = 0; k < LossKinds; ++k)
        for (int r = 0; r < LossReasons; ++r) {
            if (lost[k][r] > 0)
                putMessage(lossLine(modules[k], r, lost[k][r]));
            lost[k][r] = 0;
        }
}

void TLinkThread::slTsk()
{
    // slAuth() takes the same mutex, so no task is sent in the middle of a login.
    std::lock_guard<std::mutex> lock(mutex);
    // Room for the largest record and a full message behind its three
    // leading fields.
    quint8 buf[LinkTaskHeadSize + LinkMaxMessage];
    while (taskQueue->available() > 0) {
        const int n = taskQueue->read(buf, LinkTaskMaxSize, 0);
        if (n < LinkTaskHeadSize)
            continue;
        quint32 id;
        quint16 track;
        std::memcpy(&id, buf + 1, 4);
        std::memcpy(&track, buf + 5, 2);
        quint8 *msg = buf + LinkTaskHeadSize;
        switch (buf[0]) {
        case LinkTaskRequest:
        case LinkTaskLink: {
            if (n < LinkTaskMinRequest)
                break;
            const TLinkHeader h = linkHeaderOf(msg);
            if (n != LinkTaskMinRequest + h.len)
                break; // header and packet disagree: not ours to guess
            if (buf[0] == LinkTaskRequest)
                sendRequest(int(id), track, msg);
            else
                sendLinkRequest(int(id), msg);
            break;
        }
        case LinkTaskDrop:
            dropPending(int(id));
            break;
        default:
            break;
        }
    }
}

void TLinkThread::sendRequest(int winId, quint16 track, quint8 *msg)
{
    // Copied first: transact() swaps the header bytes in the buffer itself.
    const TLinkHeader h = linkHeaderOf(msg);
    const int r = transact(msg, false);
    if (track == 0)
        return;
    if (r < 0) {
        putRead(winId, false, nullptr, 0);
        return;
    }
    // Like a blocking exchange, a window's request takes the next reply of
    // its kind: on the wire a late reply cannot be told from the answer, and
    // a reply the controller never sent must not cost the window its own.
    forgetOwed(h.module, h.kind);
    // The first window to register a module, kind and index keeps the replies. onTcpData() leaves
    // the entry in place, so further replies of that kind go on reaching the window until it is
    // dropped or the link state changes.
    if (findPending(h.module, h.kind, h.index) < 0)
        pending.append(TLinkPending{winId, track, h.module, h.kind, h.index});
}

// localCommand() turns the request into its reply in place and sets len to the whole reply, header
// included; the buffer must therefore hold LinkMaxMessage bytes. Both branches put one entry,
// since the window is promised exactly one answer.
void TLinkThread::sendLinkRequest(int winId, quint8 *msg)
{
    TLinkHeader *h = reinterpret_cast<TLinkHeader *>(msg);
    quint16 len = quint16(LinkHeaderSize + linkHeaderOf(msg).len);
    if (localCommand(h, len) && len >= LinkHeaderSize && len <= LinkMaxMessage)
        putRead(winId, true, msg, len);
    else
        putRead(winId, false, nullptr, 0);
}

void TLinkThread::dropPending(int winId)
{
    for (int i = pending.size() - 1; i >= 0; --i)
        if (pending.at(i).winId == winId)
            pending.removeAt(i);
}

int TLinkThread::findPending(quint16 module, quint8 kind, quint8 index) const
{
    // Stream messages are looked up under kind 0 whatever kind they carry, so a stream request is
    // found only if it was registered with kind 0.
    if (module == LinkModTrace || module == LinkModScope)
        kind = 0;
    for (int i = 0; i < pending.size(); ++i) {
        const TLinkPending &p = pending.at(i);
        if (p.module == module && p.index == index && p.kind == kind)
            return i;
    }
    return -1;
}

bool TLinkThread::localCommand(TLinkHeader *msg, quint16 &len)
{
    len = 0;
    return false;
}

void TLinkThread::getRtpParams(TRtpParams &own)
{
}

void TLinkThread::setRtpParams(const TRtpParams &peer)
{
}

void TLinkThread::reportError(quint16 module, int code)
{
    QString text = tr("Ошибка передачи команды");
    if (mode.load() == ModeService)
        text += QStringLiteral(": ") + QString::number(module) + QStringLiteral(" ") + tr("ошибка")
                + QStringLiteral("=") + QString::number(code);
    else
        text += QStringLiteral(", ") + tr("ошибка") + QStringLiteral("=") + QString::number(code);
    putMessage(text);
}

// Sends one message and, with wait, reads its reply into the same buffer, which must then hold
// LinkMaxMessage bytes. Without wait the result is 1 once the message is written; with wait it is
// the payload length of the reply, which may be 0. Failures are negative and already reported: -2
// no connection, -3 too long or not written, -4 no usable reply. After a send without wait the
// header in buf stays in wire order.
int TLinkThread::transact(void *buf, bool wait)
{
    quint8 *msg = static_cast<quint8 *>(buf);
    const TLinkHeader h = linkHeaderOf(msg);
    int code;
    if (!tcpUp.load()) {
        code = -2;
    } else if (LinkHeaderSize + h.len > LinkMaxMessage) {
        code = -3;
    } else {
        linkHeaderSwap(msg);
        if (!write(msg, quint16(LinkHeaderSize + h.len))) {
            code = -3;
        } else if (!wait) {
            return 1;
        } else {
            // This exchange takes the next reply of its own kind, late or not.
            forgetOwed(h.module, h.kind);
            // Keep-alive answers are never a reply: skip them while waiting.
            QElapsedTimer clock;
            clock.start();
            code = -4;
            for (;;) {
                const int left = replyTimeout - int(clock.elapsed());
                if (left <= 0)
                    break;
                const quint16 r = read(msg, LinkMaxMessage, qMin(left, int(replyTimeout)));
                if (r == 0) {
                    if (!tcpUp.load() || !isTcpUp())
                        break;
                    continue;
                }
                if (r < LinkHeaderSize)
                    break;
                linkHeaderSwap(msg);
                const TLinkHeader rh = linkHeaderOf(msg);
                if (rh.module == LinkModKeepAlive && h.module != LinkModKeepAlive)
                    continue;
                // Module and kind decide, not the index. A reply that fits neither this exchange
                // nor an owed one ends the wait with -4.
                if (rh.module != h.module || rh.kind != h.kind) {
                    if (takeOwed(rh.module, rh.kind))
                        continue; // the late reply of an earlier exchange
                    putMessage(tr("Ошибка приема идентификатора устройства"));
                    break;
                }
                owed.clear(); // answered after everything still owed
                // Limited to the smaller of what arrived and what the reply declares: 72 bytes
                // read hold 64 of payload, and with replyLen 40 the result is 40.
                return qMin(int(r) - LinkHeaderSize, int(rh.replyLen));
            }
            if (tcpUp.load()) {
                // The controller may still answer: that reply is not taken
                // by anyone else.
                if (!owedClock.isValid())
                    owedClock.start();
                // The clock runs on from the first entry: one added at 4000 ms is valid until
                // 14000.
                owed.append(TLinkOwed{h.module, h.kind, owedClock.elapsed() + OwedLifeMs});
            }
        }
    }
    reportError(h.module, code);
    return code;
}

void TLinkThread::sendKeepAlive()
{
    // The zeroed 8 bytes mean module 0 and length 0, so the header alone is sent and the rest of
    // the buffer may stay unset.
    quint8 msg[LinkMaxMessage];
    std::memset(msg, 0, LinkHeaderSize);
    transact(msg, false);
}

// Takes the message in wire order and swaps it in place, so the window gets it in memory order.
// Owed replies are filtered out before the pending lookup; otherwise a window tracking the same
// kind would receive the late answer to an exchange made by the link itself.
void TLinkThread::onTcpData(void *buf, int n)
{
    if (n < LinkHeaderSize)
        return;
    quint8 *msg = static_cast<quint8 *>(buf);
    linkHeaderSwap(msg);
    const TLinkHeader h = linkHeaderOf(msg);
    // During login and device check the link is not up yet; those exchanges read their replies in
    // transact(), and what arrives here is dropped.
    if (!linkUp.load() || h.module == LinkModKeepAlive)
        return;
    if (takeOwed(h.module, h.kind))
        return; // late reply of a blocking exchange that gave up on it
    const int i = findPending(h.module, h.kind, h.index);
    if (i >= 0) {
        owed.clear(); // answered after everything still owed
        putRead(pending.at(i).winId, true, msg, n);
    }
}

void TLinkThread::forgetOwed(quint16 module, quint8 kind)
{
    for (int i = owed.size() - 1; i >= 0; --i)
        if (owed.at(i).module == module && owed.at(i).kind == kind)
            owed.removeAt(i);
}

// Settles one owed entry per reply, the oldest first, and removes lapsed entries it passes on the
// way. An entry valid until 14000 still counts at 14000 and is gone at 14001.
bool TLinkThread::takeOwed(quint16 module, quint8 kind)
{
    const qint64 now = owedClock.isValid() ? owedClock.elapsed() : 0;
    for (int i = 0; i < owed.size();) {
        if (owed.at(i).until < now) {
            owed.removeAt(i);
            continue;
        }
        if (owed.at(i).module == module && owed.at(i).kind == kind) {
            owed.removeAt(i);
            return true;
        }
        ++i;
    }
    return false;
}

void TLinkThread::onRtpData(const void *msg, int n)
{
    if (n < LinkHeaderSize)
        return;
    // Read without a swap, so stream messages must arrive here with the header already in memory
    // order.
    const TLinkHeader h = linkHeaderOf(msg);
    const int i = findPending(h.module, 0, h.index);
    if (i >= 0 && linkUp.load())
        putRead(pending.at(i).winId, true, msg, n);
}

void TLinkThread::tcpStateChanged(bool up)
{
    if (up) {
        // The short delay leaves the login to the event loop: slAuth() blocks while it waits for
        // replies and is not run inside this call.
        if (loginTimer)
            loginTimer->start(50);
    } else {
        rtpUp = false;
        authOk = false;
        owed.clear(); // a new connection owes nothing
        setLinkState(false);
    }
}

void TLinkThread::slAuth()
{
    // Held through login, RTP setup and device check, so nothing called from here may lock it
    // again: std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(mutex);
    // The timer may fire after the connection has dropped: setLinkState(false) returns early for a
    // link that never came up and leaves the timer running.
    if (!tcpUp.load())
        return;
    if (!loginReady) {
        putMessage(tr("Вход в контроллер невозможен: ") + loginError);
        return;
    }
    quint8 msg[LinkMaxMessage];
    TXtea cipher(loginCipher.key, loginCipher.delta, loginCipher.rounds);
    cipher.setKey(loginCipher.key, loginCipher.delta, loginCipher.rounds);
    TLinkHeader h = {LinkModLogin, 0, LinkLoginBlock, 64, 0};
    std::memcpy(msg, &h, sizeof(h));
    std::memcpy(msg + LinkHeaderSize, loginUser, 32);
    std::memcpy(msg + LinkHeaderSize + 32, loginPassword, 32);
    cipher.encrypt(msg + LinkHeaderSize, msg + LinkHeaderSize, 64);
    const int r = transact(msg, true);
    // Whatever the reply did not overwrite of the login block goes.
    const int keep = LinkHeaderSize + qMax(r, 0);
    if (keep < LinkHeaderSize + 64)
        std::memset(msg + keep, 0, size_t(LinkHeaderSize + 64 - keep));
    if (r < 0) {
        putMessage(tr("Превышено время ожидания ответа контроллера. Повтор запроса."));
        loginTimer->start(500);
        return;
    }
    // An empty reply is a refusal: no retry is started here, so the next attempt comes with a new
    // connection.
    if (r == 0) {
        putMessage(tr("Доступ пользователя к контроллеру запрещен") + ". "
                   + tr("Имя и пароль входа задают параметры login/user и login/password файла") + " "
                   + QDir::toNativeSeparators(TTermSettings::global().path()));
        return;
    }
    // The challenge is at most 1528 bytes; its enciphered form is rounded up
    // to whole blocks, which still fits the buffer.
    const unsigned n = cipher.encrypt(msg + LinkHeaderSize, msg + LinkHeaderSize, unsigned(r));
    h = {LinkModLogin, 0, LinkLoginAnswer, quint16(n), 0};
    std::memcpy(msg, &h, sizeof(h));
    const int r2 = transact(msg, true);
    if (r2 < 0) {
        putMessage(tr("Превышено время ожидания ответа контроллера. Повтор запроса."));
        putMessage(tr("Ошибка команды. Повтор запроса."));
        loginTimer->start(500);
        return;
    }
    if (setupRtp()) {
        authOk = true;
        setLinkState(true);
    } else {
        putMessage(tr("Ошибка подключения") + QStringLiteral(" RTP"));
        loginTimer->start(500);
    }
}

bool TLinkThread::setupRtp()
{
    if (!tcpUp.load())
        return false;
    TRtpParams own;
    std::memset(&own, 0, sizeof(own));
    getRtpParams(own);
    quint8 msg[LinkMaxMessage];
    const TLinkHeader h = {LinkModGeneral, 0, LinkGenRtpParams, sizeof(TRtpParams), sizeof(TRtpParams)};
    std::memcpy(msg, &h, sizeof(h));
    std::memcpy(msg + LinkHeaderSize, &own, sizeof(own));
    const int r = transact(msg, true);
    // Catches the negative codes of transact() as well as a reply too short to hold the record.
    if (r < int(sizeof(TRtpParams))) {
        putMessage(tr("Ошибка установки RTP параметров"));
        return false;
    }
    TRtpParams peer;
    std::memcpy(&peer, msg + LinkHeaderSize, sizeof(peer));
    setRtpParams(peer);
    return true;
}

void TLinkThread::setLinkState(bool up)
{
    if (up == linkUp.load())
        return;
    reportLoss(); // before the line that the link changed
    if (loginTimer)
        loginTimer->stop();
    // Requests still waiting get no failure message; their windows can tell from connectionCount()
    // that a new connection has come.
    pending.clear();
    if (up) {
        // linkUp is still false here, so no window traffic is routed while checkDevice() exchanges
        // the descriptor.
        if (!checkDevice(true)) {
            putMessage(tr("Версия устройства не поддерживается"));
        } else {
            replyQueue->clear();
            putMessage(tr("Установлено соединение с контроллером") + QStringLiteral(" ") + QStringLiteral("Z-740"));
        }
    } else {
        authOk = false;
        putMessage(tr("Отключено соединение с контроллером") + QStringLiteral(" ") + QStringLiteral("Z-740"));
    }
    // A new connection has a new number before anyone can see it up: a
    // request sent under the old number is known to be forgotten.
    if (up)
        ++ups;
    linkUp = up;
    emit sgConnect();
}

bool TLinkThread::checkDevice(bool atConnect)
{
    const int m = mode.load();
    if (atConnect && (m == ModeFirmware || m == ModeService))
        return true;
    quint8 msg[LinkMaxMessage];
    const TLinkHeader h = {LinkModGeneral, 0, LinkGenDescriptor, 0, 0};
    std::memcpy(msg, &h, sizeof(h));
    const int r = transact(msg, true);
    // Failure codes are negative and are refused here along with short descriptors.
    if (r <= 108)
        return false;
    TDevDsc dsc;
    dsc.set(reinterpret_cast<const TDevDscHw *>(msg + LinkHeaderSize + DevDscHwOffset),
            reinterpret_cast<const TDevDscSw *>(msg + LinkHeaderSize + DevDscSwOffset),
            reinterpret_cast<const TDevDscUid *>(msg + LinkHeaderSize + DevDscUidOffset));
    QString text;
    const bool ok = dsc.check(&text);
    slMes(text);
    return ok;
}
