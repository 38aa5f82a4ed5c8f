// Line framing of the serial link: framer output, deframer acceptance and
// rejection, counters. Pure: no port, no threads.
#include <QtTest>

#include "link/tuartframe.h"

namespace {

// Independent bitwise CRC-16/IBM-3740, so the framer is not checked against itself.
quint16 refCrc(const QByteArray &bytes)
{
    // Starts from all ones and applies neither bit reflection nor a final XOR.
    quint16 reg = 0xFFFF;
    for (char ch : bytes) {
        // The byte enters at the high end because the register shifts left, highest bit first.
        reg ^= quint16(quint8(ch)) << 8;
        for (int i = 0; i < 8; ++i)
            reg = (reg & 0x8000) ? quint16((reg << 1) ^ 0x1021) : quint16(reg << 1);
    }
    return reg;
}

// Takes ints and keeps their low 8 bits, so values such as 0xAA can be listed without a narrowing
// error where char is signed.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int v : list)
        out.append(char(v));
    return out;
}

// Reference line frame of data, with an optional CRC offset to spoil it.
QByteArray refLine(const QByteArray &data, int crcDelta = 0)
{
    // SYN DLE STX opens a frame. A DLE in the data is doubled below, so a single DLE followed by
    // STX or ETX can only be framing.
    QByteArray line = bytes({0x16, 0x10, 0x02});
    for (char ch : data) {
        line.append(ch);
        if (quint8(ch) == 0x10)
            line.append(ch);
    }
    line.append(bytes({0x10, 0x03}));
    // The CRC covers the data before doubling plus the closing DLE ETX, but not the start
    // sequence. crcDelta is added modulo 65536, so any delta from 1 to 65535 gives a wrong CRC.
    const quint16 c = quint16(refCrc(data + bytes({0x10, 0x03})) + crcDelta);
    // High byte first, and without doubling even if a byte equals DLE: the receiver takes the two
    // bytes after DLE ETX by count.
    line.append(char(c >> 8));
    line.append(char(c & 0xFF));
    return line;
}

// Two data bytes whose frame CRC is the wanted value (the map is one to one).
QByteArray dataWithCrc(quint16 wanted)
{
    // Tries all 65536 byte pairs, high byte first. As the map is one to one, exactly one of them
    // matches.
    for (int v = 0; v < 65536; ++v) {
        const QByteArray d = bytes({v >> 8, v & 0xFF});
        if (refCrc(d + bytes({0x10, 0x03})) == wanted)
            return d;
    }
    return QByteArray();
}

// Receiving end for the deframer: it keeps each frame offered, or refuses them all while accept is
// false. The deframer takes a plain function and a context pointer, so sink() is static and finds
// its object through ctx.
struct Collector
{
    QList<QByteArray> frames;
    bool accept = true;
    static bool sink(void *ctx, const quint8 *data, int len)
    {
        auto *self = static_cast<Collector *>(ctx);
        if (!self->accept)
            return false;
        // Copies the bytes, so the stored frame does not depend on the buffer passed to the sink.
        self->frames.append(QByteArray(reinterpret_cast<const char *>(data), len));
        // The return value decides the counting: false makes the deframer add the frame to
        // framesLost().
        return true;
    }
};

} // namespace

using FrameList = QList<QByteArray>;
// Lets the list serve as a column type in the test tables.
Q_DECLARE_METATYPE(FrameList)

class TstUartFrame : public QObject
{
    Q_OBJECT

private slots:
    void crcParameters();
    void framerOutput_data();
    void framerOutput();
    void framerRejectsLength();
    void deframer_data();
    void deframer();
    void chunkingDoesNotMatter();
    void lostFrames();
    void staleFrameEndedByNextStart();
    void countersReset();
    void countersRecord();
    void roundTripRandom();
};

// Compares the link's own CRC class with the published check value for these nine digits,
// independent of refCrc().
void TstUartFrame::crcParameters()
{
    TCrc16 c(0xFFFF, 0x0000, false, 0x1021);
    QCOMPARE(c.calc("123456789", 9), quint16(0x29B1));
}

void TstUartFrame::framerOutput_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("one byte") << bytes({0x41}) << refLine(bytes({0x41}));
    QTest::newRow("DLE doubled") << bytes({0x10}) << refLine(bytes({0x10}));
    // The line is spelled out by hand and only the last two bytes, the CRC, come from refLine().
    // The DLE is doubled and the 03 after it is not, so 10 10 03 is data and the following 10 03
    // ends the frame.
    QTest::newRow("DLE ETX in data")
        << bytes({0x10, 0x03})
        << (bytes({0x16, 0x10, 0x02, 0x10, 0x10, 0x03, 0x10, 0x03}) + refLine(bytes({0x10, 0x03})).right(2));
    // A copy of the start sequence inside the data becomes 16 10 10 02, which no longer matches a
    // start.
    QTest::newRow("SYN DLE STX in data")
        << bytes({0x16, 0x10, 0x02})
        << (bytes({0x16, 0x10, 0x02, 0x16, 0x10, 0x10, 0x02, 0x10, 0x03}) + refLine(bytes({0x16, 0x10, 0x02})).right(2));
    // The longest line there is: 3 start bytes, 1536 doubled to 3072, 2 end bytes and 2 of CRC
    // make 3079.
    QTest::newRow("1536 DLE") << QByteArray(1536, 0x10) << refLine(QByteArray(1536, 0x10));
    // CRC bytes equal to DLE are never doubled.
    const QByteArray d = dataWithCrc(0x1010);
    // The line ends in 10 03 10 10.
    QTest::newRow("CRC 10 10") << d << refLine(d);
}

void TstUartFrame::framerOutput()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    TUartFramer f;
    // frame() gets no buffer size, so the caller must provide MaxLine bytes.
    QByteArray out(UartLine::MaxLine, 0);
    const int n = f.frame(data.constData(), data.size(), reinterpret_cast<quint8 *>(out.data()));
    QCOMPARE(out.left(n).toHex(' '), expected.toHex(' '));
}

// Lengths outside 1 to 1536 give 0, which callers must treat as nothing to send.
void TstUartFrame::framerRejectsLength()
{
    TUartFramer f;
    QByteArray out(UartLine::MaxLine + 16, 0);
    const QByteArray big(1537, 0x55);
    QCOMPARE(f.frame(big.constData(), 0, reinterpret_cast<quint8 *>(out.data())), 0);
    QCOMPARE(f.frame(big.constData(), big.size(), reinterpret_cast<quint8 *>(out.data())), 0);
    QCOMPARE(f.frame(big.constData(), -1, reinterpret_cast<quint8 *>(out.data())), 0);
}

void TstUartFrame::deframer_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<FrameList>("frames");
    QTest::addColumn<int>("badFrames");

    const QByteArray a = bytes({0x01, 0x02, 0x03});
    const QByteArray b = bytes({0xAA, 0x10, 0xBB});

    QTest::newRow("plain") << refLine(a) << FrameList{a} << 0;
    QTest::newRow("DLE data") << refLine(b) << FrameList{b} << 0;
    QTest::newRow("DLE ETX data") << refLine(bytes({0x10, 0x03})) << FrameList{bytes({0x10, 0x03})} << 0;
    QTest::newRow("DLE DLE ETX data") << refLine(bytes({0x10, 0x10, 0x03})) << FrameList{bytes({0x10, 0x10, 0x03})} << 0;
    QTest::newRow("start inside data") << refLine(bytes({0x16, 0x10, 0x02})) << FrameList{bytes({0x16, 0x10, 0x02})} << 0;
    // The limit of 1536 applies to data bytes after undoubling, not to line bytes: the all-DLE row
    // passes with 3072 bytes on the line, while 1537 fails in both forms.
    QTest::newRow("1536 accepted") << refLine(QByteArray(1536, 0x5A)) << FrameList{QByteArray(1536, 0x5A)} << 0;
    QTest::newRow("1536 DLE accepted") << refLine(QByteArray(1536, 0x10)) << FrameList{QByteArray(1536, 0x10)} << 0;
    QTest::newRow("1537 bad") << refLine(QByteArray(1537, 0x5A)) << FrameList{} << 1;
    QTest::newRow("1537 DLE bad") << refLine(QByteArray(1537, 0x10)) << FrameList{} << 1;
    // After an overlong frame the remaining bytes are skipped up to the next start, so it counts
    // once and the following frame still gets through.
    QTest::newRow("1537 then good") << (refLine(QByteArray(1537, 0x00)) + refLine(a)) << FrameList{a} << 1;
    // The CRC is right here; the frame is bad only because it carries no data.
    QTest::newRow("empty frame bad") << refLine(QByteArray()) << FrameList{} << 1;
    // A delta of 1 spoils the low CRC byte if it does not carry, and the 0x100 of the next row
    // leaves the low byte alone and changes the high one.
    QTest::newRow("bad CRC") << refLine(a, 1) << FrameList{} << 1;
    QTest::newRow("bad CRC then good") << (refLine(a, 0x100) + refLine(b)) << FrameList{b} << 1;
    // A start sequence inside an open frame ends that frame as bad and opens the new one at once,
    // so a truncated frame does not cost the one after it.
    QTest::newRow("restart mid-frame")
        << (bytes({0x16, 0x10, 0x02, 0x11, 0x22}) + refLine(a)) << FrameList{a} << 1;
    // The two bytes after DLE ETX are the CRC whatever they are. Here they are the 16 10 of the
    // next start, so the remaining 02 opens nothing and the second frame is lost too, with only
    // one bad frame counted.
    QTest::newRow("restart after DLE ETX")
        << (bytes({0x16, 0x10, 0x02, 0x11, 0x10, 0x03}) + refLine(a)) << FrameList{} << 1;
    // Bytes outside a frame are no errors. The second gap ends in 16 10 and is followed by 16 10
    // 02, so a failed match must let its last 16 begin a new one.
    QTest::newRow("garbage between frames")
        << (bytes({0x00, 0x10, 0x03, 0x10, 0x10, 0x16, 0xFF}) + refLine(a) + bytes({0x10, 0x02, 0x16, 0x10})
            + refLine(b) + bytes({0x03}))
        << FrameList{a, b} << 0;
    // DLE STX without the leading SYN does not open a frame.
    QTest::newRow("garbage only") << bytes({0x10, 0x03, 0x12, 0x34, 0x10, 0x10, 0x02}) << FrameList{} << 0;
    QTest::newRow("back to back") << (refLine(a) + refLine(b) + refLine(a)) << FrameList{a, b, a} << 0;
    // These CRC values look like a doubled DLE, a frame end and the first half of a start. None
    // may be read as framing, and the frame behind must still be found.
    const QByteArray c1010 = dataWithCrc(0x1010);
    const QByteArray c1003 = dataWithCrc(0x1003);
    const QByteArray c1610 = dataWithCrc(0x1610);
    QTest::newRow("CRC 10 10") << (refLine(c1010) + refLine(a)) << FrameList{c1010, a} << 0;
    QTest::newRow("CRC 10 03") << (refLine(c1003) + refLine(a)) << FrameList{c1003, a} << 0;
    QTest::newRow("CRC 16 10 then start") << (refLine(c1610) + refLine(a)) << FrameList{c1610, a} << 0;
}

void TstUartFrame::deframer()
{
    QFETCH(QByteArray, line);
    QFETCH(FrameList, frames);
    QFETCH(int, badFrames);

    Collector col;
    TUartDeframer d;
    d.setSink(&Collector::sink, &col);
    d.feed(line.constData(), line.size());
    QCOMPARE(col.frames, frames);
    QCOMPARE(int(d.badFrames()), badFrames);
    // Counts everything fed, including garbage and the bytes of bad frames.
    QCOMPARE(d.bytesReceived(), quint32(line.size()));
    QCOMPARE(d.framesLost(), quint32(0));
}

void TstUartFrame::chunkingDoesNotMatter()
{
    // The same line fed in every possible two-chunk split and byte by byte.
    const QByteArray a = bytes({0x10, 0x16, 0x10, 0x02, 0x10, 0x03, 0x10});
    // Good, bad CRC, good, behind two garbage bytes of which the second looks like the first byte
    // of a start.
    const QByteArray line = bytes({0x99, 0x16}) + refLine(a) + refLine(a, 7) + refLine(dataWithCrc(0x1010));
    // The first and last rounds also feed an empty chunk, which must change nothing. A fresh
    // deframer each time keeps one split from affecting the next.
    for (int split = 0; split <= line.size(); ++split) {
        Collector col;
        TUartDeframer d;
        d.setSink(&Collector::sink, &col);
        d.feed(line.constData(), split);
        d.feed(line.constData() + split, line.size() - split);
        QCOMPARE(col.frames.size(), 2);
        QCOMPARE(col.frames.at(0), a);
        QCOMPARE(int(d.badFrames()), 1);
    }
    Collector col;
    TUartDeframer d;
    d.setSink(&Collector::sink, &col);
    for (char ch : line)
        d.feed(&ch, 1);
    QCOMPARE(col.frames.size(), 2);
    QCOMPARE(d.bytesReceived(), quint32(line.size()));
}

// A correct frame that the sink refuses is lost and not bad, which keeps line errors apart from a
// receiver without room.
void TstUartFrame::lostFrames()
{
    Collector col;
    col.accept = false;
    TUartDeframer d;
    d.setSink(&Collector::sink, &col);
    const QByteArray line = refLine(bytes({1})) + refLine(bytes({2}));
    d.feed(line.constData(), line.size());
    QCOMPARE(d.framesLost(), quint32(2));
    QCOMPARE(d.badFrames(), quint32(0));
    col.accept = true;
    d.feed(line.constData(), line.size());
    QCOMPARE(col.frames.size(), 2);
    // The count is cumulative, so frames accepted later leave it as it was.
    QCOMPARE(d.framesLost(), quint32(2));

    // Without a sink a good frame is lost, not bad.
    TUartDeframer none;
    none.feed(line.constData(), line.size());
    QCOMPARE(none.framesLost(), quint32(2));
}

void TstUartFrame::staleFrameEndedByNextStart()
{
    Collector col;
    TUartDeframer d;
    d.setSink(&Collector::sink, &col);
    // Three start bytes and two data bytes, so the frame is left open in the middle of its data.
    const QByteArray half = refLine(bytes({1, 2, 3})).left(5);
    d.feed(half.constData(), half.size());
    QVERIFY(d.inFrame());
    const QByteArray good = refLine(bytes({4}));
    d.feed(good.constData(), good.size());
    // The deframer has no clock: an unfinished frame stays open until the next start arrives, and
    // only then counts as bad.
    QCOMPARE(d.badFrames(), quint32(1));
    QCOMPARE(col.frames, FrameList{bytes({4})});
    QVERIFY(!d.inFrame());
}

void TstUartFrame::countersReset()
{
    Collector col;
    TUartDeframer d;
    d.setSink(&Collector::sink, &col);
    // One complete frame with a wrong CRC, then the start and all three data bytes of a good one
    // without its end.
    const QByteArray line = refLine(bytes({1}), 1) + refLine(bytes({1, 2, 3})).left(6);
    d.feed(line.constData(), line.size());
    QCOMPARE(d.badFrames(), quint32(1));
    d.resetCounters();
    QCOMPARE(d.badFrames(), quint32(0));
    QCOMPARE(d.bytesReceived(), quint32(0));
    // The open frame survives a counter reset.
    const QByteArray rest = refLine(bytes({1, 2, 3})).mid(6);
    // Only DLE ETX and the CRC remain to be fed. Delivery works only if the collected data and the
    // running CRC were left alone by the reset.
    d.feed(rest.constData(), rest.size());
    QCOMPARE(col.frames, FrameList{bytes({1, 2, 3})});
}

// Fixes the layout of the stored record: nine 32-bit fields, lowest byte first, 36 bytes in all.
// Every field gets another value, so two swapped fields would show.
void TstUartFrame::countersRecord()
{
    TUartCounters c;
    // Four different bytes reveal the byte order: 0x04030201 is stored as 01 02 03 04.
    c.bytesSent = 0x04030201;
    c.sendErrors = 5;
    c.bytesReceived = 6;
    c.receiveErrors = 7;
    c.framesLost = 8;
    c.rxUsed = 9;
    // 6144 is 0x1800 and so appears as 00 18 00 00.
    c.rxSize = 6144;
    c.txUsed = 10;
    c.txSize = 0x11223344;
    QByteArray out(TUartCounters::Size, 0);
    c.store(out.data());
    QCOMPARE(out.toHex(), QByteArray("01020304"
                                     "05000000"
                                     "06000000"
                                     "07000000"
                                     "08000000"
                                     "09000000"
                                     "00180000"
                                     "0a000000"
                                     "44332211"));
    TUartCounters back;
    // One byte short of the record: load() refuses it and the fields keep their initial zeros.
    QVERIFY(!back.load(out.constData(), 35));
    QCOMPARE(back.bytesSent, quint32(0));
    QVERIFY(back.load(out.constData(), out.size()));
    QCOMPARE(back.txSize, c.txSize);
    QCOMPARE(back.rxSize, c.rxSize);
}

void TstUartFrame::roundTripRandom()
{
    // The fixed seed gives the same frames and chunks on every run, so a failure can be repeated.
    QRandomGenerator rng(740);
    TUartFramer f;
    Collector col;
    TUartDeframer d;
    d.setSink(&Collector::sink, &col);
    FrameList sent;
    QByteArray line;
    quint8 out[UartLine::MaxLine];
    for (int i = 0; i < 200; ++i) {
        QByteArray data(1 + int(rng.bounded(1536)), 0);
        // At least every fourth byte on average is a DLE, far more than in evenly random data, to
        // exercise the doubling.
        for (int k = 0; k < data.size(); ++k)
            data[k] = char(rng.bounded(4) == 0 ? 0x10 : rng.bounded(256));
        sent.append(data);
        const int n = f.frame(data.constData(), data.size(), out);
        QVERIFY(n > 0 && n <= UartLine::MaxLine);
        line.append(reinterpret_cast<const char *>(out), n);
    }
    for (int pos = 0; pos < line.size();) {
        // Chunks of 1 to 300 bytes, cut to what is left, fall across frame borders because all
        // lines were joined first.
        const int n = qMin(int(1 + rng.bounded(300)), line.size() - pos);
        d.feed(line.constData() + pos, n);
        pos += n;
    }
    QCOMPARE(col.frames.size(), sent.size());
    QVERIFY(col.frames == sent);
    QCOMPARE(d.badFrames(), quint32(0));
}

QTEST_GUILESS_MAIN(TstUartFrame)
#include "tst_uartframe.moc"
