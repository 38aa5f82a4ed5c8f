/*
 * Shows records of 32-bit counters through one table-driven base class; the page classes only
 * supply a name, a counter count, their lines and the height flag. The constructor walks the lines
 * once and creates a title or a captioned label for each. It files every value label by screen
 * position for valueOf and, if its field lies within the record, by field for setReport. Because
 * of this double index, lines may stand in another order than the counters in the record.
 */
#include "reports/net/wdevreportnetcounters.h"

#include "reports/net/treportnet.h"

#include <QLabel>

namespace {

// Kept as plain literals, because the base constructor passes the text of each line through tr().
const char *const NetTxTitle = "Информация передатчика";
const char *const NetRxTitle = "Информация приемника";

// The rows of the two socket pages, in record order.
const QVector<WDevReportNetCounters::Line> netSocketLines = {
    {NetTxTitle, -1},
    {"Отправлено пакетов", 0},
    {"Отправлено данных, байт", 1},
    {NetRxTitle, -1},
    {"Принято пакетов", 2},
    {"Принято данных, байт", 3},
    {"Пакетов с ошибками", 4},
    {"Блокировано пакетов", 5},
};

} // namespace

WDevReportNetCounters::WDevReportNetCounters(QWidget *tabs, int mode, const QString &name, int fields,
                                             const QVector<Line> &lines, bool fixHeight)
    : WDevReportPage(tabs, mode), fields(fields)
{
    // The new entries are null pointers, and a counter that no line shows stays null, which
    // setReport checks before writing.
    labels.resize(fields);
    QWidget *grid = createGrid({0.7, 0.3});
    for (const Line &line : lines) {
        const QString text = tr(line.text);
        // Titles enter neither label list, so they do not shift the row numbers of valueOf.
        if (line.field < 0) {
            addTitle(grid, QStringLiteral("<b><bold>") + text + QStringLiteral("</b>"));
            continue;
        }
        QLabel *value = valueLabel(grid);
        // A field beyond the record still gets its row, but no report fills it. If two lines named
        // the same field, only the later one would be updated.
        if (line.field < fields)
            labels[line.field] = value;
        rowLabels.append(value);
        addRow(grid, text + QStringLiteral(":"), value);
    }
    if (fixHeight) {
        // Measured after the loop, since the hint depends on the rows already added. Equal minimum
        // and maximum then pin the grid to that height.
        const int h = grid->sizeHint().height();
        grid->setMinimumHeight(h);
        grid->setMaximumHeight(h);
    }
    setObjectName(name);
    addSection(grid);
}

void WDevReportNetCounters::setReport(QByteArray &payload)
{
    QVector<quint32> v;
    // When the record cannot be read, the numbers of the last good one stay.
    if (!readCounters(payload, fields, v))
        return;
    for (int i = 0; i < fields; ++i)
        if (labels.at(i))
            labels.at(i)->setText(QString::number(v.at(i)));
}

QString WDevReportNetCounters::valueOf(int row) const
{
    // Row 0 is the first value row, not counter 0: on the MAC page it shows counter 1, packets
    // sent. A row out of range gives an empty string.
    return row >= 0 && row < rowLabels.size() ? rowLabels.at(row)->text() : QString();
}

// The captions repeat in both groups, so rows are told apart by position: 0 to 3 are control
// traffic, 4 to 7 audio.
WDevReportNetStat::WDevReportNetStat(QWidget *tabs, int mode)
    : WDevReportNetCounters(tabs, mode, tr("Приложения"), TReportNetStat::Count,
                            {{"Информация по XCMP/LCP(Control) протоколам", -1},
                             {"Отправлено пакетов", 0},
                             {"Отправлено байт", 1},
                             {"Принято пакетов", 2},
                             {"Принято байт", 3},
                             {"Информация по RTP/LCP(Audio) протоколам", -1},
                             {"Отправлено пакетов", 4},
                             {"Отправлено байт", 5},
                             {"Принято пакетов", 6},
                             {"Принято байт", 7}},
                            false)
{
}

// The record has bytes before packets but the page shows packets first, hence fields 1, 0 and 4,
// 3. This is the one page that fixes its grid height.
WDevReportNetMac::WDevReportNetMac(QWidget *tabs, int mode)
    : WDevReportNetCounters(tabs, mode, QStringLiteral("MAC"), TReportNetMac::Count,
                            {{NetTxTitle, -1},
                             {"Отправлено пакетов", 1},
                             {"Отправлено данных, байт", 0},
                             {"Блокировано пакетов", 2},
                             {NetRxTitle, -1},
                             {"Принято пакетов", 4},
                             {"Принято данных, байт", 3},
                             {"Пакетов с ошибками", 5},
                             {"Блокировано пакетов", 6}},
                            true)
{
}

// Swaps bytes and packets as the MAC page does, with fields 1, 0 and 3, 2.
WDevReportNetIp::WDevReportNetIp(QWidget *tabs, int mode)
    : WDevReportNetCounters(tabs, mode, QStringLiteral("IP"), TReportNetIp::Count,
                            {{NetTxTitle, -1},
                             {"Отправлено пакетов", 1},
                             {"Отправлено данных, байт", 0},
                             {NetRxTitle, -1},
                             {"Принято пакетов", 3},
                             {"Принято данных, байт", 2},
                             {"Пакетов с ошибками", 4},
                             {"Блокировано пакетов", 5}},
                            false)
{
}

// Shares netSocketLines with the TCP page, so a change to that table alters both tabs.
WDevReportNetSocketUdp::WDevReportNetSocketUdp(QWidget *tabs, int mode)
    : WDevReportNetCounters(tabs, mode, QStringLiteral("UDP"), TReportNetSocket::Count, netSocketLines, false)
{
}

WDevReportNetSocketTcp::WDevReportNetSocketTcp(QWidget *tabs, int mode)
    : WDevReportNetCounters(tabs, mode, QStringLiteral("TCP"), TReportNetSocket::Count, netSocketLines, false)
{
}
