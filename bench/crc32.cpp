// CRC-32 throughput of every implementation next to zlib's crc32() on the same 256 MiB
// buffer in the same run. Best of three passes each; MB = 10^6 bytes.
#include "report_figure.hpp"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "foundation/crc32.hpp"
#include "foundation/crc32_variants.hpp"

#ifdef HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

// 256 << 20 = 268435456 bytes, so each pass of 256 MiB at 1000 MB/s takes about 0.27 s.
const size_t kBufferSize = 256u << 20;
const int kPasses = 3;

// Calls crc kPasses times on the whole buffer and keeps the fastest time. It prints the rate in
// MB/s (10^6 bytes) with the CRC of the last pass, so a variant that computes a different value
// shows up in the column. It returns the same rate.
template <class F>
double Measure(const char* name, const std::vector<uint8_t>& buffer, F crc) {
    double best = 1e30;
    uint32_t value = 0;
    for (int pass = 0; pass < kPasses; pass++) {
        auto start = std::chrono::steady_clock::now();
        value = crc(buffer.data(), buffer.size());
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best) best = seconds;
    }
    std::printf("%-28s %10.0f MB/s   crc %08x\n", name, buffer.size() / best / 1e6, value);
    return buffer.size() / best / 1e6;
}

}  // namespace

int main() {
    std::vector<uint8_t> buffer(kBufferSize);
    // A fixed seed gives the same buffer, and so the same printed CRC, on every run.
    std::mt19937_64 rng(12345);
    // Each 64-bit draw fills eight bytes, low byte first. kBufferSize is a multiple of 8, so i + j
    // never leaves the buffer.
    for (size_t i = 0; i < kBufferSize; i += 8) {
        uint64_t v = rng();
        for (int j = 0; j < 8; j++) buffer[i + j] = static_cast<uint8_t>(v >> (8 * j));
    }
    FillCrc32Table();
    std::printf("CRC-32 over %zu MiB, best of %d\n", kBufferSize >> 20, kPasses);

    // Wraps a raw update function: it starts from all ones and inverts the result, which is the
    // usual CRC-32 conditioning. Every line should therefore print the same CRC as zlib's crc32().
    auto finished = [](auto function) {
        return [function](const uint8_t* data, size_t size) {
            return ~function(0xFFFFFFFFu, data, (uint32_t)size);
        };
    };
    Measure("bytewise (reference)", buffer, finished(Crc32Bytewise));
    Measure("slicing-by-8", buffer, finished(Crc32Slice8));
    Measure("slicing-by-16", buffer, finished(Crc32Slice16));
    if (Crc32ClmulAvailable())
        Measure("carry-less multiplication", buffer, finished(Crc32Clmul));
    else
        std::printf("%-28s not available on this processor\n", "carry-less multiplication");
    const double ours = Measure("Crc32 (dispatch)", buffer, [](const uint8_t* data, size_t size) {
        return ~Crc32(0xFFFFFFFFu, data, (uint32_t)size);
    });
    // The extraction feeds the CRC in pieces of a buffer's size.
    Measure("Crc32 in 64 KiB pieces", buffer, [](const uint8_t* data, size_t size) {
        uint32_t crc = 0xFFFFFFFFu;
        // 256 MiB / 64 KiB = 4096 pieces, each a full 65536 bytes because the buffer size is a
        // multiple of it; the running value is carried between pieces and inverted once at the
        // end.
        for (size_t at = 0; at < size; at += 65536) crc = Crc32(crc, data + at, 65536);
        return ~crc;
    });
#ifdef HAVE_ZLIB
    const double zlib = Measure("zlib crc32()", buffer, [](const uint8_t* data, size_t size) {
        // crc32(0, nullptr, 0) returns zlib's starting value, so this is a single whole-buffer
        // call.
        return (uint32_t)crc32(crc32(0, nullptr, 0), data, (uInt)size);
    });
    ReportFigure("integrity", "CRC-32", ours, "MB/s", "zlib crc32()", zlib, true);
#else
    std::printf("%-28s not built (zlib not found)\n", "zlib crc32()");
#endif
    return 0;
}
