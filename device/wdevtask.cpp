#include "device/wdevtask.h"

#include "link/tlinkmsg.h"
#include "link/tlinkstate.h"

#include <QBoxLayout>
#include <QMetaObject>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
int s_replyLimit = 10000;

constexpr int ButtonWidth = 75;

quint32 replyKey(quint16 module, quint8 kind, quint8 index)
{
    return quint32(module) << 16 | quint32(kind) << 8 | index;
}
constexpr int LineWidth = 266;
} // namespace

WDevTask::WDevTask(QWidget *parent, int winId, TLinkPort *link, int mode)
    : WWinSub(parent, winId, 300, 150), mode(mode), link(link)
{
    closeTimer.stop();
    closeTimer.setSingleShot(true);
    replyTimer.setSingleShot(true);
    progressTotal = 0;

    delete layout();
    QVBoxLayout *box = new QVBoxLayout();
    box->setContentsMargins(7, 2, 7, 2);
    box->setSpacing(4);
    box->setAlignment(Qt::AlignCenter);

    status = new QLabel(this);
    status->setFixedSize(LineWidth, 20);

    bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setAlignment(Qt::AlignHCenter);
    bar->setAlignment(Qt::AlignVCenter);
    bar->setFixedSize(LineWidth, 20);

    line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(LineWidth);

    QWidget *row = new QWidget(this);
    QHBoxLayout *rowBox = new QHBoxLayout(row);
    rowBox->setContentsMargins(0, 0, 0, 0);
    const int space = (270 - ButtonWidth) / 2;
    button = new QPushButton(tr("Отменить"), row);
    button->setFixedSize(ButtonWidth, 23);
    rowBox->addSpacing(space);
    rowBox->addWidget(button);
    rowBox->addSpacing(space);
    row->setFixedSize(row->sizeHint());
    row->setCursor(Qt::ArrowCursor);

    box->addWidget(status, 0, Qt::AlignCenter);
    box->addWidget(bar, 0, Qt::AlignCenter);
    box->addWidget(line, 0, Qt::AlignCenter);
    box->addWidget(row, 0, Qt::AlignCenter);
    setLayout(box);
    setFixedSize(box->sizeHint().expandedTo(QSize(300, 150)));

    connect(button, &QPushButton::clicked, this, &WDevTask::slExit);
    connect(&closeTimer, &QTimer::timeout, this, &WDevTask::slExit);
    connect(&replyTimer, &QTimer::timeout, this, &WDevTask::slReplyTimeout);

    receiver.attach(link, winId, this);
    if (link && link->isConnected()) {
        connection = link->connectionCount();
        onConnection = true;
    }
    if (TLinkState *state = link ? link->stateNotifier() : nullptr)
        connect(state, &TLinkState::sgConnect, this, &WDevTask::slLinkState);
}

WDevTask::~WDevTask() = default;

void WDevTask::setReplyLimit(int ms)
{
    s_replyLimit = ms > 0 ? ms : 10000;
}

int WDevTask::replyLimit()
{
    return s_replyLimit;
}

void WDevTask::detach()
{
    replyTimer.stop();
    awaiting = false;
    detached = true;
    finished = true; // nothing more goes out and nothing more is taken in
    receiver.release();
}

void WDevTask::readData(QByteArray &msg)
{
    if (msg.isEmpty())
        return;
    // Exactly one request is outstanding at a time: a reply that arrives when
    // none is (late after a time-out, duplicated, or after the end) is ignored.
    if (finished || !awaiting)
        return;
    const quint8 st = quint8(msg.at(0));
    if (st != LinkReplyFailed && st != LinkReplyOk)
        return;
    if (st == LinkReplyOk && isLateReply(msg))
        return;
    awaiting = false;
    replyTimer.stop();
    msg.remove(0, 1);
    if (st == LinkReplyFailed) {
        fail();
        return;
    }
    dispatch(msg);
}

bool WDevTask::isLateReply(const QByteArray &msg)
{
    if (msg.size() < 1 + LinkHeaderSize)
        return false; // not a whole reply: the dispatcher fails it
    const TLinkHeader h = linkHeaderOf(msg.constData() + 1);
    const quint32 key = replyKey(h.module, h.kind, h.index);
    // The reply of a request given up earlier, told apart from the answer
    // now awaited by the length it carries.
    if (staleSet && key == staleKey && h.replyLen == staleReplyLen
        && !(key == askedKey && h.replyLen == askedReplyLen)) {
        staleSet = false;
        return true;
    }
    // Another key this window asked for earlier: a late or repeated reply
    // of an earlier request, never the answer to the present one.
    return key != askedKey && keysAsked.contains(key);
}

void WDevTask::dispatch(QByteArray &msg)
{
    if (msg.size() < LinkHeaderSize) {
        fail();
        return;
    }
    const TLinkHeader h = linkHeaderOf(msg.constData());
    msg.remove(0, LinkHeaderSize);
    if (int(h.replyLen) > msg.size()) {
        fail();
        return;
    }
    msg.truncate(h.replyLen);

    bool ok = false;
    switch (h.module) {
    case LinkModGeneral:
        ok = h.kind == LinkGenDescriptor && msg.size() >= 109
            && onDescriptor(reinterpret_cast<const quint8 *>(msg.constData()));
        break;
    case LinkModFlash:
        if (h.kind == 0)
            ok = onFlashMode();
        else if (h.kind == 1)
            ok = onFlashReply(h.len, msg);
        break;
    case LinkModConfig:
        if (h.kind != 0)
            break;
        ok = true;
        if (h.len > 2)
            ok = onWritten(quint16(h.len - 2));
        if (ok && !finished) {
            if (h.replyLen != 0)
                ok = onData(msg);
            else if (h.len <= 2)
                ok = false;
        }
        break;
    default:
        break;
    }
    if (!ok)
        fail();
}

bool WDevTask::onDescriptor(const quint8 *)
{
    return false;
}

bool WDevTask::onWritten(quint16)
{
    return false;
}

bool WDevTask::onData(QByteArray &)
{
    return false;
}

bool WDevTask::onFlashMode()
{
    return false;
}

bool WDevTask::onFlashReply(quint16, QByteArray &)
{
    return false;
}

void WDevTask::setTotal(quint32 n)
{
    progressTotal = n;
    progressDone = 0;
    bar->setValue(0);
}

void WDevTask::addDone(quint32 n)
{
    progressDone += n;
    if (progressTotal == 0)
        return;
    const double pct = double(progressDone) * 100.0 / double(progressTotal);
    bar->setValue(pct >= 100.0 ? 100 : int(pct));
}

int WDevTask::progressValue() const
{
    return bar->value();
}

QString WDevTask::statusText() const
{
    return status->text();
}

QString WDevTask::buttonText() const
{
    return button->text();
}

bool WDevTask::send(quint8 module, quint8 kind, quint8 index, quint16 len, quint16 replyLen,
                    const void *data)
{
    if (detached || finished)
        return false;
    bool ok = false;
    TLinkPort *port = link.get();
    if (port && !port->isConnected()) {
        // A request would wait for a link that may never come: the task ends
        // at once.
        logNoLink(true, tr("Нет соединения с контроллером: операция не выполнена."));
    } else if (port) {
        // Read after the link was seen up and before the request goes: a
        // request that the link sends only on a later connection is counted
        // with the earlier one and given up at the change. The task may give
        // up a request that would have been answered, never wait for one
        // that the link has forgotten.
        const quint32 now = port->connectionCount();
        ok = port->request(winId, module, kind, index, len, replyLen, data, true);
        if (ok) {
            connection = now;
            onConnection = true;
        }
    }
    if (ok) {
        awaiting = true;
        askedKey = replyKey(module, kind, index);
        askedReplyLen = replyLen;
        if (!keysAsked.contains(askedKey))
            keysAsked.append(askedKey);
        replyTimer.start(s_replyLimit);
    }
    return ok;
}

void WDevTask::logNoLink(bool queued, const QString &text)
{
    // The line says the operation was not done, which holds only while the
    // controller is unchanged: after a damage line it would contradict it.
    if (noLinkLogged)
        return;
    noLinkLogged = true;
    const auto log = [this, text]() {
        if (!damageLogged)
            emit sgLog(text);
    };
    if (queued)
        QMetaObject::invokeMethod(this, log, Qt::QueuedConnection);
    else
        log();
}

void WDevTask::abandon()
{
    if (!awaiting)
        return;
    replyTimer.stop();
    awaiting = false;
    staleSet = true;
    staleKey = askedKey;
    staleReplyLen = askedReplyLen;
}

void WDevTask::fail()
{
    if (finished)
        return;
    replyTimer.stop();
    awaiting = false;
    const QString damage = damageText();
    failing = true;
    onFail();
    failing = false;
    if (!damage.isEmpty()) {
        damageLogged = true;
        emit sgLog(damage);
    }
}

void WDevTask::finish(const QString &text, int closeMs)
{
    finished = true;
    awaiting = false;
    replyTimer.stop();
    setStatus(text);
    button->setText(tr("Закрыть"));
    if (!failing && closesWhenDone())
        closeTimer.start(closeMs);
    emit sgEnded(winId);
}

void WDevTask::setStatus(const QString &text)
{
    status->setText(text);
    // A text wider than the line widens the line, the bar and the separator
    // by what it lacks, and the window with them; they never shrink.
    const int need = status->fontMetrics().horizontalAdvance(text) + 2 * status->margin();
    const int lack = need - status->width();
    if (lack <= 0)
        return;
    for (QWidget *w : {static_cast<QWidget *>(status), static_cast<QWidget *>(bar), static_cast<QWidget *>(line)})
        w->setFixedWidth(w->width() + lack);
    layout()->activate();
    // The layout's margins lie inside the window's frame and title bar.
    const QMargins frame = contentsMargins();
    setFixedSize(layout()->sizeHint().grownBy(QMargins(frame.left(), 0, frame.right(), 0)).expandedTo(QSize(300, 150)));
}

void WDevTask::slExit()
{
    closeTimer.stop();
    emit sgClose(winId);
}

void WDevTask::slReplyTimeout()
{
    if (finished || !awaiting)
        return;
    emit sgLog(tr("Нет ответа от контроллера."));
    fail();
}

void WDevTask::slLinkState()
{
    checkLink();
}

void WDevTask::checkLink()
{
    // The link has gone down (or was closed): the link forgets the requests
    // it holds, so the reply awaited will never come. The operation ends now,
    // and its line is in the log before the link's return starts anything
    // new. Heard only once the link is up again, the change shows in the
    // connection count: the operation runs on a connection that has gone.
    TLinkPort *port = link.get();
    if (finished || detached || !port)
        return;
    const bool up = port->isConnected();
    // Opened while the link was down and nothing sent yet: the link's
    // coming up takes nothing from it.
    if (up && (!onConnection || port->connectionCount() == connection))
        return;
    // The cause first, as for a reply that never came; when the controller
    // already holds part of the operation, its damage line says it all.
    if (damageText().isEmpty())
        logNoLink(false, up ? tr("Соединение с контроллером прерывалось: операция не выполнена.")
                            : tr("Нет соединения с контроллером: операция не выполнена."));
    fail();
}
