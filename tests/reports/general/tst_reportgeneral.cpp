// The general statistics windows and their pages: record decoders, each
// page against hand-made records, the windows' request lists per access
// mode and their handling of replies.
#include "tests/harness/pagehost.h"
#include "tests/harness/patience.h"
#include "tests/reports/reporttest.h"

#include "reports/general/treportgeneral.h"
#include "reports/general/wdevreportgeneral.h"
#include "reports/general/wdevreportgeneraldev.h"
#include "reports/general/wdevreportgeneraleth.h"
#include "reports/general/wdevreportgeneralhdlc.h"
#include "reports/general/wdevreportgeneralsys.h"
#include "reports/general/wdevreportgeneraltask.h"
#include "reports/general/wlinkreportgeneral.h"
#include "source/accessmode.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

const QStringList TimeUnits = {"ч.", "мин.", "сек."};
const QStringList DateUnits = {"г.", "мес.", "дн."};

QByteArray sysRecord(quint32 idle, quint32 busy, const QList<quint32> &mem = {0, 0, 0, 0, 0, 0}, quint8 status = 0)
{
    // Six words, six memory words and a status byte with 3 bytes of padding make 24 + 24 + 4 = 52
    // bytes, the length shortRecordsChangeNothing takes as complete. A list of other than six
    // memory words would shift the status byte.
    QByteArray b = u32s({480000000, idle, busy, 0xEEEEEEEE, 0x00215907, 0x00010203});
    for (quint32 v : mem)
        b += u32s({v});
    b.append(char(status)).append(3, '\0');
    return b;
}

QByteArray taskEntry(const QByteArray &name, quint32 size, quint32 reserve)
{
    // An entry is 20 bytes: the name in a fixed field of 12, cut or filled with zeros, then two
    // words. A name of 12 bytes gets no zero at all.
    QByteArray n = name.left(12);
    n.append(12 - n.size(), '\0');
    return n + u32s({size, reserve});
}

QByteArray taskRecord(quint16 count, const QList<QByteArray> &entries)
{
    // The count is written as given and not taken from the list, so a test can state more or fewer
    // entries than follow.
    QByteArray b = u16s({count});
    for (const QByteArray &e : entries)
        b += e;
    return b;
}

QByteArray devRecord(quint16 state, quint16 v50, quint16 v18, quint16 v33, quint16 board, quint16 backup,
                     quint16 ref, quint16 temp)
{
    // Five 16-bit fields, 8 filler bytes and three more fields make 10 + 8 + 6 = 24 bytes. The
    // filler is not zero, so a reader with a wrong offset would show it.
    return u16s({state, v50, v18, v33, board}) + QByteArray(8, '\x11') + u16s({backup, ref, temp});
}

QStringList tabTitles(WReportPoll *w)
{
    QStringList out;
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        out << w->tabWidget()->tabText(i);
    return out;
}

QStringList rowsOf(const WDevReportGeneralPage *page)
{
    QStringList out;
    for (int i = 0; i < page->valueRows(); ++i)
        out << page->valueText(i);
    return out;
}

} // namespace

class TstReportGeneral : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase() once, ahead of the other tests.
    void initTestCase() { setupPageTests(); }
    void bcdTexts_data();
    void bcdTexts();
    void fixedPointTexts_data();
    void fixedPointTexts();
    void cpuLoad_data();
    void cpuLoad();
    void sysPage_data();
    void sysPage();
    void taskTableGrows();
    void taskEntries_data();
    void taskEntries();
    void devPage_data();
    void devPage();
    void ethPage_data();
    void ethPage();
    void phyAndHdlcPages();
    void shortRecordsChangeNothing();
    void generalRequests_data();
    void generalRequests();
    void generalReplies();
    void linkWindow();
    void detachClears();
};

void TstReportGeneral::bcdTexts_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    // Each byte holds two decimal digits as nibbles: 0x21, 0x59, 0x07 read as 21, 59 and 07. The
    // same value goes through both texts. In the stray bits row, C0 as hours loses its top two
    // bits and gives 00, but as years keeps both nibbles, 12 and 0, and gives 120; 8C leaves 0C,
    // printed as 0 and 12.
    QTest::newRow("example") << 0x00215907u << "21ч.59мин.07сек." << "21г.19мес.07дн.";
    QTest::newRow("date example") << 0x00010203u << "01ч.02мин.03сек." << "01г.02мес.03дн.";
    QTest::newRow("zero") << 0u << "00ч.00мин.00сек." << "00г.00мес.00дн.";
    // Bits outside the fields are ignored; a nibble above 9 prints as its value.
    QTest::newRow("stray bits") << 0xFFC0808Cu << "00ч.00мин.012сек." << "120г.00мес.012дн.";
}

void TstReportGeneral::bcdTexts()
{
    QFETCH(quint32, value);
    QFETCH(QString, time);
    QFETCH(QString, date);
    QCOMPARE(bcdTimeText(value, TimeUnits), time);
    QCOMPARE(bcdDateText(value, DateUnits), date);
}

void TstReportGeneral::fixedPointTexts_data()
{
    QTest::addColumn<int>("volts");
    QTest::addColumn<QString>("voltText");
    QTest::addColumn<int>("temp");
    QTest::addColumn<QString>("tempText");
    // Volts have 12 fraction bits and temperatures 8: 20480 / 4096 = 5.00 and 6784 / 256 = 26.5.
    // The largest input, 65535 / 4096 = 15.9998, rounds up to 16.00.
    QTest::newRow("5 V, 26.5") << 20480 << "5.00" << 6784 << "26.5";
    QTest::newRow("largest, -1") << 65535 << "16.00" << 0xFF00 << "-1.0";
    QTest::newRow("zero") << 0 << "0.00" << 0 << "0.0";
    QTest::newRow("1.22 V, lowest") << 4997 << "1.22" << 0x8000 << "-128.0";
}

void TstReportGeneral::fixedPointTexts()
{
    QFETCH(int, volts);
    QFETCH(QString, voltText);
    QFETCH(int, temp);
    QFETCH(QString, tempText);
    QCOMPARE(volt412Text(quint16(volts)), voltText);
    // The table keeps the raw 16 bits in an int. Going through quint16 to qint16 turns 0xFF00,
    // 65280, into -256, which is -1.0 after division by 256.
    QCOMPARE(temp88Text(qint16(quint16(temp))), tempText);
}

void TstReportGeneral::cpuLoad_data()
{
    QTest::addColumn<quint32>("idle");
    QTest::addColumn<quint32>("busy");
    QTest::addColumn<int>("load");
    // The load is the busy share of both counts: 100 * 100 / (300 + 100) = 25.
    QTest::newRow("25 %") << 300u << 100u << 25;
    QTest::newRow("idle 0, busy") << 0u << 5u << 100;
    // Both counts are 0 before anything was measured; the result must be 0 and not a division by
    // zero.
    QTest::newRow("nothing") << 0u << 0u << 0;
    QTest::newRow("all idle") << 7u << 0u << 0;
    // A 32-bit sum would wrap and show nonsense.
    QTest::newRow("large") << 0xFFFFFFFFu << 0xFFFFFFFFu << 50;
}

void TstReportGeneral::cpuLoad()
{
    QFETCH(quint32, idle);
    QFETCH(quint32, busy);
    QFETCH(int, load);
    QCOMPARE(cpuLoadPercent(idle, busy), load);
}

void TstReportGeneral::sysPage_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("initial");
    QTest::addColumn<QStringList>("filled");
    // The bars are whole percentages cut down, not rounded: 1024 of 65536 is 1.56 and shows 1, 3
    // of 4 shows 75, 1 of 3 shows 33. Status 0x05 prints as three binary digits, 101.
    QTest::newRow("user") << int(ModeUser)
                          << QStringList({"-", "--г.--мес.--дн.", "--ч.--мин.--сек.", "0", "0", "0", "0", "000"})
                          << QStringList({"480.00", "01г.02мес.03дн.", "21ч.59мин.07сек.", "25", "1", "75", "33",
                                          "101"});
    // Service mode puts a text row, size before use, ahead of each of the three memory bars. That
    // makes 11 rows against 8 and shifts the row numbers used in sysPage.
    QTest::newRow("service") << int(ModeService)
                             << QStringList({"-", "--г.--мес.--дн.", "--ч.--мин.--сек.", "0", "-", "0", "-", "0",
                                             "-", "0", "000"})
                             << QStringList({"480.00", "01г.02мес.03дн.", "21ч.59мин.07сек.", "25", "65536 / 1024",
                                             "1", "4 / 3", "75", "3 / 1", "33", "101"});
}

void TstReportGeneral::sysPage()
{
    QFETCH(int, mode);
    QFETCH(QStringList, initial);
    QFETCH(QStringList, filled);
    PageHost host;
    auto *page = host.add(new WDevReportGeneralSys(host.host(), mode));
    QCOMPARE(page->objectName(), QStringLiteral("Система"));
    // Checked before any record is delivered, so these are the placeholders the page is built
    // with.
    QCOMPARE(rowsOf(page), initial);
    // The memory words come in pairs, use before size, the reverse of the order in the text: 1024,
    // 65536 is shown as "65536 / 1024".
    QByteArray rec = sysRecord(300, 100, {1024, 65536, 3, 4, 1, 3}, 0x05);
    page->setReport(rec);
    QCOMPARE(rowsOf(page), filled);
    // The byte counts stay off the page outside the full service mode.
    for (QLabel *l : page->findChildren<QLabel *>())
        if (l->text().contains(" / "))
            QCOMPARE(l->isVisible(), mode == ModeService);
    // Offset 12 is shown nowhere.
    for (QLabel *l : page->findChildren<QLabel *>())
        QVERIFY(!l->text().contains(QString::number(0xEEEEEEEEu)));
    const QStringList cut = host.cut();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));

    // An idle count of 0 with work done is a full load; memory size 0 an empty bar.
    rec = sysRecord(0, 100, {5, 0, 9, 4, 0, 0}, 0);
    // The second pair states 9 in use of 4, which would be 225 percent; the bar has to stop at
    // 100.
    page->setReport(rec);
    QCOMPARE(page->valueText(3), QStringLiteral("100"));
    // Rows 0 to 3 are clock, date, time and load. In service mode row 4 is the first size text, so
    // the bars stand at 5 and 7; otherwise they stand at 4 and 5.
    const int firstMemBar = mode == ModeService ? 5 : 4;
    QCOMPARE(page->valueText(firstMemBar), QStringLiteral("0"));
    QCOMPARE(page->valueText(firstMemBar + (mode == ModeService ? 2 : 1)), QStringLiteral("100"));
    QCOMPARE(page->valueText(page->valueRows() - 1), QStringLiteral("000"));
}

// Rows are added as tasks appear and kept when fewer are reported; the page
// grows with its table.
void TstReportGeneral::taskTableGrows()
{
    PageHost host(ModeService);
    // Records go through the window as full replies, not straight to the page, because the
    // window's growth is under test too. Handling the pending events lets the layouts settle
    // before anything is measured.
    auto deliver = [&host](const QByteArray &rec) {
        QByteArray m = replyMsg(2, 4, 0, rec.size(), rec);
        host.window.readData(m);
        QCoreApplication::processEvents();
    };
    deliver(taskRecord(0, {}));
    // The window made this page itself on the first reply, even though that record held no tasks,
    // so it has to be looked up by type.
    auto *page = host.window.findChild<WDevReportGeneralTask *>();
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("RTOS"));
    QCOMPARE(page->rowCount(), 0);
    deliver(taskRecord(3, {taskEntry("main", 2048, 512), taskEntry("net", 1000, 1), taskEntry("idle", 100, 100)}));
    QCOMPARE(page->rowCount(), 3);
    QCOMPARE(page->nameText(2), QStringLiteral("idle"));
    deliver(taskRecord(2, {taskEntry("a", 10, 5), taskEntry("b", 10, 5)}));
    QCOMPARE(page->rowCount(), 3);
    QCOMPARE(page->nameText(1), QStringLiteral("b"));
    QCOMPARE(page->nameText(2), QStringLiteral("idle")); // from the earlier record
    // The task "idle" had its whole stack of 100 in reserve, which is a load of 0.
    QCOMPARE(page->load(2), 0);

    QList<QByteArray> many;
    // Reserves rise by 10 a row, so each row has its own load: the last has 190 of 1000 left, 810
    // used, and shows 81.
    for (int i = 0; i < 20; ++i)
        many << taskEntry("task" + QByteArray::number(i), 1000, quint32(10 * i));
    deliver(taskRecord(20, many));
    QCOMPARE(page->rowCount(), 20);
    QCOMPARE(page->load(19), 81);
    // The page and the window grow: every row stays in view.
    QVERIFY(page->height() >= page->sizeHint().height());
    const QStringList cut = host.cut();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
}

void TstReportGeneral::taskEntries_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sizes");
    // The load is the used part of the stack in whole percent: (2048 - 512) / 2048 is 75, and 999
    // of 1000 is cut to 99. A size of 0, or a reserve above the size as in 8 / 9, must give 0.
    QTest::addColumn<QList<int>>("loads");
    QTest::newRow("two") << int(ModeService) << taskRecord(2, {taskEntry("main", 2048, 512), taskEntry("net", 1000, 1)})
                         << QStringList({"main", "net"}) << QStringList({"2048 / 512", "1000 / 1"})
                         << QList<int>({75, 99});
    // The count is bounded by the entries present; trailing bytes are ignored.
    QTest::newRow("count 2, 30 bytes") << int(ModeService) << taskRecord(2, {taskEntry("one", 4, 1)}) + QByteArray(10, 'x')
                                       << QStringList({"one"}) << QStringList({"4 / 1"}) << QList<int>({75});
    // The smaller of the stated count and the whole entries present decides. These 22 bytes hold
    // (22 - 2) / 20 = 1 entry, whatever the 60000 says; in the next row the count of 1 hides the
    // second entry.
    QTest::newRow("count above entries") << int(ModeUser) << taskRecord(60000, {taskEntry("x", 8, 2)})
                                         << QStringList({"x"}) << QStringList({"8 / 2"}) << QList<int>({75});
    QTest::newRow("count below entries") << int(ModeUser) << taskRecord(1, {taskEntry("x", 8, 2), taskEntry("y", 8, 2)})
                                         << QStringList({"x"}) << QStringList({"8 / 2"}) << QList<int>({75});
    QTest::newRow("count 0") << int(ModeUser) << taskRecord(0, {taskEntry("x", 8, 2)}) << QStringList()
                             << QStringList() << QList<int>();
    // A name of 12 bytes has no end mark; markup in a name is shown as text.
    QTest::newRow("names") << int(ModeService)
                           << taskRecord(3, {taskEntry("twelve_bytes", 0, 0), taskEntry("<b>bold</b>", 8, 9),
                                             taskEntry("\xd0\xb7\xd0\xb0", 8, 8)})
                           << QStringList({"twelve_bytes", "<b>bold</b>", "за"})
                           << QStringList({"0 / 0", "8 / 9", "8 / 8"}) << QList<int>({0, 0, 0});
    // Control characters would move or break the row: they are marked.
    QTest::newRow("control characters") << int(ModeService) << taskRecord(1, {taskEntry("a\tb\nc", 8, 0)})
                                        << QStringList({QString("a") + QChar(0xFFFD) + "b" + QChar(0xFFFD) + "c"})
                                        << QStringList({"8 / 0"}) << QList<int>({100});
    // A lone 0xFF can never occur in UTF-8, so it becomes the replacement character while the
    // letter before it is kept.
    QTest::newRow("bad UTF-8") << int(ModeService) << taskRecord(1, {taskEntry("a\xff", 8, 0)})
                               << QStringList({QString("a") + QChar(0xFFFD)}) << QStringList({"8 / 0"})
                               << QList<int>({100});
}

void TstReportGeneral::taskEntries()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, record);
    QFETCH(QStringList, names);
    QFETCH(QStringList, sizes);
    QFETCH(QList<int>, loads);
    PageHost host;
    auto *page = host.add(new WDevReportGeneralTask(host.host(), mode));
    page->setReport(record);
    // Lets the rows made by setReport() be laid out and shown before their visibility is checked.
    QCoreApplication::processEvents();
    QCOMPARE(page->rowCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(page->nameText(i), names.at(i));
        QCOMPARE(page->sizesText(i), sizes.at(i));
        QCOMPARE(page->load(i), loads.at(i));
    }
    for (QLabel *l : page->findChildren<QLabel *>()) {
        // With the default automatic format QLabel would take "<b>bold</b>" for markup and hide
        // the tags, so name labels must be set to plain text.
        if (names.contains(l->text()))
            QCOMPARE(l->textFormat(), Qt::PlainText);
        if (sizes.contains(l->text()))
            QCOMPARE(l->isVisible(), mode == ModeService);
    }
    // Two columns outside the full service mode, three in it.
    QStringList heads;
    for (QLabel *l : page->findChildren<QLabel *>())
        if (l->text().startsWith("<b><bold>"))
            heads << l->text();
    QCOMPARE(heads.size(), mode == ModeService ? 3 : 2);
}

void TstReportGeneral::devPage_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("rows");
    // Fields in record order: 5.0 V 20480, 1.8 V 7373, 3.3 V 13517, board
    // 6758, backup 12288, reference 4997; rows in the page's order.
    QTest::newRow("user") << int(ModeUser) << QStringList({"5.00", "3.30", "1.80", "1.22", "26.5"});
    // Service mode adds the state word in front and two voltages at the end: backup 12288 / 4096 =
    // 3.00 and board 6758 / 4096 = 1.65. The 513 is shown as it came, not as a voltage.
    QTest::newRow("service") << int(ModeService)
                             << QStringList({"513", "5.00", "3.30", "1.80", "1.22", "26.5", "3.00", "1.65"});
}

void TstReportGeneral::devPage()
{
    QFETCH(int, mode);
    QFETCH(QStringList, rows);
    PageHost host;
    auto *page = host.add(new WDevReportGeneralDev(host.host(), mode));
    QCOMPARE(page->objectName(), QStringLiteral("Датчики"));
    // Builds a list of as many dashes as the mode has rows, so the number of rows is checked
    // together with the placeholders.
    QCOMPARE(rowsOf(page), QStringList(QVector<QString>(rows.size(), "-").toList()));
    QByteArray rec = devRecord(513, 20480, 7373, 13517, 6758, 12288, 4997, 6784);
    page->setReport(rec);
    QCOMPARE(rowsOf(page), rows);
    const QStringList cut = host.cut();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
}

void TstReportGeneral::ethPage_data()
{
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QStringList>("link");
    // Bit 0 is the link, bit 1 the 100 Mbit speed and bit 2 full duplex. With bit 0 clear, as in
    // 0x06, the other two mean nothing and show as dashes.
    QTest::newRow("0x07") << 0x07u << QStringList({"Включен", "100BASE-TX", "Full duplex"});
    QTest::newRow("0x06") << 0x06u << QStringList({"Отключен", "-", "-"});
    QTest::newRow("0x01") << 0x01u << QStringList({"Включен", "10BASE-T", "Half duplex"});
    // The low three bits of 0xFFFFFFF9 are 001, so it must read like 0x01; the bits above them are
    // ignored.
    QTest::newRow("0xFFFFFFF9") << 0xFFFFFFF9u << QStringList({"Включен", "10BASE-T", "Half duplex"});
}

void TstReportGeneral::ethPage()
{
    QFETCH(quint32, flags);
    QFETCH(QStringList, link);
    PageHost host;
    auto *page = host.add(new WDevReportGeneralEth(host.host(), ModeUser));
    QCOMPARE(page->objectName(), QStringLiteral("Ethernet"));
    // Eleven words, 44 bytes. Most counters equal their own byte offset, so a swapped row shows at
    // once where it was read from. The bar pairs are 1 of 3, which gives 33, and 5 of 0, which
    // must give 0.
    QByteArray rec = u32s({flags, 4, 8, 12, 1, 3, 24, 28, 32, 5, 0});
    page->setReport(rec);
    // Transmit rows: offset 12, 4, 8 and the bar; receive rows: 32, 24, 28, the bar.
    QCOMPARE(rowsOf(page), link + QStringList({"12", "4", "8", "33", "32", "24", "28", "0"}));
    const QStringList cut = host.cut();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
}

void TstReportGeneral::phyAndHdlcPages()
{
    PageHost host;
    auto *phy = host.add(new WDevReportGeneralPhy(host.host(), ModeUser));
    QCOMPARE(phy->objectName(), QStringLiteral("PHY"));
    QCOMPARE(rowsOf(phy), QStringList({"-", "-", "-"}));
    // The PHY record is three words; the 99 after them must be ignored. 0xFFFFFFFF has to print as
    // 4294967295, which a signed conversion would turn into -1.
    QByteArray rec = u32s({1, 0xFFFFFFFF, 3, 99});
    phy->setReport(rec);
    QCOMPARE(rowsOf(phy), QStringList({"1", "4294967295", "3"}));
    QStringList cut = host.cut();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));

    auto *hdlc = host.add(new WDevReportGeneralHdlc(host.host(), ModeUser));
    QCOMPARE(hdlc->objectName(), QStringLiteral("HDLC"));
    QCOMPARE(rowsOf(hdlc), QStringList({"-", "-", "0", "-", "-", "-", "0"}));
    // Rows: sent, send errors, send bar (28/32), received, errors, blocked, receive bar (20/24).
    rec = u32s({0xFFFFFFFF, 2, 3, 4, 5, 1, 3, 2, 3}) + u32s({77});
    // The receive pair comes before the send pair in the record, but the send bar comes first on
    // the page: 2 of 3 gives 66, then 1 of 3 gives 33. The trailing 77 lies past the 36 bytes.
    hdlc->setReport(rec);
    QCOMPARE(rowsOf(hdlc), QStringList({"4294967295", "2", "66", "3", "4", "5", "33"}));
    // Limits of both bars: sending has 9 of 3 and stops at 100, receiving has 9 of 0 and shows 0.
    rec = u32s({1, 2, 3, 4, 5, 9, 0, 9, 3});
    hdlc->setReport(rec);
    QCOMPARE(rowsOf(hdlc), QStringList({"1", "2", "100", "3", "4", "5", "0"}));
    cut = host.cut();
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
}

void TstReportGeneral::shortRecordsChangeNothing()
{
    PageHost host;
    // These five commands have records of fixed length. Command 4, the task list, varies in length
    // and is tried on its own below.
    for (int command : {3, 5, 6, 8, 10}) {
        TReportView *view = newGeneralPage(WDevReportGeneral::keyOf(2, quint8(command), 0), host.host(), ModeService);
        QVERIFY(view);
        auto *page = host.add(static_cast<WDevReportGeneralPage *>(view->widget()));
        const int size = command == 3 ? 52 : command == 5 ? 24 : command == 6 ? 36 : command == 8 ? 44 : 12;
        const QStringList before = rowsOf(page);
        // One byte short of the record must leave every row as it was; no part of a cut record may
        // be shown.
        QByteArray rec(size - 1, '\x01');
        page->setReport(rec);
        QCOMPARE(rowsOf(page), before);
        // The same filler at full length does change the rows, which proves that the missing byte
        // alone held the update back.
        rec = QByteArray(size, '\x01');
        page->setReport(rec);
        QVERIFY(rowsOf(page) != before);
    }
    auto *task = host.add(new WDevReportGeneralTask(host.host(), ModeService));
    // One byte cannot even hold the 2-byte count.
    QByteArray one("\x01", 1);
    task->setReport(one);
    // The count is whole and says 1, but the entry has 19 of its 20 bytes, so no row may be made.
    QByteArray partial = taskRecord(1, {taskEntry("x", 1, 1).left(19)});
    task->setReport(partial);
    QCOMPARE(task->rowCount(), 0);
}

void TstReportGeneral::generalRequests_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("poll");
    const QStringList user = {"2.3@0", "2.5@0", "2.6@0", "2.8@0", "2.10@0"};
    QTest::newRow("user") << int(ModeUser) << user;
    QTest::newRow("firmware") << int(ModeFirmware) << user;
    // Command 4, the task list, is requested in full service mode and in neither of the other two;
    // the rest of the list and its order are the same.
    QTest::newRow("service") << int(ModeService) << QStringList({"2.3@0", "2.4@0", "2.5@0", "2.6@0", "2.8@0", "2.10@0"});
}

void TstReportGeneral::generalRequests()
{
    QFETCH(int, mode);
    QFETCH(QStringList, poll);
    RequestLog log;
    WDevReportGeneral w(nullptr, 19, &log, mode);
    w.resetButton()->click(); // stopped: nothing
    QCOMPARE(log.take(), QStringList());
    w.startButton()->setChecked(true);
    QCOMPARE(log.take(), poll);
    w.resetButton()->click();
    // The three reset commands all go out before the poll list, so the answers that follow already
    // carry the cleared counters.
    QCOMPARE(log.take(), QStringList({"2.7@0", "2.9@0", "2.11@0"}) + poll);
    w.startButton()->setChecked(false);
    w.detach();
}

void TstReportGeneral::generalReplies()
{
    WDevReportGeneral w(nullptr, 19, nullptr, ModeService);
    // Builds a message and hands it over directly, with no link and no Start. The stated length is
    // separate from the payload so that the two can disagree; status 1 marks success.
    auto deliver = [&w](int module, int kind, int index, int replyLen, const QByteArray &payload, int status = 1) {
        QByteArray m = replyMsg(module, kind, index, replyLen, payload, status);
        w.readData(m);
    };
    // Empty sys record: the tab with its placeholders.
    deliver(2, 3, 0, 0, QByteArray());
    QCOMPARE(tabTitles(&w), QStringList({"Система"}));
    auto *sys = static_cast<WDevReportGeneralPage *>(w.pageAt(WDevReportGeneral::keyOf(2, 3, 0))->widget());
    QCOMPARE(sys->valueText(0), QStringLiteral("-"));

    // Reset answers, other modules, failed replies and short ones make no tab.
    const int heightBefore = w.minimumHeight();
    // 7, 9 and 11 are the reset commands of this window; 12 and 0 are in neither of its lists.
    for (int kind : {7, 9, 11, 12, 0})
        deliver(2, kind, 0, 0, QByteArray());
    // A complete, valid record, refused for its module number 17 alone.
    deliver(17, 3, 0, 52, sysRecord(1, 1));
    deliver(2, 5, 0, 24, QByteArray(24, '\x10'), 0);
    deliver(2, 5, 0, 30, QByteArray(24, '\x10')); // stated longer than it is
    QCOMPARE(tabTitles(&w), QStringList({"Система"}));
    QCOMPARE(w.minimumHeight(), heightBefore);
    // A success status and two bytes of the module number: the header breaks off before the
    // command, so the message must be dropped without reading past its end.
    QByteArray bare("\x01\x02\x00", 3);
    w.readData(bare);
    QByteArray none;
    w.readData(none);

    // A reply longer than stated is cut: 10 of 12 bytes reach the PHY page,
    // which finds its 12-byte record short.
    deliver(2, 10, 0, 10, u32s({1, 2, 3}));
    QCOMPARE(tabTitles(&w), QStringList({"Система", "PHY"}));
    auto *phy = static_cast<WDevReportGeneralPage *>(w.pageAt(WDevReportGeneral::keyOf(2, 10, 0))->widget());
    QCOMPARE(phy->valueText(0), QStringLiteral("-"));
    // Now 12 of 16 bytes are passed on, exactly one record, and the page that still had its
    // placeholders is filled; no second PHY tab appears.
    deliver(2, 10, 0, 12, u32s({1, 2, 3, 4}));
    QCOMPARE(phy->valueText(2), QStringLiteral("3"));

    // Tabs follow arrival; index 1 gets a page of its own.
    deliver(2, 4, 0, 2, u16s({0}));
    deliver(2, 6, 0, 36, QByteArray(36, '\0'));
    // The index is part of the key here, unlike in the probe window of the polling tests, so this
    // makes a second tab with the same title.
    deliver(2, 3, 1, 52, sysRecord(1, 1));
    deliver(2, 8, 0, 44, QByteArray(44, '\0'));
    deliver(2, 5, 0, 24, QByteArray(24, '\0'));
    QCOMPARE(tabTitles(&w), QStringList({"Система", "PHY", "RTOS", "HDLC", "Система", "Ethernet", "Датчики"}));
    // The record for index 1 went to its own page; the page for index 0 keeps its placeholder.
    QCOMPARE(sys->valueText(0), QStringLiteral("-"));
    // The window has what its contents ask for, not less than its own size,
    // and the width of every tab (narrower, the tab bar would scroll).
    w.layout()->activate();
    // expandedTo() takes the larger value for width and height separately, so a layout that asks
    // for less than 410 by 385 still leaves the window at that size.
    const QSize asked = w.layout()->totalSizeHint().expandedTo(QSize(410, 385));
    QCOMPARE(w.height(), asked.height());
    QVERIFY(w.width() >= asked.width());
    QVERIFY(w.width() >= w.tabWidget()->tabBar()->sizeHint().width());
    w.detach();
    QCOMPARE(w.tabWidget()->count(), 0);
}

// Window 30: link requests ten times a second, one page for the serial
// counters; the reset answer and the remote link's failures make none.
void TstReportGeneral::linkWindow()
{
    RequestLog log;
    WLinkReportGeneral w(nullptr, 30, &log, ModeService);
    QVERIFY(!w.startButton()->isEnabled());
    w.resetButton()->click();
    QCOMPARE(log.take(), QStringList());
    w.startButton()->setChecked(true);
    QCOMPARE(log.take(), QStringList({"2.6@0L"}));
    w.resetButton()->click();
    QCOMPARE(log.take(), QStringList({"2.7@0L", "2.6@0L"}));
    QTRY_VERIFY_WITH_TIMEOUT(log.lines.size() >= 3, StateWaitMs);
    // The number of ticks so far depends on timing, so the lines are reduced to distinct ones. The
    // copy leaves the log itself as it was.
    QStringList kinds = log.lines;
    kinds.removeDuplicates();
    QCOMPARE(kinds, QStringList({"2.6@0L"}));
    w.startButton()->setChecked(false);

    auto deliver = [&w](int kind, int replyLen, const QByteArray &payload, int status = 1) {
        QByteArray m = replyMsg(2, kind, 0, replyLen, payload, status);
        w.readData(m);
    };
    deliver(7, 0, QByteArray());
    deliver(6, 0, QByteArray(), 0);
    // A failure may be a lone status byte with no header behind it.
    QByteArray failed("\x00", 1);
    w.readData(failed);
    QCOMPARE(w.tabWidget()->count(), 0);
    deliver(6, 36, u32s({0, 1, 2, 3, 4, 5, 6, 7, 8}), 1);
    // Claims 36 bytes but brings 20, so it is dropped whole and row 0 keeps the 0 of the record
    // before.
    deliver(6, 36, QByteArray(20, '\x01'));
    QCOMPARE(tabTitles(&w), QStringList({"HDLC"}));
    auto *page = static_cast<WDevReportGeneralPage *>(w.pageAt(WDevReportGeneral::keyOf(2, 6, 0))->widget());
    QCOMPARE(page->valueText(0), QStringLiteral("0"));
    // The tenth word lies past the stated 36 bytes and is cut off before the page sees the record.
    deliver(6, 36, u32s({10, 1, 2, 3, 4, 5, 6, 7, 8, 0xFFFF}));
    QCOMPARE(page->valueText(0), QStringLiteral("10"));
    // The send bar uses the last two words of the record: 7 of 8 is 87.5, cut to 87.
    QCOMPARE(page->valueText(2), QStringLiteral("87"));
    w.detach();
}

void TstReportGeneral::detachClears()
{
    WDevReportGeneral w(nullptr, 19, nullptr, ModeService);
    w.startButton()->setChecked(true);
    QByteArray m = replyMsg(2, 4, 0, 2, u16s({0}));
    w.readData(m);
    // The QPointer becomes null when the page is destroyed, which shows that detach() deletes the
    // page and does not just take its tab away.
    QPointer<QWidget> page = w.tabWidget()->widget(0);
    QVERIFY(page);
    w.detach();
    QVERIFY(!w.isPolling());
    QVERIFY(!page);
    QCOMPARE(w.pageCount(), 0);
}

QTEST_MAIN(TstReportGeneral)
#include "tst_reportgeneral.moc"
