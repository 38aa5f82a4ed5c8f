/*
 * Shows the DNS client's server, its connection LEDs and the table of cached names. The
 * constructor makes two grids, one for the single values and one for the table managed by rows.
 * setReport decodes the whole payload first, then updates the label, the LEDs and each table row;
 * if readDns fails, nothing on the page changes.
 */
#include "reports/net/wdevreportnetdns.h"

#include "reports/common/treportfmt.h"
#include "reports/net/treportnet.h"
#include "settings/common/wgraphicsled.h"

#include <QLabel>

// Members are initialised in declaration order, so tableGrid must stay declared before rows, which
// takes it as an argument.
WDevReportNetDns::WDevReportNetDns(QWidget *tabs, int mode)
    : WDevReportPage(tabs, mode), upper(createGrid({0.7, 0.3})),
      tableGrid(createGrid({0.05, 0.4, 0.2, 0.2, 0.15})), rows(tableGrid, DnsRows, 5)
{
    server = new QLabel(QStringLiteral("000.000.000.000"), upper);
    server->setTextFormat(Qt::PlainText);
    addRow(upper, tr("Сервер") + QStringLiteral(" DNS:"), server);
    leds = new WGraphicsLed(upper, 18, 20, 8, true);
    addRow(upper, QStringLiteral("IP ") + tr("соединения") + QStringLiteral(":"), leds);

    rows.setHeader({QStringLiteral("<b><bold>N</b>"),
                    QStringLiteral("<b><bold>") + tr("Сетевое имя") + QStringLiteral("</b>"),
                    QStringLiteral("<b><bold>") + tr("Адрес") + QStringLiteral("</b>"),
                    QStringLiteral("<b><bold>TTL</b>"), QStringLiteral("<b><bold>Timer</b>")});

    addSection(upper);
    addSeparator();
    addSection(tableGrid);
    setObjectName(QStringLiteral("DNS"));
}

void WDevReportNetDns::setReport(QByteArray &payload)
{
    TReportNetDns rec;
    if (!readDns(payload, rec))
        return;
    server->setText(ipText(rec.server));
    for (int i = 0; i < 8; ++i)
        leds->setLed(quint8(i), (rec.connections >> i) & 1u);
    for (int i = 0; i < DnsRows; ++i) {
        // Rows past the reported count are hidden, so names from a longer earlier report do not
        // linger. With a count of 3, rows 0-2 are filled and the rest hidden.
        if (i >= rec.count) {
            rows.hide(i);
            continue;
        }
        const TDnsEntry &e = rec.entries.at(i);
        const QVector<QLabel *> row = rows.show(i);
        row.at(1)->setText(e.name);
        row.at(2)->setText(ipText(e.ip));
        row.at(3)->setText(QString::number(e.ttl));
        row.at(4)->setText(QString::number(e.timer));
    }
}

QString WDevReportNetDns::serverText() const
{
    return server->text();
}
