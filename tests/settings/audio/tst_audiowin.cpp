// The codec windows without a controller: defaults by port mode word, load
// and store of their records, the coupling of their widgets, and the trial
// state when the link refuses or the button is off.

#include "device/tdevcfg.h"
#include "link/tlink.h"
#include "settings/audio/wcodecoutform.h"
#include "settings/audio/wdevcodecinp.h"
#include "settings/audio/wdevcodecinpagc.h"
#include "settings/audio/wdevcodecinppga.h"
#include "settings/audio/wdevcodecout.h"
#include "settings/audio/wdevcodecouth.h"
#include "settings/audio/wdevcodecreg.h"
#include "settings/audio/wdevdecoder.h"
#include "settings/audio/wdevencoder.h"
#include "settings/audio/wdevrecorder.h"
#include "settings/common/mycombobox.h"
#include "source/accessmode.h"
#include "source/audio/codecvalues.h"
#include "tests/harness/patience.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {
// Copies the bytes, so a result taken before a later save stays as it was and does not follow the
// record.
QByteArray raw(const void *p, int n) { return QByteArray(static_cast<const char *>(p), n); }

// Packs a window id: the kind in the low 16 bits, the zero-based port above them. The shift binds
// tighter than the bitwise or, so portId(14, 1) is 0x1000E, the first output window of the port
// titled 2.
int portId(int kind, int port) { return kind | port << 16; }
} // namespace

// The windows work on records in local memory, with either a null link or a TLink that is never
// opened, so a trial here can only be marked and offered, not carried out. A window built with
// ModeDefaults puts the defaults into its record without a save call; the others load the record
// and change it on save, apart from the corrections some make while loading.
class TstAudioWin : public QObject
{
    Q_OBJECT
private slots:
    void codecRegDefaults();
    void codecRegFields();
    // QtTest calls the slot with the _data suffix first to fill the table, then the test of the
    // same name once for each row.
    void outputPortModeOnlyOnReset_data();
    void outputPortModeOnlyOnReset();
    void outputLoadAndStore();
    void outputAmplifierFollows();
    void recorderStores();
    void inputDefaultsKeepForeignBits();
    void inputPortModeOnlyOnReset();
    void inputAgcPageFollowsAmplifier();
    void inputSpinSnaps();
    void inputRegistersOfPort();
    void agcPageReadouts();
    void uncheckedTrialMarksNothing();
    void refusedTrialRetriedAndLoggedOnce();
    void trialWaitsForTheLastChange();
    void linkCloseDropsPending();
    void encoderVoxByPortMode_data();
    void encoderVoxByPortMode();
    void encoderPacketLimit_data();
    void encoderPacketLimit();
    void encoderRateChoice();
    void encoderLevelCoupling();
    void encoderHiddenFieldsKept();
    void decoderRecord_data();
    void decoderRecord();
};

void TstAudioWin::codecRegDefaults()
{
    // The 0x55 filling makes a byte that the defaults pass over show up in the comparison. The
    // record is 20 pairs of register number and value: "0180" is register 1 with 0x80, "6500" is
    // register 101 with 0.
    TCodecRegsCfg rec;
    std::memset(&rec, 0x55, sizeof(rec));
    delete new WDevCodecReg(nullptr, 11, &rec, ModeDefaults);
    QCOMPARE(raw(&rec, 40).toHex(), QByteArray("0000018002006500660204"
                                                "2c057c06740b0103a3070a08c009000c5025e0260628802a4a2b002c00"));
}

void TstAudioWin::codecRegFields()
{
    // Field i shows the value byte of pair i, which is raw[2 * i + 1]: field 10 reads raw[21].
    // Fields 0 and 1 stay locked even in ModeService.
    TCodecRegsCfg rec = {};
    rec.raw[21] = 0x0A;
    rec.raw[1] = 0x33;
    WDevCodecReg w(nullptr, 11, &rec, ModeService);
    QCOMPARE(w.field(10)->text(), QStringLiteral("0A"));
    QCOMPARE(w.field(0)->text(), QStringLiteral("33"));
    QVERIFY(!w.field(0)->isEnabled());
    QVERIFY(!w.field(1)->isEnabled());
    // Input is hexadecimal in either case: a single digit gives 0x07, an empty field is stored as
    // 0, and neither makes save() fail.
    w.field(2)->setText(QStringLiteral("7"));
    w.field(3)->clear();
    w.field(4)->setText(QStringLiteral("fe"));
    QVERIFY(w.save(&rec));
    QCOMPARE(int(rec.raw[5]), 0x07);
    QCOMPARE(int(rec.raw[7]), 0);
    QCOMPARE(int(rec.raw[9]), 0xFE);
    // The number byte of pair 3 was loaded as 0 and comes back as 101: saving writes the register
    // numbers itself and does not take them from the record.
    QCOMPARE(int(rec.raw[6]), 101);
    // The reset reaches the locked fields too: they now show 00 and 80, the values of the first
    // two pairs in codecRegDefaults.
    w.slDefault();
    QCOMPARE(w.field(0)->text(), QStringLiteral("00"));
    QCOMPARE(w.field(1)->text(), QStringLiteral("80"));
}

void TstAudioWin::outputPortModeOnlyOnReset_data()
{
    // The low byte of the word selects the port mode and the high byte carries a number that goes
    // with it, so 0x0602 and 0x0003 differ in both.
    QTest::addColumn<bool>("second");
    QTest::addColumn<int>("word");
    QTest::newRow("first, mic") << false << 0x0105;
    QTest::newRow("second, mic") << true << 0x0105;
    QTest::newRow("first, dm") << false << 0x0602;
    QTest::newRow("second, panel") << true << 0x0003;
}

void TstAudioWin::outputPortModeOnlyOnReset()
{
    QFETCH(bool, second);
    QFETCH(int, word);
    TCodecOutCfg rec = {};
    // WDevCodecOutH derives from WDevCodecOut, so one pointer serves both rows; kind 14 is the
    // first output and 15 the second. The window must also stand a null link.
    std::unique_ptr<WDevCodecOut> w(second ? new WDevCodecOutH(nullptr, portId(15, 1), nullptr, &rec, ModeUser)
                                           : new WDevCodecOut(nullptr, portId(14, 1), nullptr, &rec, ModeUser));
    // A copy of the loaded state: a new port mode word is only remembered by setPortMode() and
    // must not touch values the user may already have edited. The reset below is what applies it.
    const Codec::OutValues loaded = w->form()->values();
    w->setPortMode(quint16(word));
    QVERIFY(w->form()->values() == loaded);
    w->slDefault();
    // The expected values come from the same functions that define the defaults, so this checks
    // that the right one is called with the right word, not the figures in it.
    const Codec::OutValues want = second ? Codec::output2Defaults(quint16(word)) : Codec::output1Defaults(quint16(word));
    QVERIFY(w->form()->values() == want);
    QCOMPARE(w->form()->sourceGroup(0)->isChecked(), want.routed[0]);
    QCOMPARE(w->form()->readout(0)->text(), WCodecOutForm::attenuationText(want.code[0]));
    // Port 2's titles name port 2 first.
    QCOMPARE(w->form()->sourceGroup(0)->title(), QStringLiteral("Порт 2 Вых."));
    QCOMPARE(w->form()->sourceGroup(3)->title(), QStringLiteral("Порт 1 Вх."));
}

void TstAudioWin::outputLoadAndStore()
{
    TCodecOutCfg rec;
    // In a source's value byte b7 switches it on and b6-b0 hold the attenuation code. 0x7F is off
    // with code 127, beyond the last code 118, and so reads as disconnected; 0x80 | 24 is on at
    // half a dB per code, -12. The last byte, 0xA8, has the gain in its upper nibble: 10 is
    // brought down to 9.
    const quint8 stored[10] = {1, 0x7F, 2, 0x80 | 24, 3, 118, 4, 37, 5, 0xA8};
    std::memcpy(rec.raw, stored, 10);
    WDevCodecOut w(nullptr, portId(14, 0), nullptr, &rec, ModeUser);
    WCodecOutForm *f = w.form();
    QCOMPARE(f->readout(0)->text(), QStringLiteral("Откл."));
    QCOMPARE(f->readout(1)->text(), QStringLiteral("-12"));
    QCOMPARE(f->readout(3)->text(), QStringLiteral("-18.5"));
    QVERIFY(f->sourceGroup(1)->isChecked());
    QVERIFY(!f->ampGroup()->isChecked()); // b3 set, b0 clear
    QCOMPARE(f->ampSpin()->value(), 9);   // nibble 10
    // Unchecking a source keeps its code.
    f->sourceGroup(1)->setChecked(false);
    w.slSave();
    // The made-up register numbers 1 to 5 are replaced by the port's own. Code 127 is stored as
    // the limit 118, pair 1 loses only b7 and keeps 24, and the amplifier byte becomes 0x90: gain
    // 9, with the stray b3 cleared.
    const quint8 want[10] = {82, 118, 81, 24, 85, 118, 84, 37, 86, 0x90};
    QCOMPARE(raw(rec.raw, 10), raw(want, 10));
    // The scale is not linear to its end: half a dB per code would give -52 at 104, while the
    // readout says -52.2.
    f->sourceDial(2)->setValue(104);
    QCOMPARE(f->readout(2)->text(), QStringLiteral("-52.2"));
}

void TstAudioWin::outputAmplifierFollows()
{
    // The coupling runs both ways. The second value differs from the first, so the last check
    // cannot pass on what the dial already held.
    TCodecOutCfg rec = {};
    WDevCodecOut w(nullptr, portId(14, 0), nullptr, &rec, ModeUser);
    w.form()->ampDial()->setValue(7);
    QCOMPARE(w.form()->ampSpin()->value(), 7);
    w.form()->ampSpin()->setValue(3);
    QCOMPARE(w.form()->ampDial()->value(), 3);
}

void TstAudioWin::recorderStores()
{
    // An array keeps the two records adjacent, so 20 bytes from its start cover both. The first
    // five pairs are the recorder's (registers 60, 61, 63, 64, 65), with each source at 0x98: on,
    // code 24. The companion gets registers 67, 68, 70, 71 and 72 with zeros.
    TCodecOutCfg rec[2];
    std::memset(rec, 0xCC, sizeof(rec));
    delete new WDevRecorder(nullptr, 18, nullptr, &rec[0], &rec[1], ModeDefaults);
    QCOMPARE(raw(rec, 20).toHex(), QByteArray("3c983d983f9840984109" "43004400460047004800"));
    // Loaded and saved: the companion is written again whatever it held.
    rec[0].raw[1] = 0x80 | 4;
    std::memset(&rec[1], 0x11, sizeof(rec[1]));
    WDevRecorder w(nullptr, 18, nullptr, &rec[0], &rec[1], ModeUser);
    QCOMPARE(w.form()->readout(0)->text(), QStringLiteral("-2"));
    QCOMPARE(w.form()->sourceGroup(2)->title(), QStringLiteral("Порт 2 Вх."));
    w.slSave();
    QCOMPARE(raw(rec, 20).toHex(), QByteArray("3c843d983f9840984109" "43004400460047004800"));
}

void TstAudioWin::inputDefaultsKeepForeignBits()
{
    // Bits no widget owns (pair 0 b1-b0, pair 3 b0, pair 5 and 6 b6-b5 and
    // b1-b0, pair 8 b3-b0) survive the defaults.
    TCodecInpCfg rec = {};
    // Ones are put just where no widget owns the bit, so a store that rebuilds a byte from the
    // widgets alone would lose them.
    rec.raw[1] = 0x03;
    rec.raw[7] = 0x01;
    rec.raw[11] = 0x63;
    rec.raw[13] = 0x21;
    rec.raw[17] = 0x0F;
    delete new WDevCodecInp(nullptr, portId(13, 1), nullptr, &rec, ModeDefaults);
    // Kept bits and widget bits add up: 0x03 with level 15 in b6-b3 (0x78) gives 0x7B, 0x63 and
    // 0x21 gain b7 and b4 (0x90) to become 0xF3 and 0xB1, and 0x0F gains 0x20. The even bytes are
    // the register numbers of port index 1.
    const quint8 want[18] = {22, 0x7B, 18, 0xFF, 16, 0x80, 30, 0x81, 31, 0xAA,
                             105, 0xF3, 106, 0xB1, 35, 0x44, 29, 0x2F};
    QCOMPARE(raw(&rec, 18).toHex(), raw(want, 18).toHex());
}

void TstAudioWin::inputPortModeOnlyOnReset()
{
    TCodecInpCfg rec = {};
    WDevCodecInp w(nullptr, portId(13, 0), nullptr, &rec, ModeUser);
    const Codec::GainValues loaded = w.gainPage()->values();
    w.setPortMode(0x0105);
    QVERIFY(w.gainPage()->values() == loaded);
    w.slDefault();
    QVERIFY(w.gainPage()->values() == Codec::gainPreset(0x0105));
    // A literal beside the preset comparison: it ties the shown value to a figure, which comparing
    // against the same preset function cannot do.
    QCOMPARE(w.gainPage()->spin(2)->value(), 19.0);
    QCOMPARE(w.tabWidget()->tabText(0), QStringLiteral("Вход"));
    QCOMPARE(w.tabWidget()->tabText(1), QStringLiteral("АРУ"));
}

void TstAudioWin::inputAgcPageFollowsAmplifier()
{
    // The AGC page is usable only with both the amplifier (box 3) and the AGC (box 4) on. The
    // manual gain, dial 2, is its opposite within an amplifier that is on: the AGC takes it over.
    // With the amplifier off, all of them are locked, box 4 included.
    TCodecInpCfg rec = {};
    rec.raw[1] = 0x04;  // amplifier on
    rec.raw[17] = 0x80; // AGC on
    WDevCodecInp w(nullptr, portId(13, 0), nullptr, &rec, ModeUser);
    WDevCodecInpPga *g = w.gainPage();
    QVERIFY(w.agcPage()->isEnabled());
    QVERIFY(!g->dial(2)->isEnabled());
    QVERIFY(g->dial(3)->isEnabled() && g->dial(4)->isEnabled() && g->box(5)->isEnabled());
    g->box(4)->setChecked(false);
    QVERIFY(!w.agcPage()->isEnabled());
    QVERIFY(g->dial(2)->isEnabled());
    QVERIFY(!g->box(5)->isEnabled());
    g->box(4)->setChecked(true);
    QVERIFY(w.agcPage()->isEnabled());
    g->box(3)->setChecked(false);
    QVERIFY(!w.agcPage()->isEnabled());
    QVERIFY(!g->box(4)->isEnabled());
    QVERIFY(!g->dial(2)->isEnabled() && !g->dial(3)->isEnabled() && !g->box(5)->isEnabled());
    w.slSave();
    // One box writes two bits of opposite sense: switching the amplifier off sets b7 of pair 2 and
    // clears b2 of pair 0.
    QCOMPARE(rec.raw[5] & 0x80, 0x80);
    QCOMPARE(rec.raw[1] & 0x04, 0);
}

void TstAudioWin::inputSpinSnaps()
{
    TCodecInpCfg rec = {};
    WDevCodecInp w(nullptr, portId(13, 0), nullptr, &rec, ModeUser);
    WDevCodecInpPga *g = w.gainPage();
    g->dial(0)->setValue(0);
    // The dial has steps of 1.5 dB, so -5 falls to position 3, and the dial's move writes its
    // exact value -4.5 back into the spin box.
    g->spin(0)->setValue(-5);
    QCOMPARE(g->dial(0)->value(), 3);
    QCOMPARE(g->spin(0)->value(), -4.5);
    // The dial already stands at 3, so this time it does not move, nothing is written back and the
    // spin box keeps the typed -5.0.
    g->spin(0)->setValue(-5);
    QCOMPARE(g->dial(0)->value(), 3);
    QCOMPARE(g->spin(0)->value(), -5.0);
    // The levels here are unevenly spaced: -9 goes to -10 with a step of 2, while one step down
    // from -17 must reach the next level, -20. At the top, -5.5, stepping up changes nothing.
    g->spin(3)->setValue(-9);
    QCOMPARE(g->spin(3)->value(), -10.0);
    QCOMPARE(g->spin(3)->singleStep(), 2.0);
    QCOMPARE(g->dial(3)->value(), 2);
    g->spin(3)->setValue(-17);
    g->spin(3)->stepDown();
    QCOMPARE(g->spin(3)->value(), -20.0);
    g->spin(3)->setValue(-5.5);
    g->spin(3)->stepUp();
    QCOMPARE(g->spin(3)->value(), -5.5);
}

void TstAudioWin::inputRegistersOfPort()
{
    // Foreign register numbers give way to the port's own on the next save.
    TCodecInpCfg rec;
    std::memset(&rec, 0xEE, sizeof(rec));
    WDevCodecInp w(nullptr, portId(13, 0), nullptr, &rec, ModeUser);
    w.slSave();
    // Number bytes stand at the even offsets, one for each of the nine pairs.
    const quint8 regs[9] = {19, 17, 15, 27, 28, 103, 104, 34, 26};
    for (int i = 0; i < 9; ++i)
        QCOMPARE(rec.raw[2 * i], regs[i]);
    TCodecInpCfg other;
    std::memset(&other, 0xEE, sizeof(other));
    // Port index 2 has no input registers of its own here, so fillRegs() must leave the number
    // byte as it found it.
    WDevCodecInp w3(nullptr, portId(13, 2), nullptr, &other, ModeUser);
    w3.fillRegs(&other);
    QCOMPARE(other.raw[0], quint8(0xEE));
}

void TstAudioWin::agcPageReadouts()
{
    TCodecInpCfg rec = {};
    // The rise code sits in b4-b2 of pair 6, so 7 is the highest code it can hold. The top two
    // bits of pair 4 pick the hysteresis box: 0x40 >> 6 is 1, hence box 1 is checked.
    rec.raw[13] = 7 << 2; // rise code 7
    rec.raw[9] = 0x40;    // gate off, hysteresis 2 dB
    WDevCodecInp w(nullptr, portId(13, 0), nullptr, &rec, ModeUser);
    WDevCodecInpAgc *a = w.agcPage();
    QCOMPARE(a->readout(0)->text(), QStringLiteral("4000"));
    QCOMPARE(a->readout(4)->text(), QStringLiteral("Откл."));
    QVERIFY(a->box(1)->isChecked());
    // The boxes exclude each other but may all be off. No choice then means no write, and the two
    // stored bits stay at 1; checking box 0 at the end is what turns them to 0.
    a->box(1)->setChecked(false);
    w.slSave();
    QCOMPARE(rec.raw[9] >> 6, 1); // no box checked: kept
    a->box(3)->setChecked(true);
    a->box(0)->setChecked(true);
    QVERIFY(!a->box(3)->isChecked());
    w.slSave();
    QCOMPARE(rec.raw[9] >> 6, 0);
    QCOMPARE(rec.raw[11] & 0x80, 0x80);
}

void TstAudioWin::uncheckedTrialMarksNothing()
{
    // Without a link the trial button is disabled and unchecked, and a changed dial must then
    // leave neither a mark nor a running wait.
    TCodecOutCfg rec = {};
    WDevCodecOut w(nullptr, portId(14, 0), nullptr, &rec, ModeUser);
    QVERIFY(!w.testButton()->isEnabled());
    w.form()->sourceDial(1)->setValue(40);
    QCOMPARE(w.pending(), 0u);
    QVERIFY(!w.isTrialPending());
}

void TstAudioWin::refusedTrialRetriedAndLoggedOnce()
{
    // A link without a link thread refuses every request.
    TLink link(nullptr, ModeUser, nullptr);
    TCodecInpCfg rec = {};
    WDevCodecInp w(nullptr, portId(13, 0), &link, &rec, ModeUser);
    QSignalSpy log(&w, &WDevCodecInp::sgLog);
    // The link is down, so the test enables the button by hand to get a trial started at all.
    w.testButton()->setEnabled(true);
    w.testButton()->setChecked(true);
    w.gainPage()->dial(2)->setValue(20);
    // pending() has one bit for each register pair; dial 2 belongs to pair 2, so the mask is 4.
    QCOMPARE(w.pending(), 1u << 2);
    QTRY_COMPARE_WITH_TIMEOUT(log.count(), 1, StateWaitMs);
    // Offered again and again, still logged once, the mark kept.
    QTest::qWait(800);
    QCOMPARE(log.count(), 1);
    QCOMPARE(w.pending(), 1u << 2);
    QVERIFY(w.isTrialPending());
    // Unchecking drops it at the next send step.
    w.testButton()->setChecked(false);
    QTRY_COMPARE_WITH_TIMEOUT(w.pending(), 0u, StateWaitMs);
}

// Each change starts the 250 ms wait anew. Time passes here without the
// event loop, so the timer cannot run out between the changes. (A coarse
// timer may end up to 5 % late: 150 ms into 250 ms leave at most 113.)
void TstAudioWin::trialWaitsForTheLastChange()
{
    // As in the refused trial, the link only has to exist; what counts here is the timer, read
    // through a reference to the window's own.
    TLink link(nullptr, ModeUser, nullptr);
    TCodecInpCfg rec = {};
    WDevCodecInp w(nullptr, portId(13, 0), &link, &rec, ModeUser);
    const QTimer &timer = w.trialTimer();
    QVERIFY(timer.isSingleShot());
    QCOMPARE(timer.interval(), 250);
    w.testButton()->setEnabled(true);
    w.testButton()->setChecked(true);
    QVERIFY(!timer.isActive());
    WDevCodecInpPga *g = w.gainPage();
    // The time left right after a change (a slow machine only adds to it).
    const auto change = [&](int dial, int value) {
        // The clock makes up for a slow machine: the time between the restart and the reading is
        // missing from remainingTime(), and adding the elapsed time puts it back. A restarted
        // timer thus gives about 250, and one left running from the previous change at most 113,
        // so the limit of 200 separates them.
        QElapsedTimer clock;
        clock.start();
        g->dial(dial)->setValue(value);
        const int left = timer.remainingTime();
        return left + int(clock.elapsed());
    };
    QVERIFY(change(2, 20) > 200);
    QVERIFY(timer.isActive());
    // Three more changes, 150 ms apart: pair 2, pair 0, pair 2.
    const int changes[][2] = {{2, 21}, {0, 3}, {2, 22}};
    for (const auto &c : changes) {
        QThread::msleep(150);
        QVERIFY(timer.isActive());
        // Shows that the wait really ran down during the sleep; without this a large value after
        // the change would prove nothing.
        QVERIFY2(timer.remainingTime() < 130, qPrintable(QString::number(timer.remainingTime())));
        const int left = change(c[0], c[1]);
        QVERIFY2(left > 200, qPrintable(QString::number(left)));
        QCOMPARE(timer.interval(), 250);
    }
    // Pair 2 was changed three times and pair 0 once, which leaves one mark for each: the mask is
    // 5.
    QCOMPARE(w.pending(), 1u << 2 | 1u << 0);
}

void TstAudioWin::linkCloseDropsPending()
{
    TCodecOutCfg rec = {};
    TLink link(nullptr, ModeUser, nullptr);
    WDevCodecOut w(nullptr, portId(14, 0), &link, &rec, ModeUser);
    w.testButton()->setEnabled(true);
    w.testButton()->setChecked(true);
    // The amplifier byte is pair 4 of the output record, hence bit 4.
    w.form()->ampGroup()->setChecked(true);
    QCOMPARE(w.pending(), 1u << 4);
    // A change of the link state (here: the link object says so).
    QMetaObject::invokeMethod(&link, "sgConnect");
    QVERIFY(!w.testButton()->isChecked());
    QVERIFY(!w.testButton()->isEnabled());
    QCOMPARE(w.pending(), 0u);
    QVERIFY(!w.isTrialPending());
}

void TstAudioWin::encoderVoxByPortMode_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<QString>("vox");
    QTest::addColumn<int>("offLevel");
    // The high byte becomes the off level in the "dm 5" and "io 2" rows, which also switch VOX on;
    // the other two rows have VOX off and an off level of 1.
    QTest::newRow("dm 5") << 0x0502 << QStringLiteral("Включён") << 5;
    QTest::newRow("repeater 0") << 0x0006 << QStringLiteral("Отключён") << 1;
    QTest::newRow("off") << 0x0908 << QStringLiteral("Отключён") << 1;
    QTest::newRow("io 2") << 0x0207 << QStringLiteral("Включён") << 2;
}

void TstAudioWin::encoderVoxByPortMode()
{
    QFETCH(int, word);
    QFETCH(QString, vox);
    QFETCH(int, offLevel);
    TEncoderCfg e = {};
    TEncoderVoxCfg v = {};
    // A stored off level of 29 mV must not hold the on level above 20 mV.
    v.raw[2] = 0xE8; v.raw[3] = 0x03; // on level 31 mV
    v.raw[6] = 0xB3; v.raw[7] = 0x03; // off level 29 mV
    WDevEncoder w(nullptr, portId(16, 0), nullptr, &e, &v, ModeUser);
    QCOMPARE(w.offLevelSpin()->value(), 29);
    w.setPortMode(quint16(word));
    QCOMPARE(w.voxBox()->currentText(), QStringLiteral("Отключён"));
    w.slDefault();
    QCOMPARE(w.voxBox()->currentText(), vox);
    QCOMPARE(w.offLevelSpin()->value(), offLevel);
    // The on level is kept at least 1 mV above the off level. If the reset set it while the off
    // level was still 29, it would be clamped to 30 and not reach 20, so the off level has to come
    // down first.
    QCOMPARE(w.onLevelSpin()->value(), 20);
    QCOMPARE(w.onLevelSpin()->isEnabled(), vox == QStringLiteral("Включён"));
}

void TstAudioWin::encoderPacketLimit_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shownMode");
    QTest::addColumn<int>("shownMs");
    QTest::addColumn<int>("left");
    // The record counts packets of 20 ms. Mode 11 allows three, so a stored 5 becomes 3 and shows
    // 60 ms; mode 10 allows one. Modes 0 and 13 end at 0, but mode 5, which has no item in the
    // box, shows as off while its stored 2 stays.
    QTest::newRow("a-law, 5") << 11 << 5 << QStringLiteral("A-Law 64 кбит/с") << 60 << 3;
    QTest::newRow("off, 2") << 0 << 2 << QStringLiteral("Отключено") << 0 << 0;
    QTest::newRow("128k, 1") << 10 << 1 << QStringLiteral("128 кбит/с") << 20 << 1;
    QTest::newRow("13, 2") << 13 << 2 << QStringLiteral("Отключено") << 0 << 0;
    QTest::newRow("5 (no item), 2") << 5 << 2 << QStringLiteral("Отключено") << 0 << 2;
}

void TstAudioWin::encoderPacketLimit()
{
    QFETCH(int, mode);
    QFETCH(int, stored);
    QFETCH(QString, shownMode);
    QFETCH(int, shownMs);
    QFETCH(int, left);
    TEncoderCfg e = {};
    TEncoderVoxCfg v = {};
    e.raw[2] = quint8(mode);
    e.raw[4] = quint8(stored);
    WDevEncoder w(nullptr, portId(16, 1), nullptr, &e, &v, ModeUser);
    QCOMPARE(w.modeBox()->currentText(), shownMode);
    QCOMPARE(w.packetSpin()->value(), shownMs);
    // Checked without any save: the window corrects the count in the record while it loads.
    QCOMPARE(int(e.raw[4]), left);
}

void TstAudioWin::encoderRateChoice()
{
    TEncoderCfg e = {};
    TEncoderVoxCfg v = {};
    WDevEncoder w(nullptr, portId(16, 0), nullptr, &e, &v, ModeUser);
    QComboBox *c = w.modeBox();
    c->setCurrentIndex(c->findData(11));
    // Setting the index from code does not emit the combo box's activated signal, so the test
    // calls slRate() itself to stand for the user's choice.
    w.slRate(c->currentIndex());
    w.packetSpin()->setValue(60);
    c->setCurrentIndex(c->findData(10));
    w.slRate(c->currentIndex());
    QCOMPARE(w.packetSpin()->value(), 20);
    c->setCurrentIndex(c->findData(11));
    w.slRate(c->currentIndex());
    // Going back to the wider mode lifts the maximum to 60 again, but the value that was cut to 20
    // is not restored.
    QCOMPARE(w.packetSpin()->value(), 20);
    QCOMPARE(w.packetSpin()->maximum(), 60);
}

void TstAudioWin::encoderLevelCoupling()
{
    TEncoderCfg e = {};
    TEncoderVoxCfg v = {};
    WDevEncoder w(nullptr, portId(16, 0), nullptr, &e, &v, ModeUser);
    // Each level bounds the other so that on stays above off: on 30 limits off to 29, and off 10
    // holds on at 11 or more.
    w.onLevelSpin()->setValue(30);
    QCOMPARE(w.offLevelSpin()->maximum(), 29);
    w.offLevelSpin()->setValue(10);
    QCOMPARE(w.onLevelSpin()->minimum(), 11);
    w.onLevelSpin()->setValue(1000);
    w.offLevelSpin()->setValue(1);
    w.save(&e, &v);
    // The ends of the scale: 1000 mV is 32767, and 1 mV is 32.767, stored rounded as 33.
    QCOMPARE(int(v.raw[2] | v.raw[3] << 8), 32767);
    QCOMPARE(int(v.raw[6] | v.raw[7] << 8), 33);
}

void TstAudioWin::encoderHiddenFieldsKept()
{
    TEncoderCfg e = {};
    TEncoderVoxCfg v = {};
    e.raw[0] = 0x04 | 0x01;            // VAD on, and a bit nobody keeps
    e.raw[2] = 12;
    e.raw[4] = 1;
    e.raw[6] = 0x00; e.raw[7] = 0x3F;  // VAD gain 16128
    e.raw[9] = 0x3F;                   // ANC gain 16128
    v.raw[2] = 0x8F; v.raw[3] = 0x02;  // 20 mV
    v.raw[4] = 2;
    v.raw[6] = 33;
    v.raw[8] = 25;
    WDevEncoder w(nullptr, portId(16, 0), nullptr, &e, &v, ModeUser);
    QVERIFY(w.flagBox(0)->isChecked());
    // The window is never shown, so isVisible() would be false for any child; isVisibleTo() asks
    // whether the spin box would appear along with its window.
    QVERIFY(!w.vadGainSpin()->isVisibleTo(&w));
    w.slSave();
    // A hidden spin box still takes part in the save: both gains return as 0x3F00, while the flag
    // byte 0x05 loses its unowned b0. The levels survive the trip through millivolts: 0x028F is
    // 655, shown as 20 mV and stored as 655 again.
    QCOMPARE(raw(e.raw, 10).toHex(), QByteArray("04000c000100003f003f"));
    QCOMPARE(raw(v.raw, 10).toHex(), QByteArray("00008f02020021001900"));
}

void TstAudioWin::decoderRecord_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QByteArray>("afterLoad");
    QTest::addColumn<QByteArray>("afterSave");
    // Flags and length are two words, low byte first. A zero length is replaced by 20 in the
    // record at once; 510 is only shown as 500 and reaches the record, as 0x01F4, on save. Of the
    // flags only b0 is kept. The 0xEE bytes behind must never change.
    QTest::newRow("length 0") << 0 << 0 << 20 << QByteArray("00001400eeee") << QByteArray("00001400eeee");
    QTest::newRow("length 510") << 1 << 510 << 500 << QByteArray("0100fe01eeee") << QByteArray("0100f401eeee");
    QTest::newRow("length 30, stray flags") << 0xFF03 << 30 << 30 << QByteArray("03ff1e00eeee")
                                            << QByteArray("01001e00eeee");
}

void TstAudioWin::decoderRecord()
{
    QFETCH(int, flags);
    QFETCH(int, length);
    QFETCH(int, shown);
    QFETCH(QByteArray, afterLoad);
    QFETCH(QByteArray, afterSave);
    TDecoderCfg d;
    const quint8 init[6] = {quint8(flags), quint8(flags >> 8), quint8(length), quint8(length >> 8), 0xEE, 0xEE};
    std::memcpy(d.raw, init, 6);
    WDevDecoder w(nullptr, portId(17, 3), nullptr, &d, ModeUser);
    QCOMPARE(w.lengthSpin()->value(), shown);
    QCOMPARE(w.modeBox()->currentData().toInt(), flags & 1);
    QCOMPARE(raw(d.raw, 6).toHex(), afterLoad);
    w.slSave();
    QCOMPARE(raw(d.raw, 6).toHex(), afterSave);
}

// QTEST_MAIN supplies main() with the application object that widgets need. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstAudioWin)
#include "tst_audiowin.moc"
