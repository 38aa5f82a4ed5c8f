// The live trial of the codec windows through the real link on loopback to
// the controller emulator: what reaches the codec, when the button is
// usable, and what a lost link does.

#include "tests/harness/emutest.h"
#include "tests/harness/linktestutil.h"

#include "device/tdevcfg.h"
#include "settings/audio/wcodecoutform.h"
#include "settings/audio/wdevcodecinp.h"
#include "settings/audio/wdevcodecinppga.h"
#include "settings/audio/wdevcodecout.h"
#include "settings/audio/wdevrecorder.h"
#include "source/accessmode.h"
#include "source/termsettings.h"

#include <QCheckBox>
#include <QDial>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <memory>

class TstAudioTrial : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TTermSettings::setGlobalPath(QStringLiteral(SETTINGS_PATH)); }
    // Every trial runs against an emulator of its own, over a link that is up.
    void init()
    {
        emu.reset(new EmuProcess);
        link.reset(new TLink(nullptr, ModeUser, nullptr));
        QVERIFY(connectLink());
    }
    void cleanup()
    {
        link.reset();
        emu.reset();
        QCOMPARE(EmuProcess::takeBadExits(), 0);
    }
    void inputChangesFoldIntoOneRequest();
    void amplifierSendsBothPairs();
    void outputAmplifierKnobs();
    void recorderSendsWholeRecord();
    void linkLossUnchecks();

private:
    bool connectLink()
    {
        if (!emu->start())
            return false;
        LogSink log(link.get());
        link->open(remoteCfg(emu->port));
        // Up, and the stream channel too. Every change of the link state
        // unchecks the trial button, so the windows opened after this must
        // hear of none still on its way: the coming up has been heard here
        // (the stream channel's line, put after it, comes after it too).
        const bool up = QTest::qWaitFor(
            [&] {
                return link->isConnected() && log.connects >= 1
                       && log.has(QStringLiteral("RTP->Открыто соединение"));
            },
            StateWaitMs);
        if (!up)
            qWarning("link %s; log:\n%s", link->isConnected() ? "up" : "down", qPrintable(log.lines.join(QLatin1Char('\n'))));
        return up;
    }

    std::unique_ptr<EmuProcess> emu;
    std::unique_ptr<TLink> link;
};

void TstAudioTrial::inputChangesFoldIntoOneRequest()
{
    TCodecInpCfg rec = {};
    WDevCodecInp w(nullptr, 13, link.get(), &rec, ModeUser);
    QVERIFY(w.testButton()->isEnabled());
    QVERIFY(!w.testButton()->isChecked());
    w.testButton()->setChecked(true);
    // Several changes of two pairs over 200 ms, the later pair first (the
    // event loop does not run in between: the trial timer cannot run out).
    WDevCodecInpPga *g = w.gainPage();
    g->dial(3)->setValue(5);  // AGC target level: pair 8
    QThread::msleep(100);
    g->dial(0)->setValue(2);  // input 1 level: pair 0
    QThread::msleep(100);
    g->dial(0)->setValue(4);
    QString line;
    QVERIFY(emu->waitLine(QStringLiteral("codec "), StateWaitMs, &line));
    // Pair 0 (register 19): level 4 in b6-b3; pair 8 (register 26): code 5 in b6-b4.
    QCOMPARE(line, QStringLiteral("codec 19=%1 26=%2")
                       .arg((4 << 3) | (rec.raw[1] & 0x87), 2, 16, QLatin1Char('0'))
                       .arg(0x50 | (rec.raw[17] & 0x8F), 2, 16, QLatin1Char('0')));
    QTRY_COMPARE_WITH_TIMEOUT(w.pending(), 0u, StateWaitMs);
    QVERIFY(!emu->waitLine(QStringLiteral("codec "), 700));
    // The record itself is untouched by a trial.
    QCOMPARE(int(rec.raw[0]), 0);
    // Nothing is marked while the button is off.
    w.testButton()->setChecked(false);
    g->dial(0)->setValue(6);
    QCOMPARE(w.pending(), 0u);
    w.testButton()->setChecked(true);
    QVERIFY(!emu->waitLine(QStringLiteral("codec "), 500));
    // The next run sends only what changed since the last request, once.
    g->dial(0)->setValue(7);
    QVERIFY(emu->waitLine(QStringLiteral("codec "), StateWaitMs, &line));
    QCOMPARE(line, QStringLiteral("codec 19=%1").arg((7 << 3) | (rec.raw[1] & 0x87), 2, 16, QLatin1Char('0')));
    QVERIFY(!emu->waitLine(QStringLiteral("codec "), 700));
}

void TstAudioTrial::amplifierSendsBothPairs()
{
    // The amplifier box writes b2 of pair 0 and b7 of pair 2: both go.
    TCodecInpCfg rec = {};
    WDevCodecInp w(nullptr, 1 << 16 | 13, link.get(), &rec, ModeUser);
    w.testButton()->setChecked(true);
    w.gainPage()->box(3)->setChecked(!w.gainPage()->box(3)->isChecked());
    QString line;
    QVERIFY(emu->waitLine(QStringLiteral("codec "), StateWaitMs, &line));
    QVERIFY2(line.startsWith(QStringLiteral("codec 22=")) && line.contains(QStringLiteral(" 16=")), qPrintable(line));
    QCOMPARE(line.count(QLatin1Char('=')), 2);
}

void TstAudioTrial::outputAmplifierKnobs()
{
    TCodecOutCfg rec = {};
    WDevCodecOut w(nullptr, 14, link.get(), &rec, ModeUser);
    w.testButton()->setChecked(true);
    w.form()->ampSpin()->setValue(5);
    w.form()->sourceGroup(2)->setChecked(true);
    QString line;
    QVERIFY(emu->waitLine(QStringLiteral("codec "), StateWaitMs, &line));
    QCOMPARE(line, QStringLiteral("codec 85=80 86=50"));
    QVERIFY(emu->command(QStringLiteral("codec")));
    QVERIFY(emu->waitLine(QStringLiteral("codec-regs"), StateWaitMs, &line));
    QCOMPARE(line, QStringLiteral("codec-regs 85=80 86=50"));
}

void TstAudioTrial::recorderSendsWholeRecord()
{
    TCodecOutCfg rec[2] = {};
    WDevRecorder w(nullptr, 18, link.get(), &rec[0], &rec[1], ModeUser);
    w.testButton()->setChecked(true);
    w.form()->ampDial()->setValue(2);
    QString line;
    QVERIFY(emu->waitLine(QStringLiteral("recorder"), StateWaitMs, &line));
    // Loaded from an empty record: every source off; amplifier off, gain 2.
    QCOMPARE(line, QStringLiteral("recorder 60=00 61=00 63=00 64=00 65=20"));
    QTRY_COMPARE_WITH_TIMEOUT(w.pending(), 0u, StateWaitMs);
}

void TstAudioTrial::linkLossUnchecks()
{
    TCodecOutCfg rec = {};
    WDevCodecOut w(nullptr, 14, link.get(), &rec, ModeUser);
    w.testButton()->setChecked(true);
    QVERIFY(emu->command(QStringLiteral("close")));
    QTRY_VERIFY_WITH_TIMEOUT(!w.testButton()->isEnabled(), StateWaitMs);
    QVERIFY(!w.testButton()->isChecked());
    QCOMPARE(w.pending(), 0u);
    // The link comes back by itself: usable again, unchecked.
    QTRY_VERIFY_WITH_TIMEOUT(w.testButton()->isEnabled(), StateWaitMs);
    QVERIFY(!w.testButton()->isChecked());
}

QTEST_MAIN(TstAudioTrial)
#include "tst_audiotrial.moc"
