/*
 * Supplies the row layouts of the connection pages and keeps track of the value labels in them.
 * Every value label is made by newValue, which appends it to the shared list that values() reads,
 * so creation order decides the order of the texts. Pages keep the returned pointers and set the
 * texts when a report arrives.
 */
#include "reports/net/wdevreportnetconn.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

WDevReportNetConn::WDevReportNetConn(QWidget *tabs, int mode) : WDevReportPage(tabs, mode) {}

QStringList WDevReportNetConn::values() const
{
    QStringList out;
    for (const QLabel *l : labels)
        out << l->text();
    return out;
}

QLabel *WDevReportNetConn::newValue(QWidget *grid)
{
    QLabel *l = valueLabel(grid);
    labels.append(l);
    return l;
}

QLabel *WDevReportNetConn::addValueRow(QWidget *grid, const QString &caption)
{
    QLabel *l = newValue(grid);
    addRow(grid, caption, l);
    return l;
}

// When `second` is given it is written even without a pair, as null, so the caller never keeps an
// unset pointer. A caller that needs only the first label may pass null.
QLabel *WDevReportNetConn::addPairRow(QWidget *grid, const QString &caption, bool pair, QLabel **second)
{
    addAt(grid, 0, new QLabel(caption, grid), Qt::AlignLeft);
    QLabel *first = newValue(grid);
    addAt(grid, 1, first, Qt::AlignLeft);
    QLabel *other = nullptr;
    if (pair) {
        other = newValue(grid);
        addAt(grid, 2, other, Qt::AlignLeft);
    }
    if (second)
        *second = other;
    return first;
}

void WDevReportNetConn::addQuadRow(QWidget *grid, const QString &caption1, QLabel **value1,
                                   const QString &caption2, QLabel **value2)
{
    // Column 0 starts the row; the others fill it.
    addAt(grid, 0, new QLabel(caption1, grid), Qt::AlignLeft);
    // Without a value pointer an empty label holds the cell; it does not go through newValue and
    // so does not appear in values().
    addAt(grid, 1, value1 ? (*value1 = newValue(grid)) : new QLabel(grid), Qt::AlignLeft);
    addAt(grid, 2, new QLabel(caption2, grid), Qt::AlignLeft);
    addAt(grid, 3, value2 ? (*value2 = newValue(grid)) : new QLabel(grid), Qt::AlignLeft);
}

void WDevReportNetConn::setName(const QString &name, const QString &title)
{
    setObjectName(name);
    if (!title.isEmpty())
        setObjectName(title);
}

// Leaves addSection to the caller, which can thus append its own rows below the two endpoints
// first.
QWidget *WDevReportNetConn::endpointGrid(QLabel **local, QLabel **peer)
{
    const QString colon = QStringLiteral(":");
    QWidget *grid = createGrid({0.7, 0.3});
    *local = addValueRow(grid, QStringLiteral("IP ") + ownTr("адрес[порт] контроллера") + colon);
    *peer = addValueRow(grid, QStringLiteral("IP ") + ownTr("адрес[порт] получателя") + colon);
    return grid;
}

// Takes the delay caption as untranslated source text, since ownTr is applied here.
void WDevReportNetConn::addSessionRows(QWidget *grid, const char *delayCaption, QLabel **state,
                                       QLabel **connections, QLabel **delay)
{
    const QString colon = QStringLiteral(":");
    *state = addValueRow(grid, ownTr("Состояние соединения") + colon);
    *connections = addValueRow(grid, ownTr("Количество соединений") + colon);
    *delay = addValueRow(grid, ownTr(delayCaption) + colon);
}

QProgressBar *WDevReportNetConn::addBarRow(QWidget *grid, const QString &caption)
{
    QProgressBar *bar = new QProgressBar(grid);
    // 0.3 is the value column's share in endpointGrid, so the two must change together. A contents
    // width of 400 gives 400 * 0.3 - 2 = 118, measured at the time of the call.
    initBar(bar, contentsRect().width() * 0.3 - 2);
    addRow(grid, caption, bar);
    return bar;
}
