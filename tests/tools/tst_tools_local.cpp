// The oscilloscope and the trace window over the local link: the serial
// line, the in-program stack and its RTP session, against the emulator
// behind the serial bridge in a private network namespace (needs root).
#include "tests/harness/localnet.h"
#include "tests/harness/pcapread.h"
#include "tests/harness/toolhelpers.h"
#include "tests/harness/toolscenario.h"

#include "link/tlink.h"
#include "link/tlinkcfg.h"
#include "source/accessmode.h"
#include "source/math/fields.h"
#include "source/termsettings.h"
#include "tools/wdevoscilloscope.h"
#include "tools/wdevtrace.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// Checks the two tool windows over a local link that reaches the emulator through a
// pseudo-terminal. initTestCase builds the network, the link and the window area once, and both
// tests share them, so each test detaches and deletes its own window before the next one runs. The
// windows are worked through their controls, and the results are read from the scope's RMS value,
// the trace display and the capture file.
class TstToolsLocal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void scopeMeasuresTheGenerator();
    void traceCapture();

private:
    std::unique_ptr<LocalNet> net;
    std::unique_ptr<TLink> link;
    std::unique_ptr<QMdiArea> area;
    QTemporaryDir dir;
};

// QSKIP here skips the whole program's tests, since they all need this set-up.
void TstToolsLocal::initTestCase()
{
    if (!LocalNet::available())
        QSKIP("needs root, /dev/net/tun and ip netns");
    TTermSettings::setGlobalPath(QStringLiteral(SETTINGS_PATH));
    net.reset(new LocalNet);
    QVERIFY(net->start(QStringLiteral(EMULATOR_PATH), QStringLiteral(BRIDGE_PATH), QStringLiteral(SETTINGS_PATH),
                       {QStringLiteral("--trace-rate"), QStringLiteral("50"), QStringLiteral("--trace-size"),
                        QStringLiteral("300")}));
    TLinkCfg cfg;
    // Fills every setting first; only the kind of link and the port name are then changed.
    linkCfgDefaults(&cfg);
    cfg.kind = LinkKindLocal;
    strToField(net->pty(), cfg.portName, sizeof cfg.portName);
    link.reset(new TLink(nullptr, ModeService, &cfg));
    area.reset(new QMdiArea);
    QTRY_VERIFY_WITH_TIMEOUT(link->isConnected(), StateWaitMs);
}

void TstToolsLocal::cleanupTestCase()
{
    // The area goes first because its windows use the link, and the link goes before the net it
    // talks through.
    area.reset();
    link.reset();
    net.reset();
}

void TstToolsLocal::scopeMeasuresTheGenerator()
{
    auto *w = new WDevOscilloscope(nullptr, 26 | (2 << 16), link.get());
    area->addSubWindow(w);
    QPushButton *start = childWithText<QPushButton>(w, QStringLiteral("Старт"));
    // The link was already up in initTestCase, but the window may enable its button a little
    // later, and a click on a disabled button does nothing.
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), StateWaitMs);
    start->click();
    childWithText<QGroupBox>(w, QStringLiteral("Генератор"))->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(std::fabs(scopeRms(w) - 350.07) < 1.0, StateWaitMs);
    // The link outlives this window and serves the next test, so the window lets go of it before
    // it is deleted.
    w->detach();
    delete w;
}

void TstToolsLocal::traceCapture()
{
    auto *w = new WDevTrace(nullptr, 27, link.get());
    area->addSubWindow(w);
    const QString radio = QString::fromUtf8("Радио");
    childWithText<QCheckBox>(w, radio + " (TX)")->setChecked(true);
    childWithText<QCheckBox>(w, QStringLiteral("LAN (RX)"))->setChecked(true);
    childWithText<QCheckBox>(w, QStringLiteral("LAN (TX)"))->setChecked(true);
    childWithText<QCheckBox>(w, QStringLiteral("Дисплей"))->setChecked(true);
    const QString path = dir.filePath(QStringLiteral("local.pcap"));
    DialogAnswers answers({path});
    childWithText<QCheckBox>(w, QStringLiteral("Файл"))->setChecked(true);
    QPushButton *start = childWithText<QPushButton>(w, QStringLiteral("Старт"));
    QTRY_VERIFY_WITH_TIMEOUT(start->isEnabled(), StateWaitMs);
    start->click();
    QTextEdit *display = w->findChild<QTextEdit *>();
    QTRY_VERIFY_WITH_TIMEOUT(display->toPlainText().count(QStringLiteral("LAN Tx=>")) >= 20, StateWaitMs);
    QVERIFY(display->toPlainText().contains(QStringLiteral("Port Tx=>")));
    // The button is a toggle, so a second click stops the trace, and stopping takes "Файл" back.
    start->click();
    QVERIFY(!childWithText<QCheckBox>(w, QStringLiteral("Файл"))->isChecked());

    // Whole, valid Ethernet frames in the order the controller numbered them.
    int linkType = -1;
    QString error;
    const QVector<PcapRecord> records = readPcap(path, &linkType, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(linkType, DLT_EN10MB);
    QVERIFY(records.size() >= 40);
    // Below any quint32 value, so a first frame numbered 0 passes too.
    qint64 last = -1;
    for (const PcapRecord &r : records) {
        QCOMPARE(r.data.size(), 300);
        QVERIFY(ipv4FrameOk(r.data));
        // Byte 23 is the IPv4 protocol field: 14 bytes of Ethernet header plus offset 9. Value 6
        // is TCP with a 20-byte header; otherwise the 8 bytes of UDP are taken.
        const int l4 = r.data[23] == 6 ? 20 : 8;
        // The headers before TCP or UDP take 14 + 20 = 34 bytes, so the number starts at byte 54
        // for TCP and at 42 for UDP.
        const qint64 number = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(r.data.constData()) + 34 + l4);
        // Numbers may leave gaps, since frames of other channels are not in the file, but they
        // must not repeat or go back.
        QVERIFY(number > last);
        last = number;
    }
    w->detach();
    delete w;
}

QTEST_MAIN(TstToolsLocal)
#include "tst_tools_local.moc"
