// Stand-in for the device task windows while their sources are not part of
// the build: every task ends at once as failed. Removed when they land.

#include "device/wdevtask.h"
#include "device/wdevtaskfw.h"
#include "device/wdevtaskrd.h"
#include "device/wdevtaskwd.h"

// Only the link and the mode are kept. The port and the widget pointers start as null, and no
// method here fills them in.
WDevTask::WDevTask(QWidget *parent, int winId, TLink *link, int mode)
    : WWinSub(parent, winId, 300, 150), mode(mode), link(link), port(nullptr), status(nullptr),
      button(nullptr), bar(nullptr)
{
    // Set during construction, so the task already counts as finished before its creator can call
    // anything on it. No method here resets it.
    finished = true;
}
WDevTask::~WDevTask() {}
void WDevTask::detach() {}
void WDevTask::readData(QByteArray &) {}
// The argument is dropped, so the port stays null after this call too.
void WDevTask::setPort(TDevTaskPort *) {}
void WDevTask::setReplyLimit(int) {}
// Gives 0 whatever was passed to setReplyLimit, which stores nothing.
int WDevTask::replyLimit() { return 0; }
// The one method here that has an effect: it emits the window's id and leaves the closing to
// whoever is connected to the signal.
void WDevTask::slExit() { emit sgClose(winId); }
bool WDevTask::onDescriptor(const quint8 *) { return false; }
bool WDevTask::onWritten(quint16) { return false; }
bool WDevTask::onData(QByteArray &) { return false; }
bool WDevTask::onFlashMode() { return false; }
bool WDevTask::onFlashReply(quint16, QByteArray &) { return false; }
void WDevTask::setTotal(quint32) {}
void WDevTask::addDone(quint32) {}
// Reports failure without touching the link, so no request goes out and no reply is to be
// expected.
bool WDevTask::send(quint8, quint8, quint8, quint16, quint16, const void *) { return false; }
void WDevTask::fail() {}
void WDevTask::finish(const QString &, int) {}
void WDevTask::setStatus(const QString &) {}
void WDevTask::slReplyTimeout() {}
void WDevTask::dispatch(QByteArray &) {}

// The base constructor does not set st, so each derived constructor puts in the failed state
// itself. The configuration pointer is not kept.
WDevTaskRd::WDevTaskRd(QWidget *parent, int winId, TLink *link, const TDevCfg *, int mode)
    : WDevTask(parent, winId, link, mode) { st = StFailed; }
// The caller's configuration is left as it was; the false result is the only sign that nothing was
// read.
bool WDevTaskRd::takeResult(TDevCfg &) const { return false; }
bool WDevTaskRd::onDescriptor(const quint8 *) { return false; }
bool WDevTaskRd::onData(QByteArray &) { return false; }
void WDevTaskRd::onFail() {}
bool WDevTaskRd::readNext() { return false; }

WDevTaskWd::WDevTaskWd(QWidget *parent, int winId, TLink *link, TDevCfg *, int mode)
    : WDevTask(parent, winId, link, mode) { st = StFailed; }
// Stays false although the task is finished: finished tells that it is over, this tells that it
// succeeded.
bool WDevTaskWd::isDone() const { return false; }
void WDevTaskWd::slTm() {}
bool WDevTaskWd::onDescriptor(const quint8 *) { return false; }
bool WDevTaskWd::onWritten(quint16) { return false; }
bool WDevTaskWd::onData(QByteArray &) { return false; }
void WDevTaskWd::onFail() {}
bool WDevTaskWd::writePiece() { return false; }
bool WDevTaskWd::readNext() { return false; }

WDevTaskFw::WDevTaskFw(QWidget *parent, int winId, TLink *link, int mode)
    : WDevTask(parent, winId, link, mode) { st = StFailed; }
bool WDevTaskFw::isDone() const { return false; }
// The name is not stored, and loadFile() fails without opening a file.
void WDevTaskFw::setTestFile(const QString &) {}
void WDevTaskFw::slTm() {}
bool WDevTaskFw::onFlashMode() { return false; }
bool WDevTaskFw::onFlashReply(quint16, QByteArray &) { return false; }
void WDevTaskFw::onFail() {}
bool WDevTaskFw::loadFile() { return false; }
bool WDevTaskFw::readStatus() { return false; }
bool WDevTaskFw::readNext() { return false; }
