/*
 * Shows the ARP cache in a table of ArpRows rows that the constructor prepares once. Each record
 * that can be read updates the whole table: entries fill and show their rows, and the rows after
 * the last entry are hidden, so nothing of a longer earlier record stays visible.
 */
#include "reports/net/wdevreportnetarp.h"

#include "reports/common/treportfmt.h"
#include "reports/net/treportnet.h"

#include <QLabel>

// The rows are built in the grid, so grid has to stay declared before rows in the class.
WDevReportNetArp::WDevReportNetArp(QWidget *tabs, int mode)
    : WDevReportPage(tabs, mode), grid(createGrid({0.05, 0.4, 0.4, 0.15})), rows(grid, ArpRows, 4)
{
    rows.setHeader({QStringLiteral("<b><bold>N</b>"), QStringLiteral("<b><bold>IP</b>"),
                    QStringLiteral("<b><bold>MAC</b>"), QStringLiteral("<b><bold>Time</b>")});
    setObjectName(QStringLiteral("ARP"));
    addSection(grid);
}

void WDevReportNetArp::setReport(QByteArray &payload)
{
    TReportNetArp rec;
    if (!readArp(payload, rec))
        return;
    // Entries the count announces but the payload does not hold are taken
    // out like those past the count.
    for (int i = 0; i < ArpRows; ++i) {
        if (i >= rec.entries.size()) {
            rows.hide(i);
            continue;
        }
        const TArpEntry &e = rec.entries.at(i);
        // Column 0, headed N, is not written here.
        const QVector<QLabel *> row = rows.show(i);
        row.at(1)->setText(ipText(e.ip));
        row.at(2)->setText(macText(e.mac));
        row.at(3)->setText(QString::number(e.time));
    }
}
