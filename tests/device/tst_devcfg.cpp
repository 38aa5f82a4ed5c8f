/*
 * Checks the byte layout of the 7200-byte device configuration record and the comparison that
 * decides whether two records mean the same. The layout tests turn the pointers handed out by the
 * section accessors into byte offsets and hold them against fixed numbers, so a change of packing
 * or order shows at once. The comparison test is table driven: a row carries an edit as a
 * function, and the test fills a record, copies it, applies the edit to the copy and asks for the
 * verdict in both directions. Records live no longer than the test function that makes them, so
 * the tests can run in any order.
 */
#include "device/tdevcfg.h"

#include "device/tcfgmeaning.h"
#include "source/math/fields.h"
#include "source/math/tbyteorder.h"
#include "source/math/txtea.h"
#include "source/termsettings.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <new>

namespace {

// The pointer p must point into the record cfg, because subtracting byte pointers has a meaning
// only inside one object. The result then lies within the 7200 bytes and fits an int.
int offsetIn(const TDevCfg *cfg, const void *p)
{
    return int(static_cast<const quint8 *>(p) - cfg->data());
}

// One set of parameters serves both sides: putAccountText enciphers with it and sameMeaning hands
// it to the comparison. If the two differed, the rows that store an unchanged account text again
// would no longer compare as equal.
const TCipherParams accountKey = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 0x9E3779B9u, 64};

// Writes `text` into a user account field as the account window does: a text
// field with its random filler, enciphered.
void putAccountText(TDevCfg *c, int offset, const QString &text)
{
    // The offset counts from the start of the record, and 32 bytes from there are rewritten. The
    // callers use 6621 and 6653, so the two fields cover 6621 to 6684 and, with the byte at 6620,
    // fill the 65-byte user section.
    quint8 *f = c->data() + offset;
    strToField(text, f, 32);
    TXtea cipher(accountKey.key, accountKey.delta, accountKey.rounds);
    // Enciphers in place, source and target being the same field. It has to follow strToField,
    // because the filler behind the text is enciphered along with it; two stores of one text can
    // therefore differ in their bytes and still mean the same.
    cipher.encrypt(f, f, 32);
}

// An edit of a record, applied to the second of two records that start
// equal, with some filled-in content.
using CfgEdit = std::function<void(TDevCfg *)>;
} // namespace
// The macro specialises a Qt template and must stand at global scope, so the unnamed namespace is
// closed before it and opened again after. Without it CfgEdit could not be a column type for
// addColumn and QFETCH.
Q_DECLARE_METATYPE(CfgEdit)
namespace {

} // namespace

class TstDevCfg : public QObject
{
    Q_OBJECT
private slots:
    void createdZeroFilled();
    void sectionsChain();
    void accessors_data();
    void accessors();
    void indexOutOfRange();
    void portBlocks();
    void copyIsWhole();
    void sameMeaning_data();
    void sameMeaning();
};

void TstDevCfg::createdZeroFilled()
{
    // The record is read as raw bytes through data(), so padding slipped in by a changed member
    // would move what follows it. A wrong total is reported here first.
    QCOMPARE(int(sizeof(TDevCfg)), 7200);
    // Construct over dirty memory: every byte must come out zero.
    alignas(TDevCfg) unsigned char storage[sizeof(TDevCfg)];
    std::memset(storage, 0xA5, sizeof storage);
    // Without parentheses after the type this is default initialisation, so the zeros have to come
    // from the record's own construction and not from the new expression. Any byte left alone
    // would still read 0xA5.
    TDevCfg *cfg = new (storage) TDevCfg;
    for (int i = 0; i < CfgMap::TotalSize; ++i)
        QVERIFY2(cfg->data()[i] == 0, qPrintable(QString::number(i)));
    // The memory is a local array and not from the heap, so the destructor is called by hand and
    // nothing is deleted.
    cfg->~TDevCfg();

    std::unique_ptr<TDevCfg> heap(new TDevCfg);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(heap->data()), 7200), QByteArray(7200, '\0'));
}

// The map, walked at run time: each section starts where the previous ends,
// from 0 to 7200.
void TstDevCfg::sectionsChain()
{
    using namespace CfgMap;
    struct Section { int offset; int size; };
    // The rows must stay in address order, since the walk adds up sizes. It begins 0 + 32 = 32, 32
    // + 65 = 97, 97 + 12 = 109; three pad bytes then bring the stamp to 112.
    const Section map[] = {
        {DscHwOffset, DscHwSize}, {DscSwOffset, DscSwSize}, {DscUidOffset, DscUidSize},
        {Pad0Offset, Pad0Size}, {StampOffset, StampSize}, {CodecRegsOffset, CodecRegsSize},
        {CodecInpOffset, CodecInpCount * CodecInpSize}, {CodecOutOffset, CodecOutCount * CodecOutSize},
        {PortOffset, PortCount * PortSize}, {EncoderVoxOffset, EncoderVoxCount * EncoderVoxSize},
        {EncoderOffset, EncoderCount * EncoderSize}, {DecoderOffset, DecoderCount * DecoderSize},
        {NetOffset, NetSize}, {NetChOffset, NetChCount * NetChSize}, {MuxOffset, MuxSize},
        {PhyOffset, PhySize}, {UserOffset, UserSize}, {BoardTextOffset, BoardTextSize},
        {Pad1Offset, Pad1Size},
    };
    int at = 0;
    for (const Section &s : map) {
        // A gap or an overlap fails at the first section behind it, because the expected offset is
        // the sum of the sizes before.
        QCOMPARE(s.offset, at);
        at += s.size;
    }
    QCOMPARE(at, TotalSize);
    // The block runs from byte 112 to the end, 112 + 7088 = 7200. It starts with the stamp and
    // leaves out the 109 descriptor bytes and the three pad bytes.
    QCOMPARE(BlockOffset + BlockSize, TotalSize);
    QCOMPARE(BlockSize, 7088);
    QCOMPARE(DscSize, 109);
}

// The offsets and sizes are written out as numbers and not built from CfgMap. A constant that
// changes together with its neighbours would still pass the walk in sectionsChain, but it fails
// here.
void TstDevCfg::accessors_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::newRow("hw") << "hw" << 0 << 0 << 32;
    QTest::newRow("sw") << "sw" << 0 << 32 << 65;
    QTest::newRow("uid") << "uid" << 0 << 97 << 12;
    QTest::newRow("stamp") << "stamp" << 0 << 112 << 12;
    QTest::newRow("codec regs") << "regs" << 0 << 124 << 40;
    QTest::newRow("codec input 1") << "inp" << 0 << 164 << 18;
    QTest::newRow("codec input 2") << "inp" << 1 << 182 << 18;
    // Three accessors are views of the same six 10-byte outputs: the first takes entries 0 and 1,
    // the second 2 and 3, the recorders 4 and 5. Recorder B and codec output 5 thus both give 200
    // + 5 * 10 = 250.
    QTest::newRow("output 1 of port 1") << "out1" << 0 << 200 << 10;
    QTest::newRow("output 1 of port 2") << "out1" << 1 << 210 << 10;
    QTest::newRow("output 2 of port 1") << "out2" << 0 << 220 << 10;
    QTest::newRow("output 2 of port 2") << "out2" << 1 << 230 << 10;
    QTest::newRow("recorder A") << "rec" << 0 << 240 << 10;
    QTest::newRow("recorder B") << "rec" << 1 << 250 << 10;
    QTest::newRow("codec output 5") << "out" << 5 << 250 << 10;
    QTest::newRow("port 1") << "port" << 0 << 260 << 1316;
    QTest::newRow("port 2") << "port" << 1 << 1576 << 1316;
    QTest::newRow("vox 0") << "vox" << 0 << 2892 << 10;
    QTest::newRow("vox 3") << "vox" << 3 << 2922 << 10;
    QTest::newRow("encoder 0") << "enc" << 0 << 2932 << 10;
    QTest::newRow("encoder 3") << "enc" << 3 << 2962 << 10;
    QTest::newRow("decoder 0") << "dec" << 0 << 2972 << 6;
    QTest::newRow("decoder 7") << "dec" << 7 << 3014 << 6;
    QTest::newRow("net") << "net" << 0 << 3020 << 84;
    // The hold value and the name lie inside the net section, so their rows overlap the row above:
    // 3020 + 2 = 3022 is where the name starts.
    QTest::newRow("arp hold") << "arp" << 0 << 3020 << 2;
    QTest::newRow("net name") << "netname" << 0 << 3022 << 64;
    QTest::newRow("channel 0") << "ch" << 0 << 3104 << 292;
    // Channel 8 starts at 3104 + 8 * 292 = 5440.
    QTest::newRow("channel 8") << "ch" << 8 << 5440 << 292;
    QTest::newRow("channel 11") << "ch" << 11 << 6316 << 292;
    QTest::newRow("mux") << "mux" << 0 << 6608 << 8;
    QTest::newRow("phy") << "phy" << 0 << 6616 << 4;
    QTest::newRow("user") << "user" << 0 << 6620 << 65;
    QTest::newRow("board text") << "board" << 0 << 6685 << 512;
}

void TstDevCfg::accessors()
{
    QFETCH(QString, section);
    QFETCH(int, index);
    QFETCH(int, offset);
    QFETCH(int, size);
    std::unique_ptr<TDevCfg> cfg(new TDevCfg);
    TDevCfg *c = cfg.get();
    const void *p = nullptr;
    // The null pointer and the -1 stay in place when a row names a section that no branch knows,
    // so a misspelt row fails at the check of p and does not pass unnoticed.
    int got = -1;
    if (section == "hw") { p = dscHw(c); got = sizeof *dscHw(c); }
    else if (section == "sw") { p = dscSw(c); got = sizeof *dscSw(c); }
    else if (section == "uid") { p = dscUid(c); got = sizeof *dscUid(c); }
    else if (section == "stamp") { p = cfgStamp(c); got = sizeof *cfgStamp(c); }
    else if (section == "regs") { p = codecRegsCfg(c); got = sizeof *codecRegsCfg(c); }
    else if (section == "inp") { p = codecInpCfg(c, index); got = sizeof(TCodecInpCfg); }
    else if (section == "out") { p = codecOutCfg(c, index); got = sizeof(TCodecOutCfg); }
    else if (section == "out1") { p = codecOut1Cfg(c, index); got = sizeof(TCodecOutCfg); }
    else if (section == "out2") { p = codecOut2Cfg(c, index); got = sizeof(TCodecOutCfg); }
    else if (section == "rec") { p = recorderCfg(c, index); got = sizeof(TCodecOutCfg); }
    else if (section == "port") { p = portCfg(c, index); got = sizeof(TDevPortCfg); }
    else if (section == "vox") { p = encoderVoxCfg(c, index); got = sizeof(TEncoderVoxCfg); }
    else if (section == "enc") { p = encoderCfg(c, index); got = sizeof(TEncoderCfg); }
    else if (section == "dec") { p = decoderCfg(c, index); got = sizeof(TDecoderCfg); }
    else if (section == "net") { p = netCfg(c); got = sizeof(TNetCfg); }
    else if (section == "arp") { p = arpHoldCfg(c); got = sizeof(quint16); }
    else if (section == "netname") { p = netCfg(c)->netName; got = sizeof netCfg(c)->netName; }
    else if (section == "ch") { p = netChCfg(c, index); got = sizeof(TNetChCfg); }
    else if (section == "mux") { p = muxCfg(c); got = sizeof(TMuxCfg); }
    else if (section == "phy") { p = phyCfg(c); got = sizeof(TPhyCfg); }
    else if (section == "user") { p = userCfg(c); got = sizeof(TUserCfg); }
    else if (section == "board") { p = boardTextCfg(c); got = sizeof c->boardText; }
    QVERIFY(p);
    QCOMPARE(offsetIn(c, p), offset);
    QCOMPARE(got, size);
}

void TstDevCfg::indexOutOfRange()
{
    std::unique_ptr<TDevCfg> cfg(new TDevCfg);
    TDevCfg *c = cfg.get();
    // Both ends are probed: -1 and the first index past the last entry. An accessor answers with
    // null in either case, so callers with an index from outside must test the pointer.
    QVERIFY(!codecInpCfg(c, -1) && !codecInpCfg(c, 2));
    QVERIFY(!codecOutCfg(c, -1) && !codecOutCfg(c, 6));
    QVERIFY(!codecOut1Cfg(c, 2) && !codecOut2Cfg(c, 2) && !recorderCfg(c, 2));
    QVERIFY(!portCfg(c, -1) && !portCfg(c, 2));
    QVERIFY(!encoderVoxCfg(c, 4) && !encoderCfg(c, 4) && !decoderCfg(c, 8));
    QVERIFY(!netChCfg(c, -1) && !netChCfg(c, 12));
    QVERIFY(!netCfg(nullptr) && !portCfg(nullptr, 0) && !userCfg(nullptr));
    // There is no pointer to test here, so a missing record reads as serial number 0, the same as
    // a zero-filled one.
    QCOMPARE(cfgSerialNumber(nullptr), quint16(0));
}

void TstDevCfg::portBlocks()
{
    std::unique_ptr<TDevCfg> cfg(new TDevCfg);
    // The second port is taken so that its base is not zero; a block offset counted from the wrong
    // place would then show.
    TDevPortCfg *p = portCfg(cfg.get(), 1);
    const int base = offsetIn(cfg.get(), p);
    QCOMPARE(base, 1576);
    QCOMPARE(offsetIn(cfg.get(), &p->portMode), base + 0);
    QCOMPARE(offsetIn(cfg.get(), &p->model), base + 1);
    QCOMPARE(offsetIn(cfg.get(), &p->apx), base + 12);
    QCOMPARE(offsetIn(cfg.get(), &p->aud), base + 212);
    QCOMPARE(offsetIn(cfg.get(), &p->dm), base + 260);
    QCOMPARE(offsetIn(cfg.get(), &p->gmp), base + 460);
    QCOMPARE(offsetIn(cfg.get(), &p->gmr), base + 516);
    QCOMPARE(offsetIn(cfg.get(), &p->mic), base + 538);
    QCOMPARE(offsetIn(cfg.get(), &p->rep), base + 602);
    QCOMPARE(offsetIn(cfg.get(), &p->io), base + 666);
    // The test block takes the last 48 bytes of a port, 1268 + 48 = 1316, and 260 + 1316 = 1576 is
    // the start of the second port.
    QCOMPARE(offsetIn(cfg.get(), &p->tst), base + 1268);
    // The test block of port 1 ends where port 2 begins.
    QCOMPARE(offsetIn(cfg.get(), &portCfg(cfg.get(), 0)->tst) + int(sizeof(TDevPortTstCfg)), 1576);
}

void TstDevCfg::copyIsWhole()
{
    std::unique_ptr<TDevCfg> a(new TDevCfg);
    // The cast keeps the low byte, so the pattern runs through all 256 values before it repeats.
    // Bytes 4 and 5 hold 31 and 38 at first, which proves that the serial number below really
    // overwrites both.
    for (int i = 0; i < CfgMap::TotalSize; ++i)
        a->data()[i] = quint8(i * 7 + 3);
    a->dscHw.serialNumber = 17;
    QCOMPARE(cfgSerialNumber(a.get()), quint16(17));
    QCOMPARE(int(a->data()[4]), 17);
    QCOMPARE(int(a->data()[5]), 0);
    *arpHoldCfg(a.get()) = 0x0178;
    // 0x0178 is stored low byte first, whatever section it belongs to: 0x78 at 3020 and 0x01 at
    // 3021.
    QCOMPARE(int(a->data()[3020]), 0x78);
    QCOMPARE(int(a->data()[3021]), 0x01);
    TDevCfg b = *a;
    QCOMPARE(std::memcmp(a->data(), b.data(), 7200), 0);
}

void TstDevCfg::sameMeaning_data()
{
    QTest::addColumn<CfgEdit>("edit");
    QTest::addColumn<bool>("withCipher");
    QTest::addColumn<bool>("same");
    const auto board = [](const QString &text) {
        // The inner function captures by value because it is kept in the table and runs long after
        // the outer one has returned.
        return [text](TDevCfg *c) { strToField(text, c->boardText, CfgMap::BoardTextSize); };
    };
    const auto byte = [](int at, quint8 v) { return [at, v](TDevCfg *c) { c->data()[at] = v; }; };
    const auto decoderLength = [](int decoder, quint16 v) {
        // The length is a little-endian 16-bit number in bytes 2 and 3 of a 6-byte decoder entry.
        return [decoder, v](TDevCfg *c) { storeLe16(decoderCfg(c, decoder)->raw + 2, v); };
    };
    const auto account = [](int offset, const QString &text) {
        return [offset, text](TDevCfg *c) { putAccountText(c, offset, text); };
    };
    QTest::newRow("nothing") << CfgEdit([](TDevCfg *) {}) << true << true;
    QTest::newRow("board text stored again") << CfgEdit(board("Стойка 3, шкаф 2")) << true << true;
    QTest::newRow("board text edited") << CfgEdit(board("Стойка 3, шкаф 1")) << true << false;
    QTest::newRow("board text longer") << CfgEdit(board("Стойка 3, шкаф 2.")) << true << false;
    QTest::newRow("board text cleared") << CfgEdit(board(QString())) << true << false;
    // Bytes behind the end of the text are filler and carry no meaning, up to the last byte of the
    // field at 7196.
    QTest::newRow("board text byte behind the zero") << CfgEdit(byte(CfgMap::BoardTextOffset + 100, 0x5A)) << true << true;
    QTest::newRow("board text's last byte") << CfgEdit(byte(CfgMap::BoardTextOffset + 511, 0x5A)) << true << true;
    QTest::newRow("user name stored again") << CfgEdit(account(6621, "admin")) << true << true;
    QTest::newRow("password stored again") << CfgEdit(account(6653, "Pa55word")) << true << true;
    QTest::newRow("user name edited") << CfgEdit(account(6621, "admim")) << true << false;
    QTest::newRow("password edited") << CfgEdit(account(6653, "Pa55wort")) << true << false;
    // With no key the account can't be deciphered, so even the same name stored again counts as a
    // change.
    QTest::newRow("user name without the cipher") << CfgEdit(account(6621, "admin")) << false << false;
    // A byte edit must differ from the fill to test anything: the fill here is 6620 * 13 + 1 =
    // 86061, low byte 45, so 0 is a real change.
    QTest::newRow("user flags") << CfgEdit(byte(CfgMap::UserOffset, 0)) << true << false;
    QTest::newRow("decoder length 0 read as 20") << CfgEdit(decoderLength(0, 20)) << true << true;
    QTest::newRow("last decoder length 0 read as 20") << CfgEdit(decoderLength(7, 20)) << true << true;
    QTest::newRow("decoder length 40") << CfgEdit(decoderLength(0, 40)) << true << false;
    // The equality works from either side: the base record holds 20 in decoder 3 and the edit
    // turns it into 0.
    QTest::newRow("decoder length 20 stored as 0") << CfgEdit(decoderLength(3, 0)) << true << true;
    QTest::newRow("decoder flags") << CfgEdit(byte(CfgMap::DecoderOffset + 6, 1)) << true << false;
    QTest::newRow("decoder unused bytes") << CfgEdit(byte(CfgMap::DecoderOffset + 6 * 7 + 5, 1)) << true << false;
    QTest::newRow("descriptor") << CfgEdit(byte(0, 0xEE)) << true << false;
    QTest::newRow("network name") << CfgEdit(byte(CfgMap::NetNameOffset + 60, 'x')) << true << false;
    QTest::newRow("last byte") << CfgEdit(byte(CfgMap::TotalSize - 1, 1)) << true << false;
    QTest::newRow("before the account") << CfgEdit(byte(CfgMap::UserOffset - 1, 1)) << true << false;
}

void TstDevCfg::sameMeaning()
{
    QFETCH(CfgEdit, edit);
    QFETCH(bool, withCipher);
    QFETCH(bool, same);
    std::unique_ptr<TDevCfg> a(new TDevCfg);
    for (int i = 0; i < CfgMap::TotalSize; ++i)
        a->data()[i] = quint8(i * 13 + 1);
    strToField(QString::fromUtf8("Стойка 3, шкаф 2"), a->boardText, CfgMap::BoardTextSize);
    putAccountText(a.get(), 6621, QStringLiteral("admin"));
    putAccountText(a.get(), 6653, QStringLiteral("Pa55word"));
    // Decoders 0 and 7 get length 0, decoder 3 gets 20 and the rest 60, which gives the length
    // rows of the table their starting values.
    for (int d = 0; d < CfgMap::DecoderCount; ++d)
        storeLe16(decoderCfg(a.get(), d)->raw + 2, d == 3 ? 20 : (d == 0 || d == 7 ? 0 : 60));
    // The copy is taken after the last write to the first record, so the account bytes are equal
    // too and the edit is the one difference.
    std::unique_ptr<TDevCfg> b(new TDevCfg(*a));
    edit(b.get());
    const TCipherParams *key = withCipher ? &accountKey : nullptr;
    QCOMPARE(sameCfgMeaning(a->data(), b->data(), key), same);
    // Swapping the arguments must not change the verdict, and a record must equal itself with or
    // without the key.
    QCOMPARE(sameCfgMeaning(b->data(), a->data(), key), same);
    QVERIFY(sameCfgMeaning(a->data(), a->data(), key));
}

// The test class is declared in a .cpp file, so the output of moc is included below it, where the
// class is already known.
QTEST_MAIN(TstDevCfg)
#include "tst_devcfg.moc"
