// PpmModel: start and restart, and the updates after a coded byte (new symbols in the
// lower contexts, new contexts above, halving of the counts). Shared by the decoder and
// the packer's encoder: the two must build the same model byte by byte.
#include "decompression/ppm_model.hpp"

#include "foundation/strings.hpp"

namespace {

const uint16_t kBinEscapeSeeds[8] = {15581, 7999, 22975, 18675, 25761, 23228, 26162, 24657};

constexpr int32_t kSuccessorStack = 64;

inline void SwapStates(PpmState* a, PpmState* b) {
    const PpmState t = *a;
    *a = *b;
    *b = t;
}

}  // namespace

PpmModel::PpmModel()
    : context(0),
      topContext(0),
      hitState(0),
      maskedCount(0),
      binEscape(0),
      orderDrop(0),
      maxOrder(0),
      runLength(0),
      initialRun(0),
      maskEpoch(0),
      lastHit(0),
      prevHighBit(0),
      restarts(0),
      lowCount(0),
      highCount(0) {
    seeDummy.summ = 0;
    seeDummy.shift = 7;
    seeDummy.count = 0;
}

bool PpmModel::Start(int32_t order, uint32_t megabytes) {
    context = 0;
    if (!alloc.Start(megabytes)) return false;
    maskEpoch = 1;
    maxOrder = order;
    restarts = 0;
    RestartModel();
    binSlotOfCount[0] = 0;
    binSlotOfCount[1] = 2;
    for (int32_t i = 2; i < 11; ++i) binSlotOfCount[i] = 4;
    for (int32_t i = 11; i < 256; ++i) binSlotOfCount[i] = 6;
    for (int32_t i = 0; i < 256; ++i) highBitFlag[i] = i < 64 ? 0 : 8;
    // 0, 1, 2, then value v repeated v - 2 times (3 once, 4 twice, ...), 24 at the end.
    seeRowOfCount[0] = 0;
    seeRowOfCount[1] = 1;
    seeRowOfCount[2] = 2;
    for (int32_t i = 3, value = 3, left = 1; i < 256; ++i) {
        seeRowOfCount[i] = uint8_t(value);
        if (--left == 0) {
            ++value;
            left = value - 2;
        }
    }
    seeDummy.summ = 0;
    seeDummy.shift = 7;
    seeDummy.count = 0;
    return true;
}

void PpmModel::Stop() {
    alloc.Stop();
    context = 0;
    topContext = 0;
    hitState = 0;
}

void PpmModel::ClearMask() {
    maskEpoch = 1;
    MemFill(symbolMask, 0, sizeof(symbolMask));
}

void PpmModel::RestartModel() {
    MemFill(symbolMask, 0, sizeof(symbolMask));
    alloc.Reset();
    initialRun = -(maxOrder < 12 ? maxOrder : 12) - 1;
    // A fresh heap of at least 1 MiB always has room for the root and its 256 states.
    context = topContext = alloc.AllocContext();
    PpmContext* root = Ctx(context);
    root->suffix = 0;
    orderDrop = maxOrder;
    root->numStats = 256;
    root->summFreq = 257;
    root->stats = alloc.AllocUnits(128);
    hitState = root->stats;
    runLength = initialRun;
    lastHit = 0;
    PpmState* stats = St(root->stats);
    for (int32_t i = 0; i < 256; ++i) {
        stats[i].symbol = uint8_t(i);
        stats[i].freq = 1;
        stats[i].successor = 0;
    }
    for (int32_t i = 0; i < 128; ++i)
        for (int32_t k = 0; k < 8; ++k)
            for (int32_t m = 0; m < 64; m += 8)
                binProb[i][k + m] = uint16_t(kPpmBinScale - kBinEscapeSeeds[k] / (i + 2));
    for (int32_t i = 0; i < 25; ++i)
        for (int32_t k = 0; k < 16; ++k) {
            see[i][k].summ = uint16_t((5 * i + 10) << 3);
            see[i][k].shift = 3;
            see[i][k].count = 4;
        }
}

void PpmModel::AfterRestart() {
    RestartModel();
    ++restarts;
    maskEpoch = 0;  // the caller clears the mask and starts the epochs again
}

// Halves the counts of context ref (its hit state first), drops states whose count falls
// to 0, and gives spare units back.
void PpmModel::HalveCounts(uint32_t ref) {
    PpmContext* c = Ctx(ref);
    const uint32_t n = c->numStats;
    const uint32_t adder = orderDrop != 0 ? 1 : 0;
    PpmState* stats = St(c->stats);
    if (hitState >= c->stats && hitState < c->stats + n * 6) {
        for (PpmState* p = St(hitState); p != stats; --p) SwapStates(p, p - 1);
    }
    stats[0].freq = uint8_t(stats[0].freq + 4);
    c->summFreq = uint16_t(c->summFreq + 4);
    int32_t esc = int32_t(c->summFreq) - stats[0].freq;
    stats[0].freq = uint8_t((stats[0].freq + adder) >> 1);
    c->summFreq = stats[0].freq;
    for (uint32_t i = 1; i < n; ++i) {
        esc -= stats[i].freq;
        stats[i].freq = uint8_t((stats[i].freq + adder) >> 1);
        c->summFreq = uint16_t(c->summFreq + stats[i].freq);
        if (stats[i].freq > stats[i - 1].freq) {
            const PpmState moved = stats[i];
            uint32_t j = i;
            do {
                stats[j] = stats[j - 1];
            } while (--j != 0 && moved.freq > stats[j - 1].freq);
            stats[j] = moved;
        }
    }
    if (stats[n - 1].freq == 0) {
        uint32_t zeros = 0;
        for (uint32_t i = n; i > 1 && stats[i - 1].freq == 0; --i) ++zeros;
        esc += int32_t(zeros);
        c->numStats = uint16_t(n - zeros);
        if (c->numStats == 1) {
            PpmState only = stats[0];
            do {
                only.freq = uint8_t(only.freq - (only.freq >> 1));
                esc >>= 1;
            } while (esc > 1);
            alloc.FreeUnits(c->stats, (n + 1) / 2);
            hitState = OneState(ref);
            *St(hitState) = only;
            return;
        }
    }
    c->summFreq = uint16_t(c->summFreq + (esc - (esc >> 1)));
    const uint32_t oldUnits = (n + 1) / 2;
    const uint32_t newUnits = (uint32_t(c->numStats) + 1) / 2;
    if (oldUnits != newUnits) c->stats = alloc.ShrinkUnits(c->stats, oldUnits, newUnits);
    hitState = c->stats;
}

// Finds the state of symbol in context ref (which has a state array); 0 when it is not
// there, which a sound model never shows.
static uint32_t FindState(const PpmModel& m, uint32_t ref, uint8_t symbol) {
    const PpmContext* c = m.Ctx(ref);
    if (!m.ValidStats(c)) return 0;
    const PpmState* stats = m.St(c->stats);
    for (uint32_t i = 0; i < c->numStats; ++i)
        if (stats[i].symbol == symbol) return c->stats + i * 6;
    return 0;
}

// Creates the chain of order+1 contexts that the symbol just coded leads to, from the
// text position its state points at. p1: the state of that symbol in the suffix, when
// the caller has found it already. Returns the new top context, or 0 (memory exhausted,
// or data that is not sound).
uint32_t PpmModel::BuildSuccessors(bool skip, uint32_t p1) {
    uint32_t stack[kSuccessorStack];
    int32_t depth = 0;
    uint32_t c = context;
    const uint32_t up = St(hitState)->successor;
    const uint8_t symbol = St(hitState)->symbol;
    uint32_t s = 0;
    bool test = false;
    if (!skip) {
        stack[depth++] = hitState;
        if (Ctx(c)->suffix == 0) goto build;
    }
    if (p1 != 0) {
        s = p1;
        c = Ctx(c)->suffix;
        test = true;
    }
    do {
        if (!test) {
            c = Ctx(c)->suffix;
            if (!Valid(c)) return 0;
            if (Ctx(c)->numStats != 1) {
                s = FindState(*this, c, symbol);
                if (s == 0) return 0;
            } else {
                s = OneState(c);
            }
        }
        test = false;
        if (St(s)->successor != up) {
            c = St(s)->successor;
            break;
        }
        if (depth >= kSuccessorStack) return 0;
        stack[depth++] = s;
    } while (Ctx(c)->suffix != 0);
build:
    if (depth == 0) return c;
    if (c > alloc.heapLimit || up >= alloc.heapLimit) return 0;
    PpmState u;
    u.symbol = alloc.heap[up];
    u.successor = up + 1;
    if (Ctx(c)->numStats != 1) {
        if (c <= alloc.textTop) return 0;
        const uint32_t found = FindState(*this, c, u.symbol);
        if (found == 0) return 0;
        const uint32_t cf = uint32_t(St(found)->freq) - 1;
        const uint32_t s0 = uint32_t(Ctx(c)->summFreq) - Ctx(c)->numStats - cf;
        if (2 * cf > s0 && s0 == 0) return 0;
        u.freq = uint8_t(
            1 + ((2 * cf <= s0) ? (5 * cf > s0 ? 1 : 0) : ((2 * cf + 3 * s0 - 1) / (2 * s0))));
    } else {
        u.freq = St(OneState(c))->freq;
    }
    do {
        const uint32_t child = alloc.AllocContext();
        if (child == 0) return 0;
        PpmContext* nc = Ctx(child);
        nc->numStats = 1;
        *St(OneState(child)) = u;
        nc->suffix = c;
        St(stack[--depth])->successor = child;
        c = child;
    } while (depth != 0);
    return c;
}

// After a coded byte: raises its count in the suffix, adds it to every context from the
// top down to the one it was found in, and moves up. Restarts the model when memory runs
// out. False only for data that is not sound.
bool PpmModel::AdaptModel() {
    const PpmState fsState = *St(hitState);
    uint8_t fsSymbol = fsState.symbol;
    const uint32_t fsFreq = fsState.freq;
    uint32_t fsSuccessor = fsState.successor;
    uint32_t p = 0;
    PpmContext* mc = Ctx(context);
    if (fsFreq < kPpmFreqLimit / 4 && mc->suffix != 0) {
        const uint32_t sref = mc->suffix;
        if (!Valid(sref)) return false;
        PpmContext* sc = Ctx(sref);
        if (sc->numStats != 1) {
            if (!ValidStats(sc)) return false;
            PpmState* stats = St(sc->stats);
            uint32_t i = 0;
            if (stats[0].symbol != fsSymbol) {
                do {
                    if (++i >= sc->numStats) return false;
                } while (stats[i].symbol != fsSymbol);
                if (stats[i].freq >= stats[i - 1].freq) {
                    SwapStates(&stats[i], &stats[i - 1]);
                    --i;
                }
            }
            p = sc->stats + i * 6;
            if (stats[i].freq < kPpmFreqLimit - 9) {
                stats[i].freq = uint8_t(stats[i].freq + 2);
                sc->summFreq = uint16_t(sc->summFreq + 2);
            }
        } else {
            p = OneState(sref);
            if (St(p)->freq < 32) St(p)->freq = uint8_t(St(p)->freq + 1);
        }
    }
    if (orderDrop == 0) {
        const uint32_t built = BuildSuccessors(true, p);
        St(hitState)->successor = built;
        context = topContext = built;
        if (built == 0) AfterRestart();
        return true;
    }

    alloc.heap[alloc.textTop++] = fsSymbol;
    uint32_t successor = alloc.textTop;
    if (alloc.textTop >= alloc.textLimit) {
        AfterRestart();
        return true;
    }
    if (fsSuccessor != 0) {
        if (fsSuccessor <= alloc.textTop) {
            fsSuccessor = BuildSuccessors(false, p);
            if (fsSuccessor == 0) {
                AfterRestart();
                return true;
            }
        }
        if (--orderDrop == 0) {
            successor = fsSuccessor;
            if (topContext != context) --alloc.textTop;
        }
    } else {
        St(hitState)->successor = successor;
        fsSuccessor = context;
    }

    // A binary context has no summFreq: its inline state's symbol and count stand there,
    // read as one 16-bit number, as the format has always done.
    const uint32_t ns = mc->numStats;
    const uint32_t s0 = uint32_t(mc->summFreq) - ns - (fsFreq - 1);
    int32_t guard = 0;
    for (uint32_t ref = topContext; ref != context; ref = Ctx(ref)->suffix) {
        if (!Valid(ref) || ++guard > 2 * kPpmMaxOrder + 2) return false;
        PpmContext* c = Ctx(ref);
        const uint32_t n1 = c->numStats;
        if (n1 != 1) {
            if (!ValidStats(c)) return false;
            if ((n1 & 1) == 0) {
                const uint32_t grown = alloc.GrowUnits(c->stats, n1 / 2);
                if (grown == 0) {
                    AfterRestart();
                    return true;
                }
                c->stats = grown;
            }
            c->summFreq = uint16_t(c->summFreq + (2 * n1 < ns) +
                                   2 * ((4 * n1 <= ns) & (c->summFreq <= 8 * n1)));
        } else {
            const uint32_t array = alloc.AllocUnits(1);
            if (array == 0) {
                AfterRestart();
                return true;
            }
            const PpmState only = *St(OneState(ref));
            PpmState* first = St(array);
            *first = only;
            c->stats = array;
            first->freq =
                uint8_t(only.freq < kPpmFreqLimit / 4 - 1 ? only.freq * 2 : kPpmFreqLimit - 4);
            c->summFreq = uint16_t(first->freq + binEscape + (ns > 3));
        }
        uint32_t cf = 2 * fsFreq * (uint32_t(c->summFreq) + 6);
        const uint32_t sf = s0 + c->summFreq;
        if (cf < 6 * sf) {
            cf = 1 + (cf > sf) + (cf >= 4 * sf);
            c->summFreq = uint16_t(c->summFreq + 3);
        } else {
            cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
            c->summFreq = uint16_t(c->summFreq + cf);
        }
        PpmState* added = St(c->stats + n1 * 6);
        added->successor = successor;
        added->symbol = fsSymbol;
        added->freq = uint8_t(cf);
        c->numStats = uint16_t(n1 + 1);
    }
    topContext = context = fsSuccessor;
    return true;
}
