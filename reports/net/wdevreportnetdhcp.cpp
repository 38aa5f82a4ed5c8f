/*
 * Builds the DHCP client page and refreshes it from each report payload. The constructor lays out
 * one caption and one label per Value entry, then two LED strips. setReport decodes the payload
 * with readDhcp into a local record before touching a widget, so a failed read leaves the previous
 * report on screen. valueText reads back what a label currently shows.
 */
#include "reports/net/wdevreportnetdhcp.h"

#include "reports/common/treportfmt.h"
#include "reports/net/treportnet.h"
#include "settings/common/wgraphicsled.h"

#include <QLabel>

WDevReportNetDhcp::WDevReportNetDhcp(QWidget *tabs, int mode) : WDevReportPage(tabs, mode)
{
    QWidget *grid = createGrid({0.7, 0.3});
    // The captions are matched to labels by index alone, so they must stay in the order of the
    // Value enum.
    const QString captions[Values] = {
        tr("Cостояние") + QStringLiteral(":"),
        tr("Сетевой адрес") + QStringLiteral(":"),
        tr("Маска сети") + QStringLiteral(":"),
        tr("Шлюз") + QStringLiteral(":"),
        tr("Сервер") + QStringLiteral(" DHCP:"),
        tr("Сервер") + QStringLiteral(" DNS:"),
        tr("Время/таймер аренды, сек.") + QStringLiteral(":"),
        tr("Таймер продления аренды, сек.") + QStringLiteral(":"),
        tr("Tаймер повторения аренды, сек.") + QStringLiteral(":"),
    };
    for (int i = 0; i < Values; ++i) {
        values[i] = valueLabel(grid);
        addRow(grid, captions[i], values[i]);
    }
    ports = new WGraphicsLed(grid, 18, 20, 8, true);
    addRow(grid, QStringLiteral("DHCP IP ") + tr("соединений Порт 1 и 2") + QStringLiteral(":"), ports);
    service = new WGraphicsLed(grid, 18, 20, 4, true);
    addRow(grid, QStringLiteral("DHCP IP ") + tr("соединений Сервис") + QStringLiteral(":"), service);
    addSection(grid);
    setObjectName(QStringLiteral("DHCP"));
}

void WDevReportNetDhcp::setReport(QByteArray &payload)
{
    TReportNetDhcp rec;
    if (!readDhcp(payload, rec))
        return;
    values[Address]->setText(ipText(rec.address));
    values[Mask]->setText(ipText(rec.mask));
    values[Gateway]->setText(ipText(rec.gateway));
    values[DhcpServer]->setText(ipText(rec.dhcpServer));
    values[DnsServer]->setText(ipText(rec.dnsServer));
    values[Lease]->setText(QString::number(rec.lease) + QStringLiteral("/") + QString::number(rec.leaseLeft));
    values[Renewal]->setText(QString::number(rec.renewal));
    values[Rebinding]->setText(QString::number(rec.rebinding));
    // One 12-bit mask feeds both strips: bits 0-7 go to the port LEDs and bits 8-11 to the service
    // LEDs from 0. Bit 9, for example, drives service LED 1.
    for (int i = 0; i < 12; ++i) {
        const bool on = (rec.connections >> i) & 1u;
        if (i < 8)
            ports->setLed(quint8(i), on);
        else
            service->setLed(quint8(i - 8), on);
    }
    values[State]->setText(dhcpStateText(rec.state));
}

QString WDevReportNetDhcp::valueText(Value v) const
{
    // Values is itself an enumerator, so it passes the type check and has to be rejected before
    // indexing.
    return v >= 0 && v < Values ? values[v]->text() : QString();
}
