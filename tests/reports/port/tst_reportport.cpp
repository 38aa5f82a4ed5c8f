// The port statistics window and its pages: requests by access mode and port
// mode, the page of each port mode and its rebuilds, and every page against
// hand-made records.
#include "tests/harness/porttest.h"
#include "tests/reports/reporttest.h"

#include "app/wwinsub.h"
#include "reports/common/wdevreportpage.h"
#include "reports/port/treportport.h"
#include "reports/port/wdevreportport.h"
#include "reports/port/wdevreportportmodes.h"
#include "source/accessmode.h"

#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QtTest>

namespace {

// The common head used by the page rows: flags BAT, link and DET; IP mask
// 10100101; a quarter of the buffer used; the largest reset count; a sync
// timer of 3 units; line voltage 1 with a high half that does not count.
QByteArray head(quint8 mode, quint8 model = 0, quint8 flags = 0x0B, quint32 ip = 0xA5, quint32 size = 200,
                quint32 used = 50, quint32 timer = 3, quint32 v1 = 0x00013000, quint32 v2 = 0x1800)
{
    // The head is 32 bytes: four single bytes, then seven 32-bit words. Tests rely on this length;
    // head(2) plus 23 bytes makes a 55-byte record, and left(31) leaves the head one byte short.
    // Voltages are expected as the low 16 bits divided by 4096, so 0x3000 shows 3.0000 and 0x1800
    // shows 1.5000.
    return Le().u8(mode).u8(model).u8(flags).u8(0xFF).u32(ip).u32(size).u32(used).u32(0xFFFFFFFFu)
        .u32(timer).u32(v1).u32(v2);
}

// Code 21, command 1 is the port record, the reply that carries the mode and model in its first
// two bytes. The declared length here equals the real one; a test that needs them to differ calls
// replyMsg itself.
QByteArray portMsg(quint8 index, const QByteArray &payload)
{
    return replyMsg(21, 1, index, payload.size(), payload);
}

// Packs one expected cell as caption, column and value joined by tabs, which pageValues splits
// again. None of the three may contain a tab. Column 2 addresses the second value of a row, such
// as the voltage beside a line's lamp.
QString e(const QString &caption, const QString &value, int column = 1)
{
    return caption + QLatin1Char('\t') + QString::number(column) + QLatin1Char('\t') + value;
}

// Captions shared by several pages. The row lists in pagePerMode_data number them from 1, so the
// order here is part of the test data: inserting a caption in the middle shifts the rows that
// follow it.
const QString Common[] = {
    "IP соединения:", "Удаленные устройства:", "Детектор сигнала:", "Управление передатчиком:",
    "Клавиша РТТ:", "Загрузка буфера команд:", "Счетчик сброса синхронизации:", "Таймер синхронизации, мсек:",
};

// The key under which the window files the page of a port record. The port here is the index
// carried by the reply, and pageAt() takes this key to find the page.
quint32 portKey(quint8 port)
{
    return WDevReportPort::replyKeyOf(21, 1, port);
}

// Titles in tab order, so a comparison checks the order of the tabs as well as their presence.
QStringList tabTitles(WReportPoll *w)
{
    QStringList out;
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        out << w->tabWidget()->tabText(i);
    return out;
}

// The expected mapping from the mode byte to a page class. The audio page serves both 1 and 127,
// and 8 falls to the default together with the undefined modes. The names are compared with what
// metaObject() reports, which is the class's own name only if that class has the Q_OBJECT macro.
const char *pageClassOf(int portMode)
{
    switch (portMode) {
    case 0: return "WDevReportPortApx";
    case 1:
    case 127: return "WDevReportPortAud";
    case 2: return "WDevReportPortDm";
    case 3: return "WDevReportPortGmp";
    case 4: return "WDevReportPortGmr";
    case 5: return "WDevReportPortMic";
    case 6: return "WDevReportPortRep";
    case 7: return "WDevReportPortSm";
    default: return "WDevReportPortOff";
    }
}

// Records the key of every page the window makes.
class KeyProbe : public WDevReportPort
{
public:
    // The probe stands for port 0 with nothing to send requests to, in service mode. The replies
    // it is fed carry other indexes too, and these are still expected to make keys.
    KeyProbe() : WDevReportPort(nullptr, 20, nullptr, ModeService) {}
    QList<quint32> keys;

protected:
    TReportView *newPage(quint32 key) override
    {
        // The key is noted before the base class decides what to build, so the list shows what was
        // asked for even where no tab results.
        keys << key;
        return WDevReportPort::newPage(key);
    }
};

} // namespace

// A class with Q_OBJECT defined in a source file needs the moc include at the end, or its
// meta-object code is not built and the test slots cannot be found.
class TstReportPort : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order declared and pairs a test with its rows by the _data
    // suffix, so both names must be changed together.
    void requests_data();
    void requests();
    void pagePerMode_data();
    void pagePerMode();
    void rebuildOnModeWord();
    void flappingNeverShowsAWrongPage();
    void replyKeys();
    void pageValues_data();
    void pageValues();
    void headBar_data();
    void headBar();
    void shortAndForeignPayloads();
    void randomPayloads();
};

// Rows give the access mode, the port and the mode word, then the exact requests expected from one
// tick and from one reset. The word has the mode in its low byte and the model in its high byte:
// 0x0102 is mode 2, model 1.
void TstReportPort::requests_data()
{
    QTest::addColumn<int>("access");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("word"); // -1: no port record yet
    QTest::addColumn<QStringList>("tick");
    QTest::addColumn<QStringList>("reset");
    // The full poll of a radio port: twelve requests written as code.command@index. Port 0 talks
    // to network code 19 and port 1 to code 20, hence 19 + port. The network requests use index 0
    // while those of codes 21 and 22 use the port itself. The lists are compared in order, so a
    // changed sending order fails too.
    auto full = [](int port) {
        const QString net = QString::number(19 + port);
        const QString p = QString::number(port);
        return QStringList({"21.1@" + p, "21.3@" + p, "21.2@" + p, net + ".11@0:01", net + ".7@0:00",
                            net + ".5@0:00", net + ".4@0:00", net + ".3@0:00", net + ".2@0:00", "22.3@" + p,
                            "22.2@" + p, "22.1@" + p});
    };
    // The reset of a radio port goes to the port record, to code 22 and to two network commands.
    // Like the tick, it takes the network code from the port: port 1 gives 20.1 and 20.12.
    auto radioReset = [](int port) {
        const QString net = QString::number(19 + port);
        return QStringList({"21.0@" + QString::number(port), "22.0@" + QString::number(port), net + ".1@0:00",
                            net + ".12@0:01"});
    };
    // The short lists for a port that serves no radio: poll and reset of the port record alone.
    // They are written for port 0, so rows on port 1 spell out their own.
    const QStringList port0 = {"21.1@0"}, reset0 = {"21.0@0"};
    QTest::newRow("service, no record yet") << int(ModeService) << 0 << -1 << port0 << reset0;
    // 0x0908 is also the word the window holds before any record arrives, so receiving it must
    // leave the requests as they were in the row above.
    QTest::newRow("service, mode unknown reported") << int(ModeService) << 0 << 0x0908 << port0 << reset0;
    QTest::newRow("service, DM") << int(ModeService) << 0 << 0x0002 << full(0) << radioReset(0);
    QTest::newRow("service, DM model 1") << int(ModeService) << 0 << 0x0102 << full(0) << radioReset(0);
    QTest::newRow("service, APX port 2") << int(ModeService) << 1 << 0x0000 << full(1) << radioReset(1);
    // The high byte 0xFF in this and the next rows is a model. It must not disturb the choice,
    // which for the requests depends on the low byte: 7, 1, 127 and 8 are no radio ports here,
    // while 0 and 2 are.
    QTest::newRow("service, radio IO port 2") << int(ModeService) << 1 << 0xFF07 << QStringList({"21.1@1"})
                                              << QStringList({"21.0@1"});
    QTest::newRow("service, audio") << int(ModeService) << 0 << 0xFF01 << port0 << reset0;
    QTest::newRow("service, test") << int(ModeService) << 0 << 0xFF7F << port0 << reset0;
    QTest::newRow("service, off") << int(ModeService) << 0 << 0xFF08 << port0 << reset0;
    // Outside the full service mode only the port record is polled, but a
    // radio port's reset still resets its network and USB counters.
    QTest::newRow("user, DM") << int(ModeUser) << 0 << 0x0002 << port0 << radioReset(0);
    QTest::newRow("firmware, APX port 2") << int(ModeFirmware) << 1 << 0x0000 << QStringList({"21.1@1"})
                                          << radioReset(1);
    QTest::newRow("user, repeater") << int(ModeUser) << 0 << 0xFF06 << port0 << reset0;
    // A window index that is no port: no network to ask.
    QTest::newRow("service, DM, index 2") << int(ModeService) << 2 << 0x0002
                                          << QStringList({"21.1@2", "21.3@2", "21.2@2", "22.3@2", "22.2@2", "22.1@2"})
                                          << QStringList({"21.0@2", "22.0@2"});
}

void TstReportPort::requests()
{
    QFETCH(int, access);
    QFETCH(int, port);
    QFETCH(int, word);
    QFETCH(QStringList, tick);
    QFETCH(QStringList, reset);
    // Declared before the window so that it outlives it: locals are destroyed in reverse order,
    // and the window holds a pointer to the log.
    RequestLog log;
    // The window id carries the port in its upper half: port 1 gives 20 | 0x10000.
    WDevReportPort w(nullptr, 20 | (port << 16), &log, access);
    QCOMPARE(w.port(), quint8(port));
    if (word >= 0) {
        // The little-endian word puts the mode in the first byte and the model in the second; 30
        // zero bytes fill the record up to the 32 bytes of a head. It is fed before polling
        // starts, so the first tick must already follow the reported mode.
        QByteArray m = portMsg(quint8(port), Le().u16(quint32(word)).zero(30));
        w.readData(m);
        QCOMPARE(w.modeWord(), quint16(word));
    }
    w.resetButton()->click(); // stopped: nothing
    QCOMPARE(log.take(), QStringList());
    // No event loop runs between this line and the check, so the first tick has to go out directly
    // from the button, not from a later timer.
    w.startButton()->setChecked(true);
    QCOMPARE(log.take(), tick);
    w.resetButton()->click();
    // A reset is followed at once by a fresh poll, with the reset requests first. In the other
    // order the window would show the counters from before the reset.
    QCOMPARE(log.take(), reset + tick);
    // After detach() the reset button must send nothing, although the polling was still running at
    // that moment.
    w.detach();
    w.resetButton()->click();
    QCOMPARE(log.take(), QStringList());
}

void TstReportPort::pagePerMode_data()
{
    QTest::addColumn<int>("portMode");
    QTest::addColumn<int>("access");
    QTest::addColumn<QStringList>("captions");
    // Builds captions from row numbers counted from 1. Rows also listed in spaced get a blank
    // before the final colon, as some pages write them: row 5 turns from "Клавиша РТТ:" into
    // "Клавиша РТТ :". Captions are compared as exact text, so the blank matters.
    auto c = [](std::initializer_list<int> rows, std::initializer_list<int> spaced) {
        QStringList out;
        for (int r : rows) {
            QString t = Common[r - 1];
            for (int s : spaced)
                if (s == r)
                    t.insert(t.size() - 1, QLatin1Char(' '));
            out << t;
        }
        return out;
    };
    // The title markup is compared literally, as the label holds it and not as it is rendered.
    const QString h = "<b><bold>";
    const QString t = "</b>";
    // This page has its own wording for the connection and buffer rows, so its list is written out
    // in full and takes nothing from the shared captions.
    QTest::newRow("0 APX") << 0 << int(ModeUser)
                           << (QStringList({h + "Режим интерфейса MOTOROLA APX" + t, "Подключение к IP каналам:",
                                            "Подключение терминалов управления:",
                                            "Состояние РТТ терминалов управления:", "Загрузка буфера IP каналов:",
                                            "Счетчик сброса синхронизации:", "Таймер синхронизации, мсек:",
                                            "Cоединение с радиостанцией:", "Cигналы, SPKR|CALL|CSQ|VOX|DET:",
                                            "Контакт BAT, напряжение В:", "Контакт RSSI, напряжение В:",
                                            "Активный уровень контактов:"}));
    // The list has no row 8: the audio page shows no sync timer, which is why the short payload
    // test passes over the timer for mode 1.
    const QStringList aud = QStringList({h + "Режим интерфейса - ТРАНЗИТ АУДИО" + t}) + c({1, 2, 3, 4, 7}, {4})
                            + QStringList({"Подключение аудио порта:", "Статус детектора сигнала (VOX):"});
    QTest::newRow("1 audio, user") << 1 << int(ModeUser) << aud;
    // The one page whose rows are expected to depend on the access mode: service adds the terminal
    // buffer load at the end.
    QTest::newRow("1 audio, service") << 1 << int(ModeService) << aud + QStringList({"Загрузка буфера терминалов:"});
    QTest::newRow("127 test") << 127 << int(ModeUser) << aud;
    QTest::newRow("2 DM") << 2 << int(ModeUser)
                          << QStringList({h + "Режим интерфейса MOTOROLA DM" + t}) + c({1, 2, 3, 4, 5, 7, 8}, {})
                                 + QStringList({"Cоединение с радиостанцией:", "Состояние РТТ радиостанции:",
                                                "Cигналы, SPKR|CALL|CSQ|VOX|DET:", "Загрузка буфера TXD:",
                                                "Загрузка буфера RXD:", "Линия BAT [напряжение, В]:",
                                                "Линия RSSI [напряжение, В]:"});
    QTest::newRow("3 GM panel") << 3 << int(ModeService)
                                << QStringList({h + "Режим интерфейса, панель MOTOROLA GM" + t})
                                       + c({1, 2, 3, 4, 7, 8}, {4})
                                       + QStringList({"Панель [Состояние]:", "Модель панели:",
                                                      "Cигналы PTT|VOX|DET:", "Сигнал HOOK:", "Загрузка буфера TXD:",
                                                      "Загрузка буфера RXD:", "Количество ошибок при приеме:",
                                                      "Количество повторных передач:"});
    QTest::newRow("4 GM radio") << 4 << int(ModeUser)
                                << QStringList({h + "Режим интерфейса MOTOROLA GM" + t})
                                       + c({1, 2, 3, 4, 5, 7, 8}, {4, 5})
                                       + QStringList({"Cоединение с радиостанцией:", "Состояние РТТ радиостанции:",
                                                      "Cигналы, VOX|DET:", "Загрузка буфера TXD:",
                                                      "Загрузка буфера RXD:", "Количество ошибок при приеме:",
                                                      "Количество повторных передач:", "Линия BAT [напряжение, В]:",
                                                      "Линия VDD [напряжение, В]:"});
    // The handset page has the shared command buffer row in its middle place (row 6) and no
    // transmit key row. The repeater and radio IO pages below put the same caption last.
    QTest::newRow("5 handset") << 5 << int(ModeUser)
                               << QStringList({h + "Режим интерфейса ТЕРМИНАЛ IO" + t})
                                      + c({1, 2, 3, 4, 6, 7, 8}, {4})
                                      + QStringList({"Статус порта:", "Cигналы PTT|VOX|DET:", "Сигнал HOOK:",
                                                     "Активный уровень контактов:"});
    QTest::newRow("6 repeater") << 6 << int(ModeUser)
                                << QStringList({h + "Режим интерфейса РЕТРАНСЛЯТОР" + t})
                                       + c({1, 2, 3, 4, 5, 7, 8}, {4, 5})
                                       + QStringList({"Cоединение с радиостанцией:", "Таймер сброса РТТ, сек.:",
                                                      "Cигналы, CSQ|VOX|DET:", "Контакт BAT, напряжение В:",
                                                      "Контакт RSSI, напряжение В:", "Активный уровень контактов:",
                                                      "Загрузка буфера команд:"});
    QTest::newRow("7 radio IO") << 7 << int(ModeUser)
                                << QStringList({h + "Режим интерфейса - RADIO IO" + t})
                                       + c({1, 2, 3, 4, 5, 7, 8}, {4, 5})
                                       + QStringList({"Cоединение с радиостанцией:", "Cигналы, CSQ|VOX|DET:",
                                                      "Контакт BAT, напряжение В:", "Контакт RSSI, напряжение В:",
                                                      "Активный уровень контактов:", "Загрузка буфера команд:"});
    const QStringList off = {h + "Режим интерфейса - ОТКЛЮЧЁН" + t};
    // Service mode adds nothing to the off page; its title is the whole content.
    QTest::newRow("8 off") << 8 << int(ModeService) << off;
    QTest::newRow("9 no page of its own") << 9 << int(ModeUser) << off;
    // 126 and 128 lie on both sides of the test mode 127, and 255 is the largest mode byte. None
    // of them may fall into a neighbouring page.
    QTest::newRow("126") << 126 << int(ModeUser) << off;
    QTest::newRow("128") << 128 << int(ModeUser) << off;
    QTest::newRow("255") << 255 << int(ModeUser) << off;
}

// A port record builds the page of its mode, titled "Общая", with the rows
// of that mode.
void TstReportPort::pagePerMode()
{
    QFETCH(int, portMode);
    QFETCH(int, access);
    QFETCH(QStringList, captions);
    WDevReportPort w(nullptr, 20 | (1 << 16), nullptr, access);
    // Model 0x11 makes the word differ from the bare mode, so the page must be picked from the low
    // byte alone. The 40 zero bytes bring the payload to 72, longer than the longest record used
    // in the value tests.
    QByteArray m = portMsg(1, head(quint8(portMode), 0x11) + QByteArray(40, '\0'));
    w.readData(m);
    QCOMPARE(tabTitles(&w), QStringList({"Общая"}));
    QWidget *page = w.tabWidget()->widget(0);
    QCOMPARE(page->metaObject()->className(), pageClassOf(portMode));
    // Compares the complete list, so a missing, extra or reordered row fails as well as a changed
    // text.
    QCOMPARE(portCaptions(page), captions);
    // The page is laid out on the room of the tab widget's pages, and is at
    // least as wide.
    auto *made = qobject_cast<WDevReportPage *>(page);
    QVERIFY(made);
    QCOMPARE(made->baseWidth(), WWinSub::pageRoom(w.tabWidget()).width());
    QVERIFY(page->width() >= made->baseWidth());
    w.detach();
    // Detaching takes the pages out of the tabs right away, without waiting for the window to be
    // destroyed.
    QCOMPARE(w.tabWidget()->count(), 0);
}

// Mode and model together decide: a change of either clears every page,
// the network pages included; the same word keeps them.
void TstReportPort::rebuildOnModeWord()
{
    WDevReportPort w(nullptr, 20, nullptr, ModeService);
    // The starting word, mode 8 with model 9, stands for an unknown mode. A first record with any
    // other word therefore counts as a change.
    QCOMPARE(w.modeWord(), quint16(0x0908));
    QByteArray m = portMsg(0, head(2, 0));
    w.readData(m);
    QByteArray mac = replyMsg(19, 2, Le().zero(28));
    w.readData(mac);
    QByteArray dhcp = replyMsg(20, 7, Le().zero(44)); // either network code reaches the window
    w.readData(dhcp);
    QCOMPARE(tabTitles(&w), QStringList({"Общая", "MAC", "DHCP"}));
    // QPointer turns null when its widget is destroyed, which lets the test tell a kept page from
    // a new one of the same class, even if the new one were to get the same address.
    QPointer<QWidget> dm = w.tabWidget()->widget(0);
    QPointer<QWidget> macPage = w.tabWidget()->widget(1);

    // The flags differ but mode and model do not, so the same page object must take the record.
    // Rebuilding here would throw away the network pages with every changed lamp.
    m = portMsg(0, head(2, 0, 0));
    w.readData(m);
    QCOMPARE(w.tabWidget()->widget(0), dm.data());
    QCOMPARE(w.pageCount(), 3);

    // One or two bytes cannot tell a mode: the DM page takes them and
    // ignores them.
    for (int n : {1, 2}) {
        // Read as a mode, these bytes would give 5, or the word 0x0505 for two bytes, and would
        // replace the DM page. The word must stay 0x0002.
        m = portMsg(0, QByteArray(n, '\x05'));
        w.readData(m);
        QCOMPARE(w.modeWord(), quint16(0x0002));
        QVERIFY(dm);
    }

    // The mode stays 2, so the class of the page does not change, but the object must. The
    // pointers are checked without running the event loop, which means the old pages have to be
    // deleted at once; deleteLater() would leave them alive here.
    m = portMsg(0, head(2, 1)); // model alone
    w.readData(m);
    QVERIFY(!dm);
    QVERIFY(!macPage);
    QCOMPARE(w.modeWord(), quint16(0x0102));
    QCOMPARE(tabTitles(&w), QStringList({"Общая"}));
    QCOMPARE(w.tabWidget()->widget(0)->metaObject()->className(), "WDevReportPortDm");

    // The unknown word itself: back to the off page.
    m = portMsg(0, head(8, 9));
    // Returning to the starting word is a change like any other: the DM page goes and a page is
    // built for the off mode, not an empty tab widget.
    w.readData(m);
    QCOMPARE(w.modeWord(), quint16(0x0908));
    QCOMPARE(w.tabWidget()->widget(0)->metaObject()->className(), "WDevReportPortOff");
    w.detach();
}

// Mode and model change between replies in random order: after every reply
// the window shows exactly the page of the reported mode, and every page of
// an earlier word is gone.
void TstReportPort::flappingNeverShowsAWrongPage()
{
    WDevReportPort w(nullptr, 20, nullptr, ModeService);
    // A fixed seed keeps the sequence the same from run to run, so a failure can be repeated.
    QRandomGenerator rng(1234);
    const quint8 modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 127, 200};
    // Pages seen under the current word. They are gathered after each reply and must all be gone
    // as soon as the word changes.
    QList<QPointer<QWidget>> old;
    quint16 word = 0x0908;
    for (int i = 0; i < 300; ++i) {
        // sizeof counts bytes and equals the number of modes because the elements are one byte
        // wide; a wider element type would let the index run past the end.
        const quint8 mode = modes[rng.bounded(int(sizeof modes))];
        const quint8 model = quint8(rng.bounded(3));
        // Models are 0 to 2, so the starting word 0x0908 cannot come up and the first round is a
        // change, with the list of old pages still empty.
        const quint16 next = quint16(mode | (model << 8));
        // Zero to 39 filler bytes give payloads from 32 to 71 bytes: the head is whole each time,
        // while the rest of the record may be cut anywhere.
        QByteArray m = portMsg(0, head(mode, model) + QByteArray(rng.bounded(40), '\x5A'));
        w.readData(m);
        // A network reply as from a tick before the change: a page only
        // while the port serves a radio.
        QByteArray net = replyMsg(19, 4, Le().zero(24));
        w.readData(net);
        // Modes 0 and 2 serve a radio and get a second page from the network reply. In the other
        // modes the same reply must be dropped, leaving the port page alone.
        QCOMPARE(w.pageCount(), mode == 0 || mode == 2 ? 2 : 1);
        QCOMPARE(w.modeWord(), next);
        TReportView *page = w.pageAt(portKey(0));
        QVERIFY(page);
        QCOMPARE(page->widget()->metaObject()->className(), pageClassOf(mode));
        // The port page stands first, and the number of tabs matches the number of pages, so no
        // tab stays behind after its page has gone.
        QCOMPARE(w.tabWidget()->widget(0), page->widget());
        QCOMPARE(w.tabWidget()->count(), w.pageCount());
        // An unchanged word keeps the pages, so the check applies to real changes. In that case
        // the loop below adds the same widgets a second time, which does not affect the test.
        if (next != word) {
            for (const QPointer<QWidget> &p : qAsConst(old))
                QVERIFY(!p);
            old.clear();
        }
        word = next;
        for (int t = 0; t < w.tabWidget()->count(); ++t)
            old << QPointer<QWidget>(w.tabWidget()->widget(t));
    }
    w.detach();
    // The pages of the last word are still alive when the loop ends; detach() has to destroy them,
    // not merely hide them.
    for (const QPointer<QWidget> &p : qAsConst(old))
        QVERIFY(!p);
}

void TstReportPort::replyKeys()
{
    KeyProbe w;
    // Index 1 differs from the probe's own port 0. The first expected key below still carries it,
    // and the mode it reports opens the window to the radio's other replies.
    QByteArray m = portMsg(1, head(2));
    w.readData(m);
    // The literal is split because a hex escape takes all hex digits that follow, so "\x07abcd"
    // would be read as one oversized character. Command 11 puts the first payload byte into the
    // key: code 0x13, command 0x0B, index 3 and byte 7 give 0x07030B13.
    m = replyMsg(19, 11, 3, 5, QByteArray("\x07" "abcd", 5));
    w.readData(m);
    // Command 9 takes the first payload byte into the key as well: a one-byte payload of 2 puts 2
    // in the top byte.
    m = replyMsg(20, 9, 0, 1, QByteArray("\x02", 1));
    w.readData(m);
    m = replyMsg(19, 7, 1, 44, QByteArray(44, '\0'));
    w.readData(m);
    m = replyMsg(22, 2, 1, 4, QByteArray(4, '\0'));
    w.readData(m);
    m = replyMsg(21, 3, 1, 4, QByteArray(4, '\0'));
    w.readData(m);
    // Foreign codes, failed and empty replies make no key.
    for (int code : {17, 18, 23, 2}) {
        // These codes come while a radio is connected, so it is the code itself that must keep
        // them out, not the mode of the port.
        m = replyMsg(code, 2, QByteArray(40, '\0'));
        w.readData(m);
    }
    // The last argument 0 marks the reply as failed, though its payload is complete. The next
    // reply is marked as good but has no payload. Either one alone must be enough to stop a page.
    m = replyMsg(21, 1, 0, 40, QByteArray(40, '\0'), 0);
    w.readData(m);
    m = replyMsg(21, 1, 0, 0, QByteArray());
    w.readData(m);
    // Keys are listed in order of arrival, with code, command, index and sometimes the first
    // payload byte from the lowest byte up. Six keys stand against five tabs below, so a key that
    // reaches newPage() does not promise a tab.
    QCOMPARE(w.keys, QList<quint32>({21u | 1u << 8 | 1u << 16, 19u | 11u << 8 | 3u << 16 | 7u << 24, 20u | 9u << 8 | 2u << 24,
                                     19u | 7u << 8 | 1u << 16, 22u | 2u << 8 | 1u << 16,
                                     21u | 3u << 8 | 1u << 16}));
    QCOMPARE(tabTitles(&w), QStringList({"Общая", "TCP", "DHCP", "CDC", "XCMP"}));

    // Once the port serves no radio, late replies of the radio's records
    // make no page.
    m = portMsg(1, head(5));
    w.readData(m);
    // The handset record has just built its own page and left a key. Clearing here, after that
    // record, means anything found later comes from the late replies.
    w.keys.clear();
    for (int code : {19, 20, 22}) {
        m = replyMsg(code, 2, QByteArray(40, '\0'));
        w.readData(m);
    }
    // Command 2 of code 21 belongs to the radio too. Having the same code as the port record must
    // not let it through.
    m = replyMsg(21, 2, QByteArray(40, '\0'));
    w.readData(m);
    QCOMPARE(w.keys, QList<quint32>());
    QCOMPARE(tabTitles(&w), QStringList({"Общая"}));
    w.detach();
}

// The first record is shown, then an optional second one is laid over it. In the second rows a
// value that stays proves the page kept it, and a value that changes proves the short record was
// long enough for it.
void TstReportPort::pageValues_data()
{
    QTest::addColumn<int>("portMode");
    QTest::addColumn<int>("access");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second"); // empty: none
    QTest::addColumn<QStringList>("expected");
    const QString ip = "IP соединения:", remote = "Удаленные устройства:", det = "Детектор сигнала:";
    const QString resets = "Счетчик сброса синхронизации:", timer = "Таймер синхронизации, мсек:";
    const QString link = "Cоединение с радиостанцией:";
    const QString contacts = "Активный уровень контактов:";
    // Four lamp masks, shown with bit 0 at the left: 0x02 gives 01000000 and 0x80 gives 00000001.
    // In 0x1FF the ninth bit is set to show that the row has eight lamps. The three-mask form is
    // for the pages without a transmit key row.
    const QByteArray masks4 = Le().u32(0x1FF).u32(0x02).u32(0x80).u32(0x0F);
    const QByteArray masks3 = Le().u32(0x1FF).u32(0x02).u32(0x80);

    // 32 bytes of head, 16 of masks and 8 of its own make 56, so the 55-byte record of the next
    // row is one byte short.
    const QByteArray dm = head(2) + masks4 + Le().u8(0x78).u8(0x01).zero(6);
    QTest::newRow("DM") << 2 << int(ModeUser) << dm << QByteArray()
                        << QStringList({e(ip, "10100101"), e(remote, "11111111"), e(det, "01000000"),
                                        e("Управление передатчиком:", "00000001"), e("Клавиша РТТ:", "11110000"),
                                        e(resets, "4294967295"), e(timer, "93.75"), e(link, "1"),
                                        e("Состояние РТТ радиостанции:", "1"),
                                        e("Cигналы, SPKR|CALL|CSQ|VOX|DET:", "11111"),
                                        e("Загрузка буфера TXD:", "0 off"), e("Загрузка буфера RXD:", "25"),
                                        e("Линия BAT [напряжение, В]:", "1"),
                                        e("Линия BAT [напряжение, В]:", "  [ 3.0000 ]", 2),
                                        e("Линия RSSI [напряжение, В]:", "  [ 1.5000 ]")});
    // 55 bytes: the head only; the record's lamps stay, DET follows the head.
    QTest::newRow("DM, head only") << 2 << int(ModeUser) << dm
                                   << head(2, 0, 0x00, 0, 200, 50, 1, 0xFFFF1000) + QByteArray(23, '\xFF')
                                   << QStringList({e(ip, "00000000"), e(remote, "11111111"), e(timer, "31.25"),
                                                   e(link, "0"), e("Состояние РТТ радиостанции:", "1"),
                                                   e("Cигналы, SPKR|CALL|CSQ|VOX|DET:", "11110"),
                                                   e("Линия BAT [напряжение, В]:", "0"),
                                                   e("Линия BAT [напряжение, В]:", "  [ 1.0000 ]", 2)});
    // 0x4CCD is 19661, and 19661 / 4096 is 4.80005, shown with four decimals as 4.8000. The
    // contact word 0x0101 lights one lamp: its upper byte is not shown.
    QTest::newRow("radio IO") << 7 << int(ModeUser)
                              << head(7, 0xFF, 0x0B, 0xA5, 200, 50, 3, 0x4CCD) + masks4 + Le().u8(0x06).u8(0).u16(0x0101)
                              << QByteArray()
                              << QStringList({e("Управление передатчиком :", "00000001"), e("Клавиша РТТ :", "11110000"),
                                              e(link, "1"), e("Cигналы, CSQ|VOX|DET:", "111"),
                                              e("Контакт BAT, напряжение В:", "4.8000"),
                                              e("Контакт RSSI, напряжение В:", "1.5000"), e(contacts, "10000000"),
                                              e("Загрузка буфера команд:", "25"), e(timer, "93.75")});
    // 0x103 gives 11000000 and 0x100 gives no lamp at all, because bit 8 lies outside the eight
    // lamps. The sync timer counts in steps of 31.25 ms, so 3 units show 93.75.
    QTest::newRow("APX") << 0 << int(ModeService) << head(0) + Le().u8(0x1F).zero(3).u32(0x103).u32(0x100)
                         << QByteArray()
                         << QStringList({e("Подключение к IP каналам:", "10100101"),
                                         e("Подключение терминалов управления:", "00000000"),
                                         e("Состояние РТТ терминалов управления:", "11000000"),
                                         e("Загрузка буфера IP каналов:", "25"), e(resets, "4294967295"),
                                         e(timer, "93.75"), e(link, "1"),
                                         e("Cигналы, SPKR|CALL|CSQ|VOX|DET:", "11111"),
                                         e("Контакт BAT, напряжение В:", "3.0000"),
                                         e("Контакт RSSI, напряжение В:", "1.5000"), e(contacts, "00000000")});
    // Bit 0 of the record's signal byte is set and so is one head flag, yet none of the five lamps
    // may light: neither bit stands for a signal on this page.
    QTest::newRow("APX, signals without DET") << 0 << int(ModeUser) << head(0, 0, 0x02) + Le().u8(0x01).zero(11)
                                              << QByteArray()
                                              << QStringList({e("Cигналы, SPKR|CALL|CSQ|VOX|DET:", "00000")});
    QTest::newRow("audio, service") << 1 << int(ModeService) << head(1) + masks3 + Le().u8(0x01).zero(3)
                                    << QByteArray()
                                    << QStringList({e(ip, "10100101"), e("Управление передатчиком :", "00000001"),
                                                    e(resets, "4294967295"), e("Подключение аудио порта:", "1"),
                                                    e("Статус детектора сигнала (VOX):", "0"),
                                                    e("Загрузка буфера терминалов:", "25")});
    QTest::newRow("test mode, user") << 127 << int(ModeUser) << head(127) + masks3 + Le().u8(0x02).zero(3)
                                     << QByteArray()
                                     << QStringList({e("Статус детектора сигнала (VOX):", "1"), e(remote, "11111111")});
    // The transmit buffer has size 0 with 5 used, which must show 0 and not divide by zero. The
    // six bytes 0x33 at the end are surplus: the 64-byte record in the row after next is already
    // complete.
    const QByteArray gmp = head(3) + masks3 + Le().u32(7).u32(0xFFFFFFFFu).u8(0x1D).u8(0).u16(6).u16(2).u16(0).u16(5)
                               .u16(0) + QByteArray(6, '\x33');
    QTest::newRow("GM panel, 70 bytes") << 3 << int(ModeUser) << gmp << QByteArray()
                                        << QStringList({e("Панель [Состояние]:", "1"),
                                                        e("Панель [Состояние]:", "[ Выкл. ]", 2),
                                                        e("Модель панели:", "GM380"),
                                                        e("Cигналы PTT|VOX|DET:", "111"), e("Сигнал HOOK:", "1"),
                                                        e("Загрузка буфера TXD:", "0"),
                                                        e("Загрузка буфера RXD:", "25"),
                                                        e("Количество ошибок при приеме:", "7"),
                                                        e("Количество повторных передач:", "4294967295"),
                                                        e(det, "01000000")});
    // Codes 7 and 3 come right after the valid 6 and 2 of the first record and must show a dash
    // instead of reading past a table. The transmit buffer, 250 used of 100, is held at 100.
    QTest::newRow("GM panel, codes outside the tables")
        << 3 << int(ModeUser) << gmp
        << head(3, 0, 0x00) + masks3 + Le().u32(1).u32(2).u8(0x01).u8(0).u16(7).u16(3).u16(100).u16(250).u16(0)
        << QStringList({e("Панель [Состояние]:", "0"), e("Панель [Состояние]:", "-", 2), e("Модель панели:", "-"),
                        e("Cигналы PTT|VOX|DET:", "000"), e("Сигнал HOOK:", "0"),
                        e("Загрузка буфера TXD:", "100")});
    // The head is whole, so the address, timer, panel lamp and DET follow it. The state text, PTT,
    // VOX and the error count come from the part that was cut and keep their earlier values, which
    // is how 111 becomes 110.
    QTest::newRow("GM panel, 40 bytes") << 3 << int(ModeUser) << gmp << head(3, 0, 0x00, 0x01, 0, 9, 4) + QByteArray(8, '\0')
                                        << QStringList({e(ip, "10000000"), e("Загрузка буфера RXD:", "0"),
                                                        e(timer, "125.00"), e("Панель [Состояние]:", "0"),
                                                        e("Панель [Состояние]:", "[ Выкл. ]", 2),
                                                        e("Cигналы PTT|VOX|DET:", "110"),
                                                        e("Количество ошибок при приеме:", "7")});
    // This record is 68 bytes long and its last two words are the transmit buffer: 100 used of 400
    // gives 25. State 3 has a text, while the later row with state 4 expects a dash.
    const QByteArray gmr = head(4) + masks4 + Le().u32(1).u32(2).u8(0x0C).u8(0).u16(0x0100).u16(3).u16(0).u16(400)
                                                 .u16(100);
    const QString gmrLink = link;
    QTest::newRow("GM radio") << 4 << int(ModeUser) << gmr << QByteArray()
                              << QStringList({e(gmrLink, "1"), e(gmrLink, "  [ Выключение ]", 2),
                                              e("Состояние РТТ радиостанции:", "1"), e("Cигналы, VOX|DET:", "11"),
                                              e("Загрузка буфера TXD:", "25"), e("Загрузка буфера RXD:", "25"),
                                              e("Количество ошибок при приеме:", "1"),
                                              e("Количество повторных передач:", "2"),
                                              e("Линия BAT [напряжение, В]:", "1"),
                                              e("Линия BAT [напряжение, В]:", "  [ 3.0000 ]", 2),
                                              e("Линия VDD [напряжение, В]:", "1"),
                                              e("Линия VDD [напряжение, В]:", "  [ 1.5000 ]", 2),
                                              e("Клавиша РТТ :", "11110000")});
    // One byte short of a whole record: link, DET and BAT go out with the cleared head flags,
    // while the state text, VOX and the VDD lamp stay from the first record.
    QTest::newRow("GM radio, 68 then 67 bytes")
        << 4 << int(ModeUser) << gmr << head(4, 0, 0x00) + QByteArray(35, '\0')
        << QStringList({e(gmrLink, "0"), e(gmrLink, "  [ Выключение ]", 2), e("Cигналы, VOX|DET:", "10"),
                        e("Линия BAT [напряжение, В]:", "0"), e("Линия VDD [напряжение, В]:", "1")});
    QTest::newRow("GM radio, state outside the table")
        << 4 << int(ModeUser) << gmr << head(4, 0, 0x00) + masks4 + Le().u32(0).u32(0).u8(0).u8(0).u16(0).u16(4).zero(6)
        << QStringList({e(gmrLink, "-", 2), e("Состояние РТТ радиостанции:", "0"), e("Линия VDD [напряжение, В]:", "0"),
                        e("Загрузка буфера TXD:", "0")});
    const QByteArray mic = head(5) + masks3 + Le().u8(0x0E).u8(0).u16(0x0080);
    QTest::newRow("handset") << 5 << int(ModeUser) << mic << QByteArray()
                             << QStringList({e("Статус порта:", "1"), e("Cигналы PTT|VOX|DET:", "111"),
                                             e("Сигнал HOOK:", "1"), e(contacts, "00000001"),
                                             e("Загрузка буфера команд:", "25"), e("Управление передатчиком :", "00000001")});
    // Bit 0 of the first byte, the whole second byte and the upper half of the contacts are set,
    // and none of them may show. DET stays lit because it comes from the head.
    QTest::newRow("handset, lines off, high contacts") << 5 << int(ModeUser) << mic
                                                       << head(5) + masks3 + Le().u8(0x01).u8(0xFF).u16(0xFF00)
                                                       << QStringList({e("Cигналы PTT|VOX|DET:", "001"),
                                                                       e("Сигнал HOOK:", "0"), e(contacts, "00000000")});
    // 47 bytes against the 48 of a whole handset record, so the contacts keep 00000001 although
    // zeros arrived.
    QTest::newRow("handset, 47 bytes") << 5 << int(ModeUser) << mic << head(5, 0, 0) + QByteArray(15, '\0')
                                       << QStringList({e("Статус порта:", "0"), e("Cигналы PTT|VOX|DET:", "110"),
                                                       e(contacts, "00000001")});
    // The two voltages are exchanged against the default head, 1.5 before 3.0, so a page that
    // mixed up the two words would fail. 65535 is the largest value of the reset timer and must
    // not turn negative.
    const QByteArray rep = head(6, 0, 0x0B, 0xA5, 200, 50, 3, 0x1800, 0x3000) + masks4
                           + Le().u8(0x06).u8(0).u16(65535).u16(0x0002).u16(0);
    QTest::newRow("repeater") << 6 << int(ModeUser) << rep << QByteArray()
                              << QStringList({e(link, "1"), e("Таймер сброса РТТ, сек.:", "65535"),
                                              e("Cигналы, CSQ|VOX|DET:", "111"),
                                              e("Контакт BAT, напряжение В:", "1.5000"),
                                              e("Контакт RSSI, напряжение В:", "3.0000"), e(contacts, "01000000"),
                                              e("Загрузка буфера команд:", "25"), e("Клавиша РТТ :", "11110000")});
    QTest::newRow("repeater, only bit 3") << 6 << int(ModeUser) << rep
                                          << head(6, 0, 0) + masks4 + Le().u8(0x08).u8(0).u16(1).u16(0).u16(0)
                                          << QStringList({e("Cигналы, CSQ|VOX|DET:", "000"),
                                                          e("Таймер сброса РТТ, сек.:", "1")});
    // The 23 zero bytes cover the place of the masks, yet the remote lamps stay lit: the part
    // behind the head is taken as a whole or not at all. Only DET goes out, with the head's flags.
    QTest::newRow("repeater, 55 bytes") << 6 << int(ModeUser) << rep << head(6, 0, 0) + QByteArray(23, '\0')
                                        << QStringList({e("Cигналы, CSQ|VOX|DET:", "110"),
                                                        e("Таймер сброса РТТ, сек.:", "65535"), e(remote, "11111111")});
}

// Each page against records of the layouts: lamps from flags and masks,
// voltages, the sync timer, bars, texts; a second, partial record updates
// only what it holds whole.
void TstReportPort::pageValues()
{
    QFETCH(int, portMode);
    QFETCH(int, access);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QStringList, expected);
    QTabWidget tabs;
    // The pages are laid out on the room of the tab widget, so it gets a definite size before a
    // page is made.
    tabs.resize(396, 300);
    // Declared after the tab widget, the page is destroyed first and takes itself off its parent,
    // so it is not deleted twice.
    QScopedPointer<WDevReportPage> page(newPortModePage(quint8(portMode), &tabs, access));
    QByteArray p = first;
    page->setReport(p);
    if (!second.isEmpty()) {
        p = second;
        // The same page takes the second record, without a new one being made, so values from the
        // first can remain.
        page->setReport(p);
    }
    for (const QString &x : expected) {
        const QStringList parts = x.split(QLatin1Char('\t'));
        QWidget *cell = portCell(page.data(), parts.at(0), parts.at(1).toInt());
        // Names the caption when no cell is found; a misspelt caption would otherwise end in a
        // null pointer on the next line.
        QVERIFY2(cell, qPrintable(parts.at(0)));
        QCOMPARE(portShown(cell), parts.at(2));
    }
}

void TstReportPort::headBar_data()
{
    QTest::addColumn<quint32>("size");
    QTest::addColumn<quint32>("used");
    QTest::addColumn<int>("bar");
    // A size of 0 has no meaningful share, so the bar stays at 0 even with 77 used.
    QTest::newRow("empty buffer size") << 0u << 77u << 0;
    // 1 x 100 / 3 is 33.3, and the fraction is cut off.
    QTest::newRow("a third, truncated") << 3u << 1u << 33;
    QTest::newRow("overfull") << 100u << 250u << 100;
    // used x 100 does not fit in 32 bits.
    QTest::newRow("large") << 100000000u << 50000000u << 50;
    // Both values at their limit: the product needs 64 bits, and the result must still be exactly
    // 100.
    QTest::newRow("largest") << 0xFFFFFFFFu << 0xFFFFFFFFu << 100;
}

// The head's buffer load on a bar: 0-100 whatever the values.
void TstReportPort::headBar()
{
    QFETCH(quint32, size);
    QFETCH(quint32, used);
    QFETCH(int, bar);
    QTabWidget tabs;
    // The pages that show the head's buffer load under the command buffer caption. The others use
    // another caption for it.
    for (int mode : {5, 6, 7}) {
        QScopedPointer<WDevReportPage> page(newPortModePage(quint8(mode), &tabs, ModeUser));
        // The bare 32-byte head is enough to move the bar, without the record behind it.
        QByteArray p = head(quint8(mode), 0, 0, 0, size, used);
        page->setReport(p);
        QCOMPARE(portShown(portCell(page.data(), "Загрузка буфера команд:")), QString::number(bar));
    }
}

void TstReportPort::shortAndForeignPayloads()
{
    QTabWidget tabs;
    for (int mode : {0, 1, 2, 3, 4, 5, 6, 7}) {
        QScopedPointer<WDevReportPage> page(newPortModePage(quint8(mode), &tabs, ModeService));
        // One byte less than the head. Nothing may be taken from it, not even fields that lie well
        // inside, so the address mask 0xA5 still shows as zeros and the timer as a dash.
        QByteArray p = head(quint8(mode)).left(31);
        page->setReport(p);
        // Showing a record must leave the caller's payload at its length.
        QCOMPARE(p.size(), 31);
        QWidget *timerCell = portCell(page.data(), "Таймер синхронизации, мсек:");
        if (mode != 1)
            QCOMPARE(portShown(timerCell), QStringLiteral("-"));
        // Mode 0 has its own caption for the address lamps, so the cell is looked up by a
        // different name there.
        QCOMPARE(portShown(portCell(page.data(), mode == 0 ? "Подключение к IP каналам:" : "IP соединения:")),
                 QStringLiteral("00000000"));
    }
    // The off page shows its title whatever comes.
    QScopedPointer<WDevReportPage> off(newPortModePage(8, &tabs, ModeService));
    const QStringList before = portCaptions(off.data());
    // A payload of another mode with 200 bytes behind it: the off page must neither gain rows nor
    // change its title. Its single label is that title.
    QByteArray p = head(2) + QByteArray(200, '\xFF');
    off->setReport(p);
    QCOMPARE(portCaptions(off.data()), before);
    QCOMPARE(off->findChildren<QLabel *>().size(), 1);
    QCOMPARE(off->objectName(), QStringLiteral("Общая"));
}

// Random replies of every length through the window: nothing read outside
// the payload (sanitizers), the window never stuck on a wrong page.
void TstReportPort::randomPayloads()
{
    WDevReportPort w(nullptr, 20, nullptr, ModeService);
    QRandomGenerator rng(99);
    for (int i = 0; i < 2000; ++i) {
        // Lengths from 0 to 99 cover the empty reply, a cut head, a cut record and surplus bytes.
        QByteArray payload(rng.bounded(100), '\0');
        for (char &c : payload)
            c = char(rng.bounded(256));
        // A random first byte would mostly be an undefined mode and lead to the off page. In about
        // half of the non-empty payloads it is drawn from 0 to 8, so the real pages and the
        // changes between them come up often.
        if (payload.size() > 0 && rng.bounded(2))
            payload[0] = char(rng.bounded(9));
        const int code = 19 + rng.bounded(4);
        // Code 21 gets commands 1 to 3, the ones polled; the other codes get 0 to 13, which takes
        // in commands that are not polled as well.
        const int command = code == 21 ? 1 + rng.bounded(3) : rng.bounded(14);
        // The declared length may be up to two bytes less than the payload, but not below 0, so
        // the two lengths can disagree.
        const int replyLen = qMax(0, payload.size() - rng.bounded(3));
        QByteArray m = replyMsg(code, command, rng.bounded(2), replyLen, payload);
        w.readData(m);
        // Replies carry index 0 or 1, and pages are kept by that index. A page may be missing, but
        // one that exists must match the last mode word, whichever index reported it.
        for (quint8 index : {0, 1})
            if (TReportView *page = w.pageAt(portKey(index)))
                QCOMPARE(page->widget()->metaObject()->className(), pageClassOf(w.modeWord() & 0xFF));
    }
    w.detach();
    QCOMPARE(w.pageCount(), 0);
}

// The tests create widgets, so this main has to set up a full QApplication before the first slot
// runs; an application object without widget support would not do.
QTEST_MAIN(TstReportPort)
#include "tst_reportport.moc"
