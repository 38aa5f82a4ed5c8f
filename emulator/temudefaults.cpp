#include "emulator/temudefaults.h"

#include "source/math/txtea.h"
#include "source/termsettings.h"

#include <QRandomGenerator>

#include <cstring>
#include <initializer_list>

namespace {

// Where the sections lie in the record.
constexpr int CodecRegsAt = 124;  // 20 register/value pairs
constexpr int CodecInpAt = 164;   // 9 pairs for each port
constexpr int CodecOut1At = 200;  // 5 pairs for each port
constexpr int CodecOut2At = 220;
constexpr int RecorderAt = 240;   // two records of 5 pairs
constexpr int PortAt = 260;       // 1316 bytes for each port
constexpr int PortSize = 1316;
constexpr int VoxAt = 2892;       // 10 bytes for each of 4 encoders
constexpr int EncoderAt = 2932;   // 10 bytes for each of 4 encoders
constexpr int DecoderAt = 2972;   // 6 bytes for each of 8 decoders
constexpr int NetAt = 3020;       // 84 bytes
constexpr int ChannelAt = 3104;   // 292 bytes for each of 12 channels
constexpr int ChannelSize = 292;
constexpr int SwitchAt = 6608;    // 8 bytes
constexpr int PhyAt = 6616;       // 4 bytes
constexpr int UserAt = 6620;      // flags, then two 32-byte enciphered fields
constexpr int BoardAt = 6685;     // 512 bytes of description text
constexpr int BoardSize = 512;

class Bytes
{
public:
    explicit Bytes(QByteArray &b) : b(b) {}
    // Every write stays inside the record: one past it is a fault in the
    // table, never a reason to grow it.
    void u8(int at, int v)
    {
        Q_ASSERT(at >= 0 && at < b.size());
        if (at >= 0 && at < b.size())
            b.data()[at] = char(quint8(v));
    }
    void u16(int at, quint16 v)
    {
        u8(at, v & 0xFF);
        u8(at + 1, v >> 8);
    }
    void list(int at, std::initializer_list<int> values)
    {
        for (int v : values)
            u8(at++, v);
    }
    void latin1(int at, const char *text)
    {
        for (; *text; ++text)
            u8(at++, quint8(*text));
    }
    // UTF-16 code units, zero-padded to `units`.
    void utf16(int at, const QString &text, int units)
    {
        for (int i = 0; i < units; ++i)
            u16(at + 2 * i, i < text.size() ? text.at(i).unicode() : 0);
    }
    // UTF-8 text, its zero, zeros to a multiple of 8, random bytes to the
    // end (for the short default texts: one that fills the field is cut).
    void textField(int at, const QString &text, int size)
    {
        const QByteArray t = text.toUtf8().left(size - 1);
        int i = 0;
        for (; i < t.size(); ++i)
            u8(at + i, quint8(t.at(i)));
        for (u8(at + i++, 0); i % 8 != 0 && i < size; ++i)
            u8(at + i, 0);
        for (; i < size; ++i)
            u8(at + i, int(QRandomGenerator::global()->bounded(256)));
    }

private:
    QByteArray &b;
};

// Register numbers of the pairs, then the values.
void pairs(Bytes &r, int at, std::initializer_list<int> regs, std::initializer_list<int> values)
{
    auto v = values.begin();
    Q_ASSERT(regs.size() == values.size());
    for (int reg : regs) {
        if (v == values.end())
            break;
        r.u8(at, reg);
        r.u8(at + 1, *v++);
        at += 2;
    }
}

void codec(Bytes &r)
{
    // Page, reset, rate, clock, divider, PLL J/HD/LD/R, PLL, path, serial
    // A/B, filter, power 1-4, DAC L/R.
    pairs(r, CodecRegsAt, {0, 1, 2, 101, 102, 4, 5, 6, 11, 3, 7, 8, 9, 12, 37, 38, 40, 42, 43, 44},
          {0x00, 0x80, 0x00, 0x00, 0x02, 0x2C, 0x7C, 0x74, 0x01, 0xA3, 0x0A, 0xC0, 0x00, 0x50, 0xE0, 0x06, 0x80,
           0x4A, 0x00, 0x00});
    // Inputs of a port that is off: both inputs off, amplifier off, AGC
    // maximum gain 32 dB, noise gate, fall and rise times, detection times,
    // AGC off.
    const std::initializer_list<int> inputValues = {0x78, 0xFF, 0x80, 0x80, 0xAA, 0x90, 0x90, 0x44, 0x20};
    pairs(r, CodecInpAt, {19, 17, 15, 27, 28, 103, 104, 34, 26}, inputValues);
    pairs(r, CodecInpAt + 18, {22, 18, 16, 30, 31, 105, 106, 35, 29}, inputValues);
    // Output 1 and output 2 of each port: four level registers at 0x76 and
    // the output switch.
    pairs(r, CodecOut1At, {82, 81, 85, 84, 86}, {0x76, 0x76, 0x76, 0x76, 0x00});
    pairs(r, CodecOut1At + 10, {92, 91, 89, 88, 93}, {0x76, 0x76, 0x76, 0x76, 0x00});
    pairs(r, CodecOut2At, {47, 46, 50, 49, 51}, {0x76, 0x76, 0x76, 0x76, 0x00});
    pairs(r, CodecOut2At + 10, {57, 56, 54, 53, 58}, {0x76, 0x76, 0x76, 0x76, 0x00});
    // The recorder and its companion record.
    pairs(r, RecorderAt, {60, 61, 63, 64, 65}, {0x98, 0x98, 0x98, 0x98, 0x09});
    pairs(r, RecorderAt + 10, {67, 68, 70, 71, 72}, {0, 0, 0, 0, 0});
}

constexpr const char *ModelNumber = "M50RNF9AA2AN";

// The DM radio's own network link: a TCP client with DHCP towards
// 192.168.10.1:8002.
void dmBlock(Bytes &r, int dm)
{
    r.u16(dm, 0x0E);
    r.u8(dm + 2, 1);
    r.u8(dm + 20, 1);              // connection allowed
    r.u16(dm + 22, 120);           // ARP hold time
    r.latin1(dm + 24, "Z-740");    // DHCP client name
    r.u16(dm + 88, 67);            // DHCP server port
    r.u16(dm + 90, 10);            // DHCP wait
    r.u16(dm + 104, 576);          // MTU
    r.u16(dm + 106, 127);          // TTL
    const quint16 udp[13] = {68, 0, 0, 0, 0, 0, 0, 0, 0, 4005, 4007, 4001, 4008};
    for (int row = 0; row < 13; ++row)
        r.u16(dm + 108 + 2 * row, udp[row]);
    r.u16(dm + 136, 8002);         // TCP port of the XNL row
    const quint16 apps[4] = {4005, 4007, 4001, 4008};
    for (int i = 0; i < 4; ++i)
        r.u16(dm + 140 + 4 * i, apps[i]);
    const int tcp = dm + 156;
    r.list(tcp, {1, 10, 168, 192}); // peer 192.168.10.1
    r.u16(tcp + 20, 8002);
    const quint16 timers[8] = {5000, 1000, 25, 1000, 10, 5000, 50, 5000};
    for (int i = 0; i < 8; ++i)
        r.u16(tcp + 24 + 2 * i, timers[i]);
    r.u16(tcp + 40, 0x0004);       // client by address, adaptive timers
}

// Port off; every offered mode's block at its default model; the head as the
// GM control panel, the last mode built, leaves it.
void port(Bytes &r, int p)
{
    r.u8(p + 0, 8);
    r.u8(p + 1, 0);
    r.u8(p + 2, 0x4A);
    r.u8(p + 3, 1);
    r.u16(p + 8, 38912);

    const int aud = p + 212;
    r.latin1(aud + 2, ModelNumber);
    r.utf16(aud + 14, QStringLiteral("АУДИО ТРАНЗИТ"), 16);

    dmBlock(r, p + 260);

    const int gmp = p + 460;
    r.u8(gmp + 2, 64);             // brightness
    r.u8(gmp + 3, 50);             // backlight
    r.list(gmp + 4, {8, 8, 8, 8, 8, 8, 8, 8});
    r.latin1(gmp + 12, ModelNumber);
    r.utf16(gmp + 24, QStringLiteral("Оператор 1"), 16);

    const int gmr = p + 516;
    r.u8(gmr, 1);
    r.u16(gmr + 2, 120);
    r.latin1(gmr + 4, "M25RHF9AN5AE");
    r.list(gmr + 16, {32, 8, 82, 1, 3, 1});

    const int mic = p + 538;
    r.u16(mic + 2, 3);
    r.u8(mic + 8, 1);
    r.u8(mic + 10, 9);
    r.latin1(mic + 20, ModelNumber);
    r.utf16(mic + 32, QStringLiteral("Оператор 1"), 16);

    const int rep = p + 602;
    r.u16(rep, 0x06);
    r.u8(rep + 2, 1);
    r.u8(rep + 6, 2);
    r.utf16(rep + 18, QStringLiteral("Ретраслятор 1"), 16);
    r.u16(rep + 50, 300);
    r.latin1(rep + 52, ModelNumber);

    const int io = p + 666;
    r.u16(io, 0x07);
    for (int k = 0; k < 16; ++k)
        r.utf16(io + 18 + 30 * k, QStringLiteral("Ch%1: Канал %2").arg(k).arg(k == 0 ? 16 : k), 15);
    r.latin1(io + 554, ModelNumber);
    r.list(io + 568, {1, 3, 0, 0, 1, 0, 0});
    r.list(io + 582, {1, 3, 0, 0, 2, 0, 0});
    r.list(io + 596, {3, 0, 0, 1});
    r.u16(io + 600, 5);
}

void audio(Bytes &r)
{
    for (int j = 0; j < 4; ++j) {
        r.list(VoxAt + 10 * j, {0x00, 0x00, 0x8F, 0x02, 0x02, 0x00, 0x21, 0x00, 0x19, 0x00});
        r.list(EncoderAt + 10 * j, {0x00, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x3F});
    }
    for (int k = 0; k < 8; ++k)
        r.u16(DecoderAt + 6 * k + 2, 60); // buffer length, ms
}

void network(Bytes &r, quint16 serial)
{
    r.u16(NetAt, 120); // ARP hold time
    const QByteArray name = "Z740-" + QByteArray::number(serial).rightJustified(4, '0');
    r.latin1(NetAt + 2, name.constData());
    r.u16(NetAt + 66, 67); // DHCP server port
    r.u16(NetAt + 68, 10); // DHCP wait
    r.u16(NetAt + 76, 53); // DNS port
    r.u16(NetAt + 78, 5);  // DNS wait
    r.u8(NetAt + 80, 1);   // DNS server automatic

    // Channels 0-7 carry radio traffic, 8-11 are the service channels; all
    // are DHCP servers on TCP/RTP.
    for (int ch = 0; ch < 12; ++ch) {
        const int c = ChannelAt + ChannelSize * ch;
        const bool service = ch >= 8;
        r.u8(c, service ? 1 : 0);   // connection
        r.u16(c + 16, 576);         // MTU
        r.u16(c + 18, 127);         // TTL
        r.u16(c + 20, 68);          // UDP row 0: DHCP
        if (service) {
            r.u16(c + 20 + 2 * 8, 30100); // UDP row 8: monitor stream
            r.u16(c + 46 + 2 * 2, 30100); // TCP row 2: service
        } else {
            for (int row = 3; row <= 7; ++row)
                r.u16(c + 20 + 2 * row, 30010); // the data streams
            r.u16(c + 46, 30010);           // TCP row 0: radio
        }
        for (int i = 0; i < 6; ++i) {
            const int e = c + 100 + 10 * i; // RTP streams
            r.u16(e, 1);
            r.u16(e + 4, quint16(96 + i));
            r.u16(e + 6, 1);
        }
        const int tcp = c + (service ? 248 : 160);
        const quint16 timers[8] = {5000, 1000, 25, 1000, 10, 5000, 50, 5000};
        for (int i = 0; i < 8; ++i)
            r.u16(tcp + 24 + 2 * i, timers[i]);
        r.u8(tcp + 40, 0x05); // server, adaptive timers
    }
    for (int i = 0; i < 8; ++i)
        r.u8(SwitchAt + i, 2); // every channel on neither port
    r.u8(PhyAt + 2, 5);        // automatic cable and speed, fast recovery
}

void storeAccount(Bytes &r, QByteArray &b, const TCipherParams *cipher, const QString &password)
{
    r.u8(UserAt, 1); // enabled
    if (!cipher)
        return;
    r.textField(UserAt + 1, QStringLiteral("admin"), 32);
    r.textField(UserAt + 33, password, 32);
    TXtea x(cipher->key, cipher->delta, cipher->rounds);
    for (const int at : {UserAt + 1, UserAt + 33}) {
        quint8 out[32];
        x.encrypt(b.constData() + at, out, 32);
        std::memcpy(b.data() + at, out, 32);
    }
}

} // namespace

namespace EmuDefaults {

QByteArray record(quint16 serial, const TCipherParams *account, const QString &password)
{
    QByteArray b(RecordSize, '\0');
    Bytes r(b);
    codec(r);
    port(r, PortAt);
    port(r, PortAt + PortSize);
    audio(r);
    network(r, serial);
    storeAccount(r, b, account, password);
    r.textField(BoardAt, QString(), BoardSize);
    return b;
}

QByteArray record()
{
    const TTermSettings &s = TTermSettings::global();
    TCipherParams cipher;
    QString password;
    const bool haveAccount = s.cipher(TTermSettings::UseAccount, &cipher)
                             && s.text(QStringLiteral("account/defaultPassword"), &password);
    const QByteArray out = record(0, haveAccount ? &cipher : nullptr, password);
    std::memset(&cipher, 0, sizeof cipher);
    return out;
}

} // namespace EmuDefaults
