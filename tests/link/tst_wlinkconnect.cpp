// The connection dialog: sections shown per link kind, loading and storing
// the link settings record, addressing modes and field limits.

#include <QCheckBox>
#include <QComboBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <cstring>

#include "link/tlink.h"
#include "link/wlinkconnect.h"
#include "source/math/fields.h"
#include "source/termsettings.h"

namespace {

TLinkCfg defaults()
{
    TLinkCfg cfg;
    TLink::setDefaults(cfg);
    return cfg;
}

int selectCode(QComboBox *combo, int code)
{
    const int i = combo->findData(code);
    combo->setCurrentIndex(i);
    return i;
}

} // namespace

class TstWLinkConnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sectionsFollowKind();
    void unknownKindSelectsNone();
    void storeNone();
    void portBelowRange();
    void addressingSwitchShowsStored();
    void storeByNameKeepsAddressAndBack();
    void emptyAddressIsZero();
    void userAndPasswordLimits();
    void closeLeavesRecord();
};

void TstWLinkConnect::initTestCase()
{
    TTermSettings::setGlobalPath(QStringLiteral(Z740_SETTINGS_FILE));
}

void TstWLinkConnect::sectionsFollowKind()
{
    TLinkCfg cfg = defaults();
    WLinkConnect d(nullptr, &cfg);
    QVERIFY(!d.networkShown());
    QVERIFY(!d.serialShown());
    const int small = d.height();
    selectCode(d.kindSelector(), LinkKindRemote);
    QVERIFY(d.networkShown());
    QVERIFY(!d.serialShown());
    QVERIFY(d.height() > small);
    selectCode(d.kindSelector(), LinkKindLocal);
    QVERIFY(!d.networkShown());
    QVERIFY(d.serialShown());
    selectCode(d.kindSelector(), LinkKindNone);
    QVERIFY(!d.networkShown());
    QCOMPARE(d.height(), small);
    QVERIFY(d.width() >= 410);
    QCOMPARE(d.kindSelector()->itemText(0), QStringLiteral("Отключено"));
    QCOMPARE(d.kindSelector()->itemText(1), QStringLiteral("NETWORK"));
    QCOMPARE(d.kindSelector()->itemText(2), QStringLiteral("USB HDLC"));
    QCOMPARE(d.windowTitle(), QStringLiteral("TZ-740, Соединение с контроллером"));
}

void TstWLinkConnect::unknownKindSelectsNone()
{
    TLinkCfg cfg = defaults();
    cfg.kind = 7;
    cfg.remote.addressing = 9;
    WLinkConnect d(nullptr, &cfg);
    QCOMPARE(d.kindSelector()->currentIndex(), 0);
    QCOMPARE(d.addressingSelector()->currentIndex(), 0);
}

void TstWLinkConnect::storeNone()
{
    TLinkCfg cfg = defaults();
    cfg.kind = LinkKindRemote;
    TLinkCfg before;
    std::memcpy(&before, &cfg, sizeof(cfg));
    WLinkConnect d(nullptr, &cfg);
    selectCode(d.kindSelector(), LinkKindNone);
    QVERIFY(d.store(cfg));
    QCOMPARE(int(cfg.kind), 0);
    // No bridge here (or the first one present): the port selector's text.
    QCOMPARE(strFromField(cfg.portName, 32), d.portSelector()->currentText());
    QCOMPARE(std::memcmp(&cfg.remote, &before.remote, sizeof(cfg.remote)), 0);
}

void TstWLinkConnect::portBelowRange()
{
    TLinkCfg cfg = defaults();
    cfg.kind = LinkKindRemote;
    cfg.remote.port = 0;
    WLinkConnect d(nullptr, &cfg);
    QCOMPARE(d.portField()->value(), 1025);
    if (d.interfaceSelector()->count() == 0)
        QSKIP("no network interface other than the loopback one");
    QVERIFY(d.store(cfg));
    QCOMPARE(int(cfg.remote.port), 1025);
}

void TstWLinkConnect::addressingSwitchShowsStored()
{
    TLinkCfg cfg = defaults();
    cfg.kind = LinkKindRemote;
    cfg.remote.addressing = LinkAddrByAddress;
    cfg.remote.controllerAddr = 0x0A000005;
    strToField(QStringLiteral("Z740-0007"), cfg.remote.controllerName, 32);
    WLinkConnect d(nullptr, &cfg);
    QCOMPARE(d.addressField()->text(), QStringLiteral("10.0.0.5"));
    d.addressField()->setText(QStringLiteral("1.2.3.4"));
    selectCode(d.addressingSelector(), LinkAddrByName);
    QCOMPARE(d.addressField()->text(), QStringLiteral("Z740-0007"));
    d.addressField()->setText(QStringLiteral("typed"));
    selectCode(d.addressingSelector(), LinkAddrByAddress);
    QCOMPARE(d.addressField()->text(), QStringLiteral("10.0.0.5"));
}

void TstWLinkConnect::storeByNameKeepsAddressAndBack()
{
    TLinkCfg cfg = defaults();
    cfg.kind = LinkKindRemote;
    cfg.remote.controllerAddr = 0x0A000005;
    WLinkConnect d(nullptr, &cfg);
    if (d.interfaceSelector()->count() == 0) {
        // Only the loopback address: the network kind cannot be confirmed.
        QVERIFY(!d.store(cfg));
        QSKIP("no network interface other than the loopback one");
    }
    selectCode(d.addressingSelector(), LinkAddrByName);
    d.addressField()->setText(QStringLiteral("Z740-0042"));
    QVERIFY(d.store(cfg));
    QCOMPARE(int(cfg.remote.addressing), 1);
    QCOMPARE(strFromField(cfg.remote.controllerName, 32), QStringLiteral("Z740-0042"));
    QCOMPARE(cfg.remote.controllerAddr, 0x0A000005u);
    QCOMPARE(QHostAddress(cfg.remote.localAddr).toString(), d.interfaceSelector()->currentText());
    selectCode(d.addressingSelector(), LinkAddrByAddress);
    d.addressField()->setText(QStringLiteral("192.168.7.9"));
    QVERIFY(d.store(cfg));
    QCOMPARE(int(cfg.remote.addressing), 0);
    QCOMPARE(cfg.remote.controllerAddr, 0xC0A80709u);
    QCOMPARE(strFromField(cfg.remote.controllerName, 32), QStringLiteral("Z740-0042"));
}

void TstWLinkConnect::emptyAddressIsZero()
{
    TLinkCfg cfg = defaults();
    cfg.kind = LinkKindRemote;
    cfg.remote.addressing = LinkAddrByAddress;
    WLinkConnect d(nullptr, &cfg);
    if (d.interfaceSelector()->count() == 0)
        QSKIP("no network interface other than the loopback one");
    d.addressField()->clear();
    QVERIFY(d.store(cfg));
    QCOMPARE(cfg.remote.controllerAddr, 0u);
}

void TstWLinkConnect::userAndPasswordLimits()
{
    TLinkCfg cfg = defaults();
    cfg.kind = LinkKindRemote;
    WLinkConnect d(nullptr, &cfg);
    QCOMPARE(d.userField()->text(), QStringLiteral("admin"));
    QCOMPARE(d.passwordField()->echoMode(), QLineEdit::Password);
    d.showPasswordBox()->setChecked(true);
    QCOMPARE(d.passwordField()->echoMode(), QLineEdit::Normal);
    d.showPasswordBox()->setChecked(false);
    QCOMPARE(d.passwordField()->echoMode(), QLineEdit::Password);
    const QString cyr16 = QString(16, QChar(0x0416));
    QTest::keyClicks(d.userField(), QString(20, QLatin1Char('x')));
    QCOMPARE(d.userField()->text().size(), 16);
    d.userField()->setText(cyr16 + QStringLiteral("more"));
    QCOMPARE(d.userField()->text(), cyr16);
    if (d.interfaceSelector()->count() == 0)
        QSKIP("no network interface other than the loopback one");
    QVERIFY(d.store(cfg));
    const QByteArray field(cfg.remote.userName, 32);
    QCOMPARE(field, cyr16.toUtf8()); // fills the field exactly, no zero byte
}

void TstWLinkConnect::closeLeavesRecord()
{
    TLinkCfg cfg = defaults();
    TLinkCfg before;
    std::memcpy(&before, &cfg, sizeof(cfg));
    WLinkConnect *d = new WLinkConnect(nullptr, &cfg);
    selectCode(d->kindSelector(), LinkKindRemote);
    d->userField()->setText(QStringLiteral("changed"));
    d->show();
    QTest::keyClick(d, Qt::Key_Escape);
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(std::memcmp(&cfg, &before, sizeof(cfg)), 0);
    delete d;
}

QTEST_MAIN(TstWLinkConnect)
#include "tst_wlinkconnect.moc"
