// Choosing and applying the packer's filters.
#include "filter_transforms.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lz_encoder.hpp"
#include "predictor_transforms.hpp"

namespace {

constexpr uint32_t kX86CallKind = 1;  // X86Call
constexpr uint32_t kX86Kind = 2;      // X86CallJump
constexpr uint32_t kRgbKind = 4;      // RgbImage
constexpr uint32_t kAudioKind = 5;    // AudioPredict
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

// Bits the sample's bytes take one by one after a delta over `channels`: a quick
// ranking of the channel counts, so that only the likeliest one needs a trial packing.
double DeltaByteBits(const std::vector<uint8_t>& sample, uint32_t channels) {
    uint32_t counts[256] = {};
    for (size_t i = 0; i < sample.size(); ++i)
        ++counts[uint8_t(sample[i] - (i >= channels ? sample[i - channels] : 0))];
    double bits = 0;
    for (uint32_t count : counts)
        if (count != 0) bits -= double(count) * std::log2(double(count) / double(sample.size()));
    return bits;
}

// The delta channel count (`only`, or the likeliest of 1..4) when it packs a sample of
// the file better than the plain sample by 1/32; else 0.
uint32_t TrialDeltaChannels(const uint8_t* data, size_t size, uint32_t only) {
    const size_t sampleSize = std::min<size_t>(size, kTrialSample);
    const size_t from = size > sampleSize ? (size - sampleSize) / 2 : 0;
    const std::vector<uint8_t> sample(data + from, data + from + sampleSize);
    uint32_t channels = only;
    if (channels == 0) {
        double fewest = 0;
        for (uint32_t c = 1; c <= 4; ++c) {
            const double bits = DeltaByteBits(sample, c);
            if (channels == 0 || bits < fewest) {
                fewest = bits;
                channels = c;
            }
        }
    }
    const size_t plain = PackedSize(sample);
    std::vector<uint8_t> trial = sample;
    std::vector<FilterBlock> blocks;
    ApplyFilter(trial, FilterChoice{kDeltaKind, channels}, &blocks);
    return PackedSize(trial) < plain - plain / 32 ? channels : 0;
}

// Of the candidates (all filtering the same region in the same units), the one that
// packs best, or (unless `forced`) none when none beats the plain data by 1/32. A small
// file is tried whole; a larger one by a sample of whole units from the middle of the
// region.
FilterChoice TrialChoice(const uint8_t* data, size_t size, std::vector<FilterChoice> candidates,
                         bool forced = false) {
    const FilterChoice first = candidates.front();
    std::vector<uint8_t> sample(data, data + size);
    if (size > kTrialSample) {
        const uint32_t units = first.regionLength / first.unit;
        const uint32_t take = std::min(units, std::max(2u, kTrialSample / first.unit));
        const size_t from = first.regionStart + size_t((units - take) / 2) * first.unit;
        sample.assign(data + from, data + from + size_t(take) * first.unit);
        for (FilterChoice& c : candidates) {
            c.regionStart = 0;
            c.regionLength = uint32_t(sample.size());
        }
    }
    const size_t plain = forced ? 0 : PackedSize(sample);
    size_t best = forced ? SIZE_MAX : plain - plain / 32;
    size_t bestIndex = candidates.size();
    for (size_t i = 0; i < candidates.size(); ++i) {
        std::vector<uint8_t> trial = sample;
        std::vector<FilterBlock> blocks;
        if (!ApplyFilter(trial, candidates[i], &blocks)) continue;
        const size_t packed = PackedSize(trial);
        if (packed < best) {
            best = packed;
            bestIndex = i;
        }
    }
    if (bestIndex == candidates.size()) return {};
    FilterChoice chosen = candidates[bestIndex];
    chosen.regionStart = first.regionStart;
    chosen.regionLength = first.regionLength;
    return chosen;
}

// The sound predictor for 8- and 16-bit PCM, one predictor per byte of a frame.
FilterChoice AudioChoiceFor(const SoundLayout& sound) {
    if ((sound.sampleBits != 8 && sound.sampleBits != 16) || sound.frameBytes > kMaxDeltaChannels)
        return {};
    FilterChoice choice{kAudioKind, sound.frameBytes};
    choice.regionStart = sound.dataOffset;
    choice.regionLength = sound.dataLength;
    choice.unit = sound.frameBytes;
    return choice;
}

// Delta over the same region and units as a predictor's choice.
FilterChoice DeltaLike(const FilterChoice& predictor, uint32_t channels) {
    FilterChoice choice{kDeltaKind, channels};
    choice.regionStart = predictor.regionStart;
    choice.regionLength = predictor.regionLength;
    choice.unit = predictor.unit;
    return choice;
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
    } else if (text == "rgb") {
        *mode = FilterMode::Rgb;
    } else if (text == "audio") {
        *mode = FilterMode::Audio;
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

FilterChoice RgbChoiceFor(const ImageLayout& image) {
    if (image.pixelBytes != 3 || image.rowBytes > kDeltaBlockLimit / 2) return {};
    // The routine finds its upper neighbours at a distance that must be a multiple of the
    // pixel size; rows padded to another length get the nearest such distance, and their
    // pixels, which shift against the routine's colours from row to row, keep their
    // middle bytes. Blocks start at the first pixel of a row, so r1 = 0 lines the
    // routine's colours up with the pixels.
    const uint32_t stride = image.rowBytes;
    FilterChoice choice{kRgbKind};
    choice.rowBytes = 3 + (stride % 3 == 2 ? stride + 1 : stride - stride % 3);
    choice.green = stride % 3 == 0;
    choice.regionStart = image.pixelOffset;
    choice.regionLength = stride * image.rows;
    choice.unit = stride;
    return choice;
}

FilterChoice ChooseFilter(const uint8_t* data, size_t size, FilterMode mode,
                          uint32_t forcedChannels) {
    if (size < 64 || mode == FilterMode::Off) return {};
    if (mode == FilterMode::X86) return {kX86Kind, 0};
    ImageLayout image;
    SoundLayout sound;
    const FilterChoice rgb =
        FindBitmapLayout(data, size, &image) ? RgbChoiceFor(image) : FilterChoice{};
    const FilterChoice audio =
        FindWaveLayout(data, size, &sound) ? AudioChoiceFor(sound) : FilterChoice{};
    // Taking each pixel's middle byte out of the other two helps where the colours move
    // together and hurts where they do not: both are tried.
    std::vector<FilterChoice> rgbForms;
    if (rgb.kind != 0) rgbForms.push_back(rgb);
    if (rgb.green) {
        rgbForms.push_back(rgb);
        rgbForms.back().green = false;
    }
    if (mode == FilterMode::Rgb)
        return rgbForms.size() > 1 ? TrialChoice(data, size, rgbForms, true) : rgb;
    if (mode == FilterMode::Audio) return audio;
    if (mode == FilterMode::Delta) {
        uint32_t channels = forcedChannels;
        if (channels == 0) channels = WaveFrameBytes(data, size);
        if (channels == 0) channels = BitmapPixelBytes(data, size);
        if (channels == 0) channels = TrialDeltaChannels(data, size, 0);
        return {kDeltaKind, channels == 0 ? 1 : channels};  // forced: used even without a gain
    }
    if (LooksLikeX86Executable(data, size)) return {kX86Kind, 0, true};
    if (size < 4096) return {};
    // Images and sounds: their predictor, delta over the same rows or frames, or nothing.
    if (rgb.kind != 0) {
        rgbForms.push_back(DeltaLike(rgb, 3));
        return TrialChoice(data, size, rgbForms);
    }
    if (audio.kind != 0) return TrialChoice(data, size, {audio, DeltaLike(audio, audio.channels)});
    // Fixed-width records: a trial decides, with the format's own width tried first.
    uint32_t known = WaveFrameBytes(data, size);
    if (known == 0) known = BitmapPixelBytes(data, size);
    if (known == 0 && LooksLikeText(data, std::min<size_t>(size, kTrialSample))) return {};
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
    const uint32_t start = std::min(choice.regionStart, size);
    const uint32_t end = start + std::min(choice.regionLength, size - start);
    const bool x86 = choice.kind == kX86Kind || choice.kind == kX86CallKind;
    const uint32_t unit = choice.unit != 0 ? choice.unit : x86 ? 1 : choice.channels;
    if (unit == 0 ||
        (choice.kind != kDeltaKind && choice.kind != kAudioKind && choice.kind != kRgbKind && !x86))
        return false;
    uint32_t limit = x86 ? kX86BlockLimit : kDeltaBlockLimit;
    limit -= limit % unit;  // blocks keep the channel phase, whole rows
    if (limit == 0) return false;
    std::vector<uint8_t> planar;
    for (uint32_t at = start; at < end; at += limit) {
        const uint32_t n = std::min(limit, end - at);
        uint8_t* const block = data.data() + at;
        if (x86) {
            const uint32_t kind =
                choice.perBlock ? X86KindForBlock(block, n, at, size) : choice.kind;
            if (kind == 0) continue;
            if (!ForwardX86(block, n, at, kind == kX86Kind)) return false;
            blocks->push_back(FilterBlock{at, n, kind, 0});
            continue;
        }
        planar.resize(n);
        FilterBlock filtered{at, n, choice.kind, choice.channels};
        if (choice.kind == kRgbKind) {
            filtered.r0 = choice.rowBytes;
            filtered.r1 = choice.green ? 0 : n;
            if (!ForwardRgb(block, n, choice.rowBytes, filtered.r1, planar.data())) return false;
        } else if (choice.kind == kAudioKind) {
            ForwardAudio(block, n, choice.channels, planar.data());
        } else {
            ForwardDelta(block, n, choice.channels, planar.data());
        }
        std::copy(planar.begin(), planar.end(), block);
        blocks->push_back(filtered);
    }
    return true;
}
