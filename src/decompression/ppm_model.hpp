#pragma once
// PpmModel: the PPMd context model (variant H) shared by the module's decoder and the
// packer's encoder. The model's bookkeeping is written once; CodeByte (ppm_model_coding.hpp)
// is a template over the range coder, so decoding and encoding walk the very same steps
// and differ only in how a symbol is chosen and how its interval is consumed.
//
// Records in the heap (PpmAllocator), 32-bit offsets, 0 = none:
//
//     PpmState (6 bytes, two per unit)      PpmContext (one 12-byte unit)
//       0     symbol                          0..1   numStats
//       1     freq                            2..7   numStats = 1: the one state inline
//       2..5  successor: a context, a         2..3   otherwise summFreq
//             text position, or none          4..7   otherwise stats (state array)
//                                             8..11  suffix (one order lower; none at the root)
//
// Memory: the heap (1..256 MiB) plus about 17 KiB of tables. Coding a byte allocates
// nothing outside the heap.

#include <cstdint>

#include "decompression/ppm_allocator.hpp"

struct __attribute__((packed, may_alias)) PpmState {
    uint8_t symbol;
    uint8_t freq;
    uint32_t successor;
};
static_assert(sizeof(PpmState) == 6, "two states fill one unit");

struct __attribute__((packed, may_alias)) PpmContext {
    uint16_t numStats;
    uint16_t summFreq;
    uint32_t stats;
    uint32_t suffix;
};
static_assert(sizeof(PpmContext) == kPpmUnitSize, "a context is one unit");

struct PpmSee {
    uint16_t summ;
    uint8_t shift;
    uint8_t count;

    uint32_t Mean() {
        const uint32_t r = uint32_t(summ >> shift);
        summ = uint16_t(summ - r);
        return r + (r == 0);
    }
    void Update() {
        if (shift < 7 && --count == 0) {
            summ = uint16_t(summ * 2);
            count = uint8_t(3 << shift);
            ++shift;
        }
    }
};

constexpr int32_t kPpmMaxOrder = 64;
constexpr uint32_t kPpmFreqLimit = 124;
constexpr uint32_t kPpmBinScale = 1 << 14;
constexpr uint32_t kPpmBinShift = 14;

// Order from the low five bits of a block header's flags: 1..16, then 19, 22, ... 64.
// Order 1 means "no model".
inline int32_t PpmOrderFromFlags(uint32_t flags) {
    int32_t order = int32_t(flags & 0x1F) + 1;
    if (order > 16) order = 16 + (order - 16) * 3;
    return order;
}

class PpmModel {
public:
    PpmModel();
    PpmModel(const PpmModel&) = delete;
    PpmModel& operator=(const PpmModel&) = delete;

    // A new model of the given order (2..64) in a heap of megabytes MiB (1..256). False
    // when the heap cannot be allocated (the caller reports the shortage).
    bool Start(int32_t order, uint32_t megabytes);
    // Frees the heap; the model no longer exists.
    void Stop();
    bool Exists() const { return alloc.HasHeap() && context != 0; }

    // One byte through the coder: decoded, or encoded (the coder knows which). The symbol
    // coded, or -1 when the model's data is not sound (a corrupt stream).
    template <class Coder>
    int32_t CodeByte(Coder& coder);

    // ---- fields (the tests look inside) ----
    PpmAllocator alloc;
    uint32_t context;
    uint32_t topContext;
    uint32_t hitState;
    uint32_t maskedCount;
    uint32_t binEscape;
    int32_t orderDrop;
    int32_t maxOrder;
    int32_t runLength;
    int32_t initialRun;
    uint8_t maskEpoch;
    uint32_t lastHit;
    uint32_t prevHighBit;
    uint32_t restarts;  // count of restarts since Start, for tests and the packer's report
    uint8_t symbolMask[256];
    uint16_t binProb[128][64];
    PpmSee see[25][16];
    PpmSee seeDummy;
    uint8_t binSlotOfCount[256];
    uint8_t seeRowOfCount[256];
    uint8_t highBitFlag[256];

    // Coding state of the current step.
    uint32_t lowCount;
    uint32_t highCount;

    PpmContext* Ctx(uint32_t ref) const { return reinterpret_cast<PpmContext*>(alloc.heap + ref); }
    PpmState* St(uint32_t ref) const { return reinterpret_cast<PpmState*>(alloc.heap + ref); }
    // Asks for the record at ref ahead of its use (the model's reads miss the caches more
    // than anything else). A hint only: any offset is harmless.
    void Prefetch(uint32_t ref) const { __builtin_prefetch(alloc.heap + ref); }
    static uint32_t OneState(uint32_t contextRef) { return contextRef + 2; }
    // A context or state array lies above the text and inside the heap.
    bool Valid(uint32_t ref) const { return ref > alloc.textTop && ref <= alloc.heapLimit; }
    bool ValidStats(const PpmContext* c) const {
        return Valid(c->stats) &&
               c->stats + uint32_t(c->numStats) * 6 <= alloc.heapLimit + kPpmUnitSize;
    }

    void RestartModel();
    bool AdaptModel();  // false: the model's data is not sound
    void HalveCounts(uint32_t ref);
    uint32_t BuildSuccessors(bool skip, uint32_t p1);
    void ClearMask();
    void AfterRestart();

    template <class Coder>
    bool CodeBinary(Coder& coder, uint32_t ref);
    template <class Coder>
    bool CodeFirst(Coder& coder, uint32_t ref);
    template <class Coder>
    bool CodeMasked(Coder& coder, uint32_t ref);
};
