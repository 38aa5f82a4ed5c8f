// The value combo box and the address-or-name edit.

#include "settings/common/mycombobox.h"
#include "settings/common/tipaddredit.h"
#include "tests/harness/windowharness.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHostAddress>
#include <QTest>

// Both widgets keep a value apart from what they display. The combo box maps an item to its
// number, and the address edit holds an address and a name at once and shows the one its type
// selects.
class TstInputWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { harness::initApp(); }
    void comboByValue_data();
    void comboByValue();
    void comboEmpty();
    void comboPopupWidth();
    void getAddr_data();
    void getAddr();
    void wrongModeLeavesOutputs();
    void setAddrInNameMode();
    void typedTextDroppedBySwitch();
    void nameModeLimits();
    void shownFromFirstCharacter();
};

void TstInputWidgets::comboByValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("readBack");
    QTest::newRow("third") << 7 << 2 << 7;
    QTest::newRow("first") << 8 << 0 << 8;
    QTest::newRow("second") << 1 << 1 << 1;
    // A value no item has selects the first item, so 5 is read back as 8. Reading back may thus
    // differ from what was set.
    QTest::newRow("unknown") << 5 << 0 << 8;
    QTest::newRow("negative") << -1 << 0 << 8;
}

void TstInputWidgets::comboByValue()
{
    QFETCH(int, value);
    QFETCH(int, index);
    QFETCH(int, readBack);
    MyComboBox box(nullptr);
    box.addItem(QStringLiteral("eight"), 8);
    box.addItem(QStringLiteral("one"), 1);
    box.addItem(QStringLiteral("seven"), 7);
    // Starts away from index 0, so that an unknown value must actively move the choice to the
    // first item rather than leave it where it was.
    box.setCurrentIndex(1);
    box.setCurrentValue(value);
    QCOMPARE(box.currentIndex(), index);
    QCOMPARE(box.currentValue(), readBack);
}

void TstInputWidgets::comboEmpty()
{
    MyComboBox box(nullptr);
    // An empty box reads as 0, which cannot be told from an item whose value is 0. Setting a value
    // on it changes nothing.
    QCOMPARE(box.currentValue(), 0);
    box.setCurrentValue(3);
    QCOMPARE(box.currentValue(), 0);
}

void TstInputWidgets::comboPopupWidth()
{
    MyComboBox box(nullptr);
    box.setFixedWidth(40);
    const QString longText = QStringLiteral("Автоматическое определение кабеля");
    box.addItem(QStringLiteral("a"), 0);
    box.addItem(longText, 1);
    box.adjustPopupWidth();
    const QRect r = QFontMetrics(box.view()->font()).boundingRect(longText);
    // The list must be at least a tenth wider than the measured text: 200 pixels of text need 220.
    // The box itself keeps its 40.
    QVERIFY(box.view()->minimumWidth() >= int((r.right() - r.left() + 1) * 1.1));
    QCOMPARE(box.width(), 40);
}

void TstInputWidgets::getAddr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("address");
    // A group such as 010 is ten, not eight as an octal reading would give.
    QTest::newRow("leading zeros are decimal") << "192.168.010.001" << true << "192.168.10.1";
    QTest::newRow("plain") << "10.254.254.10" << true << "10.254.254.10";
    QTest::newRow("group 255") << "255.255.255.255" << true << "255.255.255.255";
    QTest::newRow("group above 255") << "192.168.1.300" << false << "";
    QTest::newRow("first group 256") << "256.0.0.1" << false << "";
    QTest::newRow("group 999") << "999.888.123.7" << false << "";
    // A group left empty counts as 0, so a field with nothing typed is a valid address.
    QTest::newRow("dots only") << "..." << true << "0.0.0.0";
    QTest::newRow("empty groups") << "10..0.1" << true << "10.0.0.1";
}

void TstInputWidgets::getAddr()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, address);
    TIpAddrEdit e(nullptr, IpAddrByAddress, 16);
    e.setAddr(0x01020304u);
    e.setText(text);
    // A start value that no row expects, so that a write on failure would be noticed.
    quint32 out = 0xDEADBEEFu;
    QCOMPARE(e.getAddr(&out), ok);
    if (ok) {
        QCOMPARE(QHostAddress(out).toString(), address);
    } else {
        QCOMPARE(out, 0xDEADBEEFu);
        // The kept address is the one set before.
        e.setType(IpAddrByName);
        e.setType(IpAddrByAddress);
        QCOMPARE(e.text(), QStringLiteral("1.2.3.4"));
    }
}

void TstInputWidgets::wrongModeLeavesOutputs()
{
    TIpAddrEdit byName(nullptr, IpAddrByName, 16);
    quint32 a = 77;
    // Each getter works only in its own form. In the other it returns false and leaves the
    // caller's variable as it was.
    QVERIFY(!byName.getAddr(&a));
    QCOMPARE(a, 77u);
    TIpAddrEdit byAddr(nullptr, IpAddrByAddress, 16);
    QString n = QStringLiteral("kept");
    QVERIFY(!byAddr.getName(&n));
    QCOMPARE(n, QStringLiteral("kept"));
    QCOMPARE(byAddr.type(), int(IpAddrByAddress));
    // A type that is neither of the two forms is ignored and the current one stays.
    byAddr.setType(5);
    QCOMPARE(byAddr.type(), int(IpAddrByAddress));
}

void TstInputWidgets::setAddrInNameMode()
{
    TIpAddrEdit e(nullptr, IpAddrByName, 16);
    e.setName(QStringLiteral("host1"));
    // A setter for the form not shown stores its value silently; the text changes only when
    // setType brings that form up.
    e.setAddr(QHostAddress(QStringLiteral("10.0.0.1")).toIPv4Address());
    QCOMPARE(e.text(), QStringLiteral("host1"));
    e.setType(IpAddrByAddress);
    QCOMPARE(e.text(), QStringLiteral("10.0.0.1"));
    e.setName(QStringLiteral("host2"));
    QCOMPARE(e.text(), QStringLiteral("10.0.0.1"));
    e.setType(IpAddrByName);
    QCOMPARE(e.text(), QStringLiteral("host2"));
}

void TstInputWidgets::typedTextDroppedBySwitch()
{
    TIpAddrEdit e(nullptr, IpAddrByName, 16);
    e.setName(QStringLiteral("before"));
    // setText changes only the display. The kept name stays "before" until setName or a successful
    // getName replaces it.
    e.setText(QStringLiteral("typed"));
    e.setType(IpAddrByAddress);
    // No address was ever set, so the kept one is zero.
    QCOMPARE(e.text(), QStringLiteral("0.0.0.0"));
    e.setType(IpAddrByName);
    QCOMPARE(e.text(), QStringLiteral("before"));
    // A successful read keeps what was typed.
    e.setText(QStringLiteral("after"));
    QString n;
    QVERIFY(e.getName(&n));
    QCOMPARE(n, QStringLiteral("after"));
    e.setType(IpAddrByAddress);
    e.setType(IpAddrByName);
    QCOMPARE(e.text(), QStringLiteral("after"));
}

void TstInputWidgets::nameModeLimits()
{
    TIpAddrEdit e(nullptr, IpAddrByName, 16);
    QVERIFY(e.inputMask().isEmpty());
    // The constructor's last argument limits names only. The address form has its own limit of 15,
    // four groups of three digits and three dots.
    QCOMPARE(e.maxLength(), 16);
    // Of the 26 letters the first 16 are taken and the rest are refused.
    QTest::keyClicks(&e, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    QCOMPARE(e.text(), QStringLiteral("abcdefghijklmnop"));
    e.setType(IpAddrByAddress);
    QVERIFY(!e.inputMask().isEmpty());
    QCOMPARE(e.maxLength(), 15);
    QString n;
    QVERIFY(!e.getName(&n));
    QVERIFY(n.isEmpty());
}

void TstInputWidgets::shownFromFirstCharacter()
{
    // In a field too narrow for its text (a font wider than the window was
    // drawn for), what a window puts into it shows from its first character:
    // an address, a name, and either one again after switching the form.
    TIpAddrEdit e(nullptr, IpAddrByAddress, 32);
    e.setFixedWidth(50);
    e.show();
    // A point just inside the left edge: if the text has been scrolled, the character found there
    // is not the first one.
    const int left = e.contentsRect().left() + 4;
    const auto first = [&] {
        e.grab(); // the scroll offset is taken when the edit is drawn
        return e.cursorPositionAt(QPoint(left, e.height() / 2));
    };
    e.setAddr(0x0A010203);
    QCOMPARE(e.text(), QStringLiteral("10.1.2.3"));
    QCOMPARE(first(), 0);
    e.setAddr(0xFFFFFF00);
    QCOMPARE(first(), 0);
    // The name is set while the address is shown, so this covers switching; the second name is set
    // with the name form up and covers the setter itself.
    e.setName(QStringLiteral("controller-name.example"));
    e.setType(IpAddrByName);
    QCOMPARE(first(), 0);
    e.setName(QStringLiteral("another-controller.example"));
    QCOMPARE(first(), 0);
    e.setType(IpAddrByAddress);
    QCOMPARE(e.text(), QStringLiteral("255.255.255.0"));
    QCOMPARE(first(), 0);
    // Typing still scrolls to where the user types.
    e.setType(IpAddrByName);
    // Moves the cursor to the end without selecting. The kept name has 26 characters, so three
    // more fit in the limit of 32 and push the view to the right.
    e.end(false);
    QTest::keyClicks(&e, QStringLiteral("xyz"));
    QVERIFY(first() > 0);
}

QTEST_MAIN(TstInputWidgets)
#include "tst_inputwidgets.moc"
