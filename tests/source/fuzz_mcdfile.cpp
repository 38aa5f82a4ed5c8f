// Configuration files (.mcd) with the shipped cipher.
// Byte 0 even: the rest is the file's bytes, read as the main window reads
// them. Byte 0 odd: the rest is the plain record (zero-filled to its size),
// written and read back. A file that reads is exactly the file written for
// the record read from it; a refused one leaves the record alone and is
// refused for its size only when it is short.
#include "source/termsettings.h"
#include "source/tmcdfile.h"
#include "tests/harness/shippedcipher.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

const TCipherParams &cipher()
{
    static const TCipherParams params = shippedCipher(TTermSettings::UseMcd);
    return params;
}

bool same(const TDevCfg &a, const TDevCfg &b)
{
    return std::memcmp(a.data(), b.data(), CfgMap::TotalSize) == 0;
}

void roundTrip(const TDevCfg &record)
{
    const QByteArray file = mcdFileEncode(record, cipher());
    if (file.size() != McdFileSize)
        __builtin_trap();
    static TDevCfg back;
    if (mcdFileDecode(file, cipher(), back) != McdDecoded || !same(record, back))
        __builtin_trap();
    if (mcdFileDecode(file.left(McdFileSize - 1), cipher(), back) != McdWrongSize)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 2 * McdFileSize)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    static TDevCfg record;
    if (data[0] & 1) {
        std::memset(record.data(), 0, CfgMap::TotalSize);
        std::memcpy(record.data(), rest.constData(), size_t(qMin(rest.size(), int(CfgMap::TotalSize))));
        roundTrip(record);
        return 0;
    }
    std::memset(record.data(), 0xEE, CfgMap::TotalSize);
    const McdDecodeResult result = mcdFileDecode(rest, cipher(), record);
    if ((result == McdWrongSize) != (rest.size() < McdFileSize))
        __builtin_trap();
    if (result != McdDecoded) {
        for (int i = 0; i < CfgMap::TotalSize; ++i)
            if (record.data()[i] != 0xEE)
                __builtin_trap();
        return 0;
    }
    if (mcdFileEncode(record, cipher()) != rest.left(McdFileSize))
        __builtin_trap();
    roundTrip(record);
    return 0;
}
