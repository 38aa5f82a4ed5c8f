// The port window's USB driver, XNL and XCMP pages and their record readers,
// each against hand-made records.
#include "tests/harness/pagehost.h"

#include "reports/usb/treportusb.h"
#include "reports/usb/wdevreportportusb.h"
#include "reports/usb/wdevreportportxnl.h"
#include "settings/common/wgraphicsled.h"
#include "source/accessmode.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QtTest>

namespace {

// Lays out the 32 bytes of an RNDIS record: four 32-bit fields at 0 to 12 with the speed last, the
// state at 16, the address at 18, then the receive and transmit size and use at 24 to 30. The mac
// argument must hold exactly 6 bytes, or the four fields after it shift.
QByteArray rndisRecord(quint16 state, quint32 speed, const QByteArray &mac, quint16 rxSize, quint16 rxUsed,
                       quint16 txSize, quint16 txUsed)
{
    return u32s({1558, 1514, 16384, speed}) + u16s({state}) + mac + u16s({rxSize, rxUsed, txSize, txUsed});
}

// Builds the 32-byte XNL record: state at 0, version at 6, address at 8, buffer size at 12, bytes
// used at 16, then the three counters 7, 8 and 9 from offset 20.
QByteArray xnlRecord(quint8 state, quint16 version, quint16 address, quint32 size, quint32 used)
{
    QByteArray b;
    // The filler between fields is 0x55 rather than 0, so a reader that takes the state wider than
    // one byte, or a field from the wrong offset, shows a wrong value instead of passing by luck.
    b.append(char(state)).append(5, '\x55');
    b += u16s({version, address}) + QByteArray(2, '\x55');
    return b + u32s({size, used, 7, 8, 9});
}

// Builds the 48-byte XCMP record: version at 0, state at 4, count at 8, mask at 12, then sixteen
// two-byte entries from 16. All sixteen are written whatever the count says, so the number of rows
// shown can come only from the count. A version with a zero byte needs a QByteArray made with an
// explicit length, as the plain string constructor stops at the first zero.
QByteArray xcmpRecord(quint32 count, quint32 mask, quint8 state = 2, QByteArray version = QByteArray("\1\2\3\4"))
{
    QByteArray b = version;
    b.append(char(state)).append(3, '\0');
    b += u32s({count, mask});
    // Numbers run from 100 to 115 and identifiers from 200 to 215. The identifiers exceed 127, so
    // reading them as signed bytes would show negative values.
    for (int i = 0; i < 16; ++i)
        b.append(char(100 + i)).append(char(200 + i)); // number, identifier
    return b;
}

} // namespace

// Qt Test runs each private slot as a test, feeding those with a matching _data slot one row at a
// time. Every test makes its own PageHost, so no page or record carries over and the order of the
// tests does not matter.
class TstReportUsb : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the shared page setup is done before any
    // widget is made.
    void initTestCase() { setupPageTests(); }
    void factory_data();
    void factory();
    void otgPage();
    void cdcPage();
    void rndisTexts_data();
    void rndisTexts();
    void rndisPage();
    void xnlTexts_data();
    void xnlTexts();
    void xnlPage();
    void xcmpTableFollowsTheCount();
    void xcmpEntries();
    void shortRecordsChangeNothing();
};

// An empty title marks a pair for which the factory must return null. These rows include commands
// on both sides of the accepted ones, 0 and 4 for code 22, and 1 for code 21.
void TstReportUsb::factory_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("title");
    QTest::newRow("OTG") << 22 << 1 << "OTG";
    QTest::newRow("CDC") << 22 << 2 << "CDC";
    QTest::newRow("RNDIS") << 22 << 3 << "RNDIS";
    QTest::newRow("XNL") << 21 << 2 << "XNL";
    QTest::newRow("XCMP") << 21 << 3 << "XCMP";
    QTest::newRow("USB reset") << 22 << 0 << "";
    QTest::newRow("port record") << 21 << 1 << "";
    QTest::newRow("USB 4") << 22 << 4 << "";
    QTest::newRow("network") << 19 << 2 << "";
}

// Each record has its page, titled as its tab; every page shows whole texts.
void TstReportUsb::factory()
{
    QFETCH(int, code);
    QFETCH(int, command);
    QFETCH(QString, title);
    PageHost host;
    TReportView *page = newPortUsbPage(quint8(code), quint8(command), host.host(), ModeService);
    // Null is expected exactly when the title is empty. The rows without a page end at the return
    // below, before the pointer is used.
    QCOMPARE(page != nullptr, !title.isEmpty());
    if (!page)
        return;
    host.add(page->widget());
    QCOMPARE(page->widget()->objectName(), title);
    // A QTabWidget keeps its pages in an inner stacked widget, so once added the page has the host
    // as its grandparent, not its parent.
    QCOMPARE(page->widget()->parentWidget()->parentWidget(), host.host());
    QCOMPARE(page->widget()->width(), host.tabs.currentWidget()->width());
    const QStringList cut = host.cut();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
}

// Fills a whole record with counters that are all different, so a swapped channel and event, or a
// wrong offset, shows up as a wrong number.
void TstReportUsb::otgPage()
{
    PageHost host;
    auto *page = host.add(new WDevReportPortUsbOtg(host.host(), ModeService));
    for (int c = 0; c < UsbOtgChannels; ++c)
        for (int e = 0; e < UsbOtgEvents; ++e)
            QCOMPARE(page->counterText(c, e), QStringLiteral("-"));

    // Counter (c, e) at 40c + 4e holds 1000c + e; one is the largest value.
    QByteArray rec;
    for (int c = 0; c < UsbOtgChannels; ++c)
        for (int e = 0; e < UsbOtgEvents; ++e)
            rec += u32s({quint32(1000 * c + e)});
    // Offset 44 is 40 * 1 + 4 * 1, the counter of channel 1, event 1, which held 1001 until here.
    // Read as a signed value it would show -1.
    rec.replace(44, 4, u32s({0xFFFFFFFFu}));
    // Makes the payload 204 bytes against the 200 that the page needs: a longer payload must be
    // accepted and its tail ignored.
    rec += u32s({0xDEADBEEF}); // beyond the record
    page->setReport(rec);
    QCOMPARE(page->counterText(0, 0), QStringLiteral("0"));
    QCOMPARE(page->counterText(1, 1), QStringLiteral("4294967295")); // CTRL OUT, ACK
    QCOMPARE(page->counterText(2, 9), QStringLiteral("2009"));
    QCOMPARE(page->counterText(4, 0), QStringLiteral("4000"));
    QCOMPARE(page->counterText(4, 9), QStringLiteral("4009"));

    // The row "ACK" holds channel 1's counter under the column marked OUT.
    auto *grid = page->findChildren<QGridLayout *>().value(0);
    QVERIFY(grid);
    // An empty cell or one without a label gives an empty string, so a wrong layout fails the
    // comparison instead of crashing the test.
    auto textAt = [grid](int row, int column) {
        QLayoutItem *item = grid->itemAtPosition(row, column);
        auto *l = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
        return l ? l->text() : QString();
    };
    // Two header rows and one caption column precede the counters: channel c stands in column c +
    // 1 and event e in row e + 2, so counter (1, 1) is at row 3, column 2. QLabel::text() returns
    // the markup as it was set, hence the tags in the expected strings.
    QCOMPARE(textAt(1, 2), QStringLiteral("<b><bold>OUT</b>"));
    QCOMPARE(textAt(0, 2), QStringLiteral("<b><bold>CTRL</b>"));
    QCOMPARE(textAt(3, 0), QStringLiteral("ACK"));
    QCOMPARE(textAt(3, 2), QStringLiteral("4294967295"));
    for (int column = 3; column <= 5; ++column)
        QVERIFY(!grid->itemAtPosition(1, column)); // IRQ, RXD, TXD: no second header
}

// Twelve 32-bit counters make up the 48-byte record; each is a different multiple of 11, so a
// field read from its neighbour's offset is noticed.
void TstReportUsb::cdcPage()
{
    PageHost host;
    auto *page = host.add(new WDevReportPortUsbCdc(host.host(), ModeService));
    for (int f = 0; f < UsbCdcCounters; ++f)
        QCOMPARE(page->valueOf(f), QStringLiteral("-"));
    QByteArray rec;
    for (quint32 f = 0; f < UsbCdcCounters; ++f)
        rec += u32s({f * 11});
    // Offset 36 is counter 9 (36 / 4), which held 99; the loop below expects the largest unsigned
    // value there and the multiples elsewhere.
    rec.replace(36, 4, u32s({0xFFFFFFFFu}));
    page->setReport(rec);
    for (int f = 0; f < UsbCdcCounters; ++f)
        QCOMPARE(page->valueOf(f), f == 9 ? QStringLiteral("4294967295") : QString::number(f * 11));

    // The first row under the transmit header shows offset 36; each section's
    // error row its own group's third counter.
    QStringList texts;
    // Collects the labels' texts for whole-string matches: a caption that differs by one
    // character, even the colon, is not counted.
    for (QLabel *l : page->findChildren<QLabel *>())
        texts << l->text();
    const int tx = texts.indexOf(QStringLiteral("Канал передачи данных"));
    QVERIFY(tx >= 0);
    QCOMPARE(texts.count(QStringLiteral("Транзакции с ошибками:")), 4);
    QVERIFY(texts.contains(QStringLiteral("Транзакции с даннымии:")));
}

// State 14 is the last with a name; 15 is the first past it and 65535 the largest the field can
// hold, and both must give a dash.
void TstReportUsb::rndisTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("stateText");
    QTest::newRow("init") << 0 << "Init";
    QTest::newRow("ready") << 14 << "READY";
    QTest::newRow("filter 2") << 11 << "enumDevRndis_SetCurrenPktFlt_2";
    QTest::newRow("15") << 15 << "-";
    QTest::newRow("65535") << 65535 << "-";
}

void TstReportUsb::rndisTexts()
{
    QFETCH(int, state);
    QFETCH(QString, stateText);
    PageHost host;
    auto *page = host.add(new WDevReportPortUsbRndis(host.host(), ModeService));
    QByteArray rec = rndisRecord(quint16(state), 1000000, QByteArray::fromHex("001a2b3c4d5e"), 3, 1, 200, 50);
    page->setReport(rec);
    QCOMPARE(page->valueOf(WDevReportPortUsbRndis::State), stateText);
}

// Goes from the untouched page to a normal record and then to one at the limits, on the same page,
// so the second record must also replace what the first one left.
void TstReportUsb::rndisPage()
{
    PageHost host;
    auto *page = host.add(new WDevReportPortUsbRndis(host.host(), ModeService));
    for (int r = 0; r < WDevReportPortUsbRndis::Rows; ++r)
        QCOMPARE(page->valueOf(WDevReportPortUsbRndis::Row(r)), QStringLiteral("-"));
    QCOMPARE(page->rxLoad(), 0);
    QCOMPARE(page->txLoad(), 0);

    QByteArray first = rndisRecord(14, 1000000, QByteArray::fromHex("001a2b3c4d5e"), 3, 1, 200, 50);
    page->setReport(first);
    QCOMPARE(page->valueOf(WDevReportPortUsbRndis::Packet), QStringLiteral("1558"));
    QCOMPARE(page->valueOf(WDevReportPortUsbRndis::Frame), QStringLiteral("1514"));
    QCOMPARE(page->valueOf(WDevReportPortUsbRndis::Block), QStringLiteral("16384"));
    // The record's speed is shown times 100: 1000000 becomes 100000000.
    QCOMPARE(page->valueOf(WDevReportPortUsbRndis::Speed), QStringLiteral("100000000"));
    QCOMPARE(page->valueOf(WDevReportPortUsbRndis::Mac), QStringLiteral("00:1A:2B:3C:4D:5E"));
    // Load is used * 100 / size in whole percent: 1 of 3 gives 33, and 50 of 200 gives 25.
    QCOMPARE(page->rxLoad(), 33);
    QCOMPARE(page->txLoad(), 25);

    // A size of 0 shows an empty bar; more used than size a full one.
    QByteArray rec = rndisRecord(14, 0xFFFFFFFF, QByteArray::fromHex("ffeeddccbbaa"), 0, 9, 10, 11);
    page->setReport(rec);
    QCOMPARE(page->rxLoad(), 0);
    QCOMPARE(page->txLoad(), 100);
    // The product stays within 32 bits and wraps: 0xFFFFFFFF times 100 shows as 4294967196.
    // Widening the multiplication in the page would change the text expected here.
    QCOMPARE(page->valueOf(WDevReportPortUsbRndis::Speed), QString::number(quint32(0xFFFFFFFFu * 100u)));
    QCOMPARE(page->valueOf(WDevReportPortUsbRndis::Mac), QStringLiteral("FF:EE:DD:CC:BB:AA"));

    // Bars are as wide as 35 % of the page as built (the grid's second
    // column), less 2; the page may have grown since to hold its grid.
    auto *bar = page->findChild<QProgressBar *>();
    auto *grid = qobject_cast<QGridLayout *>(bar->parentWidget()->layout());
    QVERIFY(grid);
    QCOMPARE(bar->minimumWidth(), grid->columnMinimumWidth(1) - 2);
    QCOMPARE(bar->maximumHeight(), 20);
}

// The version's high byte comes before the dot and its low byte after it, both in decimal: 0x0A00
// is 10.0. The address is padded to four upper-case hex digits, so 171 is 0x00AB. States 7 and 255
// both give the failure text.
void TstReportUsb::xnlTexts_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("addressText");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("versionText");
    QTest::newRow("operation") << 6 << "Работа" << 4660 << "0x1234" << 0x0102 << "1.2";
    QTest::newRow("connection") << 5 << "Cоединение" << 15 << "0x000F" << 0x0A00 << "10.0";
    QTest::newRow("waiting") << 0 << "Ожидание" << 171 << "0x00AB" << 0 << "0.0";
    QTest::newRow("7") << 7 << "Failure" << 65535 << "0xFFFF" << 0xFFFF << "255.255";
    QTest::newRow("255") << 255 << "Failure" << 0 << "0x0000" << 0x00FF << "0.255";
}

void TstReportUsb::xnlTexts()
{
    QFETCH(int, state);
    QFETCH(QString, stateText);
    QFETCH(int, address);
    QFETCH(QString, addressText);
    QFETCH(int, version);
    QFETCH(QString, versionText);
    PageHost host;
    auto *page = host.add(new WDevReportPortUsbXnl(host.host(), ModeService));
    QByteArray rec = xnlRecord(quint8(state), quint16(version), quint16(address), 400, 100);
    page->setReport(rec);
    QCOMPARE(page->valueOf(WDevReportPortUsbXnl::State), stateText);
    QCOMPARE(page->valueOf(WDevReportPortUsbXnl::Address), addressText);
    QCOMPARE(page->valueOf(WDevReportPortUsbXnl::Version), versionText);
}

void TstReportUsb::xnlPage()
{
    PageHost host;
    auto *page = host.add(new WDevReportPortUsbXnl(host.host(), ModeService));
    // One text for each row in the order of the Row enum; a row added there needs an entry here,
    // or at() runs past the end of the list.
    const QStringList initial = {"Ожидание", "-.-", "----", "-", "-", "-"};
    for (int r = 0; r < WDevReportPortUsbXnl::Rows; ++r)
        QCOMPARE(page->valueOf(WDevReportPortUsbXnl::Row(r)), initial.at(r));
    QCOMPARE(page->txdLoad(), 0);

    QByteArray rec = xnlRecord(6, 0x0102, 0xAB, 400, 100);
    page->setReport(rec);
    QCOMPARE(page->txdLoad(), 25);
    QCOMPARE(page->valueOf(WDevReportPortUsbXnl::RxErrors), QStringLiteral("7"));
    QCOMPARE(page->valueOf(WDevReportPortUsbXnl::AckErrors), QStringLiteral("8"));
    QCOMPARE(page->valueOf(WDevReportPortUsbXnl::Retries), QStringLiteral("9"));
    // The bar stood at 25, so 0 here shows that a size of 0 resets it rather than leaving the old
    // load. The next record, 400 used of 100, is held at 100.
    rec = xnlRecord(6, 0x0102, 0xAB, 0, 100);
    page->setReport(rec);
    QCOMPARE(page->txdLoad(), 0);
    rec = xnlRecord(6, 0x0102, 0xAB, 100, 400);
    page->setReport(rec);
    QCOMPARE(page->txdLoad(), 100);
}

// The table is made for the first count above 0, kept while the count
// stays, rebuilt when it changes and removed at 0; a count above 16 shows 16,
// also where its low byte or low half alone would be small or 0.
void TstReportUsb::xcmpTableFollowsTheCount()
{
    PageHost host;
    auto *page = host.add(new WDevReportPortUsbXcmp(host.host(), ModeService));
    QCOMPARE(page->stateText(), QStringLiteral("Ожидание"));
    QCOMPARE(page->versionText(), QStringLiteral("-.-"));
    QCOMPARE(page->shownCount(), 0);
    QVERIFY(!page->table());

    struct Step
    {
        // The count put in the record, the entries the page must then show, and whether the table
        // must be the same object as after the step before. Steps depend on their order: 16 after
        // 20 keeps the table because both show 16.
        quint32 count;
        int shown;
        bool sameTable;
    };
    const Step steps[] = {{3, 3, false}, {5, 5, false}, {5, 5, true},  {0, 0, false}, {0, 0, true},
                          {20, 16, false}, {16, 16, true}, {0xFFFFFFFF, 16, true}, {1, 1, false},
                          // The count is 32 bits wide: no lower bits alone decide.
                          {256, 16, false}, {259, 16, true}, {0x10000, 16, true}, {0x01000002, 16, true}};
    // A QPointer turns null when its object is destroyed. Comparing plain addresses would not do,
    // as a new table may be given the address of the deleted one.
    QPointer<QWidget> before;
    for (const Step &s : steps) {
        QByteArray rec = xcmpRecord(s.count, 0);
        page->setReport(rec);
        QCOMPARE(page->shownCount(), s.shown);
        QCOMPARE(page->table() != nullptr, s.shown > 0);
        // With two counts of 0 in a row both sides are null, which counts as the same table. In
        // the other branch a pointer still set means the old table outlived setReport(); deletion
        // left to the event loop would fail here too.
        if (s.sameTable)
            QCOMPARE(page->table(), before.data());
        else if (before)
            QFAIL("the old table was not deleted");
        // There is one LED for each entry, counted over the whole page, so LEDs left from an
        // earlier table would raise the number.
        QCOMPARE(page->findChildren<WGraphicsLed *>().size(), s.shown);
        if (s.shown) {
            QCOMPARE(page->numberText(s.shown - 1), QString::number(100 + s.shown - 1));
            // The index just past the last entry gives an empty text, also at 16, where the record
            // itself has no further entry.
            QVERIFY(page->numberText(s.shown).isEmpty());
        }
        before = page->table();
        // Up to eight entries the columns are wide enough for every text.
        if (s.shown <= 8) {
            const QStringList cut = host.cut();
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
        }
    }
}

void TstReportUsb::xcmpEntries()
{
    PageHost host;
    auto *page = host.add(new WDevReportPortUsbXcmp(host.host(), ModeService));
    // Mask 0xFFFF0005 has bits 0 and 2 set, so of the three entries the first and third are on and
    // the second is off; the upper half belongs to no entry. The length 4 keeps the version's zero
    // byte, and 0xff must show as 255, not -1.
    QByteArray rec = xcmpRecord(3, 0xFFFF0005, 3, QByteArray("\xff\0\x0a\x01", 4));
    page->setReport(rec);
    QCOMPARE(page->stateText(), QStringLiteral("Ошибка"));
    QCOMPARE(page->versionText(), QStringLiteral("255.0.10.1"));
    QCOMPARE(page->isOn(0), true);
    QCOMPARE(page->isOn(1), false);
    QCOMPARE(page->isOn(2), true);
    QCOMPARE(page->idText(0), QStringLiteral("200"));
    QCOMPARE(page->numberText(2), QStringLiteral("102"));

    for (auto [state, text] : {std::pair<int, const char *>{0, "Ожидание"}, {1, "Инициализация"}, {2, "Работа"},
                               {4, "Ошибка"}, {255, "Ошибка"}}) {
        rec = xcmpRecord(3, 0, quint8(state), QByteArray(4, '\0'));
        page->setReport(rec);
        QCOMPARE(page->stateText(), QString::fromUtf8(text));
        QCOMPARE(page->versionText(), QStringLiteral("0.0.0.0"));
    }
    // Two entries: the caption column takes half the page as it was made,
    // each entry a quarter (the page may have grown since to hold a table).
    rec = xcmpRecord(2, 0);
    page->setReport(rec);
    auto *grid = qobject_cast<QGridLayout *>(page->table()->layout());
    // Widths are fractions of baseWidth(), not of the current width, and are cut to whole pixels:
    // a base of 401 would give 200, 100 and 100.
    QCOMPARE(grid->columnMinimumWidth(0), int(page->baseWidth() * 0.5));
    QCOMPARE(grid->columnMinimumWidth(1), int(page->baseWidth() * 0.25));
    QCOMPARE(grid->columnMinimumWidth(2), int(page->baseWidth() * 0.25));
}

// One byte short of its record, a payload changes nothing on any page.
void TstReportUsb::shortRecordsChangeNothing()
{
    // All five pages are added to this one host, but the texts are gathered from each page's own
    // widget, so the earlier pages do not affect the comparison.
    PageHost host;
    struct Case
    {
        // The size is the smallest payload the page accepts, for example 200 for fifty 32-bit
        // counters.
        int code, command, size;
    };
    for (const Case &c : {Case{22, 1, 200}, Case{22, 2, 48}, Case{22, 3, 32}, Case{21, 2, 32}, Case{21, 3, 48}}) {
        TReportView *page = newPortUsbPage(quint8(c.code), quint8(c.command), host.host(), ModeUser);
        host.add(page->widget());
        // Snapshot of what the page displays: label texts, then bar values, which no label holds.
        // Labels that appear or vanish change the list too, as when the XCMP page makes its table.
        auto texts = [page]() {
            QStringList out;
            for (QLabel *l : page->widget()->findChildren<QLabel *>())
                out << l->text();
            for (QProgressBar *b : page->widget()->findChildren<QProgressBar *>())
                out << QString::number(b->value());
            return out;
        };
        const QStringList before = texts();
        QByteArray rec(c.size - 1, '\x07');
        page->setReport(rec);
        QCOMPARE(texts(), before);
        QByteArray empty;
        page->setReport(empty);
        QCOMPARE(texts(), before);
        // One byte more and the page must change, which proves that the comparisons above could
        // have failed. The XCMP count reads 0x07070707 here and so gives sixteen entries.
        rec = QByteArray(c.size, '\x07');
        page->setReport(rec);
        QVERIFY(texts() != before);
    }
}

// Creates the application object before the tests run, which widgets need. The moc include below
// is required because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TstReportUsb)
#include "tst_reportusb.moc"
