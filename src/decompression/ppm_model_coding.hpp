#pragma once
// PpmModel::CodeByte: one byte through the model, for any range coder.
//
// A coder offers:
//     bool Begin(uint32_t scale)    the step's total; false when the coded count cannot
//                                   lie below it (a corrupt stream)
//     void BeginShift()             the step's total is 2^14 (binary contexts)
//     bool Matches(uint32_t cumHigh, uint8_t symbol)
//                                   walking the symbols in order, is this the one? The
//                                   decoder asks whether its count lies below cumHigh, the
//                                   encoder whether symbol is the byte it codes.
//     void Code(uint32_t lowCount, uint32_t highCount)
//     void Normalize()
// Both sides then take the same steps and build the same model.
#include "decompression/ppm_model.hpp"

namespace ppm_detail {
const uint8_t kEscapeExpTable[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
}

// A context with one symbol: its probability lives in binProb, chosen by the count, the
// size of the suffix, the high bits of this and the previous symbol, the run state.
template <class Coder>
bool PpmModel::CodeBinary(Coder& coder, uint32_t ref) {
    PpmContext* c = Ctx(ref);
    PpmState* s = St(OneState(ref));
    if (hitState == 0 || !Valid(c->suffix)) return false;
    prevHighBit = highBitFlag[St(hitState)->symbol];
    uint16_t& p = binProb[(s->freq - 1) & 127]
                         [lastHit + binSlotOfCount[(Ctx(c->suffix)->numStats - 1) & 255] +
                          prevHighBit + 2 * highBitFlag[s->symbol] + (runLength < 0 ? 32 : 0)];
    coder.BeginShift();
    if (coder.Matches(p, s->symbol)) {
        Prefetch(s->successor);
        hitState = OneState(ref);
        if (s->freq < 128) ++s->freq;
        lowCount = 0;
        highCount = p;
        p = uint16_t(p + 128 - ((p + 32) >> 7));
        lastHit = 1;
        ++runLength;
    } else {
        lowCount = p;
        p = uint16_t(p - ((p + 32) >> 7));
        highCount = kPpmBinScale;
        binEscape = ppm_detail::kEscapeExpTable[(p >> 10) & 15];
        maskedCount = 1;
        symbolMask[s->symbol] = maskEpoch;
        lastHit = 0;
        hitState = 0;
    }
    return true;
}

// The first context a byte is looked for in, when it has several symbols.
template <class Coder>
bool PpmModel::CodeFirst(Coder& coder, uint32_t ref) {
    PpmContext* c = Ctx(ref);
    PpmState* stats = St(c->stats);
    const uint32_t scale = c->summFreq;
    if (!coder.Begin(scale)) return false;
    uint32_t hi = stats[0].freq;
    if (coder.Matches(hi, stats[0].symbol)) {
        Prefetch(stats[0].successor);
        highCount = hi;
        lastHit = 2 * hi > scale ? 1 : 0;
        runLength += int32_t(lastHit);
        hitState = c->stats;
        stats[0].freq = uint8_t(hi + 4);
        c->summFreq = uint16_t(c->summFreq + 4);
        if (hi + 4 > kPpmFreqLimit) HalveCounts(ref);
        lowCount = 0;
        return true;
    }
    if (hitState == 0) return false;
    lastHit = 0;
    const uint32_t n = c->numStats;
    for (uint32_t i = 1; i < n; ++i) {
        hi += stats[i].freq;
        if (!coder.Matches(hi, stats[i].symbol)) continue;
        Prefetch(stats[i].successor);
        lowCount = hi - stats[i].freq;
        highCount = hi;
        hitState = c->stats + i * 6;
        stats[i].freq = uint8_t(stats[i].freq + 4);
        c->summFreq = uint16_t(c->summFreq + 4);
        if (stats[i].freq > stats[i - 1].freq) {
            const PpmState t = stats[i];
            stats[i] = stats[i - 1];
            stats[i - 1] = t;
            hitState -= 6;
            if (stats[i - 1].freq > kPpmFreqLimit) HalveCounts(ref);
        }
        return true;
    }
    prevHighBit = highBitFlag[St(hitState)->symbol];
    lowCount = hi;
    highCount = scale;
    for (uint32_t i = 0; i < n; ++i) symbolMask[stats[i].symbol] = maskEpoch;
    maskedCount = n;
    hitState = 0;
    return true;
}

// A lower context after an escape: the symbols seen above are masked out, and the
// escape's weight comes from the secondary estimation (SEE).
template <class Coder>
bool PpmModel::CodeMasked(Coder& coder, uint32_t ref) {
    PpmContext* c = Ctx(ref);
    const uint32_t n = c->numStats;
    if (n > 256 || maskedCount >= n || !ValidStats(c)) return false;
    const uint32_t diff = n - maskedCount;
    PpmSee* e;
    uint32_t scale;
    if (n != 256) {
        if (!Valid(c->suffix)) return false;
        const int32_t wider = int32_t(Ctx(c->suffix)->numStats) - int32_t(n);
        e = &see[seeRowOfCount[diff - 1]][(int32_t(diff) < wider ? 1 : 0) +
                                          (c->summFreq < 11 * n ? 2 : 0) +
                                          (maskedCount > diff ? 4 : 0) + prevHighBit];
        scale = e->Mean();
    } else {
        e = &seeDummy;
        scale = 1;
    }
    PpmState* stats = St(c->stats);
    uint16_t collected[256];
    uint32_t count = 0;
    uint32_t hi = 0;
    // Without a branch per state (whether a symbol is masked follows no pattern the
    // processor could predict), two states a turn while two more may be open; one at a
    // time in builds made for size.
    const uint8_t epoch = maskEpoch;
    uint32_t i = 0;
#ifndef __OPTIMIZE_SIZE__
    for (; i + 1 < n && count + 1 < diff; i += 2) {
        const uint32_t open0 = symbolMask[stats[i].symbol] != epoch ? 1 : 0;
        const uint32_t open1 = symbolMask[stats[i + 1].symbol] != epoch ? 1 : 0;
        collected[count] = uint16_t(i);
        count += open0;
        collected[count] = uint16_t(i + 1);
        count += open1;
        hi += (stats[i].freq & (0u - open0)) + (stats[i + 1].freq & (0u - open1));
    }
#endif
    for (; i < n && count < diff; ++i) {
        const uint32_t open = symbolMask[stats[i].symbol] != epoch ? 1 : 0;
        collected[count] = uint16_t(i);
        count += open;
        hi += stats[i].freq & (0u - open);
    }
    if (count != diff) return false;
    scale += hi;
    if (!coder.Begin(scale)) return false;
    uint32_t run = 0;
    for (uint32_t k = 0; k < count; ++k) {
        PpmState* s = &stats[collected[k]];
        run += s->freq;
        if (!coder.Matches(run, s->symbol)) continue;
        lowCount = run - s->freq;
        highCount = run;
        e->Update();
        hitState = c->stats + collected[k] * 6u;
        s->freq = uint8_t(s->freq + 4);
        c->summFreq = uint16_t(c->summFreq + 4);
        if (s->freq > kPpmFreqLimit) HalveCounts(ref);
        ++maskEpoch;
        runLength = initialRun;
        return true;
    }
    lowCount = hi;
    highCount = scale;
    for (uint32_t k = 0; k < count; ++k) symbolMask[stats[collected[k]].symbol] = maskEpoch;
    e->summ = uint16_t(e->summ + scale);
    maskedCount = n;
    return true;
}

template <class Coder>
int32_t PpmModel::CodeByte(Coder& coder) {
    if (!Valid(context)) return -1;
    PpmContext* c = Ctx(context);
    if (c->numStats != 1) {
        if (!ValidStats(c) || !CodeFirst(coder, context)) return -1;
    } else if (!CodeBinary(coder, context)) {
        return -1;
    }
    coder.Code(lowCount, highCount);
    while (hitState == 0) {
        coder.Normalize();
        do {
            ++orderDrop;
            context = Ctx(context)->suffix;
            if (!Valid(context)) return -1;
        } while (Ctx(context)->numStats == maskedCount);
        if (!CodeMasked(coder, context)) return -1;
        coder.Code(lowCount, highCount);
    }
    const PpmState* hit = St(hitState);
    const int32_t symbol = hit->symbol;
    if (orderDrop == 0 && hit->successor > alloc.textTop) {
        context = topContext = hit->successor;
    } else {
        if (!AdaptModel()) return -1;
        if (maskEpoch == 0) ClearMask();
    }
    coder.Normalize();
    return symbol;
}
