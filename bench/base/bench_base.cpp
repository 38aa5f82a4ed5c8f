// Speed of the shared helpers over the size of a configuration file (7216
// bytes): MD5, the CRC-16 variants, CRC-32 and the block cipher.
#include "source/math/tcrc.h"
#include "source/math/tcrc16.h"
#include "source/math/tcrc32.h"
#include "source/math/tmd5.h"
#include "source/math/txtea.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times eight routines over one buffer size, so their byte rates compare directly. Each benchmark
// builds its input and its hashing or cipher object before the timed loop, leaving just the call
// and its result sink to be measured. BENCHMARK registers the functions during static
// initialisation, and the main at the end runs them.
const unsigned FileSize = 7216;

std::vector<quint8> sample()
{
    std::vector<quint8> d(FileSize);
    // The fixed seed gives identical bytes in every benchmark and every run.
    quint32 x = 0x12345678;
    for (quint8 &b : d) {
        x = x * 1664525u + 1013904223u;
        // Takes the top byte because the low bits of a generator modulo 2^32 repeat after short
        // periods. The first step gives x = 1967335287, so the first byte is 117.
        b = quint8(x >> 24);
    }
    return d;
}

void bmMd5(benchmark::State &state)
{
    const std::vector<quint8> d = sample();
    TMd5 md5;
    quint8 digest[16];
    for (auto _ : state) {
        md5.update(d.data(), unsigned(d.size()));
        md5.final(digest);
        benchmark::DoNotOptimize(digest);
    }
    // The product needs 64 bits: 600,000 passes of 7216 bytes already exceed 2^32.
    state.SetBytesProcessed(int64_t(state.iterations()) * FileSize);
}
BENCHMARK(bmMd5);

void bmCrcSwappedUsb(benchmark::State &state)
{
    const std::vector<quint8> d = sample();
    TCrc crc;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc.calc(d.data(), unsigned(d.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * FileSize);
}
BENCHMARK(bmCrcSwappedUsb);

void bmCrcXmodem(benchmark::State &state)
{
    const std::vector<quint8> d = sample();
    TCrc crc;
    for (auto _ : state)
        benchmark::DoNotOptimize(crc.calcXmodem(d.data(), unsigned(d.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * FileSize);
}
BENCHMARK(bmCrcXmodem);

void bmCrc16Usb(benchmark::State &state)
{
    const std::vector<quint8> d = sample();
    // CRC-16/USB: initial value and final XOR 0xFFFF, reflected bits, polynomial 0x8005.
    TCrc16 crc(0xFFFF, 0xFFFF, true, 0x8005);
    for (auto _ : state)
        benchmark::DoNotOptimize(crc.calc(d.data(), unsigned(d.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * FileSize);
}
BENCHMARK(bmCrc16Usb);

void bmCrc16Ibm3740(benchmark::State &state)
{
    const std::vector<quint8> d = sample();
    // Unlike the USB variant, no final XOR and no bit reflection.
    TCrc16 crc(0xFFFF, 0x0000, false, 0x1021);
    for (auto _ : state)
        benchmark::DoNotOptimize(crc.calc(d.data(), unsigned(d.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * FileSize);
}
BENCHMARK(bmCrc16Ibm3740);

void bmCrc32(benchmark::State &state)
{
    const std::vector<quint8> d = sample();
    TCrc32 crc(0x04C11DB7);
    for (auto _ : state)
        benchmark::DoNotOptimize(crc.calc(d.data(), unsigned(d.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * FileSize);
}
BENCHMARK(bmCrc32);

// The key here is a benchmark input, not one of the terminal's keys.
void bmXteaEncrypt(benchmark::State &state)
{
    const std::vector<quint8> d = sample();
    std::vector<quint8> out(FileSize);
    // Points into the sample, so d must outlive any use of key.
    const quint8 *key = d.data() + 100;
    // The input is 902 whole 8-byte XTEA blocks, with no partial block at the end.
    TXtea x(key, 0x9E3779B9u, 64);
    for (auto _ : state) {
        benchmark::DoNotOptimize(x.encrypt(d.data(), out.data(), unsigned(d.size())));
        // Makes the compiler treat the bytes written to out as observed; the line above covers
        // just the return value.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * FileSize);
}
BENCHMARK(bmXteaEncrypt);

void bmXteaDecrypt(benchmark::State &state)
{
    const std::vector<quint8> d = sample();
    std::vector<quint8> out(FileSize);
    const quint8 *key = d.data() + 100;
    TXtea x(key, 0x9E3779B9u, 64);
    for (auto _ : state) {
        // Decrypts the raw sample, not real ciphertext, so out is meaningless and only the time
        // counts.
        benchmark::DoNotOptimize(x.decrypt(d.data(), out.data(), unsigned(d.size())));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * FileSize);
}
BENCHMARK(bmXteaDecrypt);

} // namespace

BENCHMARK_MAIN();
