// The configuration page base: keyed sections, grid helpers and the fixed
// text field converters.

#include "settings/common/textlimit.h"
#include "settings/common/wdevpage.h"
#include "tests/harness/windowharness.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <cstring>

// A column of a test table needs a type known to Qt's meta-type system; keyedOrder_data uses
// QList<int> as one.
Q_DECLARE_METATYPE(QList<int>)

class TstDevPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { harness::initApp(); }
    void keyedOrder_data();
    void keyedOrder();
    void removeAndInsertAgain();
    void removeUnknownOnlyHides();
    void mixedSectionsConsultKeysOnly();
    void gridHelpers();
    void pageTakesHostWidth();
    void baseRefusesNothing();
    void latin1Field_data();
    void latin1Field();
    void latin1FieldReadsNoFurther();
    void utf16Field_data();
    void utf16Field();
    void utf16FieldOddAddress();
    void utf8Prefix_data();
    void utf8Prefix();
};

namespace {
// The object name repeats the label so that layoutNames() can tell sections apart. The page is the
// parent and deletes them.
QWidget *section(WDevPage *page, const QString &name)
{
    QWidget *w = new QLabel(name, page);
    w->setObjectName(name);
    return w;
}

// Reads the order the layout really has, as a check on sectionKeys(), which only reports what the
// page has recorded. Items without a widget, such as spacers or nested layouts, are skipped.
QStringList layoutNames(WDevPage &page)
{
    QStringList names;
    QLayout *l = page.layout();
    for (int i = 0; i < l->count(); ++i)
        if (QWidget *w = l->itemAt(i)->widget())
            names << w->objectName();
    return names;
}
} // namespace

void TstDevPage::keyedOrder_data()
{
    // Each row inserts the same four keys; 2 and 4 are left out so that a later key has a gap to
    // go into.
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("ascending") << QList<int>{0, 1, 3, 5};
    QTest::newRow("descending") << QList<int>{5, 3, 1, 0};
    QTest::newRow("mixed") << QList<int>{3, 0, 5, 1};
}

// Sections stand in key order whatever the order of the calls; key 2 then
// goes third, and a key above all others goes last.
void TstDevPage::keyedOrder()
{
    QFETCH(QList<int>, order);
    // The tab widget is declared before the page and so is destroyed after it. The other way
    // round, a page would outlive the host it sits on.
    QTabWidget tabs;
    tabs.resize(400, 300);
    WDevPage page(&tabs, 1);
    for (int k : order)
        page.insertSection(k, section(&page, QString::number(k)));
    // Keys and layout are compared separately: the two could drift apart if an insertion found the
    // right key position but the wrong place in the layout.
    QCOMPARE(page.sectionKeys(), (QList<int>{0, 1, 3, 5}));
    QCOMPARE(layoutNames(page), (QStringList{"0", "1", "3", "5"}));
    page.insertSection(2, section(&page, "2"));
    QCOMPARE(page.sectionKeys(), (QList<int>{0, 1, 2, 3, 5}));
    QCOMPARE(layoutNames(page), (QStringList{"0", "1", "2", "3", "5"}));
    page.insertSection(9, section(&page, "9"));
    QCOMPARE(layoutNames(page).last(), QStringLiteral("9"));
    // An equal key goes behind the ones present.
    page.insertSection(3, section(&page, "3b"));
    QCOMPARE(layoutNames(page), (QStringList{"0", "1", "2", "3", "3b", "5", "9"}));
}

void TstDevPage::removeAndInsertAgain()
{
    QTabWidget tabs;
    WDevPage page(&tabs, 1);
    QWidget *five = nullptr;
    // Key 4 is missing on purpose: the position has to follow from comparing keys, since key 5 is
    // the fifth section and not the sixth.
    for (int k : {0, 1, 2, 3, 5, 6}) {
        QWidget *w = section(&page, QString::number(k));
        if (k == 5)
            five = w;
        page.insertSection(k, w);
    }
    // Removal hides the widget and forgets its key but does not delete it, so the same pointer can
    // be inserted again, which must also show it. isHidden() reads the widget's own state and
    // works although the page is never shown.
    page.removeSection(five);
    QVERIFY(five->isHidden());
    QCOMPARE(page.sectionKeys(), (QList<int>{0, 1, 2, 3, 6}));
    page.insertSection(5, five);
    QVERIFY(!five->isHidden());
    QCOMPARE(page.sectionKeys(), (QList<int>{0, 1, 2, 3, 5, 6}));
    QCOMPARE(layoutNames(page), (QStringList{"0", "1", "2", "3", "5", "6"}));
}

void TstDevPage::removeUnknownOnlyHides()
{
    QTabWidget tabs;
    WDevPage page(&tabs, 1);
    page.insertSection(0, section(&page, "0"));
    page.insertSection(1, section(&page, "1"));
    // The stray label is a child of the page but was never added as a section, so there is no key
    // to remove and hiding is all that happens.
    QWidget *stray = section(&page, "x");
    stray->show();
    page.removeSection(stray);
    // Null is accepted by all three calls. The insertion must not record key 4 either, or the keys
    // would no longer match the widgets in the layout.
    page.removeSection(nullptr);
    page.insertSection(4, nullptr);
    page.addSection(nullptr);
    QVERIFY(stray->isHidden());
    QCOMPARE(page.sectionKeys(), (QList<int>{0, 1}));
    QCOMPARE(layoutNames(page), (QStringList{"0", "1"}));
}

// Unkeyed sections record nothing; a key above every recorded key goes to
// the end of the layout, behind the unkeyed ones too.
void TstDevPage::mixedSectionsConsultKeysOnly()
{
    QTabWidget tabs;
    WDevPage page(&tabs, 1);
    page.insertSection(1, section(&page, "k1"));
    page.addSection(section(&page, "plain"));
    page.insertSection(0, section(&page, "k0"));
    // k0 takes its place in front of k1, the recorded key above it; the unkeyed section keeps its
    // position behind k1.
    QCOMPARE(layoutNames(page), (QStringList{"k0", "k1", "plain"}));
    page.insertSection(7, section(&page, "k7"));
    QCOMPARE(layoutNames(page), (QStringList{"k0", "k1", "plain", "k7"}));
}

void TstDevPage::gridHelpers()
{
    QTabWidget tabs;
    tabs.resize(400, 300);
    WDevPage page(&tabs, 1);
    // Two columns with shares of the page width. Widths are cut to whole pixels, so the expected
    // values go through the same int conversion, and a column outside 0 to 1 has width 0.
    const QVector<double> ratios{0.7, 0.3};
    QWidget *grid = page.createGrid(ratios);
    QGridLayout *g = qobject_cast<QGridLayout *>(grid->layout());
    QVERIFY(g);
    const int w = page.width();
    QCOMPARE(grid->minimumWidth(), w);
    QCOMPARE(grid->maximumWidth(), w);
    QCOMPARE(WDevPage::columnWidth(grid, 0), double(int(w * 0.7)));
    QCOMPARE(WDevPage::columnWidth(grid, 1), double(int(w * 0.3)));
    QCOMPARE(WDevPage::columnWidth(grid, 2), 0.0);
    QCOMPARE(WDevPage::columnWidth(grid, -1), 0.0);

    QWidget *field = new QWidget(grid);
    // The row count is read just before the call because addRow() appends there, and an empty
    // QGridLayout already reports one row.
    const int first = g->rowCount();
    // An empty label creates no widget: cell 0 stays free, and the field still goes to column 1.
    // The row gets a minimum height of 20.
    WDevPage::addRow(grid, QString(), field);
    QCOMPARE(g->itemAtPosition(first, 0), nullptr);
    QVERIFY(g->itemAtPosition(first, 1));
    QCOMPARE(g->itemAtPosition(first, 1)->widget(), field);
    QCOMPARE(g->rowMinimumHeight(first), 20);

    const int rows = g->rowCount();
    // An empty title must not leave a blank row behind.
    WDevPage::addTitle(grid, QString());
    QCOMPARE(g->rowCount(), rows);
    WDevPage::addTitle(grid, QStringLiteral("T"));
    QCOMPARE(g->rowCount(), rows + 1);
    QVERIFY(g->itemAtPosition(rows, 0));
    int row, col, rs, cs;
    // itemAtPosition() finds the title in any cell it covers, so only getItemPosition() can tell
    // that it spans both columns.
    g->getItemPosition(g->indexOf(g->itemAtPosition(rows, 0)->widget()), &row, &col, &rs, &cs);
    QCOMPARE(cs, 2);

    QWidget *beyond = new QWidget(grid);
    const int count = g->count();
    // The grid has columns 0 and 1. With a column outside that range nothing is added, and the
    // widget stays a plain child of the grid.
    WDevPage::addAt(grid, 2, beyond, Qt::AlignLeft);
    WDevPage::addAt(grid, -1, beyond, Qt::AlignLeft);
    QCOMPARE(g->count(), count);
    QWidget *a = new QWidget(grid);
    QWidget *b = new QWidget(grid);
    // The title fills row number rows, so these go into rows + 1. The call for column 1 joins the
    // row that the one for column 0 began and starts none of its own.
    WDevPage::addAt(grid, 0, a, Qt::AlignLeft);
    WDevPage::addAt(grid, 1, b, Qt::AlignLeft);
    QVERIFY(g->itemAtPosition(rows + 1, 0) && g->itemAtPosition(rows + 1, 1));
    QCOMPARE(g->itemAtPosition(rows + 1, 0)->widget(), a);
    QCOMPARE(g->itemAtPosition(rows + 1, 1)->widget(), b);
}

void TstDevPage::pageTakesHostWidth()
{
    QTabWidget tabs;
    tabs.resize(380, 290);
    // The level 58314 is above 32767, so it would come back changed if it passed through a signed
    // 16-bit value.
    WDevPage page(&tabs, 58314);
    // Minimum, maximum and current width all equal the host's inner width, which fixes the page's
    // width so that column shares taken from it stay valid.
    QCOMPARE(page.width(), tabs.contentsRect().width());
    QCOMPARE(page.minimumWidth(), tabs.contentsRect().width());
    QCOMPARE(page.maximumWidth(), tabs.contentsRect().width());
    QCOMPARE(page.accessLevel(), 58314);
    QVERIFY(page.isActive());
    page.setActive(false);
    QVERIFY(!page.isActive());
}

void TstDevPage::baseRefusesNothing()
{
    QTabWidget tabs;
    WDevPage page(&tabs, 1);
    quint8 rec[4] = {1, 2, 3, 4};
    // The base versions do nothing, so a page may override only what it needs; store() reports
    // success and the record keeps its bytes.
    page.setDefault();
    page.load(rec);
    page.setModel(3);
    QVERIFY(page.store(rec));
    QCOMPARE(QByteArray(reinterpret_cast<char *>(rec), 4), QByteArray("\x01\x02\x03\x04", 4));
}

void TstDevPage::latin1Field_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("readBack");
    // The lengths are given explicitly because the expected fields contain zero bytes, at which a
    // plain literal would end. Short text is padded with zeros to the full size; text that fills
    // the field has no terminator, and longer text is cut.
    QTest::newRow("short") << "abc" << 5 << QByteArray("abc\0\0", 5) << "abc";
    QTest::newRow("fills") << "abcde" << 5 << QByteArray("abcde", 5) << "abcde";
    QTest::newRow("longer") << "abcdefg" << 5 << QByteArray("abcde", 5) << "abcde";
    QTest::newRow("empty") << "" << 3 << QByteArray("\0\0\0", 3) << "";
    QTest::newRow("latin1 letter") << QString::fromUtf8("\xC3\xA9t\xC3\xA9") << 4
                                   << QByteArray("\xE9t\xE9\0", 4) << QString::fromUtf8("\xC3\xA9t\xC3\xA9");
    // A letter that Latin-1 lacks is written as a question mark, still one byte, and cannot be
    // read back as what it was.
    QTest::newRow("outside latin1") << QString::fromUtf8("\xD0\x96x") << 3 << QByteArray("?x\0", 3) << "?x";
}

void TstDevPage::latin1Field()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(QByteArray, field);
    QFETCH(QString, readBack);
    // One guard byte on each side of the field: a write before its start or past its size changes
    // 0xA5.
    QByteArray buf(size + 2, char(0xA5));
    WDevPage::toLatin1Field(text, buf.data() + 1, quint16(size));
    QCOMPARE(buf.mid(1, size), field);
    QCOMPARE(quint8(buf.at(0)), quint8(0xA5));
    QCOMPARE(quint8(buf.at(size + 1)), quint8(0xA5));
    QCOMPARE(WDevPage::fromLatin1Field(buf.constData() + 1, quint16(size)), readBack);
}

void TstDevPage::latin1FieldReadsNoFurther()
{
    // Five letters and no zero: exactly five characters, nothing behind read.
    const char field[6] = {'h', 'e', 'l', 'l', 'o', 'X'};
    QCOMPARE(WDevPage::fromLatin1Field(field, 5), QStringLiteral("hello"));
    QCOMPARE(WDevPage::fromLatin1Field(nullptr, 5), QString());
    QCOMPARE(WDevPage::fromLatin1Field(field, 0), QString());
}

void TstDevPage::utf16Field_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    // Sizes here count 16-bit units, not bytes. Unlike the Latin-1 field, the rest is not padded:
    // one zero follows the text if there is room, and the units behind it are left alone.
    QTest::addColumn<int>("zeroAt");  // -1: no terminating zero
    QTest::addColumn<QString>("readBack");
    QTest::newRow("short") << "ab" << 16 << 2 << "ab";
    QTest::newRow("empty") << "" << 16 << 0 << "";
    QTest::newRow("one short") << QString(15, QLatin1Char('x')) << 16 << 15 << QString(15, QLatin1Char('x'));
    QTest::newRow("fills") << QString::fromUtf8("\xD0\x9A\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB 1234567890")
                           << 16 << -1 << QString::fromUtf8("\xD0\x9A\xD0\xB0\xD0\xBD\xD0\xB0\xD0\xBB 1234567890");
    QTest::newRow("longer") << QString(20, QLatin1Char('y')) << 15 << -1 << QString(15, QLatin1Char('y'));
}

void TstDevPage::utf16Field()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(int, zeroAt);
    QFETCH(QString, readBack);
    // 20 units, more than any size in the table, so that writes past the field are caught by the
    // filling.
    quint16 field[20];
    for (quint16 &u : field)
        u = 0xA5A5;
    WDevPage::toUtf16Field(text, field, quint16(size));
    const int written = zeroAt < 0 ? size : zeroAt;
    for (int i = 0; i < written; ++i)
        QCOMPARE(field[i], quint16(text.at(i).unicode()));
    if (zeroAt >= 0)
        QCOMPARE(field[zeroAt], quint16(0));
    // Starts behind the text and its zero, if there is one. For "ab" that is index 3, so units 3
    // to 15 within the field must be untouched as well.
    for (int i = written + (zeroAt >= 0 ? 1 : 0); i < 20; ++i)
        QCOMPARE(field[i], quint16(0xA5A5));
    QCOMPARE(WDevPage::fromUtf16Field(field, quint16(size)), readBack);
}

// The port records are packed: fields at odd addresses work the same way.
void TstDevPage::utf16FieldOddAddress()
{
    // The alignment makes buf + 1 certain to be odd, and so misaligned for a quint16.
    alignas(4) quint8 buf[40];
    std::memset(buf, 0xA5, sizeof buf);
    quint16 *odd = reinterpret_cast<quint16 *>(buf + 1);
    WDevPage::toUtf16Field(QStringLiteral("Ab"), odd, 16);
    // The first literal is split because a hex escape takes in every hex digit after it: the
    // letter A would become part of the number. The expected bytes are the guard, two letters and
    // the zero with the low byte first, and the untouched byte behind.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), 8), QByteArray("\xA5" "A\0b\0\0\0\xA5", 8));
    QCOMPARE(WDevPage::fromUtf16Field(odd, 16), QStringLiteral("Ab"));
    // A zero in the first unit ends the text at once, although another letter follows it within
    // the size.
    const quint16 zero[2] = {0, 'x'};
    QCOMPARE(WDevPage::fromUtf16Field(zero, 2), QString());
    QCOMPARE(WDevPage::fromUtf16Field(nullptr, 2), QString());
}

void TstDevPage::utf8Prefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("expected");
    const QString cyr = QString::fromUtf8("\xD0\x96"); // 2 bytes
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // 4 bytes, two units
    QTest::newRow("fits") << "admin" << 31 << "admin";
    QTest::newRow("exact") << QString(31, QLatin1Char('a')) << 31 << QString(31, QLatin1Char('a'));
    QTest::newRow("cut latin") << QString(40, QLatin1Char('a')) << 31 << QString(31, QLatin1Char('a'));
    QTest::newRow("cyrillic 16 in 32") << cyr.repeated(16) << 32 << cyr.repeated(16);
    // 31 bytes hold 15 two-byte letters and one spare byte; half a letter must not be kept. In the
    // same way 5 bytes have room for one three-byte sign only.
    QTest::newRow("cyrillic boundary") << cyr.repeated(16) << 31 << cyr.repeated(15);
    QTest::newRow("three-byte") << QString::fromUtf8("\xE2\x82\xAC\xE2\x82\xAC") << 5 << QString::fromUtf8("\xE2\x82\xAC");
    QTest::newRow("pair whole") << ("a" + emoji) << 5 << ("a" + emoji);
    // The letter takes one byte and the emoji four, one more than fits. Both of its UTF-16 units
    // have to go, since half a surrogate pair is not valid text.
    QTest::newRow("pair not split") << ("a" + emoji) << 4 << "a";
    QTest::newRow("zero") << "abc" << 0 << "";
}

void TstDevPage::utf8Prefix()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, expected);
    // The leading :: is needed: inside the class, the test slot of the same name hides the free
    // function.
    const QString cut = ::utf8Prefix(text, maxBytes);
    QCOMPARE(cut, expected);
    // The limit is on encoded bytes and not on characters, so it is measured on the UTF-8 form.
    QVERIFY(cut.toUtf8().size() <= maxBytes);
}

QTEST_MAIN(TstDevPage)
#include "tst_devpage.moc"
