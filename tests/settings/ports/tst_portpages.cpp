// The mode pages and their sub-pages on their own: the common head's
// conversions, the defaults of each model, the pin, IO, channel name, GM panel,
// GM transmitter, MIC, repeater, audio transit and DM parameter pages with
// their load-time corrections.

#include "settings/common/mycombobox.h"
#include "settings/ports/gmrmodel.h"
#include "settings/ports/portcfg.h"
#include "settings/ports/wdevportdmpar.h"
#include "settings/ports/wdevportgmppar.h"
#include "settings/ports/wdevportgmrpar.h"
#include "settings/ports/wdevportioch.h"
#include "settings/ports/wdevportiopar.h"
#include "settings/ports/wdevportmicpar.h"
#include "settings/ports/wdevportmode.h"
#include "settings/ports/wdevportpages.h"
#include "settings/ports/wdevportpin.h"
#include "settings/ports/wdevportreppar.h"
#include "tests/harness/windowharness.h"
#include "tests/harness/portfixture.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace portfix;

namespace {
// A tab widget of the port window's size hosting the pages.
struct Host
{
    Host() { tabs.resize(380, 300); }
    QTabWidget tabs;
};

// A mode page built by a mode selector of the host; both live as long as
// the host.
WDevPortModel *newModePage(Host &h, int mode, int level)
{
    // The selector is given the tab widget as its host and is not kept here, so callers hold just
    // the page it creates and must not use that page after the host is gone.
    WDevPortMode *sel = new WDevPortMode(&h.tabs, nullptr, level);
    return sel->createModel(mode);
}

QByteArray block(int size, quint8 fill = 0)
{
    return QByteArray(size, char(fill));
}

void put16(QByteArray &b, int at, quint16 v)
{
    // The low byte goes first, the order in which the pages read and write their 16-bit fields.
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

quint8 *data(QByteArray &b)
{
    // The non-const data() detaches, so writes through this pointer do not reach copies such as a
    // saved "before". The pointer is valid until the array is resized or destroyed.
    return reinterpret_cast<quint8 *>(b.data());
}
} // namespace

class TstPortPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { harness::initApp(); }
    void commonHead_data();
    void commonHead();
    void modelDefaults_data();
    void modelDefaults();
    void modelChangeResetsSubPages();
    void dmTabsPerLevel_data();
    void dmTabsPerLevel();
    void pinPages_data();
    void pinPages();
    void pinDefaultsByModel_data();
    void pinDefaultsByModel();
    void ioIds_data();
    void ioIds();
    void ioHiddenFieldsPassThrough();
    void ioChannelNames();
    void gmPanel();
    void gmTransmitterModel_data();
    void gmTransmitterModel();
    void gmTransmitterLoadCorrects();
    void micMerge();
    void smallPages_data();
    void smallPages();
};

// The head bytes 1-9 a repeater page (every common box) stores after loading
// `in` and being edited as given.
void TstPortPages::commonHead_data()
{
    // The rows fix the layout of the power byte: bit 7 is sync, bit 3 is power in. 0x9A has both
    // set, so its timer and voltage are kept.
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<double>("volts");  // typed after load, < 0 none
    QTest::addColumn<double>("timer");  // typed after load, < 0 none
    QTest::addColumn<QByteArray>("out");
    // head: mode, model, power/level, control, timer(2), relay(2), volts(2)
    QTest::newRow("unchanged") << bytes({6, 4, 0x9A, 1, 8, 0, 0x81, 0, 0, 0x98}) << -1.0 << -1.0
                               << bytes({6, 4, 0x9A, 1, 8, 0, 0x81, 0, 0, 0x98});
    // The relay word 0xFF05 is reduced to 0x0005 and the control byte 0xFF to 1.
    QTest::newRow("relay bits 8-15 and control bits 1-7 dropped")
        << bytes({6, 4, 0x12, 0xFF, 0, 0, 0x05, 0xFF, 0, 0}) << -1.0 << -1.0
        << bytes({6, 4, 0x12, 1, 0, 0, 0x05, 0, 0, 0});
    // With bit 7 clear the timer is stored as 0, although 40 was loaded and 500 ms typed.
    QTest::newRow("sync off stores no timer") << bytes({6, 4, 0x02, 1, 40, 0, 0, 0, 0, 0}) << -1.0 << 500.0
                                              << bytes({6, 4, 0x02, 1, 0, 0, 0, 0, 0, 0});
    // The timer is stored in units of 25 ms, rounded down: 40 / 25 = 1.6 gives 1, and 5000 / 25
    // gives 200, the upper limit.
    QTest::newRow("timer 40 ms stores 1") << bytes({6, 4, 0x82, 1, 0, 0, 0, 0, 0, 0}) << -1.0 << 40.0
                                         << bytes({6, 4, 0x82, 1, 1, 0, 0, 0, 0, 0});
    QTest::newRow("timer 5000 ms stores 200") << bytes({6, 4, 0x82, 1, 0, 0, 0, 0, 0, 0}) << -1.0 << 5000.0
                                             << bytes({6, 4, 0x82, 1, 200, 0, 0, 0, 0, 0});
    // A loaded 255 is above the limit and comes back as 200 without any edit.
    QTest::newRow("timer above 200 units clamps") << bytes({6, 4, 0x82, 1, 0xFF, 0, 0, 0, 0, 0}) << -1.0 << -1.0
                                                 << bytes({6, 4, 0x82, 1, 200, 0, 0, 0, 0, 0});
    // With bit 3 clear both the loaded voltage and the typed 9.5 are dropped, and the field is
    // stored as 0.
    QTest::newRow("power in off stores no voltage") << bytes({6, 4, 0x02, 1, 0, 0, 0, 0, 0, 0x98}) << 9.5 << -1.0
                                                    << bytes({6, 4, 0x02, 1, 0, 0, 0, 0, 0, 0});
    // Volts are stored as a 16-bit number of 1/4096 V: 7.5 * 4096 = 30720 = 0x7800.
    QTest::newRow("7.5 V") << bytes({6, 4, 0x0A, 1, 0, 0, 0, 0, 0, 0}) << 7.5 << -1.0
                           << bytes({6, 4, 0x0A, 1, 0, 0, 0, 0, 0, 0x78});
    QTest::newRow("15.5 V") << bytes({6, 4, 0x0A, 1, 0, 0, 0, 0, 0, 0}) << 15.5 << -1.0
                            << bytes({6, 4, 0x0A, 1, 0, 0, 0, 0, 0, 0xF8});
    // 0.1 * 4096 = 409.6 is cut to 409 = 0x0199; rounding would give 0x019A.
    QTest::newRow("0.1 V truncates") << bytes({6, 4, 0x0A, 1, 0, 0, 0, 0, 0, 0}) << 0.1 << -1.0
                                     << bytes({6, 4, 0x0A, 1, 0, 0, 0, 0, 0x99, 0x01});
    // The unknown model 9 becomes 0, yet power in and 9.5 V stay as loaded. Correcting the model
    // during a load must not leave the defaults of the new model in these fields.
    QTest::newRow("model not in list -> first item") << bytes({6, 9, 0x0A, 1, 0, 0, 0, 0, 0, 0x98}) << -1.0 << -1.0
                                                     << bytes({6, 0, 0x0A, 1, 0, 0, 0, 0, 0, 0x98});
    // 0x53 holds 5 in bits 4-6 and 3 in its low two bits; the stored 0x42 holds 4 and 2. The first
    // item of a list therefore need not have the value 0.
    QTest::newRow("level 5 and power out 3 -> first items") << bytes({6, 4, 0x53, 1, 0, 0, 0, 0, 0, 0}) << -1.0
                                                            << -1.0 << bytes({6, 4, 0x42, 1, 0, 0, 0, 0, 0, 0});
}

void TstPortPages::commonHead()
{
    QFETCH(QByteArray, in);
    QFETCH(double, volts);
    QFETCH(double, timer);
    QFETCH(QByteArray, out);
    Host h;
    // The level is 1, so the conversions are checked as an ordinary user's page makes them.
    auto p = newModePage(h, PortRep, 1);
    QByteArray rec = block(CfgMap::PortSize);
    rec.replace(0, in.size(), in);
    p->load(data(rec));
    // Values are set after the load, which would otherwise overwrite them. A negative number means
    // that the box is left alone.
    if (volts >= 0)
        p->voltageBox->setValue(volts);
    if (timer >= 0)
        p->timerBox->setValue(timer);
    // The page stores into the block it was loaded from, as a field it failed to write would keep
    // its input value and be noticed.
    QVERIFY(p->store(data(rec)));
    QCOMPARE(rec.left(10), out);
}

void TstPortPages::modelDefaults_data()
{
    // A model of -1 stands for a page whose model list is not touched; its state straight after
    // construction is checked.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("level");        // value, -1 no box
    QTest::addColumn<bool>("levelOn");
    QTest::addColumn<int>("powerIn");      // value, -1 no box
    QTest::addColumn<bool>("powerInOn");
    QTest::addColumn<double>("volts");
    QTest::addColumn<bool>("voltsOn");
    QTest::newRow("audio transit") << int(PortAud) << -1 << 2 << true << 0 << true << 9.5 << false;
    QTest::newRow("DM undefined") << int(PortDm) << 0 << 1 << true << 1 << true << 9.5 << true;
    QTest::newRow("DM DM2600") << int(PortDm) << 5 << 1 << false << 1 << true << 9.5 << true;
    QTest::newRow("DM DM4000") << int(PortDm) << 6 << 1 << false << 1 << true << 9.5 << true;
    QTest::newRow("GM panel undefined") << int(PortGmp) << 0 << -1 << false << 0 << true << 9.5 << false;
    QTest::newRow("GM panel DI740") << int(PortGmp) << 1 << -1 << false << 1 << true << 9.5 << true;
    // Here the voltage box does not follow the power box: power in is 0 and locked, while 7.5 V
    // can be edited. With a known model the voltage is locked too.
    QTest::newRow("GM transmitter undefined") << int(PortGmr) << 0 << 1 << true << 0 << false << 7.5 << true;
    QTest::newRow("GM transmitter DA700") << int(PortGmr) << 1 << 1 << false << 0 << false << 7.5 << false;
    // The MIC page has no power in box, and the test returns before the voltage columns, so their
    // values in these rows are not used.
    QTest::newRow("MIC undefined") << int(PortMic) << 0 << 1 << true << -1 << false << 0.0 << false;
    QTest::newRow("MIC KZ700MIC.03") << int(PortMic) << 3 << 2 << false << -1 << false << 0.0 << false;
    QTest::newRow("repeater undefined") << int(PortRep) << 0 << 1 << true << 0 << true << 9.5 << false;
    QTest::newRow("repeater DM4000") << int(PortRep) << 6 << 1 << false << 1 << true << 9.5 << true;
    QTest::newRow("repeater DM1400") << int(PortRep) << 4 << 1 << false << 1 << true << 9.5 << true;
    QTest::newRow("radio IO undefined") << int(PortIo) << 0 << 1 << true << 0 << true << 9.5 << false;
    QTest::newRow("radio IO CM") << int(PortIo) << 1 << 1 << false << 1 << true << 9.5 << true;
    // Defaults depend on the mode as well as the model: model 6 gets level 0 and no power in here,
    // but level 1 and power in on the repeater page.
    QTest::newRow("radio IO DM4000") << int(PortIo) << 6 << 0 << false << 0 << true << 9.5 << false;
    QTest::newRow("radio IO Hytera") << int(PortIo) << 7 << 1 << false << 1 << true << 9.5 << true;
}

void TstPortPages::modelDefaults()
{
    QFETCH(int, mode);
    QFETCH(int, model);
    QFETCH(int, level);
    QFETCH(bool, levelOn);
    QFETCH(int, powerIn);
    QFETCH(bool, powerInOn);
    QFETCH(double, volts);
    QFETCH(bool, voltsOn);
    Host h;
    auto p = newModePage(h, mode, 1);
    if (model >= 0) {
        // Through another model first, so the cascade runs on the change.
        p->modelBox->setCurrentIndex(p->modelBox->currentIndex() == 0 ? 1 : 0);
        p->modelBox->setCurrentValue(model);
        QCOMPARE(p->model(), model);
    }
    // A page without a level must leave the pointer null rather than hide a box, so code that uses
    // levelBox has to check it first.
    if (level < 0) {
        QVERIFY(!p->levelBox);
    } else {
        QCOMPARE(p->levelBox->currentValue(), level);
        QCOMPARE(p->levelBox->isEnabled(), levelOn);
    }
    if (powerIn < 0) {
        QVERIFY(!p->powerInBox);
        // Without a power in box there is no voltage state to compare.
        return;
    }
    QCOMPARE(p->powerInBox->currentValue(), powerIn);
    QCOMPARE(p->powerInBox->isEnabled(), powerInOn);
    QCOMPARE(p->voltageBox->value(), volts);
    QCOMPARE(p->voltageBox->isEnabled(), voltsOn);
}

void TstPortPages::modelChangeResetsSubPages()
{
    Host h;
    // The radio IO page has its parameters under key 0, the pins under key 1 and the channel names
    // under key 2.
    auto p = newModePage(h, PortIo, 58314);
    auto *par = qobject_cast<WDevPortIoPar *>(p->page(0));
    auto *pins = qobject_cast<WDevPortPin *>(p->page(1));
    auto *names = qobject_cast<WDevPortIoCh *>(p->page(2));
    QVERIFY(par && pins && names);
    // Each value set from here on differs from the default, so a field missed by the reset stays
    // visible.
    par->audioBox->setCurrentValue(0);
    par->callBox->setCurrentValue(4);
    par->ownIdBox->setValue(77);
    pins->functionBox[5]->setCurrentValue(8);
    names->nameEdit[3]->setText(QStringLiteral("Дежурный"));
    p->ipControlBox->setCurrentValue(0);
    p->relayBox[1]->setChecked(true);

    p->modelBox->setCurrentValue(6);
    QCOMPARE(par->audioBox->currentValue(), 1);
    QCOMPARE(par->callBox->currentValue(), 0);
    QCOMPARE(par->ownIdBox->value(), 1);
    // The own ID falls back to 1 and is also locked for this model.
    QVERIFY(!par->ownIdBox->isEnabled());
    QList<int> functions;
    for (MyComboBox *b : pins->functionBox)
        functions << b->currentValue();
    // These are the pin functions listed for radio IO with model 6 in pinDefaultsByModel_data.
    QCOMPARE(functions, (QList<int>{1, 2, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(names->nameEdit[3]->text(), QStringLiteral("Ch3: Канал 3"));
    // Name 0 belongs to the highest channel: the index is the channel number modulo the number of
    // channels, so 16 of 16 lands on 0, as does 8 of 8 below.
    QCOMPARE(names->nameEdit[0]->text(), QStringLiteral("Ch0: Канал 16"));
    QCOMPARE(p->ipControlBox->currentValue(), 1);
    QVERIFY(!p->relayBox[1]->isChecked());

    // The defaults of an 8-channel radio.
    p->modelBox->setCurrentValue(1);
    QCOMPARE(names->nameEdit[0]->text(), QStringLiteral("Ch0: Канал 8"));
    QCOMPARE(names->nameEdit[7]->text(), QStringLiteral("Ch7: Канал 7"));
    QVERIFY(names->nameEdit[7]->isEnabled());
    // Names from index 8 on have no channel on an 8-channel radio; their boxes are locked and show
    // dashes.
    QVERIFY(!names->nameEdit[8]->isEnabled());
    QCOMPARE(names->nameEdit[8]->text(), QStringLiteral("Ch--: Канал --"));
    // Fourteen characters are the longest text that still leaves room for the zero in a 15-unit
    // name.
    QCOMPARE(names->nameEdit[15]->text().size(), 14);

    // "reset" with the current model leaves the list alone and still
    // re-defaults every sub-page.
    names->nameEdit[2]->setText(QStringLiteral("x"));
    p->reset(1);
    QCOMPARE(p->model(), 1);
    QCOMPARE(names->nameEdit[2]->text(), QStringLiteral("Ch2: Канал 2"));
}

void TstPortPages::dmTabsPerLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("tabs");
    // Below the full service mode only the address and application pages of
    // the radio's link are offered; in it every sub-page, in key order.
    const QStringList user{QStringLiteral("Режим"), QStringLiteral("Параметры"), QStringLiteral("Контакты"),
                           QStringLiteral("Сеть"), QStringLiteral("Приложения")};
    QTest::newRow("user") << 1 << user;
    QTest::newRow("firmware") << 2 << user;
    QTest::newRow("service") << 58314
                             << QStringList{QStringLiteral("Режим"), QStringLiteral("Параметры"),
                                            QStringLiteral("Контакты"), QStringLiteral("Сеть"),
                                            QStringLiteral("TCP"), QStringLiteral("Приложения"),
                                            QStringLiteral("DHCP"), QStringLiteral("TCP Socket"),
                                            QStringLiteral("UDP Socket"), QStringLiteral("IP"),
                                            QStringLiteral("ARP")};
}

void TstPortPages::dmTabsPerLevel()
{
    QFETCH(int, level);
    QFETCH(QStringList, tabs);
    Host h;
    WDevPortMode *sel = new WDevPortMode(&h.tabs, nullptr, level);
    // The selector is added as the first tab by hand, with its object name as the title; choosing
    // a mode then brings in the tabs of that mode's pages.
    h.tabs.addTab(sel, sel->objectName());
    sel->modeBox->setCurrentValue(PortDm);
    QStringList shown;
    for (int i = 0; i < h.tabs.count(); ++i)
        shown << h.tabs.tabText(i);
    QCOMPARE(shown, tabs);
    // No sub-page is a window of its own, and one that is not a tab is not
    // drawn over the tabs either.
    for (int key : sel->modelPage()->pageKeys()) {
        // Keys cover all sub-pages of the model page, including those that got no tab at this
        // level.
        WDevPage *p = sel->modelPage()->page(key);
        QVERIFY(!p->isWindow());
        if (h.tabs.indexOf(p) < 0)
            QVERIFY2(p->isHidden(), qPrintable(p->objectName()));
    }
}

void TstPortPages::pinPages_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("level");
    // Each pair is a contact's function followed by its level.
    QTest::addColumn<QByteArray>("in");     // eight pairs
    QTest::addColumn<QByteArray>("out");
    // The level box is expected to be enabled where the contact has a function and the page is
    // editable.
    QTest::addColumn<QList<bool>>("levelOn");
    const QList<bool> none = {false, false, false, false, false, false, false, false};
    QList<bool> first = none;
    first[0] = true;
    QTest::newRow("DM: PTT high on 3") << int(PortDm) << 1
                                       << bytes({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                                       << bytes({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) << first;
    // The DM page keeps the level of a contact that is switched off, while the repeater page in a
    // row below resets it to 0.
    QTest::newRow("DM: off contact keeps level 1") << int(PortDm) << 1
                                                   << bytes({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                                                   << bytes({0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) << none;
    // Functions 2 and 9 are not in the DM list and become 0, but their level 1 stays. The third
    // contact keeps function 1, and its level 2 becomes 0, so its level box alone is enabled.
    QTest::newRow("DM: CSQ on 3, HOOK, level 2 -> first items")
        << int(PortDm) << 1 << bytes({2, 1, 9, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        << bytes({0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) << QList<bool>{false, false, true, false, false, false, false, false};
    QTest::newRow("IO: channel bit 6 on 19") << int(PortIo) << 1
                                             << bytes({3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 1})
                                             << bytes({3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 1})
                                             << QList<bool>{true, false, false, false, false, false, false, true};
    QTest::newRow("repeater: off contact drops level") << int(PortRep) << 1
                                                       << bytes({0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                                                       << bytes({0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                                                       << QList<bool>{false, true, false, false, false, false, false, false};
    // Just the third and fourth pairs belong to the MIC page. They keep their values, and the
    // other contacts are stored as 0, 0 whatever was loaded.
    QTest::newRow("MIC user: locked, used rows kept") << int(PortMic) << 1
                                                      << bytes({1, 0, 0, 1, 1, 1, 9, 0, 2, 0, 0, 0, 0, 0, 0, 0})
                                                      << bytes({0, 0, 0, 0, 1, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}) << none;
    // In service mode the level boxes of these same two contacts open up.
    QTest::newRow("MIC service: used rows editable") << int(PortMic) << 58314
                                                     << bytes({0, 0, 0, 0, 1, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                                                     << bytes({0, 0, 0, 0, 1, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0})
                                                     << QList<bool>{false, false, true, true, false, false, false, false};
}

void TstPortPages::pinPages()
{
    QFETCH(int, mode);
    QFETCH(int, level);
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QFETCH(QList<bool>, levelOn);
    Host h;
    auto p = newModePage(h, mode, level);
    auto *pins = qobject_cast<WDevPortPin *>(p->page(1));
    QVERIFY(pins);
    // The MIC block has two 16-bit words before the pairs, the other modes have one.
    const int at = mode == PortMic ? 4 : 2;
    // A fill unlike the pairs shows whether the page writes before or after its 16 bytes.
    QByteArray b = block(64, 0x3C);
    b.replace(at, 16, in);
    pins->load(data(b));
    QList<bool> on;
    for (int i = 0; i < 8; ++i) {
        on << pins->levelBox[i]->isEnabled();
        // Function boxes are locked just on the MIC page outside service mode; elsewhere the level
        // has no influence on them.
        QCOMPARE(pins->functionBox[i]->isEnabled(), mode != PortMic || level == 58314);
    }
    QCOMPARE(on, levelOn);
    QVERIFY(pins->store(data(b)));
    QCOMPARE(b.mid(at, 16), out);
    QCOMPARE(b.left(at), block(at, 0x3C));
    QCOMPARE(b.mid(at + 16), block(64 - at - 16, 0x3C));
}

void TstPortPages::pinDefaultsByModel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("model");
    QTest::addColumn<QList<int>>("functions");
    const QList<int> off = {0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("DM undefined") << int(PortDm) << 0 << off;
    // The same model has other functions as radio IO: there the third contact has function 2 as
    // well, while in DM mode the first contact alone is used.
    QTest::newRow("DM DM2600") << int(PortDm) << 5 << QList<int>{1, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("repeater GM350") << int(PortRep) << 3 << QList<int>{1, 0, 2, 0, 0, 0, 0, 0};
    QTest::newRow("repeater Hytera") << int(PortRep) << 7 << QList<int>{1, 2, 0, 0, 0, 0, 0, 0};
    QTest::newRow("repeater undefined") << int(PortRep) << 0 << off;
    QTest::newRow("IO DM2600") << int(PortIo) << 5 << QList<int>{1, 0, 2, 0, 0, 0, 0, 0};
    QTest::newRow("IO DM4000") << int(PortIo) << 6 << QList<int>{1, 2, 0, 0, 0, 0, 0, 0};
    // The MIC functions sit on the third and fourth contacts, the two that pinPages finds in use.
    QTest::newRow("MIC any model") << int(PortMic) << 1 << QList<int>{0, 0, 1, 9, 0, 0, 0, 0};
}

void TstPortPages::pinDefaultsByModel()
{
    QFETCH(int, mode);
    QFETCH(int, model);
    QFETCH(QList<int>, functions);
    Host h;
    auto p = newModePage(h, mode, 58314);
    auto *pins = qobject_cast<WDevPortPin *>(p->page(1));
    // The fifth contact is 0 in each row, so a function and level set here must be cleared by the
    // model change.
    pins->functionBox[4]->setCurrentValue(1);
    pins->levelBox[4]->setCurrentValue(1);
    p->modelBox->setCurrentIndex(p->modelBox->currentIndex() == 0 ? 1 : 0);
    p->modelBox->setCurrentValue(model);
    QList<int> got;
    for (int i = 0; i < 8; ++i) {
        got << pins->functionBox[i]->currentValue();
        // A model change also puts all levels to 0, whichever functions it assigns.
        QCOMPARE(pins->levelBox[i]->currentValue(), 0);
    }
    QCOMPARE(got, functions);
}

void TstPortPages::ioIds_data()
{
    // An own ID record is a flag, a length and the ID with its high byte first; a group record has
    // no flag. The bytes 0, 2, 1 therefore give 2 * 256 + 1 = 513.
    QTest::addColumn<QByteArray>("record"); // an ID record as loaded
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("id");
    QTest::newRow("own 513") << bytes({1, 3, 0, 2, 1, 0, 0}) << false << 513;
    QTest::newRow("length 0") << bytes({1, 0, 9, 9, 9, 0, 0}) << false << 0;
    // Only as many bytes as the length says are read: 1, 2 gives 258, and the 9 behind them is
    // ignored.
    QTest::newRow("length 2") << bytes({1, 2, 1, 2, 9, 0, 0}) << false << 258;
    // The length is limited to 3, so a damaged value such as 200 cannot make the page read on into
    // the next fields.
    QTest::newRow("length above 3 reads 3 bytes") << bytes({1, 200, 0xFF, 0xFF, 0xFF, 0xEE, 0xEE}) << false
                                                  << 16777215;
    QTest::newRow("group 65535") << bytes({3, 0, 0xFF, 0xFF}) << true << 65535;
    QTest::newRow("group length 0") << bytes({0, 1, 2, 3}) << true << 0;
    QTest::newRow("group length 4 reads 3 bytes") << bytes({4, 1, 2, 3}) << true << 0x010203;
}

void TstPortPages::ioIds()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, group);
    QFETCH(int, id);
    Host h;
    // The page is a stack object hosted by h.tabs, so it must be declared after h. It is then
    // destroyed first and is no longer there for the tab widget to delete.
    WDevPortIoPar par(&h.tabs, 58314);
    // No mode page stands behind this one, so the model has to be set by hand before loading.
    par.setModel(0);
    QByteArray b = block(602, 0x11);
    // Offsets within the 602-byte radio IO block: the own ID record is at 568, the group record at
    // 596.
    const int at = group ? 596 : 568;
    b.replace(at, record.size(), record);
    par.load(data(b));
    QCOMPARE((group ? par.groupIdBox : par.ownIdBox)->value(), id);
    QVERIFY(par.store(data(b)));
    // Storing writes the full three-byte form with length 3, whatever length was loaded: 258
    // becomes 3, 0, 1, 2.
    const QByteArray be = bytes({(id >> 16) & 0xFF, (id >> 8) & 0xFF, id & 0xFF});
    if (group)
        QCOMPARE(b.mid(596, 4), QByteArray(1, '\x03') + be);
    else
        QCOMPARE(b.mid(568, 14), bytes({1, 3}) + be + bytes({0, 0}) + block(7, 0x11));
    // The bytes of no page keep their values.
    QCOMPARE(b.mid(498, 56), block(56, 0x11));
}

void TstPortPages::ioHiddenFieldsPassThrough()
{
    Host h;
    WDevPortIoPar par(&h.tabs, 1);
    par.setModel(0);
    // The field is hidden at level 1 but still takes part in load and store; otherwise a user's
    // save would reset it.
    QVERIFY(par.callBox->isHidden());
    QByteArray b = block(602);
    put16(b, 0, 0xFE00 | (4 << 1)); // simplex, CSQ and VOX, bits 9-15 set
    // The word at 566 is the call type; 4 is an existing item, so it must come back unchanged.
    put16(b, 566, 4);
    b.replace(568, 5, bytes({1, 3, 0, 0, 10}));
    // The records at 568 and 582 and the group record at 596 get different IDs, so a mix-up
    // between them would show.
    b.replace(582, 5, bytes({1, 3, 0, 0, 20}));
    b.replace(596, 4, bytes({3, 0, 0, 30}));
    put16(b, 600, 60);
    const QByteArray before = b;
    par.load(data(b));
    QVERIFY(par.store(data(b)));
    QCOMPARE(b.left(554), before.left(554));
    // Bytes 554-565 are the exception: storing puts this fixed text there, whatever was loaded.
    QCOMPARE(b.mid(554, 12), QByteArray("M50RNF9AA2AN"));
    QCOMPARE(b.mid(566), before.mid(566));

    // Out-of-range values come back into range.
    put16(b, 0, 7 << 1);
    // Call type 5 has no item and becomes 0, as does detector 7 in the word at 0, while a timer of
    // 0 is raised to 1.
    put16(b, 566, 5);
    put16(b, 600, 0);
    par.load(data(b));
    QVERIFY(par.store(data(b)));
    QCOMPARE(loadLe16(data(b)), quint16(0));
    QCOMPARE(loadLe16(data(b) + 566), quint16(0));
    QCOMPARE(loadLe16(data(b) + 600), quint16(1));
}

void TstPortPages::ioChannelNames()
{
    Host h;
    WDevPortIoCh names(&h.tabs, 1);
    // Model 1 has eight channels, so names 8 to 15 are locked.
    names.setModel(1);
    QByteArray b = block(602, 0x44);
    const QString full = QStringLiteral("ABCDEFGHIJKLMNO"); // 15 units, no zero
    for (int i = 0; i < 15; ++i) {
        // Names are UTF-16 with the low byte first, 30 bytes each, starting at byte 18. The zero
        // high byte suits these Latin letters only.
        b[18 + 2 * i] = char(full.at(i).unicode());
        b[18 + 2 * i + 1] = 0;
    }
    // Four letters and a zero unit take 10 bytes at 18 + 30 * 9 = 288.
    b.replace(18 + 30 * 9, 10, utf16(QStringLiteral("тест"), 15).left(10)); // name 9, a disabled box
    names.load(data(b));
    // Without a zero in the field just 14 of the 15 units are taken, as the last unit is needed
    // for the terminator when storing.
    QCOMPARE(names.nameEdit[0]->text(), full.left(14));
    QCOMPARE(names.nameEdit[9]->text(), QStringLiteral("тест"));
    // A locked name is still loaded and stored, so it survives a save under a model with fewer
    // channels.
    QVERIFY(!names.nameEdit[9]->isEnabled());
    names.nameEdit[1]->setText(QStringLiteral("abc"));
    QVERIFY(names.store(data(b)));
    QCOMPARE(b.mid(18, 30), utf16(full.left(14), 15));
    // Name 1 starts at 18 + 30 = 48; three letters and the zero fill 8 bytes, which leaves 22
    // bytes of the field.
    QCOMPARE(b.mid(48, 8), utf16(QStringLiteral("abc"), 15));
    QCOMPARE(b.mid(56, 22), block(22, 0x44)); // units behind the zero kept
    QCOMPARE(b.mid(18 + 30 * 9, 10), utf16(QStringLiteral("тест"), 15));
}

void TstPortPages::gmPanel()
{
    Host h;
    WDevPortGmpPar par(&h.tabs, 1);
    par.setModel(1);
    h.tabs.addTab(&par, QStringLiteral("GM"));
    // The checks below use isVisible, which is true only if the page and all its parents are
    // shown.
    h.tabs.show();
    QByteArray b = block(56, 0x22);
    // transit, simplex, headset 3, microphone 9, panel 0, bits 14-15 set
    put16(b, 0, quint16(0xC000 | 1 | 2 | (3 << 2) | (9 << 4)));
    // Brightness is limited to 100; the byte behind it is not the page's and must remain 7.
    b[2] = char(200);
    b[3] = 7;
    b.replace(4, 8, bytes({0, 1, 8, 2, 3, 4, 5, 6}));
    for (int i = 0; i < 16; ++i) { // a name of 16 units, no zero
        b[24 + 2 * i] = char('a' + i);
        b[25 + 2 * i] = 0;
    }
    par.load(data(b));
    // Microphone 9 has no item and falls to OFF, and headset 3 falls to its first item.
    QCOMPARE(par.rows.mic->currentText(), QStringLiteral("OFF"));
    QCOMPARE(par.rows.headset->currentText(), QStringLiteral("Тангента"));
    QCOMPARE(par.rows.name->text(), QStringLiteral("abcdefghijklmno"));
    QCOMPARE(par.brightnessBox->value(), 100);
    // The GM140/340/640 panel has six buttons; the last two are not shown.
    for (int i = 0; i < 8; ++i)
        QVERIFY2(par.buttonBox[i]->isVisible() == (i < 6), qPrintable(QString::number(i)));
    QVERIFY(par.store(data(b)));
    // OFF is stored as 4 for the microphone, not 0. The headset becomes 0 and bits 14-15 are
    // cleared, which leaves 1 + 2 + 64 = 67.
    QCOMPARE(loadLe16(data(b)), quint16(1 | 2 | (4 << 4)));
    QCOMPARE(b.mid(2, 2), bytes({100, 7}));
    // Buttons 6 and 7 are not on the GM140/340/640 grid but keep their bytes.
    QCOMPARE(b.mid(4, 8), bytes({0, 1, 8, 2, 3, 4, 5, 6}));
    QCOMPARE(b.mid(12, 12), QByteArray("M50RNF9AA2AN"));
    // The sixteenth letter gives way to the terminator, so the 32-byte field is filled exactly.
    QCOMPARE(b.mid(24, 32), utf16(QStringLiteral("abcdefghijklmno"), 16));

    // Another panel puts every button back to its standard function.
    par.panelBox->setCurrentValue(2);
    for (int i = 0; i < 8; ++i)
        QVERIFY2(par.buttonBox[i]->isVisible(), qPrintable(QString::number(i)));
    QVERIFY(par.store(data(b)));
    // The standard function has the value 8. The two buttons that were hidden before are reset
    // along with the others.
    QCOMPARE(b.mid(4, 8), QByteArray(8, char(8)));
    // The panel number sits in bits 12-13; a result of exactly 2 also shows that bits 14-15 stay
    // clear.
    QCOMPARE(loadLe16(data(b)) >> 12, 2);
}

void TstPortPages::gmTransmitterModel_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // An unknown model has two outcomes: a number of the right form with an unknown letter stores
    // six zeros, while one of the wrong form leaves the six bytes alone.
    QTest::addColumn<QByteArray>("params"); // empty: left as they were
    const QString none = QStringLiteral("Модель не определена");
    QTest::newRow("default GM360") << "MDM25RHF9AN5AE" << QStringLiteral("GM360 403-470 МГц")
                                   << bytes({32, 8, 82, 1, 3, 1});
    // The first two characters are ignored in the lookup, and they are not stored either.
    QTest::newRow("any two leading characters") << "XXM25RHF9AN5AE" << QStringLiteral("GM360 403-470 МГц")
                                                << bytes({32, 8, 82, 1, 3, 1});
    QTest::newRow("GM160 136-174") << "MDM25KHF9AA5AE" << QStringLiteral("GM160 136-174 МГц")
                                   << bytes({34, 8, 82, 1, 3, 1});
    QTest::newRow("GM1280 450-527") << "MDM25SHN9CK5AE" << QStringLiteral("GM1280 450-527 МГц")
                                    << bytes({49, 8, 82, 1, 6, 0});
    QTest::newRow("GM640 29-36") << "MDM25BHC9CK5AE" << QStringLiteral("GM640 29-36 МГц")
                                 << bytes({7, 0, 82, 1, 3, 1});
    // An unknown band letter just drops the range from the label; the model is still found and its
    // parameters are written.
    QTest::newRow("band H: no band") << "MDM25HHF9AN5AE" << QStringLiteral("GM360") << bytes({32, 8, 82, 1, 3, 1});
    // The form is right but the model letter is unknown, so the parameters of an earlier model are
    // cleared.
    QTest::newRow("model letter X") << "MDM25RHX9AN5AE" << none << bytes({0, 0, 0, 0, 0, 0});
    // The comparison is case sensitive, so this number does not have the expected form at all.
    QTest::newRow("lower case") << "mdm25rhf9an5ae" << none << QByteArray();
    QTest::newRow("not M25") << "MDM26RHF9AN5AE" << none << QByteArray();
    // The last character has no Latin-1 form. It does not affect the lookup, and what is stored
    // for it is whatever toLatin1 makes of it.
    QTest::newRow("outside Latin-1") << "MDM25RHF9AN5AЖ" << QStringLiteral("GM360 403-470 МГц")
                                     << bytes({32, 8, 82, 1, 3, 1});
}

void TstPortPages::gmTransmitterModel()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QByteArray, params);
    Host h;
    WDevPortGmrPar par(&h.tabs, 1);
    par.setModel(1);
    // Setting the text is enough to update the label; no load or store is involved.
    par.numberEdit->setText(typed);
    QCOMPARE(par.modelLabel->text(), shown);
    // The block is 4 bytes of settings, 12 stored characters and 6 parameter bytes.
    QByteArray b = block(22, 0x66);
    QVERIFY(par.store(data(b)));
    QCOMPARE(b.mid(4, 12), typed.mid(2).toLatin1());
    QCOMPARE(b.mid(16, 6), params.isEmpty() ? block(6, 0x66) : params);
    // Detector 1 and level 120 are the defaults from setModel; byte 1 is not the page's and keeps
    // its fill.
    QCOMPARE(b.left(4), bytes({1, 0x66, 120, 0}));
    // The next load shows "MD" and the stored characters.
    par.load(data(b));
    // The prefix is put back as a constant, so a number typed with XX returns with MD.
    QCOMPARE(par.numberEdit->text(), QStringLiteral("MD") + QString::fromLatin1(typed.mid(2).toLatin1()));
}

void TstPortPages::gmTransmitterLoadCorrects()
{
    Host h;
    WDevPortGmrPar par(&h.tabs, 1);
    QByteArray b = block(22);
    b[0] = 5; // detector without an item
    // 300 is above the upper limit of 255. The load writes the limit back, so the block passed to
    // it must be writable.
    put16(b, 2, 300);
    b.replace(4, 12, "M25RHF9AN5AE");
    par.load(data(b));
    // Corrected in the block itself at load.
    QCOMPARE(loadLe16(data(b) + 2), quint16(255));
    QCOMPARE(par.rxLevelBox->value(), 255);
    QCOMPARE(par.detectorBox->currentText(), QStringLiteral("OFF"));
    QCOMPARE(par.modelLabel->text(), QStringLiteral("GM360 403-470 МГц"));
    // A number of other length is refused and nothing is written.
    par.numberEdit->setText(QStringLiteral("MDM25"));
    // Fourteen characters are required: the prefix and the 12 stored ones. The copy is taken after
    // the load, so its correction at bytes 2-3 does not count as a write by the refused store.
    const QByteArray before = b;
    QVERIFY(!par.store(data(b)));
    QCOMPARE(b, before);
}

void TstPortPages::micMerge()
{
    Host h;
    WDevPortMicPar par(&h.tabs, 1);
    par.setModel(3);
    QVERIFY(!par.mergeSection->isVisibleTo(&par));
    QByteArray b = block(64, 0x55);
    put16(b, 0, 0xE000 | (2 << 4)); // bits 13-15 set, joint work forbidden
    // All bits are set to show that the page keeps just the low three of this word.
    put16(b, 2, 0xFFFF);
    par.load(data(b));
    QVERIFY(!par.mergeSection->isVisibleTo(&par));
    QVERIFY(!par.mergeSection->isEnabled());
    // With joint work forbidden the list of section keys must leave out the merge section, in step
    // with what is visible.
    QCOMPARE(par.sectionKeys(), QList<int>{0});
    QVERIFY(par.store(data(b)));
    // Bits 13-15 are dropped, and the 2 in bits 4 and up remains.
    QCOMPARE(loadLe16(data(b)), quint16(2 << 4));
    QCOMPARE(loadLe16(data(b) + 2), quint16(0x0007));
    QCOMPARE(b.mid(4, 16), block(16, 0x55)); // pin pairs are not this page's

    par.jointBox->setCurrentValue(1);
    QVERIFY(par.mergeSection->isVisibleTo(&par));
    QCOMPARE(par.sectionKeys(), (QList<int>{0, 1}));
    // The hidden section was loaded too: both fields show the 1 read from 0xFFFF as soon as joint
    // work is allowed.
    QCOMPARE(par.mergeInBox->currentValue(), 1);
    QCOMPARE(par.loopBox->currentValue(), 1);
    par.jointBox->setCurrentValue(0);
    QCOMPARE(par.sectionKeys(), QList<int>{0});
    // Forbidding joint work again hides the section but does not clear its values.
    QCOMPARE(par.loopBox->currentValue(), 1);
}

// The repeater, audio transit and DM parameter pages: a block loaded and
// stored, with the bytes each must end with.
void TstPortPages::smallPages_data()
{
    QTest::addColumn<int>("page"); // 0 repeater, 1 audio transit, 2 DM
    QTest::addColumn<QByteArray>("in");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("compared"); // leading bytes compared
    QByteArray rep = block(64, 0x77);
    // The low byte is 0x0F: two flags and detector 3 in the bits above them. 0xFC in the high byte
    // sets bits 10-15, which this page has to keep.
    rep.replace(0, 2, bytes({0x01 | 0x02 | (3 << 2), 0xFC})); // bits 10-15 set
    // 0x1388 is 5000 and is limited to 3600, which is 0x0E10.
    rep.replace(50, 2, bytes({0x88, 0x13}));                  // 5000 s
    QByteArray repOut = rep;
    repOut.replace(50, 2, bytes({0x10, 0x0E}));               // 3600 s
    repOut.replace(52, 12, "M50RNF9AA2AN");
    // The name field ends at byte 49, so its last unit, bytes 48-49, becomes the terminator.
    repOut.replace(48, 2, bytes({0, 0})); // a 16-unit name keeps 15 and a zero
    QTest::newRow("repeater keeps bits 10-15, timer 5000 -> 3600") << 0 << rep << repOut << 64;
    QByteArray rep2 = rep;
    // Detector 9 has no item. The flags and high bits are 0 in this row, so the whole word must
    // end as 0.
    rep2.replace(0, 2, bytes({9 << 2, 0}));                    // detector 9
    QByteArray rep2Out = repOut;
    rep2Out.replace(0, 2, bytes({0, 0}));
    QTest::newRow("repeater detector 9 -> OFF") << 0 << rep2 << rep2Out << 64;
    QByteArray aud = block(48, 0x77);
    aud[0] = 2;
    QByteArray audOut = aud;
    audOut[0] = 0;
    audOut.replace(2, 12, "M50RNF9AA2AN");
    // The name ends at byte 45 here; the two bytes after it belong to no field and keep 0x77.
    audOut.replace(44, 2, bytes({0, 0}));
    QTest::newRow("audio transit detector 2 -> OFF, 1 and 46-47 kept") << 1 << aud << audOut << 48;
    // 0x0F is flag 1 with detector 7, a valid item, so the word returns unchanged with its high
    // bits.
    QTest::newRow("DM word 0xFE0F") << 2 << bytes({0x0F, 0xFE}) << bytes({0x0F, 0xFE}) << 2;
    QTest::newRow("DM detector 13 -> OFF, bits 9-15 kept") << 2 << bytes({13 << 1, 0xA4}) << bytes({0, 0xA4}) << 2;
    // The detector takes bits 1-8, so 0xFFFF holds 255 there. It becomes 0, while bit 0 and bits
    // 9-15 stay, which gives 0xFE01.
    QTest::newRow("DM detector 255") << 2 << bytes({0xFF, 0xFF}) << bytes({0x01, 0xFE}) << 2;
}

void TstPortPages::smallPages()
{
    QFETCH(int, page);
    QFETCH(QByteArray, in);
    QFETCH(QByteArray, out);
    QFETCH(int, compared);
    Host h;
    // Declared after the host, so the page is deleted before the tab widget it was given.
    std::unique_ptr<WDevPage> p;
    if (page == 0)
        p.reset(new WDevPortRepPar(&h.tabs, 1));
    else if (page == 1)
        p.reset(new WDevPortAudPar(&h.tabs, 1));
    else
        p.reset(new WDevPortDmPar(&h.tabs, 1));
    // The page starts from its defaults, so the values that come out must have been read by the
    // load.
    p->setDefault();
    QByteArray b = in;
    // Short inputs are padded to 64 bytes, so that all three pages get a buffer of the same size;
    // the padding is outside the compared part.
    b.append(block(64 - b.size(), 0x99));
    p->load(data(b));
    QVERIFY(p->store(data(b)));
    QCOMPARE(b.left(compared), out.left(compared));
}

// The moc output has to follow the class, which is declared in this .cpp.
QTEST_MAIN(TstPortPages)
#include "tst_portpages.moc"
