// The connection dialog: sections shown per link kind, loading and storing
// the link settings record, addressing modes, refused addresses, configured
// port names and field limits.

#include <QCheckBox>
#include <QComboBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "link/tlink.h"
#include "app/wlinkconnect.h"
#include "source/math/fields.h"
#include "source/termsettings.h"
#include "tests/harness/windowharness.h"

namespace {

// The record comes from TLink::setDefaults, so a test states just the fields it depends on and
// takes the rest from the program's own defaults.
TLinkCfg defaults()
{
    TLinkCfg cfg;
    TLink::setDefaults(cfg);
    return cfg;
}

// Finds the entry by its item data, so a test does not depend on the order of the list. When no
// entry carries the code, findData gives -1, and setting that index leaves the combo with nothing
// selected.
int selectCode(QComboBox *combo, int code)
{
    const int i = combo->findData(code);
    combo->setCurrentIndex(i);
    return i;
}

// Searches the whole child tree for an exact caption and clicks the first match. QFAIL records the
// failure but returns from this helper alone, so the calling test goes on to its next line.
void clickButton(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
        if (b->text() == text) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no button ") + text));
}

// A pseudo-terminal's master side, held open while the slave path is used.
class Pty
{
public:
    // The path is filled in after opening, granting and unlocking have all succeeded, so an empty
    // path is the sign of failure that callers test. O_NOCTTY keeps the new terminal from becoming
    // the controlling terminal of the test process.
    Pty() : fd(posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (fd >= 0 && grantpt(fd) == 0 && unlockpt(fd) == 0)
            path = QString::fromLocal8Bit(ptsname(fd));
    }
    // Closing the master ends the terminal, so the object has to outlive the use of its path.
    // configuredPort declares it before the dialog for that reason: locals are destroyed in
    // reverse order.
    ~Pty()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // The object owns the descriptor; a copy would close the same number a second time.
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;
    QString path;

private:
    int fd;
};

} // namespace

// Each test builds its own record and dialog, so none depends on what another left behind. Storing
// the network kind needs an entry in the interface selector; tests that go that far skip on a
// machine where the selector is empty, after making the checks that do not need one.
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
    void addressReading_data();
    void addressReading();
    void configuredPort_data();
    void configuredPort();
    void userAndPasswordLimits();
    void closeLeavesRecord();
};

void TstWLinkConnect::initTestCase()
{
    // Qt Test runs initTestCase once before the other slots, so the settings path is in place
    // before the first dialog is built.
    TTermSettings::setGlobalPath(QStringLiteral(Z740_SETTINGS_FILE));
}

void TstWLinkConnect::sectionsFollowKind()
{
    TLinkCfg cfg = defaults();
    WLinkConnect d(nullptr, &cfg);
    QVERIFY(!d.networkShown());
    QVERIFY(!d.serialShown());
    // Height with neither section visible, the baseline for both height checks below.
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
    // The height has to come back exactly, after both sections have been shown in turn; space left
    // behind by a hidden section would fail here.
    QCOMPARE(d.height(), small);
    QVERIFY(d.width() >= 410);
    // These texts also pin the order of the list: index 0, which unknownKindSelectsNone expects
    // for an unknown kind, is the disconnected entry.
    QCOMPARE(d.kindSelector()->itemText(0), QStringLiteral("Отключено"));
    QCOMPARE(d.kindSelector()->itemText(1), QStringLiteral("NETWORK"));
    QCOMPARE(d.kindSelector()->itemText(2), QStringLiteral("USB HDLC"));
    QCOMPARE(d.windowTitle(), QStringLiteral("TZ-740, Соединение с контроллером"));
}

void TstWLinkConnect::unknownKindSelectsNone()
{
    TLinkCfg cfg = defaults();
    // Neither 7 nor 9 matches an entry of its selector. Both selectors must then fall back to
    // index 0 and not to -1, which would leave them blank.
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
    // Copied as raw bytes because the later comparison is memcmp: plain assignment need not carry
    // over padding bytes, and a difference there would look like a changed field.
    std::memcpy(&before, &cfg, sizeof(cfg));
    WLinkConnect d(nullptr, &cfg);
    selectCode(d.kindSelector(), LinkKindNone);
    QVERIFY(d.store(cfg));
    QCOMPARE(int(cfg.kind), 0);
    // No bridge here (or the first one present): the port selector's text.
    QCOMPARE(strFromField(cfg.portName, 32), d.portSelector()->currentText());
    // Switching the link off must leave the network settings untouched, byte for byte, so they are
    // still there when the network kind is chosen again.
    QCOMPARE(std::memcmp(&cfg.remote, &before.remote, sizeof(cfg.remote)), 0);
}

void TstWLinkConnect::portBelowRange()
{
    TLinkCfg cfg = defaults();
    cfg.kind = LinkKindRemote;
    cfg.remote.port = 0;
    WLinkConnect d(nullptr, &cfg);
    // The stored 0 lies below the field's range and shows as its lowest value, 1025. This is
    // checked before the skip, so it runs on machines without an interface too; store() then
    // writes the raised value into the record.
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
    // Addresses are held with the first group in the highest byte: 0x0A000005 is 0A.00.00.05,
    // shown as 10.0.0.5.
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
    // Compared as plain numbers, here 1 and further down 0, so renumbering the addressing codes
    // would fail the test even if the names stayed the same.
    QCOMPARE(int(cfg.remote.addressing), 1);
    QCOMPARE(strFromField(cfg.remote.controllerName, 32), QStringLiteral("Z740-0042"));
    // store() writes the field of the chosen mode alone: the address survives storing a name, and
    // the name survives storing an address below.
    QCOMPARE(cfg.remote.controllerAddr, 0x0A000005u);
    QCOMPARE(QHostAddress(cfg.remote.localAddr).toString(), d.interfaceSelector()->currentText());
    selectCode(d.addressingSelector(), LinkAddrByAddress);
    d.addressField()->setText(QStringLiteral("192.168.7.9"));
    QVERIFY(d.store(cfg));
    QCOMPARE(int(cfg.remote.addressing), 0);
    // C0 A8 07 09 are 192, 168, 7 and 9.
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
    // An empty field is accepted and stored as 0, unlike the malformed texts of addressReading,
    // which are refused.
    d.addressField()->clear();
    QVERIFY(d.store(cfg));
    QCOMPARE(cfg.remote.controllerAddr, 0u);
}

void TstWLinkConnect::addressReading_data()
{
    QTest::addColumn<QString>("typed");
    // Where this is false the addr column is not compared; the test checks instead that the record
    // did not change.
    QTest::addColumn<bool>("readable");
    QTest::addColumn<uint>("addr");
    QTest::newRow("letters and groups above 255") << "999.888.abc.7" << false << 0u;
    QTest::newRow("last group 300") << "192.168.1.300" << false << 0u;
    QTest::newRow("first group 256") << "256.0.0.1" << false << 0u;
    // 010 must read as ten, giving 0A in the third byte; an octal reading would give 8.
    QTest::newRow("leading zeros are decimal") << "192.168.010.001" << true << 0xC0A80A01u;
    // All bits set is an ordinary result here, so that value cannot double as a mark for
    // unreadable text.
    QTest::newRow("all groups 255") << "255.255.255.255" << true << 0xFFFFFFFFu;
}

void TstWLinkConnect::addressReading()
{
    QFETCH(QString, typed);
    QFETCH(bool, readable);
    QFETCH(uint, addr);
    TLinkCfg cfg = defaults();
    cfg.kind = LinkKindRemote;
    cfg.remote.addressing = LinkAddrByAddress;
    cfg.remote.controllerAddr = 0x0A000005;
    TLinkCfg before;
    std::memcpy(&before, &cfg, sizeof(cfg));
    // Has to exist before the button is clicked, since it collects the warning texts and titles
    // compared below.
    harness::WarnCatcher warnings;
    WLinkConnect d(nullptr, &cfg);
    d.show();
    d.addressField()->selectAll();
    QTest::keyClicks(d.addressField(), typed);
    clickButton(&d, QStringLiteral("Ввод"));
    // A refusal means exactly one warning under the dialog's own title, a dialog that stays open,
    // and a record unchanged as a whole, not just in its address.
    if (!readable) {
        QCOMPARE(warnings.texts, QStringList{QStringLiteral("Недопустимое значение параметров")});
        QCOMPARE(warnings.titles.value(0), d.windowTitle());
        QVERIFY(d.isVisible());
        QVERIFY(d.result() != QDialog::Accepted);
        QCOMPARE(std::memcmp(&cfg, &before, sizeof(cfg)), 0);
        return;
    }
    // Comes before the skip so that it holds without an interface too: a readable address raises
    // no warning.
    QCOMPARE(warnings.count(), 0);
    if (d.interfaceSelector()->count() == 0)
        QSKIP("no network interface other than the loopback one");
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(cfg.remote.controllerAddr, quint32(addr));
}

void TstWLinkConnect::configuredPort_data()
{
    // Absolute names (a pseudo-terminal, a link to one, a udev link whose
    // device is unplugged) are offered and kept; a short name that no present
    // bridge carries is not listed.
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("kept");
    QTest::newRow("pseudo-terminal") << "pty" << true;
    QTest::newRow("link to a pseudo-terminal") << "link" << true;
    QTest::newRow("absent udev link") << "absent" << true;
    QTest::newRow("short name of no bridge") << "short" << false;
}

void TstWLinkConnect::configuredPort()
{
    QFETCH(QString, form);
    QFETCH(bool, kept);
    Pty pty;
    QVERIFY(!pty.path.isEmpty());
    // Short enough for the 32-byte name field.
    QTemporaryDir dir(QStringLiteral("/tmp/z740-XXXXXX"));
    QVERIFY(dir.isValid());
    QString name;
    if (form == QLatin1String("pty")) {
        name = pty.path;
    } else if (form == QLatin1String("link")) {
        name = dir.filePath(QStringLiteral("ttyLINK"));
        QVERIFY(QFile::link(pty.path, name));
    } else if (form == QLatin1String("absent")) {
        name = QStringLiteral("/dev/serial/by-id/z740-absent");
        QVERIFY(!QFile::exists(name));
    } else {
        name = QStringLiteral("ttyZ740X");
    }
    // The limit counts UTF-8 bytes, not characters, and 32 itself is allowed. The link name comes
    // to 24 bytes and the absent one to 29.
    QVERIFY(name.toUtf8().size() <= 32);

    TLinkCfg cfg = defaults();
    cfg.kind = LinkKindLocal;
    // The name must be in the record before the dialog is built, because the constructor loads
    // from it.
    strToField(name, cfg.portName, sizeof(cfg.portName));
    WLinkConnect d(nullptr, &cfg);
    d.show();
    QComboBox *ports = d.portSelector();
    // The first pass checks the list as built, the second after a refresh. The switch at the end
    // of each pass means the button is also pressed on a refreshed list.
    for (int pass = 0; pass < 2; ++pass) {
        if (kept) {
            QCOMPARE(ports->currentText(), name);
        } else {
            QCOMPARE(ports->findText(name), -1);
        }
        // Showing the serial section again brings the list up to date.
        selectCode(d.kindSelector(), LinkKindRemote);
        selectCode(d.kindSelector(), LinkKindLocal);
    }
    // For the short name the selector shows something else, perhaps nothing at all; whatever it
    // shows is what must be stored.
    const QString shown = ports->currentText();
    clickButton(&d, QStringLiteral("Ввод"));
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(int(cfg.kind), int(LinkKindLocal));
    QCOMPARE(strFromField(cfg.portName, sizeof(cfg.portName)), kept ? name : shown);

    // Loading another record no longer offers the name configured before.
    TLinkCfg other = defaults();
    d.load(other);
    QCOMPARE(ports->findText(name), -1);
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
    // U+0416 takes two bytes in UTF-8, so 16 of these letters make exactly the 32 bytes of the
    // record's field.
    const QString cyr16 = QString(16, QChar(0x0416));
    // Typed after the loaded "admin": 5 letters plus 11 of the 20 reach the limit of 16. The
    // setText below is cut at the same limit.
    QTest::keyClicks(d.userField(), QString(20, QLatin1Char('x')));
    QCOMPARE(d.userField()->text().size(), 16);
    d.userField()->setText(cyr16 + QStringLiteral("more"));
    QCOMPARE(d.userField()->text(), cyr16);
    if (d.interfaceSelector()->count() == 0)
        QSKIP("no network interface other than the loopback one");
    QVERIFY(d.store(cfg));
    // Built with an explicit length because a full field has no terminator; reading it as a C
    // string would run on into what follows.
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
    // QDialog turns Escape into a rejection. The kind and the user name were both edited, and
    // neither may reach the record.
    QTest::keyClick(d, Qt::Key_Escape);
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QCOMPARE(std::memcmp(&cfg, &before, sizeof(cfg)), 0);
    // The dialog must still exist after closing, since result() is read from it; it is deleted
    // here and not by its own close.
    delete d;
}

// The macro supplies main() with the application object widgets need. The class is declared in a
// source file, so the moc output has to be included after it.
QTEST_MAIN(TstWLinkConnect)
#include "tst_wlinkconnect.moc"
