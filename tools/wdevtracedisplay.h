#ifndef WDEVTRACEDISPLAY_H
#define WDEVTRACEDISPLAY_H

#include <QByteArray>
#include <QObject>
#include <QTime>

#include <deque>

class QTextEdit;
class QTimer;

// The display of the protocol trace: one line per frame, newest on top, at
// most MaxLines lines. Frames reach the display in batches, at most DelayMs
// after they came, and each batch does bounded work: it lays out only the
// newest lines that fit its share of characters, and in place of the frames
// it has no room for it shows one line that says how many were not shown.
// The share follows the time the display took for its last batches, so a
// slow display (a busy machine, long frames) shows fewer lines instead of
// holding up the thread that writes the frames to the file.
class TTraceDisplay : public QObject
{
    Q_OBJECT

public:
    enum {
        // Every batch moves each line already shown (the newest go on top),
        // so the lines kept bound the work of a batch as much as its share.
        MaxLines = 1000,
        DelayMs = 200,
        // Characters of one batch: a busy display never gets fewer, an idle
        // one never more.
        MinBatchChars = 8192,
        MaxBatchChars = 262144,
        // Time one batch may take: a twenty-fifth of the time between
        // batches keeps the display well under a quarter of the processor,
        // painting included.
        BatchTargetMs = 8
    };

    explicit TTraceDisplay(QTextEdit *edit, QObject *parent = nullptr);

    // A frame of `channel` handled at `time`.
    void add(const QTime &time, int channel, const QByteArray &frame);
    // Empties the display and forgets the frames on their way to it.
    void clear();
    // Frames (shown or not) not yet accounted for on the display.
    bool pending() const { return !entries.empty() || skipped > 0; }
    // Characters the next batch may lay out.
    int batchChars() const { return budget; }

    // The line that stands for `count` frames that were not shown, the
    // newest of them handled at `time`.
    static QString skippedLine(const QTime &time, qint64 count);

private:
    struct Entry
    {
        QTime time;
        int channel;
        QByteArray frame;
    };

    void flush();
    void dropOldest();
    static int lineChars(const Entry &e);

    QTextEdit *edit;
    QTimer *timer;
    std::deque<Entry> entries; // oldest first
    qint64 entryChars = 0;     // characters of their lines, separators included
    qint64 skipped = 0;        // frames of this batch that will not be shown
    QTime skippedTime;         // when the newest of them came
    int budget = 8 * MinBatchChars;
};

#endif // WDEVTRACEDISPLAY_H
