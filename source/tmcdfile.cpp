/*
 * Converts a configuration record to and from enciphered file bytes. Encoding hashes the record
 * and enciphers digest and record; decoding reverses this and recomputes the digest before handing
 * the record out.
 */
#include "source/tmcdfile.h"

#include "source/math/tmd5.h"
#include "source/math/txtea.h"

#include <cstring>

namespace {
enum { DigestSize = 16 };
static_assert(DigestSize % 8 == 0 && CfgMap::TotalSize % 8 == 0, "whole cipher blocks");
} // namespace

QByteArray mcdFileEncode(const TDevCfg &record, const TCipherParams &cipher)
{
    quint8 digest[DigestSize];
    TMd5 md5;
    md5.update(record.data(), CfgMap::TotalSize);
    md5.final(digest);
    QByteArray out(McdFileSize, '\0');
    TXtea xtea(cipher.key, cipher.delta, cipher.rounds);
    // Digest and record are both whole 8-byte blocks, so the two calls leave no padding between
    // them and the decoder can use one call over all 7216 bytes.
    xtea.encrypt(digest, out.data(), DigestSize);
    xtea.encrypt(record.data(), out.data() + DigestSize, CfgMap::TotalSize);
    return out;
}

McdDecodeResult mcdFileDecode(const QByteArray &bytes, const TCipherParams &cipher, TDevCfg &out)
{
    if (bytes.size() < McdFileSize)
        return McdWrongSize;
    QByteArray plain(McdFileSize, '\0');
    TXtea xtea(cipher.key, cipher.delta, cipher.rounds);
    xtea.decrypt(bytes.constData(), plain.data(), McdFileSize);
    quint8 digest[DigestSize];
    TMd5 md5;
    md5.update(plain.constData() + DigestSize, CfgMap::TotalSize);
    md5.final(digest);
    if (std::memcmp(digest, plain.constData(), DigestSize) != 0)
        return McdDamaged;
    std::memcpy(out.data(), plain.constData() + DigestSize, CfgMap::TotalSize);
    return McdDecoded;
}
