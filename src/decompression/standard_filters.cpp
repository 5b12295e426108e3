// The seven standard filters, run natively. Each reverses a transform the archiver
// applied before compression; the comment above each routine gives its rule.
#include "decompression/standard_filters.hpp"

#include "decompression/filter_vm.hpp"
#include "foundation/crc32.hpp"

const StandardProgramId kStandardPrograms[kStandardProgramCount] = {
    {X86Call, 53, 0xAD576887u},        {X86CallJump, 57, 0x3CD7E57Eu},
    {ItaniumBranch, 120, 0x3769893Fu}, {ByteDelta, 29, 0x0E06077Du},
    {RgbImage, 149, 0x1C2C5DC8u},      {AudioPredict, 216, 0xBC85E701u},
    {CaseRestore, 40, 0x46B9C560u},
};

uint32_t RecognizeStandardFilter(const uint8_t* code, uint32_t length) {
    bool lengthKnown = false;
    for (const StandardProgramId& id : kStandardPrograms) lengthKnown |= id.length == length;
    if (!lengthKnown) return FilterNone;
    const uint32_t crc = ~Crc32(0xFFFFFFFFu, code, length);
    for (const StandardProgramId& id : kStandardPrograms)
        if (id.length == length && id.crc == crc) return id.kind;
    return FilterNone;
}

namespace {

inline uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void Put32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

inline void SetOutputPosition(uint8_t* memory, uint32_t position) {
    Put32(memory + kVmGlobalAddress + kVmGlobalBlockStart, position);
}

inline void SetOutputSize(uint8_t* memory, uint32_t size) {
    Put32(memory + kVmGlobalAddress + kVmGlobalBlockLength, size);
}

inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

}  // namespace

// X86Call / X86CallJump: the operand of each E8 (and E9) byte was made relative again.
// With o = the file offset of the operand (the byte after the opcode), an operand a
// (signed 32-bit) is turned back as follows:
//     a < 0 and a + o >= 0    a + 0x1000000
//     0 <= a < 0x1000000      a - o
//     otherwise               left as it is
// An operand is skipped whole, converted or not, so an E8 inside it is never an opcode.
void RunX86Filter(uint8_t* memory, int32_t n, uint32_t fileOffset, bool jumpsToo) {
    if (n >= kInPlaceFilterLimit || n <= 4) return;
    const int32_t last = n - 4;
    // Opcode search 8 bytes at a time: a byte of x is 0 where the byte is E8 (or E9 with
    // the low bit ignored); the lowest flagged byte of z is the first such byte (the
    // borrow trick flags bytes above a zero wrongly, never below it).
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    const uint64_t pattern = 0xE8 * kOnes;
    const uint64_t keep = jumpsToo ? ~kOnes : ~uint64_t(0);
    int32_t i = 0;
    while (i < last) {
        while (i + 8 <= last) {
            uint64_t word;
            __builtin_memcpy(&word, memory + i, 8);
            const uint64_t x = (word ^ pattern) & keep;
            const uint64_t z = (x - kOnes) & ~x & kHighs;
            if (z != 0) {
                // Lowest set bit from 32-bit halves: a 64-bit count would call a
                // library helper in the 32-bit build.
                const uint32_t low = uint32_t(z);
                i += int32_t(
                    (low != 0 ? __builtin_ctz(low) : 32 + __builtin_ctz(uint32_t(z >> 32))) >> 3);
                break;
            }
            i += 8;
        }
        if (i >= last) break;
        const uint8_t b = memory[i++];
        if (b != 0xE8 && !(jumpsToo && b == 0xE9)) continue;
        const int32_t a = int32_t(Get32(memory + i));
        const uint32_t o = uint32_t(i) + fileOffset;
        if (a < 0) {
            if (int32_t(uint32_t(a) + o) >= 0) Put32(memory + i, uint32_t(a) + 0x1000000u);
        } else if (a < 0x1000000) {
            Put32(memory + i, uint32_t(a) - o);
        }
        i += 4;
    }
}

// ItaniumBranch: in each 16-byte bundle whose template marks branch slots, a slot with
// opcode 5 in its top four bits gets its 20-bit target made absolute again.
void RunItaniumFilter(uint8_t* memory, int32_t n, uint32_t fileOffset) {
    static const uint8_t kSlotMasks[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
    if (n >= kInPlaceFilterLimit || n <= 21) return;
    uint32_t f = fileOffset >> 4;
    for (int32_t i = 0; i < n - 21; i += 16, ++f) {
        uint8_t* bundle = memory + i;
        const int32_t t = int32_t(bundle[0] & 0x1F) - 16;
        if (t < 0 || kSlotMasks[t] == 0) continue;
        for (uint32_t s = 0; s < 3; ++s) {
            if (!(kSlotMasks[t] & (1u << s))) continue;
            const uint32_t p = 41 * s + 5;
            const uint32_t opBit = p + 37;
            if (((Get32(bundle + opBit / 8) >> (opBit % 8)) & 15) != 5) continue;
            const uint32_t fieldBit = p + 13;
            uint8_t* word = bundle + fieldBit / 8;
            const uint32_t shift = fieldBit % 8;
            const uint32_t value = Get32(word);
            const uint32_t field = (((value >> shift) & 0xFFFFF) - f) & 0xFFFFF;
            Put32(word, (value & ~(0xFFFFFu << shift)) | (field << shift));
        }
    }
}

// ByteDelta: the source holds the channels one after another (planar), each as
// differences; the output interleaves them at position n.
void RunByteDeltaFilter(uint8_t* memory, int32_t n, int32_t channels) {
    SetOutputPosition(memory, uint32_t(n));
    if (n >= kCopyingFilterLimit || n <= 0) return;
    // Channels at or past n hold no bytes: skipping them changes nothing.
    const int32_t used = channels < n ? channels : n;
    int32_t src = 0;
    for (int32_t ch = 0; ch < used; ++ch) {
        uint8_t prev = 0;
        for (int64_t j = n + ch; j < 2 * int64_t(n); j += channels) {
            prev = uint8_t(prev - memory[src++]);
            memory[j] = prev;
        }
    }
}

// RgbImage: three colour planes of predicted differences (the prediction picks the
// left, upper or upper-left neighbour closest to left + upper - upper-left), then the
// green offset adds the middle byte back to its neighbours.
void RunRgbFilter(uint8_t* memory, int32_t n, int32_t rowBytes, int32_t greenOffset) {
    if (rowBytes < 3 || greenOffset < 0) return;  // corrupt record: the block passes as it is
    SetOutputPosition(memory, uint32_t(n));
    if (n >= kCopyingFilterLimit || n <= 0) return;
    const int32_t w = rowBytes - 3;
    uint8_t* const dest = memory + n;
    const uint8_t* src = memory;
    for (int32_t c = 0; c < 3; ++c) {
        uint32_t prev = 0;
        for (int32_t i = c; i < n; i += 3) {
            const int32_t u = i - w;  // w >= 0, so u <= i < n
            uint32_t predicted = prev;
            if (u >= 3) {
                const int32_t a = dest[u];
                const int32_t b = dest[u - 3];
                const int32_t p = int32_t(prev) + a - b;
                const int32_t pa = Abs(p - int32_t(prev));
                const int32_t pb = Abs(p - a);
                const int32_t pc = Abs(p - b);
                predicted = pa <= pb && pa <= pc ? prev : pb <= pc ? uint32_t(a) : uint32_t(b);
            }
            prev = (predicted - *src++) & 0xFF;
            dest[i] = uint8_t(prev);
        }
    }
    for (int32_t i = greenOffset; i < n - 2; i += 3) {
        const uint8_t x = dest[i + 1];
        dest[i] = uint8_t(dest[i] + x);
        dest[i + 2] = uint8_t(dest[i + 2] + x);
    }
}

// AudioPredict: per channel, an adaptive linear predictor over the last three deltas;
// every 32 samples the weight whose error sum was smallest moves one step.
void RunAudioFilter(uint8_t* memory, int32_t n, int32_t channels) {
    SetOutputPosition(memory, uint32_t(n));
    if (n >= kCopyingFilterLimit || n <= 0) return;
    const int32_t used = channels < n ? channels : n;
    uint8_t* const dest = memory + n;
    const uint8_t* src = memory;
    for (int32_t ch = 0; ch < used; ++ch) {
        uint32_t prev = 0;
        int32_t delta = 0, d1 = 0, d2 = 0, d3 = 0, k1 = 0, k2 = 0, k3 = 0;
        int32_t errors[7] = {0, 0, 0, 0, 0, 0, 0};
        uint32_t count = 0;
        for (int64_t i = ch; i < n; i += channels) {
            d3 = d2;
            d2 = delta - d1;
            d1 = delta;
            const uint32_t sum =
                8 * prev + uint32_t(k1 * d1) + uint32_t(k2 * d2) + uint32_t(k3 * d3);
            const uint32_t predicted = (sum >> 3) & 0xFF;
            const uint32_t b = *src++;
            const uint32_t out = (predicted - b) & 0xFF;
            dest[i] = uint8_t(out);
            delta = int32_t(int8_t(uint8_t(out - prev)));
            prev = out;
            const int32_t v = int32_t(int8_t(uint8_t(b))) * 8;
            errors[0] += Abs(v);
            errors[1] += Abs(v - d1);
            errors[2] += Abs(v + d1);
            errors[3] += Abs(v - d2);
            errors[4] += Abs(v + d2);
            errors[5] += Abs(v - d3);
            errors[6] += Abs(v + d3);
            if ((count & 31) == 0) {
                int32_t best = 0;
                for (int32_t j = 1; j < 7; ++j)
                    if (errors[j] < errors[best]) best = j;
                for (int32_t& e : errors) e = 0;
                switch (best) {
                case 1:
                    if (k1 >= -16) --k1;
                    break;
                case 2:
                    if (k1 < 16) ++k1;
                    break;
                case 3:
                    if (k2 >= -16) --k2;
                    break;
                case 4:
                    if (k2 < 16) ++k2;
                    break;
                case 5:
                    if (k3 >= -16) --k3;
                    break;
                case 6:
                    if (k3 < 16) ++k3;
                    break;
                default:
                    break;
                }
            }
            ++count;
        }
    }
}

// CaseRestore: 2 escapes the next byte; an escaped 2 is a 2, any other escaped byte
// is upper case again (minus 32). A final lone 2 takes the byte after the block.
void RunCaseRestoreFilter(uint8_t* memory, int32_t n) {
    if (n >= kCopyingFilterLimit) return;
    int32_t src = 0;
    int32_t dst = n;
    while (src < n) {
        uint8_t b = memory[src++];
        if (b == 2) {
            b = memory[src++];
            if (b != 2) b = uint8_t(b - 32);
        }
        memory[dst++] = b;
    }
    SetOutputSize(memory, uint32_t(dst - n));
    SetOutputPosition(memory, uint32_t(n));
}

void RunNativeFilter(uint32_t kind, FilterVm& vm) {
    uint8_t* const memory = vm.memory;
    const uint32_t* const r = vm.registers;
    const int32_t n = int32_t(r[4]);
    switch (kind) {
    case X86Call:
    case X86CallJump:
        RunX86Filter(memory, n, r[6], kind == X86CallJump);
        break;
    case ItaniumBranch:
        RunItaniumFilter(memory, n, r[6]);
        break;
    case ByteDelta:
        RunByteDeltaFilter(memory, n, int32_t(r[0]));
        break;
    case RgbImage:
        RunRgbFilter(memory, n, int32_t(r[0]), int32_t(r[1]));
        break;
    case AudioPredict:
        RunAudioFilter(memory, n, int32_t(r[0]));
        break;
    case CaseRestore:
        RunCaseRestoreFilter(memory, n);
        break;
    default:
        break;
    }
}
