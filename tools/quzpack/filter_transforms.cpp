// Choosing and applying the packer's filters.
#include "filter_transforms.hpp"

#include <algorithm>
#include <cstring>

#include "lz_encoder.hpp"

namespace {

constexpr uint32_t kX86CallKind = 1;  // X86Call
constexpr uint32_t kX86Kind = 2;      // X86CallJump
constexpr uint32_t kDeltaKind = 6;    // ByteDelta
// Largest blocks the module's routines filter (they leave blocks at the limit alone).
constexpr uint32_t kX86BlockLimit = 0x3C000 - 1;
constexpr uint32_t kDeltaBlockLimit = 0x1E000 - 1;
constexpr uint32_t kMaxDeltaChannels = 32;
// Delta is kept only when a trial on a sample of the file saves this share (1/32).
constexpr uint32_t kTrialSample = 256 * 1024;

uint32_t Get16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

// What the module's routine makes of a stored operand a at file offset o.
int32_t DecodedOperand(int32_t a, uint32_t o) {
    if (a < 0) return int32_t(uint32_t(a) + o) >= 0 ? int32_t(uint32_t(a) + 0x1000000u) : a;
    if (a < 0x1000000) return int32_t(uint32_t(a) - o);
    return a;
}

// RIFF/WAVE with PCM samples: the frame size (channels x bytes per sample).
uint32_t WaveFrameBytes(const uint8_t* data, size_t size) {
    if (size < 44 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return 0;
    if (std::memcmp(data + 12, "fmt ", 4) != 0) return 0;
    const uint32_t blockAlign = Get16(data + 32);
    return blockAlign >= 1 && blockAlign <= kMaxDeltaChannels ? blockAlign : 0;
}

// Uncompressed 24- or 32-bit BMP: bytes per pixel.
uint32_t BitmapPixelBytes(const uint8_t* data, size_t size) {
    if (size < 54 || data[0] != 'B' || data[1] != 'M') return 0;
    const uint32_t bits = Get16(data + 28);
    const uint32_t compression = Get32(data + 30);
    if (compression != 0 || (bits != 24 && bits != 32)) return 0;
    return bits / 8;
}

// Text gains nothing from byte deltas: most of its bytes are printable ASCII.
bool LooksLikeText(const uint8_t* data, size_t size) {
    size_t printable = 0;
    for (size_t i = 0; i < size; ++i)
        printable += (data[i] >= 0x20 && data[i] < 0x7F) || data[i] == '\n' || data[i] == '\r' ||
                     data[i] == '\t';
    return printable * 10 >= size * 9;
}

size_t PackedSize(const std::vector<uint8_t>& data) {
    return EncodeLz(data.data(), data.size(), 1, nullptr).size();
}

// The delta channel count (`only`, or the best of 1..4) that packs a sample of the file
// best, or 0 when none beats the plain sample by 1/32.
uint32_t TrialDeltaChannels(const uint8_t* data, size_t size, uint32_t only) {
    const size_t sampleSize = std::min<size_t>(size, kTrialSample);
    const size_t from = size > sampleSize ? (size - sampleSize) / 2 : 0;
    const std::vector<uint8_t> sample(data + from, data + from + sampleSize);
    const size_t plain = PackedSize(sample);
    size_t best = plain - plain / 32;
    uint32_t bestChannels = 0;
    for (uint32_t c = 1; c <= 4; ++c) {
        if (only != 0 && c != only) continue;
        std::vector<uint8_t> trial = sample;
        std::vector<FilterBlock> blocks;
        ApplyFilter(trial, FilterChoice{kDeltaKind, c}, &blocks);
        const size_t packed = PackedSize(trial);
        if (packed < best) {
            best = packed;
            bestChannels = c;
        }
    }
    return bestChannels;
}

// The x86 kind for one block: E8 (and E9) operands that, taken as relative targets, land
// inside the file mark code; a block where fewer than half of them do is left alone.
uint32_t X86KindForBlock(const uint8_t* block, uint32_t n, uint32_t fileOffset, size_t fileSize) {
    constexpr uint32_t kMinOpcodes = 16;
    uint32_t total[2] = {0, 0}, inside[2] = {0, 0};
    for (uint32_t i = 0; n > 4 && i < n - 4;) {
        const uint8_t b = block[i++];
        if (b != 0xE8 && b != 0xE9) continue;
        const int64_t target = int64_t(fileOffset) + i + 4 + int32_t(Get32(block + i));
        total[b - 0xE8]++;
        if (target >= 0 && target < int64_t(fileSize)) inside[b - 0xE8]++;
        i += 4;
    }
    const bool calls = total[0] >= kMinOpcodes && inside[0] * 2 >= total[0];
    const bool jumps = total[1] >= kMinOpcodes && inside[1] * 2 >= total[1];
    return calls ? (jumps ? kX86Kind : kX86CallKind) : 0;
}

}  // namespace

bool ParseFilterMode(const std::string& text, FilterMode* mode, uint32_t* channels) {
    *channels = 0;
    if (text == "auto") {
        *mode = FilterMode::Auto;
    } else if (text == "off" || text == "none") {
        *mode = FilterMode::Off;
    } else if (text == "x86") {
        *mode = FilterMode::X86;
    } else if (text == "delta") {
        *mode = FilterMode::Delta;
    } else if (text.rfind("delta:", 0) == 0 && text.size() > 6 && text.size() <= 8) {
        const std::string digits = text.substr(6);
        if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
        const uint32_t n = uint32_t(std::stoul(digits));
        if (n < 1 || n > kMaxDeltaChannels) return false;
        *mode = FilterMode::Delta;
        *channels = n;
    } else {
        return false;
    }
    return true;
}

bool LooksLikeX86Executable(const uint8_t* data, size_t size) {
    if (size >= 64 && data[0] == 'M' && data[1] == 'Z') {
        const uint32_t pe = Get32(data + 0x3C);
        if (pe <= size - 6 && std::memcmp(data + pe, "PE\0\0", 4) == 0) {
            const uint32_t machine = Get16(data + pe + 4);
            return machine == 0x14C || machine == 0x8664;  // i386, x86-64
        }
        return false;
    }
    if (size >= 20 && std::memcmp(data,
                                  "\x7F"
                                  "ELF",
                                  4) == 0) {
        const uint32_t machine = data[5] == 1 ? Get16(data + 18) : 0;  // little-endian images only
        return machine == 3 || machine == 62;                          // i386, x86-64
    }
    return false;
}

FilterChoice ChooseFilter(const uint8_t* data, size_t size, FilterMode mode,
                          uint32_t forcedChannels) {
    if (size < 64 || mode == FilterMode::Off) return {};
    if (mode == FilterMode::X86) return {kX86Kind, 0};
    if (mode == FilterMode::Delta) {
        uint32_t channels = forcedChannels;
        if (channels == 0) channels = WaveFrameBytes(data, size);
        if (channels == 0) channels = BitmapPixelBytes(data, size);
        if (channels == 0) channels = TrialDeltaChannels(data, size, 0);
        return {kDeltaKind, channels == 0 ? 1 : channels};  // forced: used even without a gain
    }
    if (LooksLikeX86Executable(data, size)) return {kX86Kind, 0, true};
    // Fixed-width records: a trial decides, with the format's own width tried first.
    uint32_t known = WaveFrameBytes(data, size);
    if (known == 0) known = BitmapPixelBytes(data, size);
    if (size < 4096 || (known == 0 && LooksLikeText(data, std::min<size_t>(size, kTrialSample))))
        return {};
    const uint32_t channels = TrialDeltaChannels(data, size, known);
    return channels != 0 ? FilterChoice{kDeltaKind, channels} : FilterChoice{};
}

bool ForwardX86(uint8_t* block, uint32_t n, uint32_t fileOffset, bool jumpsToo) {
    if (n <= 4) return true;
    for (uint32_t i = 0; i < n - 4;) {
        const uint8_t b = block[i++];
        if (b != 0xE8 && !(jumpsToo && b == 0xE9)) continue;
        const int32_t v = int32_t(Get32(block + i));
        const uint32_t o = i + fileOffset;
        // The first stored form the module turns back into v (one always exists below
        // offsets of 2 GiB).
        const int32_t candidates[3] = {int32_t(uint32_t(v) + o), v,
                                       int32_t(uint32_t(v) - 0x1000000u)};
        bool stored = false;
        for (int32_t a : candidates) {
            if (DecodedOperand(a, o) != v) continue;
            block[i] = uint8_t(a);
            block[i + 1] = uint8_t(uint32_t(a) >> 8);
            block[i + 2] = uint8_t(uint32_t(a) >> 16);
            block[i + 3] = uint8_t(uint32_t(a) >> 24);
            stored = true;
            break;
        }
        if (!stored) return false;
        i += 4;
    }
    return true;
}

void ForwardDelta(const uint8_t* block, uint32_t n, uint32_t channels, uint8_t* out) {
    uint32_t k = 0;
    for (uint32_t ch = 0; ch < channels && ch < n; ++ch) {
        uint8_t prev = 0;
        for (uint32_t j = ch; j < n; j += channels) {
            out[k++] = uint8_t(prev - block[j]);
            prev = block[j];
        }
    }
}

bool ApplyFilter(std::vector<uint8_t>& data, const FilterChoice& choice,
                 std::vector<FilterBlock>* blocks) {
    blocks->clear();
    if (choice.kind == 0) return true;
    if (data.size() >= 0x7FFFFFFFu) return false;
    const uint32_t size = uint32_t(data.size());
    const bool x86 = choice.kind == kX86Kind || choice.kind == kX86CallKind;
    uint32_t limit = x86 ? kX86BlockLimit : kDeltaBlockLimit;
    if (choice.kind == kDeltaKind)
        limit -= limit % choice.channels;  // blocks keep the channel phase
    std::vector<uint8_t> planar;
    for (uint32_t at = 0; at < size; at += limit) {
        const uint32_t n = std::min(limit, size - at);
        if (x86) {
            const uint32_t kind =
                choice.perBlock ? X86KindForBlock(data.data() + at, n, at, size) : choice.kind;
            if (kind == 0) continue;
            if (!ForwardX86(data.data() + at, n, at, kind == kX86Kind)) return false;
            blocks->push_back(FilterBlock{at, n, kind, 0});
        } else {
            planar.resize(n);
            ForwardDelta(data.data() + at, n, choice.channels, planar.data());
            std::copy(planar.begin(), planar.end(), data.begin() + at);
            blocks->push_back(FilterBlock{at, n, choice.kind, choice.channels});
        }
    }
    return true;
}
