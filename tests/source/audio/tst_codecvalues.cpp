// Codec and encoder records without widgets: presets by port mode word, bit
// layouts, readouts and limits.

#include "source/audio/codecregs.h"
#include "source/audio/codecvalues.h"
#include "source/audio/encodervalues.h"

#include <QtTest>

#include <cstring>

Q_DECLARE_METATYPE(Codec::GainValues)
Q_DECLARE_METATYPE(Codec::OutValues)

namespace {
// Builds an expected record from plain numbers; a non-zero box counts as on. An element that a
// shorter list leaves out is not set here, so give all five dials and six boxes.
Codec::GainValues gain(std::initializer_list<int> dials, std::initializer_list<int> boxes)
{
    Codec::GainValues g;
    std::copy(dials.begin(), dials.end(), g.dial);
    int i = 0;
    for (int b : boxes)
        g.box[i++] = b != 0;
    return g;
}

Codec::OutValues out(bool routed0, int code0, bool amp, int gainDb)
{
    Codec::OutValues o;
    // The three outputs after the first stay unrouted at code 118 in every expected value, so the
    // rows spell out just the first. 118 is the lowest code in attenuationTexts that has no
    // number.
    for (int i = 0; i < 4; ++i) {
        o.routed[i] = false;
        o.code[i] = 118;
    }
    o.routed[0] = routed0;
    o.code[0] = code0;
    o.ampOn = amp;
    o.gain = gainDb;
    return o;
}

// Copies the bytes, so a snapshot taken before a store stays as it was while the record changes.
QByteArray bytes(const quint8 *p, int n) { return QByteArray(reinterpret_cast<const char *>(p), n); }
} // namespace

class TstCodecValues : public QObject
{
    Q_OBJECT
private slots:
    void recordTable();
    void gainPresets_data();
    void gainPresets();
    void outputDefaults_data();
    void outputDefaults();
    void voxDefaults_data();
    void voxDefaults();
    void attenuationTexts_data();
    void attenuationTexts();
    void agcReadouts_data();
    void agcReadouts();
    void targetCodes_data();
    void targetCodes();
    void packetMaxima_data();
    void packetMaxima();
    void millivolts_data();
    void millivolts();
    void gainBitsByPort_data();
    void gainBitsByPort();
    void gainKeepsUntouchedBits();
    void amplifierWritesTwoBits();
    void gainLoadClamps();
    void agcKeepsUntouchedBits();
    void outputRecord();
    void outputLoadClamps();
    void trialPayloadAscending();
};

void TstCodecValues::recordTable()
{
    // The sections lie back to back from 124 to 260, each of its pair count.
    int at = 124;
    // The running offset moves along with the table: a gap or an overlap shows up as a wrong
    // offset at the record after it. The sections add up to 136 bytes, which is 68 pairs.
    for (const CodecRecordDef &d : Codec::records) {
        QCOMPARE(d.offset, at);
        QCOMPARE(d.size, 2 * d.pairs);
        at += d.size;
    }
    QCOMPARE(at, 260);
    QCOMPARE(Codec::inputRegs(2), static_cast<const quint8 *>(nullptr));
    QCOMPARE(Codec::output1Regs(1)[4], quint8(93));
    QCOMPARE(Codec::output2Regs(0)[0], quint8(47));
}

void TstCodecValues::gainPresets_data()
{
    // The low byte of the word picks the port mode and the high byte the model: 0x0502 is mode 2,
    // model 5.
    QTest::addColumn<int>("word");
    QTest::addColumn<Codec::GainValues>("preset");
    const auto off = gain({8, 8, 0, 2, 64}, {0, 0, 0, 0, 0, 0});
    const auto standard = gain({0, 8, 0, 2, 64}, {1, 1, 0, 1, 0, 0});
    const auto single5 = gain({0, 8, 10, 2, 64}, {1, 0, 0, 1, 0, 0});
    // Dial 2 stands at twice the number in the name: 12 for gain6, 8 for gain4, 38 for gain19.
    const auto gain6 = gain({0, 8, 12, 2, 64}, {1, 1, 0, 1, 0, 0});
    const auto gain4 = gain({0, 8, 8, 2, 64}, {1, 1, 0, 1, 0, 0});
    const auto gain19 = gain({0, 8, 38, 2, 64}, {1, 1, 0, 1, 0, 0});
    const auto gain1 = gain({0, 8, 2, 2, 64}, {1, 1, 0, 1, 0, 0});
    // The one preset here that turns on input 2 (box 2) in place of input 1 (box 0), so dial 1
    // goes to 0 and dial 0 rests at 8.
    const auto input2 = gain({8, 0, 0, 2, 64}, {0, 0, 1, 1, 0, 0});
    QTest::newRow("transit") << 0x0701 << standard;
    QTest::newRow("dm 5") << 0x0502 << single5;
    QTest::newRow("dm 6") << 0x0602 << gain6;
    QTest::newRow("dm 1") << 0x0102 << standard;
    QTest::newRow("panel 1") << 0x0103 << gain4;
    QTest::newRow("panel 2") << 0x0203 << gain4;
    QTest::newRow("panel 3") << 0x0303 << standard;
    QTest::newRow("transmitter 1") << 0x0104 << input2;
    QTest::newRow("transmitter 2") << 0x0204 << standard;
    QTest::newRow("mic 1") << 0x0105 << gain19;
    QTest::newRow("mic 2") << 0x0205 << gain19;
    QTest::newRow("mic 3") << 0x0305 << gain1;
    QTest::newRow("mic 4") << 0x0405 << gain4;
    QTest::newRow("mic 0") << 0x0005 << standard;
    QTest::newRow("repeater 4") << 0x0406 << single5;
    QTest::newRow("io 5") << 0x0507 << single5;
    QTest::newRow("io 6") << 0x0607 << gain6;
    QTest::newRow("repeater 255") << 0xFF06 << standard;
    QTest::newRow("apx") << 0x0000 << off;
    QTest::newRow("off") << 0x0908 << off;
    QTest::newRow("test") << 0x007F << off;
}

void TstCodecValues::gainPresets()
{
    QFETCH(int, word);
    QFETCH(Codec::GainValues, preset);
    QVERIFY(Codec::gainPreset(quint16(word)) == preset);
}

void TstCodecValues::outputDefaults_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<Codec::OutValues>("first");
    QTest::addColumn<Codec::OutValues>("second");
    const auto off = out(false, 118, false, 0);
    QTest::newRow("0") << 0x0000 << off << off;
    QTest::newRow("transit") << 0x0001 << out(true, 0, true, 0) << out(true, 4, true, 0);
    QTest::newRow("dm") << 0x0602 << out(true, 0, true, 1) << off;
    QTest::newRow("panel") << 0x0103 << out(true, 4, true, 0) << out(true, 0, true, 0);
    QTest::newRow("transmitter") << 0x0104 << out(true, 0, true, 1) << off;
    // The second output is unrouted here but keeps code 4 instead of 118, so the code has to match
    // even for an output that is off.
    QTest::newRow("mic, model ignored") << 0x0305 << out(true, 4, true, 0) << out(false, 4, false, 0);
    QTest::newRow("repeater") << 0x0006 << out(true, 0, true, 1) << off;
    QTest::newRow("io") << 0x0007 << out(true, 0, true, 1) << off;
    QTest::newRow("off") << 0x0908 << off << off;
    QTest::newRow("test") << 0x007F << off << off;
}

void TstCodecValues::outputDefaults()
{
    QFETCH(int, word);
    QFETCH(Codec::OutValues, first);
    QFETCH(Codec::OutValues, second);
    QVERIFY(Codec::output1Defaults(quint16(word)) == first);
    QVERIFY(Codec::output2Defaults(quint16(word)) == second);
}

void TstCodecValues::voxDefaults_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("offLevel");
    QTest::addColumn<bool>("on");
    // Two things decide: the mode gives the off level, 5 for dm and 2 for transmitter, repeater
    // and io, and the model has to be one that counts. Models 0, 8 and 255 in the rows below fall
    // back to level 1 and off.
    QTest::newRow("dm 5") << 0x0502 << 5 << true;
    QTest::newRow("dm 4") << 0x0402 << 5 << true;
    QTest::newRow("transmitter 1") << 0x0104 << 2 << true;
    QTest::newRow("repeater 3") << 0x0306 << 2 << true;
    QTest::newRow("io 7") << 0x0707 << 2 << true;
    QTest::newRow("io 6") << 0x0607 << 2 << true;
    QTest::newRow("dm 0") << 0x0002 << 1 << false;
    QTest::newRow("dm 8") << 0x0802 << 1 << false;
    QTest::newRow("repeater 255") << 0xFF06 << 1 << false;
    QTest::newRow("mic 1") << 0x0105 << 1 << false;
    QTest::newRow("panel 1") << 0x0103 << 1 << false;
    QTest::newRow("transit") << 0x0101 << 1 << false;
    QTest::newRow("port 6 model 0") << 0x0006 << 1 << false;
    QTest::newRow("off") << 0x0908 << 1 << false;
}

void TstCodecValues::voxDefaults()
{
    QFETCH(int, word);
    QFETCH(int, offLevel);
    QFETCH(bool, on);
    const Encoder::VoxDefaults v = Encoder::voxDefaults(quint16(word));
    QCOMPARE(v.offLevel, offLevel);
    QCOMPARE(v.on, on);
}

void TstCodecValues::attenuationTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // The codes sit around the places where the scale changes. It falls 0.5 per code up to 37, but
    // from 37 to 38 it drops 0.6, so -code / 2 would give -19 where -19.1 is expected. The last
    // codes drop much faster: 116 to 117 is 6.1.
    const int codes[] = {0, 1, 24, 37, 38, 71, 72, 98, 99, 103, 104, 105, 116, 117, 118, 127};
    const char *texts[] = {"0", "-0.5", "-12", "-18.5", "-19.1", "-35.6", "-36.2", "-49.2",
                           "-49.8", "-51.8", "-52.2", "-52.7", "-72.2", "-78.3", "", ""};
    for (int i = 0; i < int(sizeof(codes) / sizeof(codes[0])); ++i)
        QTest::addRow("%d", codes[i]) << codes[i] << QString::fromLatin1(texts[i]);
}

void TstCodecValues::attenuationTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(Codec::attenuationNumber(code), text);
    QCOMPARE(Codec::attenuation(code, nullptr), !text.isEmpty());
}

void TstCodecValues::agcReadouts_data()
{
    QTest::addColumn<int>("dial");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Rise doubles from 50 with each code, 50 * 16 = 800 at code 4, but code 7 reads 4000 and not
    // 6400. Fall still doubles at its last code: 7 * 128 = 896.
    QTest::newRow("rise 0") << 0 << 0 << "50";
    QTest::newRow("rise 4") << 0 << 4 << "800";
    QTest::newRow("rise 6") << 0 << 6 << "3200";
    QTest::newRow("rise 7") << 0 << 7 << "4000";
    QTest::newRow("fall 0") << 1 << 0 << "7";
    QTest::newRow("fall 4") << 1 << 4 << "112";
    QTest::newRow("fall 7") << 1 << 7 << "896";
    QTest::newRow("signal 0") << 2 << 0 << "0";
    QTest::newRow("signal 1") << 2 << 1 << "0.5";
    QTest::newRow("signal 4") << 2 << 4 << "4";
    QTest::newRow("signal 7") << 2 << 7 << "32";
    QTest::newRow("noise 0") << 3 << 0 << "0";
    QTest::newRow("noise 7") << 3 << 7 << "32";
    // From code 8 the rows follow 64 * (code - 7), so 31 gives 64 * 24 = 1536; doubling on from 64
    // would agree no further than code 9.
    QTest::newRow("noise 8") << 3 << 8 << "64";
    QTest::newRow("noise 9") << 3 << 9 << "128";
    QTest::newRow("noise 31") << 3 << 31 << "1536";
    // Code 0 switches the gate off and has no readout. The other rows follow -(28 + 2 * code):
    // code 21 gives -70.
    QTest::newRow("gate off") << 4 << 0 << "";
    QTest::newRow("gate 1") << 4 << 1 << "-30";
    QTest::newRow("gate 21") << 4 << 21 << "-70";
    QTest::newRow("gate 31") << 4 << 31 << "-90";
}

void TstCodecValues::agcReadouts()
{
    QFETCH(int, dial);
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(Codec::agcReadout(dial, code), text);
}

void TstCodecValues::targetCodes_data()
{
    QTest::addColumn<double>("db");
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("step");
    QTest::newRow("-5") << -5.0 << 0 << -5.5 << 2.5;
    QTest::newRow("-5.5") << -5.5 << 0 << -5.5 << 2.5;
    // A target between two levels takes the lower one, not the nearer: -21 goes to -24 although
    // -20 is closer. A target above the highest level, such as -5, gets code 0.
    QTest::newRow("-7") << -7.0 << 1 << -8.0 << 2.0;
    QTest::newRow("-9") << -9.0 << 2 << -10.0 << 2.0;
    QTest::newRow("-10") << -10.0 << 2 << -10.0 << 2.0;
    QTest::newRow("-13") << -13.0 << 4 << -14.0 << 2.0;
    QTest::newRow("-17") << -17.0 << 5 << -17.0 << 3.0;
    QTest::newRow("-19") << -19.0 << 6 << -20.0 << 3.0;
    QTest::newRow("-21") << -21.0 << 7 << -24.0 << 4.0;
    QTest::newRow("-24") << -24.0 << 7 << -24.0 << 4.0;
}

void TstCodecValues::targetCodes()
{
    QFETCH(double, db);
    QFETCH(int, code);
    QFETCH(double, level);
    QFETCH(double, step);
    QCOMPARE(Codec::targetCode(db), code);
    QCOMPARE(Codec::targetLevel(code), level);
    QCOMPARE(Codec::targetStep(code), step);
}

void TstCodecValues::packetMaxima_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("max");
    QTest::newRow("off") << 0 << 0;
    QTest::newRow("1") << 1 << 33;
    QTest::newRow("3") << 3 << 27;
    QTest::newRow("9") << 9 << 10;
    QTest::newRow("128k") << 10 << 1;
    QTest::newRow("a-law") << 11 << 3;
    QTest::newRow("mu-law") << 12 << 3;
    QTest::newRow("13 (no rate)") << 13 << 0;
    QTest::newRow("255") << 255 << 0;
    // Just the low byte selects the mode: 0x010C is read as 12, and 65535 as 255, which has no
    // rate.
    QTest::newRow("high byte ignored") << 0x010C << 3;
    QTest::newRow("65535") << 65535 << 0;
}

void TstCodecValues::packetMaxima()
{
    QFETCH(int, mode);
    QFETCH(int, max);
    QCOMPARE(Encoder::packetMax(mode), max);
}

void TstCodecValues::millivolts_data()
{
    QTest::addColumn<int>("mv");
    QTest::addColumn<int>("field");
    // A field is the level times 32.767, rounded to nearest: 5 mV gives 163.8, stored as 164.
    // Reading back has to round as well, since 655 / 32.767 is 19.99 and cutting it would return
    // 19.
    QTest::newRow("1") << 1 << 33;
    QTest::newRow("2") << 2 << 66;
    QTest::newRow("5") << 5 << 164;
    QTest::newRow("20") << 20 << 655;
    QTest::newRow("1000") << 1000 << 32767;
}

void TstCodecValues::millivolts()
{
    QFETCH(int, mv);
    QFETCH(int, field);
    QCOMPARE(int(Encoder::levelToField(mv)), field);
    QCOMPARE(Encoder::fieldToLevel(quint16(field)), mv);
    // Gain is stored in steps of 128: 126 * 128 = 16128.
    QCOMPARE(int(Encoder::gainToField(126)), 16128);
    QCOMPARE(Encoder::fieldToGain(16128), 126);
    quint8 rec[10] = {};
    Encoder::setField(rec, Encoder::OnLevel, quint16(field));
    QCOMPARE(int(rec[2] | rec[3] << 8), field);
    QCOMPARE(int(Encoder::field(rec, Encoder::OnLevel)), field);
}

void TstCodecValues::gainBitsByPort_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("input2On");
    QTest::addColumn<int>("stored");
    // Each port has its own half of the byte, port index 0 the upper and index 1 the lower, and 15
    // in a half means off. Dial 3 on index 0 gives 0x3F.
    QTest::newRow("port 1 on") << 0 << true << 0x3F;
    QTest::newRow("port 2 on") << 1 << true << 0xF3;
    QTest::newRow("port 1 off") << 0 << false << 0xFF;
    QTest::newRow("port 2 off") << 1 << false << 0xFF;
    QTest::newRow("other port") << 2 << true << 0xFF;
}

void TstCodecValues::gainBitsByPort()
{
    QFETCH(int, port);
    QFETCH(bool, input2On);
    QFETCH(int, stored);
    Codec::GainValues g = Codec::gainPreset(0x0001);
    g.dial[1] = 3;
    g.box[2] = input2On;
    quint8 rec[18] = {};
    Codec::storeGain(g, port, rec);
    QCOMPARE(int(rec[3]), stored);
    const Codec::GainValues back = Codec::loadGain(rec, port);
    QCOMPARE(back.box[2], input2On && port < 2);
    QCOMPARE(back.dial[1], input2On && port < 2 ? 3 : 8);
}

void TstCodecValues::gainKeepsUntouchedBits()
{
    // Bits no widget owns keep what the record held: pair 0 b1-b0, pair 3 b0,
    // pair 8 b3-b0, the AGC page's bits of pair 4, and every other pair.
    quint8 rec[18];
    for (int i = 0; i < 18; ++i)
        rec[i] = quint8(0xA5 ^ (i * 37));
    const QByteArray before = bytes(rec, 18);
    Codec::storeGain(Codec::gainPreset(0x0602), 0, rec);
    // Set bits are those storeGain must leave alone, one mask for the second byte of each pair;
    // the first byte, the register number, must not change at all. 0x00 marks a byte that may
    // change in full.
    const quint8 kept[9] = {0x03, 0x00, 0x00, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x0F};
    for (int p = 0; p < 9; ++p) {
        QCOMPARE(rec[2 * p], quint8(before[2 * p]));
        QCOMPARE(quint8(rec[2 * p + 1] & kept[p]), quint8(quint8(before[2 * p + 1]) & kept[p]));
    }
    QVERIFY(Codec::loadGain(rec, 0) == Codec::gainPreset(0x0602));
}

void TstCodecValues::amplifierWritesTwoBits()
{
    quint8 rec[18] = {};
    Codec::GainValues g = Codec::gainPreset(0x0001);
    g.box[3] = false;
    Codec::storeGain(g, 0, rec);
    // The switch is stored twice with opposite sense: on sets b2 of byte 1 and clears b7 of byte
    // 5. Both have to change together.
    QCOMPARE(rec[1] & 0x04, 0);
    QCOMPARE(rec[5] & 0x80, 0x80);
    g.box[3] = true;
    Codec::storeGain(g, 0, rec);
    QCOMPARE(rec[1] & 0x04, 0x04);
    QCOMPARE(rec[5] & 0x80, 0);
    // Input 1 off stores level code 15 and loads as off with the dial at 8.
    g.box[0] = false;
    g.dial[0] = 2;
    Codec::storeGain(g, 1, rec);
    QCOMPARE((rec[1] >> 3) & 15, 15);
    const Codec::GainValues back = Codec::loadGain(rec, 1);
    QVERIFY(!back.box[0]);
    QCOMPARE(back.dial[0], 8);
}

void TstCodecValues::gainLoadClamps()
{
    quint8 rec[18] = {};
    rec[5] = 0x7F;       // gain code 127
    rec[7] = 0xFE;       // AGC maximum gain 127
    rec[1] = 12 << 3;    // input 1 level code 12
    rec[3] = 0xAF;       // port 1 input 2 code 10
    // Level codes 12 and 10 are past the dial's end but are not 15, so both inputs load as on, at
    // 8. The two 127s are cut to 119.
    const Codec::GainValues g = Codec::loadGain(rec, 0);
    QCOMPARE(g.dial[2], 119);
    QCOMPARE(g.dial[4], 119);
    QCOMPARE(g.dial[0], 8);
    QCOMPARE(g.dial[1], 8);
    QVERIFY(g.box[0]);
    QVERIFY(g.box[2]);
}

void TstCodecValues::agcKeepsUntouchedBits()
{
    quint8 rec[18];
    for (int i = 0; i < 18; ++i)
        rec[i] = quint8(0x5A ^ (i * 11));
    const QByteArray before = bytes(rec, 18);
    Codec::AgcValues a = Codec::agcDefaults();
    // Hysteresis -1 tells storeAgc to keep the two top bits of byte 9 as they are, which is why
    // the mask for pair 4 is 0xC1 and not 0x01.
    a.hysteresis = -1;
    Codec::storeAgc(a, rec);
    // Byte 11 starts as 0x5A ^ 121 = 0x23 with b7 clear, so this shows that storing sets the bit.
    QCOMPARE(rec[11] & 0x80, 0x80);
    QCOMPARE(rec[13] & 0x80, 0x80);
    const quint8 kept[9] = {0xFF, 0xFF, 0xFF, 0xFF, 0xC1, 0x63, 0x63, 0x00, 0xFF};
    for (int p = 0; p < 9; ++p) {
        QCOMPARE(rec[2 * p], quint8(before[2 * p]));
        QCOMPARE(quint8(rec[2 * p + 1] & kept[p]), quint8(quint8(before[2 * p + 1]) & kept[p]));
    }
    Codec::AgcValues back = Codec::loadAgc(rec);
    // Loading reads the real bits, here 0x39 >> 6 = 0, so the loaded values differ from the stored
    // ones until the field is put to -1 again.
    QCOMPARE(back.hysteresis, (quint8(before[9]) >> 6) & 3);
    back.hysteresis = -1;
    QVERIFY(back == a);
    a.hysteresis = 3;
    Codec::storeAgc(a, rec);
    QCOMPARE(rec[9] >> 6, 3);
}

void TstCodecValues::outputRecord()
{
    quint8 rec[10];
    std::memset(rec, 0xEE, sizeof(rec));
    Codec::OutValues o = Codec::output1Defaults(0x0002);
    o.routed[2] = true;
    o.code[2] = 37;
    Codec::storeOut(o, Codec::output1Regs(1), rec);
    // Pairs of register number and value. In the first four values b7 is the routing and the low
    // seven bits the code; in the last, 0x19 is gain 1 in the upper half plus b3 and b0 for the
    // amplifier.
    const quint8 want[10] = {92, 0x80, 91, 118, 89, 0x80 | 37, 88, 118, 93, 0x19};
    QCOMPARE(bytes(rec, 10), bytes(want, 10));
    QVERIFY(Codec::loadOut(rec) == o);
    // A port other than 1 and 2 leaves the register numbers 0.
    Codec::storeOut(o, Codec::output1Regs(5), rec);
    QCOMPARE(int(rec[0]) + rec[2] + rec[4] + rec[6] + rec[8], 0);
}

void TstCodecValues::outputLoadClamps()
{
    // Codes 127 and 119 are cut to 118 while b7 still decides the routing; 0xF8 holds gain 15, cut
    // to 9.
    const quint8 rec[10] = {0, 0x7F, 0, 0x80 | 119, 0, 0, 0, 0, 0, 0xF8};
    const Codec::OutValues o = Codec::loadOut(rec);
    QCOMPARE(o.code[0], 118);
    QCOMPARE(o.code[1], 118);
    QVERIFY(o.routed[1]);
    QVERIFY(!o.ampOn); // b3 set, b0 clear
    QCOMPARE(o.gain, 9);
    quint8 again[10];
    Codec::storeOut(o, Codec::recorderRegs, again);
    // Storing clears both amplifier bits, so the half-set state loaded above does not come back.
    QCOMPARE(again[9] & 0x09, 0);
}

void TstCodecValues::trialPayloadAscending()
{
    quint8 rec[18];
    for (int i = 0; i < 18; ++i)
        rec[i] = quint8(i);
    // Bit p of the mask picks pair p, and the pairs come out in ascending order: bits 2 and 8 give
    // bytes 4, 5, 16 and 17. With five pairs, bit 8 lies past the end and gives nothing.
    QCOMPARE(Codec::trialPayload(rec, 9, (1u << 8) | (1u << 2)), QByteArray::fromHex("04051011"));
    QCOMPARE(Codec::trialPayload(rec, 9, 0), QByteArray());
    QCOMPARE(Codec::trialPayload(rec, 5, 1u << 8), QByteArray());
}

QTEST_APPLESS_MAIN(TstCodecValues)
#include "tst_codecvalues.moc"
