/*
 * Decides whether two configuration records are equivalent although some of their bytes may
 * differ. The three-argument sameCfgMeaning does the work: it moves through the record from start
 * to end, comparing plain stretches bytewise and handing decoder lengths, account fields and the
 * board text to helpers that compare content. The other overloads only supply the cipher or check
 * the size first.
 */
#include "device/tcfgmeaning.h"

#include "device/tdevcfg.h"
#include "source/math/tbyteorder.h"
#include "source/math/txtea.h"
#include "source/termsettings.h"

#include <cstring>

namespace {
constexpr int AccountFieldSize = 32;
constexpr int UserNameOffset = CfgMap::UserOffset + 1;
constexpr int UserPasswordOffset = UserNameOffset + AccountFieldSize;
constexpr int DecoderLengthAt = 2;   // within a decoder record
constexpr quint16 DecoderLengthOfZero = 20;

static_assert(UserPasswordOffset + AccountFieldSize == CfgMap::UserOffset + CfgMap::UserSize, "account fields");

// The bytes of a text field that carry its text: up to and with the first
// zero, the whole field when it has none.
int textBytes(const quint8 *field, int size)
{
    // The terminating zero is counted, so "AB" gives 3 and an empty text gives 1.
    const void *zero = std::memchr(field, 0, size_t(size));
    return zero ? int(static_cast<const quint8 *>(zero) - field) + 1 : size;
}

bool sameText(const quint8 *a, const quint8 *b, int size)
{
    const int n = textBytes(a, size);
    return n == textBytes(b, size) && std::memcmp(a, b, size_t(n)) == 0;
}

bool sameAccountField(const quint8 *a, const quint8 *b, const TCipherParams *account)
{
    // Without a cipher the filler cannot be told from the text, so all 32 enciphered bytes must
    // match.
    if (!account)
        return std::memcmp(a, b, AccountFieldSize) == 0;
    quint8 plainA[AccountFieldSize];
    quint8 plainB[AccountFieldSize];
    TXtea cipher(account->key, account->delta, account->rounds);
    cipher.decrypt(a, plainA, AccountFieldSize);
    cipher.decrypt(b, plainB, AccountFieldSize);
    const bool same = sameText(plainA, plainB, AccountFieldSize);
    std::memset(plainA, 0, sizeof plainA);
    std::memset(plainB, 0, sizeof plainB);
    return same;
}

quint16 decoderLength(const quint8 *cfg, int decoder)
{
    const quint16 v = loadLe16(cfg + CfgMap::DecoderOffset + CfgMap::DecoderSize * decoder + DecoderLengthAt);
    // Makes 0 and 20 equal to each other, while 0 and 30 still differ.
    return v == 0 ? DecoderLengthOfZero : v;
}

bool sameBytes(const quint8 *a, const quint8 *b, int from, int to)
{
    // The range is half-open: the byte at to is not compared.
    return std::memcmp(a + from, b + from, size_t(to - from)) == 0;
}
} // namespace

bool sameCfgMeaning(const quint8 *a, const quint8 *b, const TCipherParams *account)
{
    // Two null records count as equal, a null and a real one as different.
    if (!a || !b)
        return a == b;
    // The ranges compared by content, in record order; the bytes between
    // them compare as they are.
    int at = 0;
    // The first pass compares bytes 0 to 2973 and the length at 2974, the second continues at
    // 2976. Descriptor and stamp are within the first stretch, so records written at different
    // times differ.
    for (int i = 0; i < CfgMap::DecoderCount; ++i) {
        const int length = CfgMap::DecoderOffset + CfgMap::DecoderSize * i + DecoderLengthAt;
        if (!sameBytes(a, b, at, length) || decoderLength(a, i) != decoderLength(b, i))
            return false;
        at = length + 2;
    }
    // After the loop at is 3018. The remaining ranges join without gaps: 6621 name, 6653 password,
    // 6685 board text, 7197 to 7199 padding.
    return sameBytes(a, b, at, UserNameOffset)
           && sameAccountField(a + UserNameOffset, b + UserNameOffset, account)
           && sameAccountField(a + UserPasswordOffset, b + UserPasswordOffset, account)
           && sameText(a + CfgMap::BoardTextOffset, b + CfgMap::BoardTextOffset, CfgMap::BoardTextSize)
           && sameBytes(a, b, CfgMap::Pad1Offset, CfgMap::TotalSize);
}

bool sameCfgMeaning(const quint8 *a, const quint8 *b)
{
    TCipherParams account;
    const bool haveCipher = TTermSettings::global().cipher(TTermSettings::UseAccount, &account);
    const bool same = sameCfgMeaning(a, b, haveCipher ? &account : nullptr);
    std::memset(&account, 0, sizeof account);
    return same;
}

bool sameCfgMeaning(const quint8 *a, const QByteArray &b)
{
    // The size is tested first because the comparison reads TotalSize bytes from both sides.
    return b.size() == CfgMap::TotalSize && sameCfgMeaning(a, reinterpret_cast<const quint8 *>(b.constData()));
}

QByteArray cfgBytes(const TDevCfg &record)
{
    // This constructor copies the bytes, so later edits to the record do not reach the result.
    return QByteArray(reinterpret_cast<const char *>(record.data()), CfgMap::TotalSize);
}
