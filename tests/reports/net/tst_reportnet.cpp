// The controller's network statistics windows and their pages: tabs, and
// each page against hand-made records (their request lists are checked with
// the other network windows' in tst_reportnetch).
#include "tests/harness/pagesections.h"
#include "tests/reports/reporttest.h"

#include "reports/common/treportrows.h"
#include "reports/net/wdevreportenet.h"
#include "reports/net/wdevreporthnet.h"
#include "reports/net/wdevreportnetarp.h"
#include "reports/net/wdevreportnetcounters.h"
#include "reports/net/wdevreportnetdhcp.h"
#include "reports/net/wdevreportnetdns.h"
#include "settings/common/wgraphicsled.h"
#include "source/accessmode.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QtTest>

namespace {

// Packs each value least significant byte first, the order in which the pages read their 32-bit
// fields. For 256 the loop appends 00 01 00 00, so a page reading the bytes the other way round
// would show 65536 instead.
QByteArray u32s(std::initializer_list<quint32> values)
{
    QByteArray b;
    for (quint32 v : values)
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}

// The low byte goes first: 59 becomes 3b 00. The cast to char keeps just eight bits, so the
// shifted value needs no mask.
QByteArray le16(quint16 v)
{
    return QByteArray().append(char(v & 0xFF)).append(char(v >> 8));
}

// Joins the parts without checking their lengths. The page steps through 12-byte entries, so a
// caller must pass 4 address bytes, 2 time bytes and 6 MAC bytes, or every later entry shifts.
QByteArray arpEntry(const QByteArray &ipBytes, const QByteArray &timeBytes, const QByteArray &mac)
{
    return ipBytes + timeBytes + mac;
}

// Builds a record of fixed size: 12 header bytes (server, mask, count and three bytes of padding)
// and 12 slots of 28 bytes, 348 in all. The count is passed separately from the entries so that a
// test can announce more rows than it fills, such as 200 with no entries.
QByteArray dnsRecord(quint32 server, quint32 mask, quint8 count, const QList<QByteArray> &entries)
{
    QByteArray b = u32s({server, mask});
    b.append(char(count)).append(3, '\0');
    // Slots without an entry are zero-filled to keep the length at 348, since the page ignores a
    // shorter record. Entries past the twelfth are left out.
    for (int i = 0; i < 12; ++i)
        b.append(i < entries.size() ? entries.at(i) : QByteArray(28, '\0'));
    return b;
}

// One slot of the DNS table: 4 bytes of address, 4 of TTL, 2 of timer, 16 of name and 2 of
// padding, 28 together. dnsRecord relies on that size when it fills empty slots.
QByteArray dnsEntry(quint32 ip, quint32 ttl, quint16 timer, const QByteArray &name16)
{
    // Cut first, then padded, so the field is 16 bytes for any name. A name of 16 or more
    // characters fills it and leaves no terminating zero; "ns1" is followed by 13 zeros.
    QByteArray n = name16.left(16);
    n.append(16 - n.size(), '\0');
    return u32s({ip, ttl}) + le16(timer) + n + QByteArray(2, '\0');
}

// Ten 32-bit fields, the state byte and three bytes of padding make 44 bytes. Mask and state are
// parameters because only the lamps and the state text vary between test rows.
QByteArray dhcpRecord(quint32 mask, quint8 state)
{
    // Nearly every field has a value of its own, so a page that swaps two of them fails the
    // comparison. The DNS server is zero to show that a zero address is printed and not replaced
    // by a dash.
    QByteArray b = u32s({0xC0A8010Au, 0xFFFFFF00u, 0xC0A80101u, 0xC0A80102u, 0, 86400, 86000,
                         0xFFFFFFFFu, 7, mask});
    b.append(char(state)).append(3, '\0');
    return b;
}

// Reads the first rows of the value column from the top. The caller gives the number because the
// pages differ in length: eight rows for the summary, seven for MAC, six for the others.
QStringList counterColumn(WDevReportNetCounters *p, int rows)
{
    QStringList out;
    for (int i = 0; i < rows; ++i)
        out << p->valueOf(i);
    return out;
}

// Returns the lit lamps' numbers counted from 1, as the expected lists write them, while isLit
// counts from 0. Mask 0x81 therefore gives "1" and "8".
QStringList lit(const WGraphicsLed *led)
{
    QStringList out;
    for (int i = 0; i < led->lampCount(); ++i)
        if (led->isLit(quint8(i)))
            out << QString::number(i + 1);
    return out;
}

// The labels in grid row r of a table (columns left to right), or empty
// when the row is not in the table.
QStringList tableRow(QWidget *page, int gridIndex, int r)
{
    // Only direct children of the page content that have a grid layout are counted, in child
    // order. The ARP table is grid 0 and the DNS table grid 1, so adding a grid ahead of either
    // changes the index the tests must pass. An index beyond the last grid breaks the at()
    // precondition.
    QList<QWidget *> grids;
    for (QObject *o : pageContent(page)->children())
        if (QWidget *w = qobject_cast<QWidget *>(o))
            if (qobject_cast<QGridLayout *>(w->layout()))
                grids << w;
    QGridLayout *g = qobject_cast<QGridLayout *>(grids.at(gridIndex)->layout());
    QStringList out;
    for (int c = 0; c < g->columnCount(); ++c) {
        QLayoutItem *item = g->itemAtPosition(r, c);
        QLabel *l = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        // isVisibleTo asks whether the label would show if the page did. The test never shows the
        // page, so plain isVisible would be false for every label and each row would look empty.
        if (l && l->isVisibleTo(page))
            out << l->text();
    }
    return out;
}

// Gives the maximum height of the first grid found, which the ARP test compares before and after
// rows are taken out; -1 means that the page has no grid.
int gridHeight(QWidget *page)
{
    for (QObject *o : pageContent(page)->children())
        if (QWidget *w = qobject_cast<QWidget *>(o))
            if (qobject_cast<QGridLayout *>(w->layout()))
                return w->maximumHeight();
    return -1;
}

// Starts at 1 because row 0 holds the headings. The result is the number of the last row in use,
// not a tally, so it equals the row count only while the rows fill from the top without gaps.
int tableRows(QWidget *page, int gridIndex, int max)
{
    int n = 0;
    for (int r = 1; r <= max; ++r)
        if (!tableRow(page, gridIndex, r).isEmpty())
            n = r;
    return n;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TstReportNet : public QObject
{
    Q_OBJECT

private slots:
    void windowTabs_data();
    void windowTabs();
    void counterPages_data();
    void counterPages();
    void arpPage();
    void dhcpPage_data();
    void dhcpPage();
    void dnsPage();
    void pagesTakeAnyBytes();
};

// The first list sends ten commands and expects eight titles, because commands 1 and 9 make no
// page. The second shows that tabs follow arrival: command 2 makes MAC, 6 makes TCP, 1 nothing and
// 5 UDP.
void TstReportNet::windowTabs_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("Сеть in poll order") << 21 << QList<int>{0, 8, 7, 6, 5, 4, 3, 2, 1, 9}
                                        << QStringList({"Приложения", "DNS", "DHCP", "TCP", "UDP", "IP", "ARP", "MAC"});
    QTest::newRow("HDLC in arrival order") << 23 << QList<int>{2, 6, 1, 5}
                                           << QStringList({"MAC", "TCP", "UDP"});
}

void TstReportNet::windowTabs()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, commands);
    QFETCH(QStringList, titles);
    // The cast gives both branches of the conditional a common pointer type; two unrelated derived
    // pointers would not compile.
    QScopedPointer<WReportPoll> w(kind == 21 ? static_cast<WReportPoll *>(new WDevReportENet(nullptr, kind, nullptr, ModeUser))
                                             : new WDevReportHNet(nullptr, kind, nullptr, ModeUser));
    const int code = kind == 21 ? 17 : 18;
    for (int c : commands) {
        // 400 bytes exceed the longest record here, the 348-byte DNS one, so length cannot be why
        // a page is not made.
        QByteArray m = replyMsg(code, c, QByteArray(400, '\1'));
        w->readData(m);
    }
    QStringList got;
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        got << w->tabWidget()->tabText(i);
    QCOMPARE(got, titles);
    // The other module's replies make nothing.
    QByteArray other = replyMsg(code == 17 ? 18 : 17, 3, QByteArray(1, '\0'));
    w->readData(other);
    QCOMPARE(w->tabWidget()->count(), titles.size());
    w->detach();
}

// The records are written in wire order and the expected rows in page order. The MAC and IP
// records carry bytes before packets, so 1500, 1 must come out as 1, 1500; the UDP and TCP records
// already have the page's order. Values with the top bit set must print unsigned.
void TstReportNet::counterPages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("summary") << "stat" << u32s({1, 256, 3, 4, 5, 6, 7, 0xFFFFFFFFu})
                             << QStringList({"1", "256", "3", "4", "5", "6", "7", "4294967295"});
    QTest::newRow("MAC packets above bytes") << "mac" << u32s({1500, 1, 8, 12, 13, 20, 24})
                                             << QStringList({"1", "1500", "8", "13", "12", "20", "24"});
    QTest::newRow("IP") << "ip" << u32s({100, 2, 300, 4, 5, 6})
                        << QStringList({"2", "100", "4", "300", "5", "6"});
    QTest::newRow("UDP record order") << "udp" << u32s({2, 100, 4, 300, 5, 6})
                                      << QStringList({"2", "100", "4", "300", "5", "6"});
    QTest::newRow("TCP unsigned") << "tcp" << u32s({0xFFFFFFFFu, 0x80000000u, 4, 300, 5, 6})
                                  << QStringList({"4294967295", "2147483648", "4", "300", "5", "6"});
}

void TstReportNet::counterPages()
{
    QFETCH(QString, page);
    QFETCH(QByteArray, record);
    QFETCH(QStringList, rows);
    QTabWidget tabs;
    tabs.resize(396, 330);
    WDevReportNetCounters *p = nullptr;
    if (page == "stat")
        p = new WDevReportNetStat(&tabs, ModeUser);
    else if (page == "mac")
        p = new WDevReportNetMac(&tabs, ModeUser);
    else if (page == "ip")
        p = new WDevReportNetIp(&tabs, ModeUser);
    else if (page == "udp")
        p = new WDevReportNetSocketUdp(&tabs, ModeUser);
    else
        p = new WDevReportNetSocketTcp(&tabs, ModeUser);
    const QStringList dashes = QVector<QString>(rows.size(), QStringLiteral("-")).toList();
    QCOMPARE(counterColumn(p, rows.size()), dashes);
    // One byte less than the full record has to leave every row at its dash, since a page that
    // filled the rows it could would show a mixture of old and new values.
    QByteArray shortRec = record.left(record.size() - 1);
    p->setReport(shortRec);
    QCOMPARE(counterColumn(p, rows.size()), dashes);
    // Extra bytes behind a full record are no error: the rows come from its front and the 0x55
    // filler must not appear.
    QByteArray longer = record + QByteArray(8, '\x55');
    p->setReport(longer);
    QCOMPARE(counterColumn(p, rows.size()), rows);
    // Asking for the row after the last gives an empty string, not a dash, which also proves that
    // the page has no more rows than expected.
    QCOMPARE(p->valueOf(rows.size()), QString());
}

void TstReportNet::arpPage()
{
    QTabWidget tabs;
    tabs.resize(396, 330);
    WDevReportNetArp p(&tabs, ModeUser);
    QCOMPARE(p.objectName(), QStringLiteral("ARP"));
    QCOMPARE(tableRow(&p, 0, 0), QStringList({"<b><bold>N</b>", "<b><bold>IP</b>", "<b><bold>MAC</b>", "<b><bold>Time</b>"}));
    QCOMPARE(tableRows(&p, 0, 24), 0);

    // The address is stored last octet first, so 0a 01 a8 c0 reads 192.168.1.10. The time 78 00 is
    // 120, low byte first, while the MAC bytes are shown in the order they arrive.
    const QByteArray a = arpEntry(QByteArray::fromHex("0a01a8c0"), QByteArray::fromHex("7800"),
                                  QByteArray::fromHex("001a2b0cff07"));
    // An all-zero address does not mean an unused slot. The count alone decides which entries
    // become rows, so this one must be listed like the others.
    const QByteArray z = arpEntry(QByteArray(4, '\0'), QByteArray::fromHex("ffff"), QByteArray(6, '\0'));
    QByteArray five = QByteArray(1, 5) + a + z + a + z + a;
    p.setReport(five);
    QCOMPARE(tableRows(&p, 0, 24), 5);
    QCOMPARE(tableRow(&p, 0, 1), QStringList({"1", "192.168.1.10", "00:1a:2b:0c:ff:07", "120"}));
    QCOMPARE(tableRow(&p, 0, 2), QStringList({"2", "0.0.0.0", "00:00:00:00:00:00", "65535"}));
    const int fullHeight = gridHeight(&p);

    QByteArray three = QByteArray(1, 3) + z + z + a;
    // Shrinks the table from five rows to three and also changes row 1, so both the removal of
    // rows and the rewriting of those that stay are checked.
    p.setReport(three);
    QCOMPARE(tableRows(&p, 0, 24), 3);
    QCOMPARE(tableRow(&p, 0, 1), QStringList({"1", "0.0.0.0", "00:00:00:00:00:00", "65535"}));
    QVERIFY(tableRow(&p, 0, 4).isEmpty());
    // The rows taken out keep their 18-pixel place in the grid.
    QGridLayout *g = pageContent(&p)->findChild<QGridLayout *>();
    QVERIFY(g);
    QCOMPARE(g->rowMinimumHeight(4), 18);
    QCOMPARE(g->rowMinimumHeight(5), 18);
    // The bound is inclusive in effect: the shorter table may be as tall as the full one, but
    // never taller.
    QVERIFY(gridHeight(&p) < fullHeight + 1);

    p.setReport(five);
    QCOMPARE(tableRows(&p, 0, 24), 5);

    // Empty payload: nothing changes; count 0 takes every row out.
    QByteArray empty;
    p.setReport(empty);
    QCOMPARE(tableRows(&p, 0, 24), 5);
    QByteArray none(1, '\0');
    p.setReport(none);
    QCOMPARE(tableRows(&p, 0, 24), 0);

    // Count 255 with 24 whole entries shows 24; with 3 present and a
    // partial fourth it shows the 3 the payload holds.
    QByteArray many(1, char(255));
    for (int i = 0; i < 30; ++i)
        many += a;
    p.setReport(many);
    QCOMPARE(tableRows(&p, 0, 24), 24);
    // 1 + 3 * 12 + 7 bytes: the seven left over are not a whole entry, so the row count must come
    // from the payload's length when that is smaller than the announced count.
    QByteArray announced = QByteArray(1, char(255)) + a + a + a + a.left(7);
    p.setReport(announced);
    QCOMPARE(tableRows(&p, 0, 24), 3);
}

// Bits 0 to 7 of the mask light the port lamps and bits 8 to 11 the service lamps, so 0x101 lights
// lamp 1 of both and 0xFFFFF000 lights none. States 5 and 255 have no text and must show a dash.
void TstReportNet::dhcpPage_data()
{
    QTest::addColumn<quint32>("mask");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QStringList>("service");
    QTest::addColumn<QString>("stateText");
    QTest::newRow("0x101") << 0x101u << 4 << QStringList({"1"}) << QStringList({"1"}) << "Продление аренды";
    QTest::newRow("service only") << 0xF00u << 0 << QStringList() << QStringList({"1", "2", "3", "4"}) << "Поиск сервера";
    QTest::newRow("high bits only") << 0xFFFFF000u << 5 << QStringList() << QStringList() << "-";
    QTest::newRow("state 255") << 0x80u << 255 << QStringList({"8"}) << QStringList() << "-";
}

void TstReportNet::dhcpPage()
{
    QFETCH(quint32, mask);
    QFETCH(int, state);
    QFETCH(QStringList, ports);
    QFETCH(QStringList, service);
    QFETCH(QString, stateText);
    QTabWidget tabs;
    tabs.resize(396, 330);
    WDevReportNetDhcp p(&tabs, ModeUser);
    QCOMPARE(p.objectName(), QStringLiteral("DHCP"));
    for (int v = 0; v < WDevReportNetDhcp::Values; ++v)
        QCOMPARE(p.valueText(WDevReportNetDhcp::Value(v)), QStringLiteral("-"));
    QByteArray rec = dhcpRecord(mask, quint8(state));
    // 43 of the 44 bytes: only padding is lost, yet the record must be ignored as a whole, lamps
    // included.
    QByteArray cut = rec.left(43);
    p.setReport(cut);
    QCOMPARE(p.valueText(WDevReportNetDhcp::Address), QStringLiteral("-"));
    QCOMPARE(lit(p.portLamps()), QStringList());
    p.setReport(rec);
    QCOMPARE(p.valueText(WDevReportNetDhcp::Address), QStringLiteral("192.168.1.10"));
    QCOMPARE(p.valueText(WDevReportNetDhcp::Mask), QStringLiteral("255.255.255.0"));
    QCOMPARE(p.valueText(WDevReportNetDhcp::Gateway), QStringLiteral("192.168.1.1"));
    QCOMPARE(p.valueText(WDevReportNetDhcp::DhcpServer), QStringLiteral("192.168.1.2"));
    QCOMPARE(p.valueText(WDevReportNetDhcp::DnsServer), QStringLiteral("0.0.0.0"));
    // Two record fields share this row, 86400 and 86000, joined by a slash.
    QCOMPARE(p.valueText(WDevReportNetDhcp::Lease), QStringLiteral("86400/86000"));
    QCOMPARE(p.valueText(WDevReportNetDhcp::Renewal), QStringLiteral("4294967295"));
    QCOMPARE(p.valueText(WDevReportNetDhcp::Rebinding), QStringLiteral("7"));
    QCOMPARE(p.valueText(WDevReportNetDhcp::State), stateText);
    QCOMPARE(lit(p.portLamps()), ports);
    QCOMPARE(lit(p.serviceLamps()), service);
}

void TstReportNet::dnsPage()
{
    QTabWidget tabs;
    tabs.resize(396, 330);
    WDevReportNetDns p(&tabs, ModeUser);
    QCOMPARE(p.objectName(), QStringLiteral("DNS"));
    QCOMPARE(p.serverText(), QStringLiteral("000.000.000.000"));
    QCOMPARE(lit(p.lamps()), QStringList());
    QCOMPARE(tableRows(&p, 1, 12), 0);

    const QByteArray e1 = dnsEntry(0xC0A8010Au, 0xFFFFFFFFu, 65535, "ns1");
    // The name bytes are taken one character each, e9 giving é; read as UTF-8 this pair would be
    // malformed.
    const QByteArray e2 = dnsEntry(0x0A000001u, 60, 59, QByteArray::fromHex("e941"));
    const QByteArray full = dnsEntry(1, 2, 3, "abcdefghijklmnopqrstu"); // no zero in the field
    // Markup in a name has to arrive in the label's text unchanged.
    const QByteArray richName = dnsEntry(1, 2, 3, "<b>x</b>");
    QByteArray rec = dnsRecord(0, 0x81, 5, {e1, e2, full, richName, e1});
    QByteArray shortRec = rec.left(347);
    p.setReport(shortRec);
    QCOMPARE(p.serverText(), QStringLiteral("000.000.000.000"));
    QByteArray longRec = rec + QByteArray(52, '\x7f');
    p.setReport(longRec);
    QCOMPARE(p.serverText(), QStringLiteral("0.0.0.0"));
    QCOMPARE(lit(p.lamps()), QStringList({"1", "8"}));
    QCOMPARE(tableRows(&p, 1, 12), 5);
    QCOMPARE(tableRow(&p, 1, 1), QStringList({"1", "ns1", "192.168.1.10", "4294967295", "65535"}));
    QCOMPARE(tableRow(&p, 1, 2), QStringList({"2", QString::fromUtf8("éA"), "10.0.0.1", "60", "59"}));
    QCOMPARE(tableRow(&p, 1, 3).at(1), QStringLiteral("abcdefghijklmnop"));
    QCOMPARE(tableRow(&p, 1, 4).at(1), QStringLiteral("<b>x</b>"));

    // Fewer rows, another server and a mask with bits only above the eight lamps: rows 4 and 5
    // must go, row 1 must lose "ns1", and both lamps must go out.
    QByteArray three = dnsRecord(0xC0A80103u, 0xFFFFFF00u, 3, {e2, e2, e2});
    p.setReport(three);
    QCOMPARE(p.serverText(), QStringLiteral("192.168.1.3"));
    QCOMPARE(lit(p.lamps()), QStringList());
    QCOMPARE(tableRows(&p, 1, 12), 3);
    QCOMPARE(tableRow(&p, 1, 1).at(1), QString::fromUtf8("éA"));

    // Tabs and line breaks in a name would stretch or break its row.
    QByteArray controls = dnsRecord(0, 0, 1, {dnsEntry(1, 2, 3, "a\tb\r\nc")});
    p.setReport(controls);
    // Each control character is replaced by its own U+FFFD, so the \r\n pair yields two and the
    // name keeps its length.
    QCOMPARE(tableRow(&p, 1, 1).at(1), QString("a") + QChar(0xFFFD) + "b" + QChar(0xFFFD) + QChar(0xFFFD) + "c");

    // The announced 200 is limited to the 12 slots of the record. A zeroed slot still makes a row,
    // with an empty name and zeros in the other cells.
    QByteArray lots = dnsRecord(0, 0, 200, {});
    p.setReport(lots);
    QCOMPARE(tableRows(&p, 1, 12), 12);
    QCOMPARE(tableRow(&p, 1, 12), QStringList({"12", "", "0.0.0.0", "0", "0"}));
    QByteArray none = dnsRecord(0, 0, 0, {});
    p.setReport(none);
    QCOMPARE(tableRows(&p, 1, 12), 0);
}

// Random replies of every length through every page of both windows:
// nothing reads outside the payload (checked by the sanitizer builds).
void TstReportNet::pagesTakeAnyBytes()
{
    // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    QRandomGenerator rng(740);
    WDevReportENet e(nullptr, 21, nullptr, ModeService);
    WDevReportHNet h(nullptr, 23, nullptr, ModeService);
    for (int round = 0; round < 3000; ++round) {
        const int size = int(rng.bounded(420));
        QByteArray payload(size, '\0');
        for (int i = 0; i < size; ++i)
            payload[i] = char(rng.bounded(256));
        // Tables often hold counts near the edges.
        if (size > 0 && rng.bounded(3) == 0)
            payload[0] = char(rng.bounded(2) ? 255 : 24);
        const int command = int(rng.bounded(10));
        // One reply in four announces a length unrelated to its payload, above or below it; the
        // others announce the true size.
        const int replyLen = rng.bounded(4) == 0 ? int(rng.bounded(500)) : size;
        QByteArray m1 = replyMsg(17, command, int(rng.bounded(3)), replyLen, payload);
        e.readData(m1);
        QByteArray m2 = replyMsg(18, command, 0, replyLen, payload);
        h.readData(m2);
    }
    // The HDLC window also ends with eight pages, although it polls only five kinds: a page is
    // made by the reply that arrives, not by what was asked.
    QCOMPARE(e.tabWidget()->count(), 8);
    QCOMPARE(h.tabWidget()->count(), 8);
    e.detach();
    h.detach();
}

QTEST_MAIN(TstReportNet)
#include "tst_reportnet.moc"
