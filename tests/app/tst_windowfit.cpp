// The size of the document-area windows follows what they hold now: a
// settings window taken to another mode and back has the size it had in
// that mode before, a statistics window told of another port mode and back
// as well; a window filled with the longest tables stays inside the
// document area with its button row in view (its page scrolls where it
// holds more than the area), and shrinks again when the tables empty.

#include "tests/harness/fitarea.h"
#include "tests/harness/wholecheck.h"
#include "tests/harness/windowharness.h"
#include "tests/reports/reporttest.h"

#include "app/appsetup.h"
#include "app/tz740.h"
#include "app/wwinsub.h"
#include "reports/common/wreportpoll.h"
#include "settings/common/mycombobox.h"
#include "settings/ports/wdevport.h"
#include "settings/ports/wdevportmode.h"
#include "source/accessmode.h"

#include <QComboBox>
#include <QLayout>
#include <QMdiArea>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QtTest>

namespace {

using fitarea::choose;
using fitarea::MainArea;
using fitarea::settle;
using fitarea::sizeText;

// Record contents from the narrowest to the widest (see tst_reportwhole):
// zeros, small codes, then every bit set; the tables are at their longest
// with every bit set and empty with zeros.
QList<QPair<QString, QByteArray>> fillings()
{
    const int size = 1600;
    QList<QPair<QString, QByteArray>> out;
    out.append({QStringLiteral("zeros"), QByteArray(size, '\0')});
    for (int k : {1, 2, 5, 9}) {
        QByteArray w16;
        while (w16.size() < size)
            w16.append(char(k)).append('\0');
        out.append({QStringLiteral("bytes %1").arg(k), QByteArray(size, char(k))});
        out.append({QStringLiteral("u16 %1").arg(k), w16});
    }
    for (int b : {0x59, 0x99, 0x7F, 0x80})
        out.append({QStringLiteral("bytes 0x%1").arg(b, 0, 16), QByteArray(size, char(b))});
    out.append({QStringLiteral("all ones"), QByteArray(size, '\xFF')});
    return out;
}

} // namespace

class TstWindowFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checkFindsWindowOutOfArea();
    void portModeRoundTrips();
    void settingsChoicesReturn_data();
    void settingsChoicesReturn();
    void portStatsFollowsPortMode();
    void statsStayInsideArea_data();
    void statsStayInsideArea();
};

void TstWindowFit::initTestCase()
{
    harness::initApp();
    setupApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()));
}

// The area check itself: a window past the right or the bottom edge of the
// area, and a button row out of view, are found.
void TstWindowFit::checkFindsWindowOutOfArea()
{
    MainArea m(ModeService);
    WWinSub *w = m.open(TZ740::makeId(19));
    QVERIFY(w);
    QVERIFY2(areaProblems(w).isEmpty(), qPrintable(areaProblems(w).join('\n')));
    const QSize area = m.main.documentArea()->viewport()->size();
    w->move(area.width() - w->width() / 2, 0);
    QVERIFY(areaProblems(w).join('\n').contains(QStringLiteral("past the document area")));
    w->move(0, area.height() - 40);
    const QString low = areaProblems(w).join('\n');
    QVERIFY2(low.contains(QStringLiteral("past the document area")), qPrintable(low));
    QVERIFY2(low.contains(QStringLiteral("out of view")), qPrintable(low));
}

// "Режим работы" from the first mode to the last and back, again and again,
// then through every mode twice: each time in a mode the window has the
// size it had the first time in it.
void TstWindowFit::portModeRoundTrips()
{
    MainArea m(ModeService);
    WDevPort *w = qobject_cast<WDevPort *>(m.open(TZ740::makeId(12)));
    QVERIFY(w);
    QComboBox *modes = w->modePage()->modeBox;
    QVERIFY(modes->count() > 2);
    const int last = modes->count() - 1;
    QMap<int, QSize> first;
    choose(modes, 0);
    first[0] = w->size();
    for (int trip = 1; trip <= 4; ++trip) {
        choose(modes, last);
        if (!first.contains(last))
            first[last] = w->size();
        QVERIFY2(w->size() == first[last], qPrintable(QStringLiteral("trip %1, last mode: %2, first time %3")
                                                          .arg(trip).arg(sizeText(w->size()), sizeText(first[last]))));
        choose(modes, 0);
        QVERIFY2(w->size() == first[0], qPrintable(QStringLiteral("trip %1, first mode: %2, first time %3")
                                                       .arg(trip).arg(sizeText(w->size()), sizeText(first[0]))));
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i <= last; ++i) {
            choose(modes, i);
            if (!first.contains(i))
                first[i] = w->size();
            QVERIFY2(w->size() == first[i],
                     qPrintable(QStringLiteral("pass %1, mode \"%2\": %3, first time %4")
                                    .arg(pass).arg(modes->itemText(i), sizeText(w->size()), sizeText(first[i]))));
            const QStringList out = areaProblems(w);
            QVERIFY2(out.isEmpty(), qPrintable(modes->itemText(i) + ":\n" + out.join('\n')));
        }
    }
}

void TstWindowFit::settingsChoicesReturn_data()
{
    QTest::addColumn<int>("id");
    for (int kind : {5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(kind))) << TZ740::makeId(kind);
    QTest::newRow("channel 1") << TZ740::makeId(7, 0, 0);
    QTest::newRow("channel 9") << TZ740::makeId(7, 8, 2);
}

// Every choice of every combo box a settings window shows, on every page,
// and back to what was chosen: the window has its size from before.
void TstWindowFit::settingsChoicesReturn()
{
    QFETCH(int, id);
    MainArea m(ModeService);
    QPointer<WWinSub> w = m.open(id);
    if (!w)
        QSKIP("no such window in this build");
    QStringList problems;
    QList<QTabWidget *> tabWidgets = w->findChildren<QTabWidget *>();
    const int pages = tabWidgets.isEmpty() ? 1 : tabWidgets.first()->count();
    for (int p = 0; p < pages && w; ++p) {
        QTabWidget *tabs = w->findChildren<QTabWidget *>().value(0);
        if (tabs) {
            if (p >= tabs->count())
                break;
            tabs->setCurrentIndex(p);
            settle();
        }
        const QString page = tabs ? tabs->tabText(p) : QString();
        QList<QPointer<QComboBox>> combos;
        for (QComboBox *c : w->findChildren<QComboBox *>())
            if (c->isVisibleTo(w) && c->isEnabled())
                combos << c;
        for (const QPointer<QComboBox> &c : combos) {
            if (!c || !c->isVisibleTo(w))
                continue;
            const int was = c->currentIndex();
            for (int i = 0; i < c->count() && c; ++i) {
                if (i == was)
                    continue;
                const QSize before = w->size();
                const QString text = c->itemText(i);
                choose(c, i);
                if (!c)
                    break;
                choose(c, was);
                if (w->size() != before)
                    problems << QStringLiteral("page \"%1\", \"%2\" and back: %3, before %4")
                                    .arg(page, text, sizeText(w->size()), sizeText(before));
            }
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 20).join('\n')));
}

// The port statistics window told of one port mode after the other: back in
// a mode, it has the size it had the first time in it.
void TstWindowFit::portStatsFollowsPortMode()
{
    MainArea m(ModeService);
    const int id = TZ740::makeId(20);
    WReportPoll *w = qobject_cast<WReportPoll *>(m.open(id));
    QVERIFY(w);
    const QByteArray record(1600, '\xFF');
    const QList<int> modes = {8, 1, 5, 2, 7, 3, 4, 6, 0};
    QMap<int, QSize> first;
    for (int round = 0; round < 3; ++round) {
        for (int pm : modes) {
            // The port record tells the mode; the next tick asks for the rest.
            QList<TReportRequest> requests = pollTick(m.log, w);
            answerTick(w, 20, requests, record, quint8(pm));
            requests = pollTick(m.log, w);
            answerTick(w, 20, requests, record, quint8(pm));
            settle();
            if (!first.contains(pm))
                first[pm] = w->size();
            QVERIFY2(w->size() == first[pm], qPrintable(QStringLiteral("round %1, port mode %2: %3, first time %4")
                                                            .arg(round).arg(pm)
                                                            .arg(sizeText(w->size()), sizeText(first[pm]))));
        }
    }
}

void TstWindowFit::statsStayInsideArea_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("portMode");
    for (int kind : {19, 21, 22, 23, 24, 25, 30, 31, 32})
        QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(kind))) << TZ740::makeId(kind) << -1;
    for (int pm : {1, 2, 3, 4, 5, 6, 7, 8})
        QTest::newRow(qPrintable(QStringLiteral("port 1 mode %1").arg(pm))) << TZ740::makeId(20) << pm;
}

// A statistics window at the right edge of the area, started and filled
// from the narrowest to the longest records: it stays inside the area with
// its button row in view, whatever page is shown; with the tables empty
// again it is as tall as what it holds then asks for.
void TstWindowFit::statsStayInsideArea()
{
    QFETCH(int, id);
    QFETCH(int, portMode);
    const int kind = id & 0xFFFF;
    const quint8 pm = portMode < 0 ? 0 : quint8(portMode);
    MainArea m(ModeService);
    // Another window open first: the statistics window goes to its right.
    QVERIFY(m.open(TZ740::makeId(9)));
    WReportPoll *w = qobject_cast<WReportPoll *>(m.open(id));
    if (!w)
        QSKIP("no such window in this build");
    m.main.documentArea()->setActiveSubWindow(w);
    m.toRightEdge(w);

    QList<TReportRequest> requests = pollTick(m.log, w);
    QVERIFY(!requests.isEmpty());
    const QList<QPair<QString, QByteArray>> records = fillings();
    if (kind == 20) {
        answerTick(w, kind, requests, records.first().second, pm);
        requests = pollTick(m.log, w);
    }
    QStringList problems;
    QSize empty;
    auto look = [&](const QString &what) {
        QTabWidget *tabs = w->tabWidget();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settle();
            for (const QString &p : areaProblems(w))
                problems << what + ", page " + tabs->tabText(i) + ": " + p;
        }
        tabs->setCurrentIndex(0);
        settle();
    };
    for (const auto &record : records) {
        answerTick(w, kind, requests, record.second, pm);
        settle();
        if (!empty.isValid())
            empty = w->size();
        look(record.first);
    }
    answerTick(w, kind, requests, records.first().second, pm);
    settle();
    look(QStringLiteral("zeros again"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 20).join('\n')));
    // With the tables empty again the window is as tall as what it holds
    // now asks for, within the area: shorter than with the longest tables
    // where those needed more, never shorter than its own size. (A table
    // may keep the places of rows it had, as the ARP table does.)
    w->layout()->activate();
    const int wanted = qBound(385, w->layout()->totalSizeHint().height(),
                              m.main.documentArea()->viewport()->height());
    QVERIFY2(w->height() == wanted, qPrintable(QStringLiteral("with empty tables again %1, its contents ask for %2, "
                                                              "with them empty before %3")
                                                   .arg(sizeText(w->size())).arg(wanted).arg(sizeText(empty))));
}

QTEST_MAIN(TstWindowFit)
#include "tst_windowfit.moc"
