// Every statistics window as the user sees it, opened by the main window in
// its document area with the application's own style and font: each page of
// each window kind, filled reply after reply with values from the narrowest
// to the widest its records can hold, shows all it holds. Nothing sticks out
// of its window or an enclosing widget, no siblings overlap, no text is cut,
// every tab is in view, and a value that outgrows its room on the page being
// looked at makes the window refit without the user changing tabs; the
// button row stays in the middle of a widened window.
#include "tests/reports/reporttest.h"
#include "tests/harness/gapcheck.h"
#include "tests/harness/wholecheck.h"
#include "tests/harness/windowharness.h"

#include "app/appsetup.h"
#include "app/tz740.h"
#include "reports/common/treportview.h"
#include "reports/common/wreportpoll.h"
#include "reports/port/treportport.h"
#include "source/accessmode.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

enum : quint8 { PortModule = 21, PortXcmpCommand = 3 };

// Record contents from the narrowest to the widest: every byte, every 16-bit
// and every 32-bit field holding a small code (the codes of states, modes and
// kinds), BCD-like digits, then every bit set.
QList<QPair<QString, QByteArray>> fillings()
{
    const int size = 1600;
    QList<QPair<QString, QByteArray>> out;
    out.append({QStringLiteral("zeros"), QByteArray(size, '\0')});
    for (int k = 1; k <= 15; ++k) {
        out.append({QStringLiteral("bytes %1").arg(k), QByteArray(size, char(k))});
        QByteArray w16, w32;
        while (w16.size() < size)
            w16.append(char(k)).append('\0');
        while (w32.size() < size)
            w32.append(char(k)).append(3, '\0');
        out.append({QStringLiteral("u16 %1").arg(k), w16});
        out.append({QStringLiteral("u32 %1").arg(k), w32});
    }
    for (int b : {0x59, 0x99, 0x7F, 0x80})
        out.append({QStringLiteral("bytes 0x%1").arg(b, 0, 16), QByteArray(size, char(b))});
    out.append({QStringLiteral("all ones"), QByteArray(size, '\xFF')});
    return out;
}

QString portModeName(int m)
{
    switch (m) {
    case PortRecordMode::Apx: return QStringLiteral("APX");
    case PortRecordMode::Audio: return QStringLiteral("audio");
    case PortRecordMode::Dm: return QStringLiteral("DM");
    case PortRecordMode::GmPanel: return QStringLiteral("GM panel");
    case PortRecordMode::GmRadio: return QStringLiteral("GM radio");
    case PortRecordMode::Handset: return QStringLiteral("handset");
    case PortRecordMode::Repeater: return QStringLiteral("repeater");
    case PortRecordMode::RadioIo: return QStringLiteral("radio IO");
    case PortRecordMode::Off: return QStringLiteral("off");
    case PortRecordMode::Test: return QStringLiteral("test");
    default: return QString::number(m);
    }
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The main window in an access mode with one statistics window of its tree
// open in its document area, as the user opens it.
struct OpenWindow
{
    OpenWindow(int mode, int id) : id(id)
    {
        main.setLinkPort(&log);
        main.show();
        main.newConfig();
        if (mode != ModeUser)
            main.setMode(mode);
        main.slWinOpen(id);
        w = qobject_cast<WReportPoll *>(main.window(id));
        if (w)
            main.documentArea()->setActiveSubWindow(w);
        settle();
    }
    // Closed as the user closes it: the window detaches from the link.
    void close() { main.slWinClose(id); }

    int id;
    RequestLog log; // the link of the windows opened
    TZ740 main;
    WReportPoll *w = nullptr;
};

void addProblems(QStringList &all, const QString &where, const QStringList &found)
{
    for (const QString &p : found) {
        const QString line = where + ": " + p;
        if (!all.contains(line))
            all << line;
    }
}

} // namespace

class TstReportWhole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checkFindsWhatIsHidden();
    void everyWindow_data();
    void everyWindow();
    void growingValueRefitsTheShownPage();
    void portWindowKeepsItsFirstPageWhole();
    void rebuiltTableKeepsItsWidth();
    void xnlCaptionsOnOneLine_data();
    void xnlCaptionsOnOneLine();
};

void TstReportWhole::initTestCase()
{
    harness::initApp();
    setupApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()));
}

// The check itself: each kind of hidden content is found, and a window
// that shows all it holds passes.
void TstReportWhole::checkFindsWhatIsHidden()
{
    for (bool broken : {false, true}) {
        QWidget top;
        top.setFixedSize(300, 200);
        QWidget box(&top);
        box.setGeometry(10, 10, 200, 60);
        QLabel caption(QStringLiteral("Caption"), &box);
        caption.setGeometry(0, 0, 80, 20);
        QLabel value(QStringLiteral("12"), &box);
        value.setGeometry(broken ? 60 : 90, 0, 40, 20);       // over the caption
        QLabel out(QStringLiteral("x"), &box);
        out.setGeometry(broken ? 190 : 150, 30, 20, 20);      // past the box's right edge
        QTabWidget tabs(&top);
        tabs.setDocumentMode(true);
        tabs.setGeometry(10, 80, broken ? 120 : 280, 60);
        for (const char *t : {"Общая", "XCMP", "XNL", "TCP", "DHCP"})
            tabs.addTab(new QWidget(), QString::fromUtf8(t));
        QLineEdit field(QStringLiteral("0.350"), &top);
        field.setGeometry(10, 150, broken ? 30 : 80, 22);
        top.show();
        settle();
        const QStringList found = wholeProblems(&top);
        if (!broken) {
            QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
            continue;
        }
        const QString text = found.join('\n');
        QVERIFY2(text.contains(QStringLiteral("overlaps")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("lies outside")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("scroll arrows")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("field text \"0.350\"")), qPrintable(text));
    }
}

void TstReportWhole::everyWindow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("portMode");
    for (int mode : {int(ModeUser), int(ModeService)}) {
        const QString m = mode == ModeService ? QStringLiteral("service") : QStringLiteral("user");
        QList<int> kinds = {19, 21, 22, 23, 24, 25};
        if (mode == ModeService)
            kinds << 30 << 31 << 32;
        for (int kind : kinds)
            QTest::newRow(qPrintable(QStringLiteral("%1 kind %2").arg(m).arg(kind)))
                << mode << TZ740::makeId(kind) << -1;
        QTest::newRow(qPrintable(m + QStringLiteral(" channel IP 12"))) << mode << TZ740::makeId(22, 11) << -1;
        for (int port = 0; port < 2; ++port)
            for (int pm : {0, 1, 2, 3, 4, 5, 6, 7, 8, 127})
                QTest::newRow(qPrintable(QStringLiteral("%1 port %2 %3").arg(m).arg(port + 1).arg(portModeName(pm))))
                    << mode << TZ740::makeId(20, port) << pm;
    }
}

void TstReportWhole::everyWindow()
{
    QFETCH(int, mode);
    QFETCH(int, id);
    QFETCH(int, portMode);
    const int kind = id & 0xFFFF;
    const quint8 pm = portMode < 0 ? 0 : quint8(portMode);

    OpenWindow open(mode, id);
    WReportPoll *w = open.w;
    QVERIFY(w);

    const QList<QPair<QString, QByteArray>> records = fillings();
    QList<TReportRequest> requests = pollTick(open.log, w);
    QVERIFY(!requests.isEmpty());
    if (kind == 20) {
        // The port record tells the mode; the next tick asks for the rest.
        answerTick(w, kind, requests, records.first().second, pm);
        requests = pollTick(open.log, w);
    }

    QStringList problems;
    int pagesSeen = 0;
    for (const auto &record : records) {
        answerTick(w, kind, requests, record.second, pm);
        settle();
        QTabWidget *tabs = w->tabWidget();
        pagesSeen = qMax(pagesSeen, tabs->count());
        // The page in view refits without a tab change.
        const QString shown = tabs->count() ? tabs->tabText(tabs->currentIndex()) : QString();
        addProblems(problems, record.first + ", shown page " + shown, wholeProblems(w) + gapProblems(w));
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settle();
            addProblems(problems, record.first + ", page " + tabs->tabText(i), wholeProblems(w) + gapProblems(w));
        }
        tabs->setCurrentIndex(0);
        settle();
    }
    QVERIFY(pagesSeen > 0);
    // The button row follows the window's width, its buttons in the middle.
    QCOMPARE(w->buttonBar()->width(), w->tabWidget()->width());
    const int middle = (w->startButton()->geometry().left() + w->closeButton()->geometry().right()) / 2;
    QVERIFY2(qAbs(middle - w->buttonBar()->width() / 2) <= 1, qPrintable(QString::number(middle)));
    for (const QString &p : qAsConst(problems))
        qWarning("%s", qPrintable(p));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 20).join('\n')));
    open.close();
}

// A value that grows after its page was fitted: the window refits while
// the page stays in view.
void TstReportWhole::growingValueRefitsTheShownPage()
{
    for (int kind : {22, 19}) {
        OpenWindow open(ModeService, TZ740::makeId(kind));
        WReportPoll *w = open.w;
        QVERIFY(w);
        QList<TReportRequest> requests = pollTick(open.log, w);
        // The first page of the window, with the narrowest values.
        requests = requests.mid(0, 1);
        answerTick(w, kind, requests, QByteArray(1600, '\0'), 0);
        settle();
        QCOMPARE(w->tabWidget()->count(), 1);
        QStringList before = wholeProblems(w);
        QVERIFY2(before.isEmpty(), qPrintable(before.join('\n')));
        const int width = w->width();
        answerTick(w, kind, requests, QByteArray(1600, '\xFF'), 0);
        settle();
        const QStringList after = wholeProblems(w);
        QVERIFY2(after.isEmpty(), qPrintable(after.join('\n')));
        QVERIFY2(w->width() > width, qPrintable(QString::number(w->width())));
        open.close();
    }
}

// The port window of a DM radio in the full service mode: as the later pages
// arrive the window keeps at least the width its first page was made with,
// and that page stays whole.
void TstReportWhole::portWindowKeepsItsFirstPageWhole()
{
    OpenWindow open(ModeService, TZ740::makeId(20));
    WReportPoll *w = open.w;
    QList<TReportRequest> requests = pollTick(open.log, w);
    const QByteArray record(1600, '\x01');
    answerTick(w, 20, requests, record, PortRecordMode::Dm);
    settle();
    QWidget *first = w->tabWidget()->widget(0);
    QVERIFY(first);
    const int firstWidth = first->width();
    const int windowWidth = w->width();
    requests = pollTick(open.log, w);
    QCOMPARE(requests.size(), 12);
    answerTick(w, 20, requests, record, PortRecordMode::Dm);
    settle();
    QCOMPARE(w->tabWidget()->count(), 12);
    QVERIFY(w->width() >= windowWidth);
    QCOMPARE(w->tabWidget()->currentWidget(), first);
    QVERIFY(first->width() >= firstWidth);
    QVERIFY2(w->tabWidget()->width() >= first->width(),
             qPrintable(QStringLiteral("%1 < %2").arg(w->tabWidget()->width()).arg(first->width())));
    const QStringList found = wholeProblems(w);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    open.close();
}

// A table that a page rebuilds when its entry count changes (the XCMP
// table) is laid out on the width the page was made with: a page that its
// widest table widened does not grow again with each rebuild.
void TstReportWhole::rebuiltTableKeepsItsWidth()
{
    OpenWindow open(ModeService, TZ740::makeId(20));
    WReportPoll *w = open.w;
    QVERIFY(w);
    QList<TReportRequest> requests = pollTick(open.log, w);
    answerTick(w, 20, requests, QByteArray(64, '\0'), PortRecordMode::Dm);
    requests = pollTick(open.log, w);
    QList<TReportRequest> xcmp;
    for (const TReportRequest &r : requests)
        if (r.code == PortModule && r.command == PortXcmpCommand)
            xcmp << r;
    QCOMPARE(xcmp.size(), 1);
    auto record = [](quint8 count) {
        QByteArray b(48, '\xFF');
        b[8] = char(count);
        b[9] = b[10] = b[11] = '\0';
        return b;
    };
    answerTick(w, 20, xcmp, record(16), PortRecordMode::Dm);
    settle();
    QWidget *page = nullptr;
    for (int i = 0; i < w->tabWidget()->count(); ++i)
        if (w->tabWidget()->tabText(i) == QStringLiteral("XCMP"))
            page = w->tabWidget()->widget(i);
    QVERIFY(page);
    const int width = page->width();
    const int windowWidth = w->width();
    for (int i = 0; i < 6; ++i) {
        answerTick(w, 20, xcmp, record(i % 2 ? 16 : 15), PortRecordMode::Dm);
        settle();
    }
    QCOMPARE(page->width(), width);
    QCOMPARE(w->width(), windowWidth);
    w->tabWidget()->setCurrentWidget(page);
    settle();
    const QStringList found = wholeProblems(w);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    open.close();
}

// The XNL page of a port window (an APX or a DM radio, the full service
// mode), as the window is built: every caption on one line, whole, beside
// its value, the page whole in the window.
void TstReportWhole::xnlCaptionsOnOneLine_data()
{
    QTest::addColumn<int>("portMode");
    QTest::newRow("APX") << int(PortRecordMode::Apx);
    QTest::newRow("DM") << int(PortRecordMode::Dm);
}

void TstReportWhole::xnlCaptionsOnOneLine()
{
    QFETCH(int, portMode);
    OpenWindow open(ModeService, TZ740::makeId(20));
    WReportPoll *w = open.w;
    QVERIFY(w);
    const QByteArray record(1600, '\xFF');
    QList<TReportRequest> requests = pollTick(open.log, w);
    answerTick(w, 20, requests, record, quint8(portMode));
    requests = pollTick(open.log, w);
    answerTick(w, 20, requests, record, quint8(portMode));
    settle();
    QTabWidget *tabs = w->tabWidget();
    QWidget *page = nullptr;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("XNL"))
            page = tabs->widget(i);
    QVERIFY(page);
    tabs->setCurrentWidget(page);
    settle();
    QStringList problems;
    int captions = 0;
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    for (QLabel *l : labels) {
        if (l->textFormat() == Qt::PlainText) // a value from the controller
            continue;
        ++captions;
        const QFontMetrics fm = l->fontMetrics();
        const int need = fm.horizontalAdvance(l->text());
        if (l->height() >= 2 * fm.height() || need > l->contentsRect().width())
            problems << QStringLiteral("\"%1\" (%2 pixels wide) stands in %3x%4, a line of its font is %5 high")
                            .arg(l->text()).arg(need).arg(l->width()).arg(l->height()).arg(fm.height());
    }
    QCOMPARE(captions, 7);
    problems += wholeProblems(w);
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("window %1 wide: ").arg(w->width()) + problems.join('\n')));
    open.close();
}

QTEST_MAIN(TstReportWhole)
#include "tst_reportwhole.moc"
