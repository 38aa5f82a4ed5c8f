#ifndef WDEVREPORTNETCONN_H
#define WDEVREPORTNETCONN_H

#include "reports/common/wdevreportpage.h"

#include <QStringList>
#include <QVector>

class QLabel;
class QProgressBar;

// Base of the pages of one connection of an IP channel (LCP, TCP, RTP) and
// of the decoder buffer page: value rows of plain-text labels, pairs of
// values after a caption, and rows of two captioned values. The page's
// object name (its tab title) is the given title, or its own name when the
// title is empty.
class WDevReportNetConn : public WDevReportPage
{
    Q_OBJECT

public:
    // The texts of the value labels, in the order the page made them.
    QStringList values() const;

protected:
    WDevReportNetConn(QWidget *tabs, int mode);

    // The caption in column 0 and a new value label ("-") in column 1.
    QLabel *addValueRow(QWidget *grid, const QString &caption);
    // The caption in column 0 and one or two new value labels in columns 1
    // and 2; the second is null when `pair` is false.
    QLabel *addPairRow(QWidget *grid, const QString &caption, bool pair, QLabel **second);
    // A caption and a value (none: an empty label), then another caption and
    // value in columns 2 and 3. Returns the value labels made (null for none).
    void addQuadRow(QWidget *grid, const QString &caption1, QLabel **value1, const QString &caption2,
                    QLabel **value2);
    void setName(const QString &name, const QString &title);

    // A grid that opens with the connection's endpoints: the controller's
    // and the peer's address and port.
    QWidget *endpointGrid(QLabel **local, QLabel **peer);
    // The rows of a session (LCP, TCP): its state, the number of connections
    // and the network delay under the page's caption `delayCaption`.
    void addSessionRows(QWidget *grid, const char *delayCaption, QLabel **state, QLabel **connections,
                        QLabel **delay);
    // A buffer load bar as wide as the value column of an endpoint grid.
    QProgressBar *addBarRow(QWidget *grid, const QString &caption);

private:
    QLabel *newValue(QWidget *grid);

    QVector<QLabel *> labels;
};

#endif // WDEVREPORTNETCONN_H
