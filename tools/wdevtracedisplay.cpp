#include "tools/wdevtracedisplay.h"

#include "tools/ttracefile.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QTimer>

namespace {
// "hh:mm:ss:zzz; " in front of every line.
constexpr int TimeChars = 14;
} // namespace

TTraceDisplay::TTraceDisplay(QTextEdit *e, QObject *parent) : QObject(parent), edit(e), timer(new QTimer(this))
{
    timer->setSingleShot(true);
    timer->setInterval(DelayMs);
    connect(timer, &QTimer::timeout, this, [this] { flush(); });
    // The lines are left to right: said once, it need not be found out from
    // the text of every line each time the lines below a batch move.
    QTextOption option = edit->document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    edit->document()->setDefaultTextOption(option);
}

int TTraceDisplay::lineChars(const Entry &e)
{
    return TimeChars + traceLabel(e.channel).size() + 6 * e.frame.size() + 1;
}

QString TTraceDisplay::skippedLine(const QTime &time, qint64 count)
{
    return time.toString(QStringLiteral("hh:mm:ss:zzz")) + QStringLiteral("; ") + tr("Не показано кадров")
           + QStringLiteral(": ") + QString::number(count);
}

void TTraceDisplay::add(const QTime &time, int channel, const QByteArray &frame)
{
    entries.push_back(Entry{time, channel, frame});
    entryChars += lineChars(entries.back());
    // Frames beyond what any batch could show are counted, not kept.
    while (entries.size() > 1 && (entries.size() > size_t(MaxLines) || entryChars > MaxBatchChars))
        dropOldest();
    if (!timer->isActive())
        timer->start();
}

void TTraceDisplay::dropOldest()
{
    const Entry &e = entries.front();
    entryChars -= lineChars(e);
    skippedTime = e.time;
    ++skipped;
    entries.pop_front();
}

void TTraceDisplay::clear()
{
    entries.clear();
    entryChars = 0;
    skipped = 0;
    timer->stop();
    edit->clear();
}

void TTraceDisplay::flush()
{
    if (!pending())
        return;
    // The newest lines that fit the batch, at least one; with a line for the
    // frames left out the batch still ends within the display's bound.
    int take = 0;
    qint64 chars = 0;
    const int most = MaxLines - 1;
    for (auto it = entries.rbegin(); it != entries.rend() && take < most; ++it) {
        const int c = lineChars(*it);
        if (take > 0 && chars + c > budget)
            break;
        chars += c;
        ++take;
    }
    const bool limited = size_t(take) < entries.size();
    while (entries.size() > size_t(take))
        dropOldest();

    QString text;
    text.reserve(int(chars) + (skipped > 0 ? 64 : 0));
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        text += traceLine(it->time, it->channel, it->frame);
        text += QLatin1Char('\r');
    }
    if (skipped > 0) {
        text += skippedLine(skippedTime, skipped);
        text += QLatin1Char('\r');
    }
    entries.clear();
    entryChars = 0;
    skipped = 0;

    QElapsedTimer clock;
    clock.start();
    edit->moveCursor(QTextCursor::Start);
    edit->insertPlainText(text);
    QTextDocument *doc = edit->document();
    // Lines and the empty paragraph that ends the document.
    if (doc->blockCount() > MaxLines + 1) {
        QTextCursor oldest(doc->findBlockByNumber(MaxLines));
        oldest.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }

    // The next batch's share: less after a batch that took too long, more
    // after a quick one that had to leave frames out.
    const double ms = clock.nsecsElapsed() / 1e6;
    if (ms > BatchTargetMs)
        budget = int(qMax<double>(MinBatchChars, budget * BatchTargetMs / ms));
    else if (limited && ms < BatchTargetMs / 2.0)
        budget = qMin<int>(MaxBatchChars, budget + budget / 4);
}
