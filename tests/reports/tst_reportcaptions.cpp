// The captions of the network, channel, decoder, general and USB statistics
// pages, text by text: titles, headers and row captions from top to bottom,
// row by row and left to right in grids of more columns, by access mode
// where the rows depend on it.
#include "tests/harness/pagehost.h"

#include "reports/general/wdevreportgeneraldev.h"
#include "reports/general/wdevreportgeneraleth.h"
#include "reports/general/wdevreportgeneralhdlc.h"
#include "reports/general/wdevreportgeneralsys.h"
#include "reports/general/wdevreportgeneraltask.h"
#include "reports/net/wdevreportdecjbuf.h"
#include "reports/net/wdevreportnetarp.h"
#include "reports/net/wdevreportnetcounters.h"
#include "reports/net/wdevreportnetdhcp.h"
#include "reports/net/wdevreportnetdns.h"
#include "reports/net/wdevreportnetlcp.h"
#include "reports/net/wdevreportnetrtp.h"
#include "reports/net/wdevreportnettcp.h"
#include "reports/usb/wdevreportportusb.h"
#include "reports/usb/wdevreportportxnl.h"
#include "source/accessmode.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// The texts of the labels that are not values: values are plain text (they
// come from the controller), captions are not.
void collectCaptions(QWidget *page, QWidget *w, QStringList &out)
{
    // The null check lets callers pass an item's widget() unchecked, since spacers and nested
    // layouts have none. isVisibleTo(page) asks whether the widget would show if the page did, so
    // the walk works on a page that has not been shown, and rows hidden for the access mode drop
    // out along with everything inside them.
    if (!w || !w->isVisibleTo(page))
        return;
    if (auto *l = qobject_cast<QLabel *>(w)) {
        // Anything not set to plain text counts as a caption, including labels left at Qt's
        // default automatic format. A caption with empty text is left out, so it leaves no gap in
        // the expected lists.
        if (l->textFormat() != Qt::PlainText && !l->text().isEmpty())
            out << l->text();
        // A label ends the walk on this branch; only other widgets are searched for a grid.
        return;
    }
    // Only a grid is descended into. A widget with no layout, or with another kind, gives a null
    // g, which the loop condition tests before each row, so it adds nothing.
    QGridLayout *g = qobject_cast<QGridLayout *>(w->layout());
    for (int r = 0; g && r < g->rowCount(); ++r) {
        for (int c = 0; c < g->columnCount(); ++c) {
            // An empty cell gives a null item, and a cell holding a spacer or a nested layout
            // gives an item without a widget; both are passed over.
            QLayoutItem *item = g->itemAtPosition(r, c);
            int row = 0, col = 0, rows = 0, cols = 0;
            if (!item || !item->widget())
                continue;
            // itemAtPosition() returns the same item for each cell it covers. A header spanning
            // columns 0 and 1 of row 0 is met at (0,0) and again at (0,1), but its stored position
            // is (0,0) both times, so only the first meeting passes the test below.
            g->getItemPosition(g->indexOf(item->widget()), &row, &col, &rows, &cols);
            if (row == r && col == c) // a spanning item once, at its first cell
                collectCaptions(page, item->widget(), out);
        }
    }
}

// Joins the captions of the page's sections in layout order. A page for which pageSections() gives
// null yields an empty list, which then fails the comparison with the expected texts instead of
// crashing.
QStringList pageCaptions(QWidget *page)
{
    QStringList out;
    QBoxLayout *box = pageSections(page);
    for (int i = 0; box && i < box->count(); ++i)
        collectCaptions(page, box->itemAt(i)->widget(), out);
    return out;
}

// Builds the expected text of a bold header. Labels are compared by their raw text, markup
// included, so this wrapping has to match the pages' own character for character.
QString b(const QString &text)
{
    return QStringLiteral("<b><bold>") + text + QStringLiteral("</b>");
}

// Turns the page key of a data row into a new page, which the caller then owns. The keys are plain
// strings shared with captions_data(), so a new page needs both a branch here and a row there.
QWidget *newPage(const QString &name, QWidget *tabs, int mode)
{
    if (name == "stat") return new WDevReportNetStat(tabs, mode);
    if (name == "mac") return new WDevReportNetMac(tabs, mode);
    if (name == "ip") return new WDevReportNetIp(tabs, mode);
    if (name == "udp") return new WDevReportNetSocketUdp(tabs, mode);
    if (name == "tcp sockets") return new WDevReportNetSocketTcp(tabs, mode);
    if (name == "arp") return new WDevReportNetArp(tabs, mode);
    if (name == "dhcp") return new WDevReportNetDhcp(tabs, mode);
    if (name == "dns") return new WDevReportNetDns(tabs, mode);
    // This page and the TCP, RTP and decoder pages take one more string. None of these strings is
    // among the expected captions, so the test does not pin them down.
    if (name == "lcp") return new WDevReportNetLcp(tabs, mode, QStringLiteral("LCP"));
    if (name == "tcp") return new WDevReportNetTcp(tabs, mode, QStringLiteral("TCP RAD"));
    if (name == "rtp") return new WDevReportNetRtp(tabs, mode, QStringLiteral("AUD"));
    if (name == "decoder") return new WDevReportDecJBuf(tabs, mode, QStringLiteral("Буфер"));
    if (name == "sys") return new WDevReportGeneralSys(tabs, mode);
    if (name == "task") return new WDevReportGeneralTask(tabs, mode);
    if (name == "sensors") return new WDevReportGeneralDev(tabs, mode);
    if (name == "ethernet") return new WDevReportGeneralEth(tabs, mode);
    if (name == "phy") return new WDevReportGeneralPhy(tabs, mode);
    if (name == "hdlc") return new WDevReportGeneralHdlc(tabs, mode);
    if (name == "otg") return new WDevReportPortUsbOtg(tabs, mode);
    if (name == "cdc") return new WDevReportPortUsbCdc(tabs, mode);
    if (name == "rndis") return new WDevReportPortUsbRndis(tabs, mode);
    if (name == "xnl") return new WDevReportPortUsbXnl(tabs, mode);
    if (name == "xcmp") return new WDevReportPortUsbXcmp(tabs, mode);
    // An unknown key ends here, and captions() reports it as a failed check, so a mistyped key in
    // a row cannot pass unnoticed.
    return nullptr;
}

} // namespace

// captions() runs once for each row that captions_data() adds; Qt Test pairs the two by name.
// xcmpTableCaptions() stands apart because it has to feed a record to the page before reading it.
class TstReportCaptions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other test functions, so the setup is done before the
    // first page is built.
    void initTestCase() { setupPageTests(); }
    void captions_data();
    void captions();
    void xcmpTableCaptions();
};

// The expected texts are kept exactly as the pages show them, odd spellings and mixed alphabets
// included. Retyping a caption with look-alike letters makes its row fail although both texts look
// the same on screen.
void TstReportCaptions::captions_data()
{
    // captions() fetches these columns by name and type, and each row streams its values in this
    // order: page key, mode, captions.
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("captions");
    // The modes are held as int to match the column above: Qt Test checks the type of each
    // streamed value against its column.
    const int user = ModeUser;
    const int firmware = ModeFirmware;
    const int service = ModeService;

    // Network statistics pages.
    const QStringList sent = {"Отправлено пакетов:", "Отправлено байт:", "Принято пакетов:", "Принято байт:"};
    // The same four captions are expected under both titles, ten entries in all. Repeats count,
    // because the lists are compared entry by entry.
    QTest::newRow("protocol summary") << "stat" << user
        << QStringList({b("Информация по XCMP/LCP(Control) протоколам")}) + sent
               + QStringList({b("Информация по RTP/LCP(Audio) протоколам")}) + sent;
    // Not the shared counters list below: this page also has a blocked packets row in the
    // transmitter part, which makes nine entries against eight.
    QTest::newRow("MAC") << "mac" << user
        << QStringList({b("Информация передатчика"), "Отправлено пакетов:", "Отправлено данных, байт:",
                        "Блокировано пакетов:", b("Информация приемника"), "Принято пакетов:",
                        "Принято данных, байт:", "Пакетов с ошибками:", "Блокировано пакетов:"});
    // Shared by the IP, UDP socket and TCP socket rows, so an edit here changes what all three
    // pages must show.
    const QStringList counters = {b("Информация передатчика"), "Отправлено пакетов:", "Отправлено данных, байт:",
                                  b("Информация приемника"), "Принято пакетов:", "Принято данных, байт:",
                                  "Пакетов с ошибками:", "Блокировано пакетов:"};
    QTest::newRow("IP") << "ip" << user << counters;
    QTest::newRow("UDP sockets") << "udp" << user << counters;
    QTest::newRow("TCP sockets") << "tcp sockets" << user << counters;
    // No record is given to the page, so the table's headers are all that is expected.
    QTest::newRow("ARP") << "arp" << user << QStringList({b("N"), b("IP"), b("MAC"), b("Time")});
    // "Cостояние" begins with a Latin C, "Tаймер повторения" with a Latin T.
    QTest::newRow("DHCP") << "dhcp" << user
        << QStringList({"Cостояние:", "Сетевой адрес:", "Маска сети:", "Шлюз:", "Сервер DHCP:", "Сервер DNS:",
                        "Время/таймер аренды, сек.:", "Таймер продления аренды, сек.:",
                        "Tаймер повторения аренды, сек.:", "DHCP IP соединений Порт 1 и 2:",
                        "DHCP IP соединений Сервис:"});
    QTest::newRow("DNS") << "dns" << user
        << QStringList({"Сервер DNS:", "IP соединения:", b("N"), b("Сетевое имя"), b("Адрес"), b("TTL"),
                        b("Timer")});

    // Channel statistics pages.
    QTest::newRow("LCP") << "lcp" << user
        << QStringList({"IP адрес[порт] контроллера:", "IP адрес[порт] получателя:", "Состояние соединения:",
                        "Количество соединений:", "Среднее время задержки в сети, сек.:",
                        "Загрузка передающего буфера:", "Отправлено пакетов данных/байт:",
                        "Принято пакетов данных/байт:", "Количество повторных передач:",
                        "Таймер повторной передачи, сек.:", "Отправлено пакетов аудио/байт:",
                        "Принято пакетов аудио/байт:", "Потерянных аудио пакетов:"});
    // Close to the LCP list but not interchangeable with it: the delay caption is worded
    // differently, and the last caption here has no full stop after the unit.
    QTest::newRow("TCP") << "tcp" << user
        << QStringList({"IP адрес[порт] контроллера:", "IP адрес[порт] получателя:", "Состояние соединения:",
                        "Количество соединений:", "Время задержки в сети, сек.:", "Загрузка приемного буфера:",
                        "Загрузка передающего буфера:", "Отправлено пакетов данных/байт:",
                        "Принято пакетов данных/байт:", "Количество ошибок при приеме:",
                        "Количество ошибок при подтверждении:", "Количество повторных передач:",
                        "Таймер повторной передачи, сек:"});
    // The RTCP grid row by row, left caption then right caption.
    QTest::newRow("RTP") << "rtp" << user
        << QStringList({"IP адрес[порт] контроллера:", "IP адрес[порт] получателя:", "SSRC[PT] приемника:",
                        "SSRC[PT] передатчика:",
                        b("RTP RX"), b("RTCP SR"), "N пакета:", "Время NTP:", "Джиттер:", "Время RTP:",
                        "Rx пакетов:", "Tx пакетов:", "Rx байт:", "Tx байт:", "Потеряно:",
                        b("RTP TX"), b("RTCP RR"), "N пакета:", "N пакета:", "Tx пакетов:", "Потеряно:",
                        "Tx байт:", "Потеряно %:", "Джиттер:", "Время отч.:", "Задержка:"});

    // Decoder statistics page ("Джитттер" with three т).
    QTest::newRow("decoder") << "decoder" << user
        << QStringList({b("Данные аудио потока"), "Джитттер принятых пакетов, мсек.:", b("Параметры декодера"),
                        "Размер буфера, мсек.:", "Средняя загрузка буфера, мсек.:",
                        "Количество декодированных кадров:", "Количество потерянных кадров:",
                        "Среднее значение потерь кадров, %:"});

    // General statistics pages ("MГц." with a Latin M).
    const QStringList cpu = {b("Процессор"), "Тактовая частота, MГц.:", "Время работы:", "Время работы:",
                             "Загрузка процессора, %:"};
    // Expected in the user and firmware modes only; the service mode has its own, longer memory
    // block in place of this one.
    const QStringList memory = {"Загрузка TCM, %:", "Загрузка RAM, %:", "Загрузка SRAM, %:",
                                "Статус памяти,TCM | RAM | SRAM:"};
    // Five processor captions and four memory captions, nine in all, the same as in the firmware
    // mode.
    QTest::newRow("system, user") << "sys" << user << cpu + memory;
    QTest::newRow("system, firmware") << "sys" << firmware << cpu + memory;
    // The processor part stays and seven memory captions follow, pairing a size row with a
    // percentage row for each memory, so twelve are expected.
    QTest::newRow("system, service") << "sys" << service
        << cpu + QStringList({"Размер / Загрузка DTCM, байт:", "Загрузка DTCM, %:", "Размер / Загрузка AXI, байт:",
                              "Загрузка AXI, %:", "Размер / Загрузка SRAM, байт:", "Загрузка SRAM, %:",
                              "Статус памяти, DTCM | AXI | SRAM:"});
    QTest::newRow("tasks, user") << "task" << user << QStringList({b("Имя потока"), b("Стек, загрузка")});
    // The third column is expected in the service mode only. In the user mode the row above passes
    // whether the page hides that column or does not create it, since hidden widgets are skipped.
    QTest::newRow("tasks, service") << "task" << service
        << QStringList({b("Имя потока"), b("Стек, загрузка"), b("Размер/Резерв")});
    // The sensors title has no closing tag.
    const QStringList sensors = {"<b><bold>Датчики напряжения и температуры", "Напряжение 5,0 В.:",
                                 "Напряжение 3,3 В.:", "Напряжение 1,8 В.:", "Опорное напряжение 1,22 В.:",
                                 "Температура процессора гр. С:"};
    QTest::newRow("sensors, user") << "sensors" << user << sensors;
    // The service mode adds rows at both ends: the controller state comes before the title and two
    // more voltages follow the temperature, nine entries against six.
    QTest::newRow("sensors, service") << "sensors" << service
        << QStringList({"Состояние контроллера :"}) + sensors
               + QStringList({"Напряжение резервного питания, В.:", "Напряжение версии платы, В.:"});
    QTest::newRow("Ethernet") << "ethernet" << user
        << QStringList({"Состояние:", "Скорость передачи:", "Режим работы:", b("Счетчики TX кадров"),
                        "Количество кадров:", "Количество единичных коллизии:",
                        "Количество множественных коллизий:", "Загрузка буфера передатчика, %:",
                        b("Счетчики RX кадров"), "Количество кадров, без ошибок:", "Количество ошибок CRC:",
                        "Количество ошибок выравнивания:", "Загрузка буфера приемника, %:"});
    QTest::newRow("PHY") << "phy" << user
        << QStringList({"Счетчик подключений:", b("Счетчики количества ошибок"), "Ошибки при приеме:",
                        "Ошибки при обнаружения несущей:"});
    QTest::newRow("HDLC") << "hdlc" << user
        << QStringList({"Передано байт TX:", "Количество ошибок TX:", "Загрузка буфера TX, %:", "Принято байт RX:",
                        "Количество ошибок RX:", "Количество блокированных кадров RX:", "Загрузка буфера RX, %:"});

    // USB pages of the port window (made in the full service mode only).
    QTest::newRow("OTG") << "otg" << service
        << QStringList({b("Драйвер USB OTG"), b("CHANNEL"), b("CTRL"), b("CTRL"), b("IRQ"), b("RXD"), b("TXD"),
                        b("REG"), b("INP"), b("OUT"), "AHBERR", "ACK", "XFRC", "STALL", "FRMOR", "DTERR", "BBERR",
                        "XERR", "NYET", "NAK"});
    // "с даннымии" as it stands.
    QTest::newRow("CDC") << "cdc" << service
        << QStringList({b("Драйвер USB CDC"), "Канал управления", "Транзакции исходящие:", "Транзакции входящие:",
                        "Транзакции с ошибками:", "Канал прерываний", "Транзакции прерываний:",
                        "Транзакции без данных:", "Транзакции с ошибками:", "Канал приема данных",
                        "Транзакции с данными:", "Транзакции не подтверждённые:", "Транзакции с ошибками:",
                        "Канал передачи данных", "Транзакции с даннымии:", "Транзакции не подтверждённые:",
                        "Транзакции с ошибками:"});
    // "Cостояние" with a Latin C; "МАС" in Cyrillic letters.
    QTest::newRow("RNDIS") << "rndis" << service
        << QStringList({b("Драйвер RNDIS"), "Cостояние соединения:", "Размер пакета, байт:", "Размер блока, байт:",
                        "Размер кадра, байт:", "Скорость передачи, бит/с:", "МАС адрес:",
                        "Загрузка приёмного буфера %:", "Загрузка передающего буфера %:"});
    QTest::newRow("XNL") << "xnl" << service
        << QStringList({"Состояние:", "Версия протокола:", "Назначенный адрес:", "Загрузка буфера TXD:",
                        "Количество ошибок при приеме:", "Количество ошибок при подтверждении:",
                        "Количество повторных передач:"});
    // Only the captions present before any record; xcmpTableCaptions() covers those that a record
    // adds.
    QTest::newRow("XCMP") << "xcmp" << service << QStringList({"Состояние:", "Версия протокола:"});
}

void TstReportCaptions::captions()
{
    QFETCH(QString, page);
    QFETCH(int, mode);
    QFETCH(QStringList, captions);
    // The host is declared before the page so that the page is destroyed first. In the opposite
    // order, a page parented to the host's widget would be deleted with it and then once more by
    // the unique_ptr.
    PageHost host(mode);
    std::unique_ptr<QWidget> p(newPage(page, host.host(), mode));
    // A failed QVERIFY returns from the function, so a null page does not reach pageCaptions().
    QVERIFY(p);
    // Order, repeats and number of entries all matter: a caption that moves, disappears or is
    // added fails the row.
    QCOMPARE(pageCaptions(p.get()), captions);
}

// The XCMP table comes with the first record that has entries.
void TstReportCaptions::xcmpTableCaptions()
{
    PageHost host(ModeService);
    WDevReportPortUsbXcmp page(host.host(), ModeService);
    // The length 8 has to be given because the literal contains zero bytes; without it the array
    // would stop after the fifth byte and the values appended next would sit at the wrong offsets.
    QByteArray rec = QByteArray("\1\2\3\4\2\0\0\0", 8) + u32s({2, 1}) + QByteArray(32, '\0');
    // Must come before the captions are read: without a record the page has just the two captions
    // of the XCMP row above.
    page.setReport(rec);
    QCOMPARE(pageCaptions(&page),
             QStringList({"Состояние:", "Версия протокола:", "Статус:", "Идентификатор:", "Номер:"}));
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstReportCaptions)
#include "tst_reportcaptions.moc"
