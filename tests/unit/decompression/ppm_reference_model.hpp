/*
 * Each call to Encoder::Code codes one byte and then updates the model; call Flush once after the
 * last byte, and read the result from out. A byte is tried first in the current context (First for
 * many states, Binary for one). On an escape it moves down the suffix chain and is coded with
 * Masked, which leaves out symbols already excluded by mask. hitCtx and hitIdx carry the found
 * state from the coding step into Adapt and Successors, and into the next byte's Binary and First.
 * Adapt and Successors add the symbol to every context that escaped, build new contexts, and pick
 * the next byte's context.
 */
#pragma once
// A second, deliberately plain PPMd (variant H) encoder for known-answer tests: ordinary
// objects instead of a heap (contexts in a deque, state arrays as vectors, successors
// tagged as context or text position), so it says nothing about memory and must only be
// given inputs short enough that the real model never restarts. It exists to check the
// module's model: the coded bytes of both must be the same.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

namespace ppmref {

struct Context;

// none, a text position (1-based, as the real heap's offsets from the text start), or a context.
struct Link {
    enum Kind { None, Text, Ctx } kind = None;
    uint32_t pos = 0;
    Context* ctx = nullptr;
    // Successors compares links by value, so two Text links match only at the same position (ctx
    // is null for both).
    bool operator==(const Link& o) const { return kind == o.kind && pos == o.pos && ctx == o.ctx; }
    bool operator!=(const Link& o) const { return !(*this == o); }
};

struct State {
    uint8_t symbol = 0;
    uint8_t freq = 0;
    Link successor;
};

// First codes the states in vector order and swaps them to keep larger counts in front. suffix is
// null only for the root.
struct Context {
    std::vector<State> stats;  // size 1 = binary context (the inline state)
    uint16_t summFreq = 0;     // unused while binary
    Context* suffix = nullptr;
    uint32_t NumStats() const { return uint32_t(stats.size()); }
    // What the real record holds at bytes 2..3: summFreq, or symbol | freq << 8 when binary.
    uint32_t SummField() const {
        return stats.size() == 1 ? stats[0].symbol | stats[0].freq << 8 : summFreq;
    }
};

// Mean returns summ >> shift, at least 1, and takes that amount back out of summ; Masked adds the
// coded total back on an escape. Example: summ 80, shift 3 gives 10 and leaves summ at 70.
struct See {
    uint16_t summ = 0;
    uint8_t shift = 0, count = 0;
    uint32_t Mean() {
        uint32_t r = uint32_t(summ >> shift);
        summ = uint16_t(summ - r);
        return r + (r == 0);
    }
};

class Encoder {
public:
    std::vector<uint8_t> out;

    // The text buffer is 1 MiB, and each byte that Adapt stores takes one slot in it.
    explicit Encoder(int order) : maxOrder(order), text(1 << 20) {
        for (int i = 0; i < 256; ++i) {
            // binSlot maps the suffix's state count minus one to 0 (1 state), 2 (2 states), 4 (3
            // to 11 states) or 6.
            binSlot[i] = i == 0 ? 0 : i == 1 ? 2 : i <= 10 ? 4 : 6;
            highBit[i] = i < 64 ? 0 : 8;
        }
        seeRow[0] = 0, seeRow[1] = 1, seeRow[2] = 2;
        // From index 3 on, each row v repeats v - 2 times (3 once, 4 twice, 5 three times, and so
        // on), so index 255 reaches row 24, the last of see's 25 rows.
        for (int i = 3, v = 3, left = 1; i < 256; ++i) {
            seeRow[i] = uint8_t(v);
            if (--left == 0) left = ++v - 2;
        }
        maskEpoch = 1;
        for (auto& m : mask) m = 0;
        // Example: order 5 gives -6. While runLength is negative, Binary adds 32 to its column.
        initialRun = -(maxOrder < 12 ? maxOrder : 12) - 1;
        contexts.emplace_back();
        Context* root = &contexts.back();
        // 256 states of count 1 plus one for escape: summFreq 257.
        for (int i = 0; i < 256; ++i) root->stats.push_back(State{uint8_t(i), 1, Link()});
        root->summFreq = 257;
        context = top = root;
        // orderDrop counts how far below the top order the current context lies. Code raises it on
        // each escape and Adapt lowers it, and it takes the fast successor path at zero.
        orderDrop = maxOrder;
        hitCtx = root, hitIdx = 0;
        runLength = initialRun;
        // Probabilities use a 14-bit scale (16384). Row i serves states of count i + 1, and the
        // same eight starting values repeat in each group of 8 columns.
        const uint16_t seeds[8] = {15581, 7999, 22975, 18675, 25761, 23228, 26162, 24657};
        for (int i = 0; i < 128; ++i)
            for (int k = 0; k < 8; ++k)
                for (int m = 0; m < 64; m += 8)
                    binProb[i][k + m] = uint16_t(16384 - seeds[k] / (i + 2));
        // The first Mean of a cell in row i gives 5i + 10.
        for (int i = 0; i < 25; ++i)
            for (int k = 0; k < 16; ++k) see[i][k] = See{uint16_t((5 * i + 10) * 8), 3, 4};
        // With shift 7, Masked never changes dummy's count or shift. Contexts with all 256 symbols
        // use it with an escape total of 1.
        dummy.shift = 7;
    }

    // The whole suffix chain is skipped past any context whose state count equals maskedCount,
    // since every one of its symbols is already excluded.
    void Code(uint8_t symbol) {
        Context* c = context;
        if (c->NumStats() != 1)
            First(c, symbol);
        else
            Binary(c, symbol);
        while (hitCtx == nullptr) {
            Normalize();
            do {
                ++orderDrop;
                context = context->suffix;
                if (context == nullptr) std::abort();  // the symbol is nowhere: not for this model
            } while (context->NumStats() == maskedCount);
            Masked(context, symbol);
        }
        State& hit = Hit();
        // The fast path moves straight to the successor without touching any statistics.
        if (orderDrop == 0 && hit.successor.kind == Link::Ctx) {
            context = top = hit.successor.ctx;
        } else {
            Adapt();
            // maskEpoch is a uint8_t and wraps to 0 after 255 increments. The mask is cleared then
            // so old marks can't match the new epoch.
            if (maskEpoch == 0) {
                maskEpoch = 1;
                for (auto& m : mask) m = 0;
            }
        }
        Normalize();
    }

    // Writes all four bytes of low, from the top down.
    void Flush() {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(low >> 24)), low <<= 8;
    }

private:
    State& Hit() { return hitCtx->stats[hitIdx]; }

    // For Binary (shift), range is cut to a 14-bit scale and total is ignored. Example: a fresh
    // root's 'a' gives range 0xFFFFFFFF / 257 = 0xFF00FF and low 97 * 0xFF00FF.
    void Interval(uint32_t lo, uint32_t hi, uint32_t total, bool shift) {
        range = shift ? range >> 14 : range / total;
        low += range * lo;
        range *= hi - lo;
    }
    // A byte goes out once low and low + range share their top byte. Failing that, a range below
    // 2^15 is cut back to the distance from low to the next multiple of 2^15, forcing a byte out.
    void Normalize() {
        while ((low ^ (low + range)) < (1u << 24) ||
               (range < (1u << 15) && ((range = (0u - low) & 0x7FFF), true))) {
            out.push_back(uint8_t(low >> 24));
            low <<= 8, range <<= 8;
        }
    }

    // Hit() still names the previous byte's state here. The column adds lastHit (0/1), binSlot
    // (0..6), prevHighBit (0/8), 2*highBit (0/16) and the run bit (32), so it stays below 64.
    void Binary(Context* c, uint8_t symbol) {
        State& s = c->stats[0];
        prevHighBit = highBit[Hit().symbol];
        uint16_t& p =
            binProb[s.freq - 1][lastHit + binSlot[c->suffix->NumStats() - 1] + prevHighBit +
                                2 * highBit[s.symbol] + (runLength < 0 ? 32 : 0)];
        if (s.symbol == symbol) {
            Interval(0, p, 0, true);
            hitCtx = c, hitIdx = 0;
            if (s.freq < 128) s.freq++;
            // p rises on a hit and falls on a miss by about p/128. It settles at 16352, so p >> 10
            // stays within 0..15. Example: 8192 becomes 8256 on a hit.
            p = uint16_t(p + 128 - ((p + 32) >> 7));
            lastHit = 1;
            runLength++;
        } else {
            Interval(p, 16384, 0, true);
            p = uint16_t(p - ((p + 32) >> 7));
            binEscape = expTable[p >> 10];
            maskedCount = 1;
            mask[s.symbol] = maskEpoch;
            lastHit = 0;
            hitCtx = nullptr;
        }
    }

    // The first state is handled apart from the others: lastHit is set when it holds more than
    // half of the total. Counts grow by 4, and Halve runs once a count passes 124.
    void First(Context* c, uint8_t symbol) {
        const uint32_t scale = c->summFreq;
        std::vector<State>& st = c->stats;
        uint32_t hi = st[0].freq;
        if (st[0].symbol == symbol) {
            Interval(0, hi, scale, false);
            lastHit = 2 * hi > scale;
            runLength += lastHit;
            hitCtx = c, hitIdx = 0;
            st[0].freq = uint8_t(hi + 4);
            c->summFreq += 4;
            if (hi + 4 > 124) Halve(c);
            return;
        }
        lastHit = 0;
        for (size_t i = 1; i < st.size(); ++i) {
            hi += st[i].freq;
            if (st[i].symbol != symbol) continue;
            Interval(hi - st[i].freq, hi, scale, false);
            hitCtx = c, hitIdx = i;
            st[i].freq += 4;
            c->summFreq += 4;
            if (st[i].freq > st[i - 1].freq) {
                std::swap(st[i], st[i - 1]);
                hitIdx = i - 1;
                if (st[i - 1].freq > 124) Halve(c);
            }
            return;
        }
        // Read before hitCtx is cleared, so it comes from the previous byte's symbol.
        prevHighBit = highBit[Hit().symbol];
        Interval(hi, scale, scale, false);
        // Every symbol of c is now excluded; the escape took the interval from the sum of counts
        // up to summFreq.
        for (State& s : st) mask[s.symbol] = maskEpoch;
        maskedCount = uint32_t(st.size());
        hitCtx = nullptr;
    }

    // The escape total comes from a SEE cell, picked by the number of symbols not yet excluded
    // (row) and four conditions (column 0..15). The coded total is that estimate plus the counts
    // of the symbols still open.
    void Masked(Context* c, uint8_t symbol) {
        const uint32_t n = c->NumStats();
        const uint32_t diff = n - maskedCount;
        See* e;
        uint32_t scale;
        if (n != 256) {
            e = &see[seeRow[diff - 1]][(int(diff) < int(c->suffix->NumStats()) - int(n)) +
                                       2 * (c->summFreq < 11 * n) + 4 * (maskedCount > diff) +
                                       prevHighBit];
            scale = e->Mean();
        } else {
            e = &dummy;
            scale = 1;
        }
        std::vector<size_t> seen;
        uint32_t hi = 0;
        for (size_t i = 0; i < n; ++i)
            if (mask[c->stats[i].symbol] != maskEpoch) seen.push_back(i), hi += c->stats[i].freq;
        scale += hi;
        uint32_t run = 0;
        for (size_t i : seen) {
            State& s = c->stats[i];
            run += s.freq;
            if (s.symbol != symbol) continue;
            Interval(run - s.freq, run, scale, false);
            // After count hits, a cell doubles summ and raises shift, up to shift 7.
            if (e->shift < 7 && --e->count == 0)
                e->summ = uint16_t(e->summ * 2), e->count = uint8_t(3 << e->shift), e->shift++;
            hitCtx = c, hitIdx = i;
            s.freq += 4;
            c->summFreq += 4;
            if (s.freq > 124) Halve(c);
            // A new epoch clears every mark at once, because marks are compared against the
            // current epoch.
            maskEpoch++;
            runLength = initialRun;
            return;
        }
        Interval(hi, scale, scale, false);
        for (size_t i : seen) mask[c->stats[i].symbol] = maskEpoch;
        e->summ = uint16_t(e->summ + scale);
        maskedCount = n;
    }

    // The hit state goes to the front and gets its 4. Then every count is halved, rounding up when
    // orderDrop is nonzero and down at the top order. Example: 10 becomes 5 either way, while 1
    // becomes 1 or 0.
    void Halve(Context* c) {
        std::vector<State>& st = c->stats;
        const uint32_t adder = orderDrop != 0;
        for (size_t i = hitIdx; i > 0; --i) std::swap(st[i], st[i - 1]);
        st[0].freq += 4;
        c->summFreq += 4;
        int esc = c->summFreq - st[0].freq;
        st[0].freq = uint8_t((st[0].freq + adder) >> 1);
        c->summFreq = st[0].freq;
        for (size_t i = 1; i < st.size(); ++i) {
            esc -= st[i].freq;
            st[i].freq = uint8_t((st[i].freq + adder) >> 1);
            c->summFreq += st[i].freq;
            // Move it back behind the nearest earlier state at least as frequent.
            size_t j = i;
            while (j > 0 && st[j].freq > st[j - 1].freq) std::swap(st[j], st[j - 1]), --j;
        }
        // Zero counts sort to the tail and are dropped, each adding 1 to the escape. A lone
        // survivor makes the context binary, and its count shrinks with the escape.
        size_t zeros = 0;
        while (st.size() - zeros > 1 && st[st.size() - 1 - zeros].freq == 0) ++zeros;
        if (zeros > 0) {
            esc += int(zeros);
            st.resize(st.size() - zeros);
            if (st.size() == 1) {
                do {
                    st[0].freq = uint8_t(st[0].freq - (st[0].freq >> 1));
                    esc >>= 1;
                } while (esc > 1);
                hitCtx = c, hitIdx = 0;
                return;
            }
        }
        c->summFreq += esc - (esc >> 1);
        hitCtx = c, hitIdx = 0;
    }

    // The state of symbol in c (its inline state when binary).
    static State& Find(Context* c, uint8_t symbol) {
        for (State& s : c->stats)
            if (s.symbol == symbol) return s;
        std::abort();
    }

    // Gathers states down the suffix chain whose successor is the same text link as the hit. It
    // stops at a state that has a real context, which becomes the base. It then builds one binary
    // context per gathered state, each holding the next text byte. skip leaves out the hit state
    // itself, and p1 saves the first lookup.
    Context* Successors(bool skip, State* p1) {
        std::vector<State*> stack;
        Context* c = context;
        const Link up = Hit().successor;
        const uint8_t symbol = Hit().symbol;
        State* s = nullptr;
        if (!skip) {
            stack.push_back(&Hit());
            if (c->suffix == nullptr) goto build;
        }
        if (p1 != nullptr) {
            s = p1;
            c = c->suffix;
        } else {
            c = c->suffix;
            s = &Find(c, symbol);
        }
        for (;;) {
            if (s->successor != up) {
                if (s->successor.kind != Link::Ctx)
                    std::abort();  // a text position here: beyond this model
                c = s->successor.ctx;
                break;
            }
            stack.push_back(s);
            if (c->suffix == nullptr) break;
            c = c->suffix;
            s = &Find(c, symbol);
        }
    build:
        if (stack.empty()) return c;
        if (up.kind != Link::Text) std::abort();
        State u;
        u.symbol = text[up.pos];
        u.successor = Link{Link::Text, up.pos + 1, nullptr};
        if (c->NumStats() != 1) {
            const State& s2 = Find(c, u.symbol);
            // Example: count 5 in a context with summFreq 20 and 4 states gives cf 4 and s0 12.
            // 2*4 <= 12, so the count is 1 + (20 > 12) = 2.
            const uint32_t cf = s2.freq - 1u;
            const uint32_t s0 = c->summFreq - c->NumStats() - cf;
            u.freq =
                uint8_t(1 + ((2 * cf <= s0) ? (5 * cf > s0) : ((2 * cf + 3 * s0 - 1) / (2 * s0))));
        } else {
            u.freq = c->stats[0].freq;
        }
        while (!stack.empty()) {
            contexts.emplace_back();
            Context* child = &contexts.back();
            child->stats.push_back(u);
            child->suffix = c;
            stack.back()->successor = Link{Link::Ctx, 0, child};
            stack.pop_back();
            c = child;
        }
        return c;
    }

    // fs is copied first because swaps and push_back move states. The symbol's state in the suffix
    // gains 2 (or 1 when binary) and may move one place forward; p keeps it for Successors.
    void Adapt() {
        const State fs = Hit();
        Link fsSucc = fs.successor;
        State* p = nullptr;
        if (fs.freq < 31 && context->suffix != nullptr) {
            Context* c = context->suffix;
            if (c->NumStats() != 1) {
                size_t i = 0;
                while (c->stats[i].symbol != fs.symbol) ++i;
                if (i > 0 && c->stats[i].freq >= c->stats[i - 1].freq)
                    std::swap(c->stats[i], c->stats[i - 1]), --i;
                p = &c->stats[i];
                if (p->freq < 115) p->freq += 2, c->summFreq += 2;
            } else {
                p = &c->stats[0];
                if (p->freq < 32) p->freq++;
            }
        }
        if (orderDrop == 0) {
            Context* built = Successors(true, p);
            Hit().successor = Link{Link::Ctx, 0, built};
            context = top = built;
            return;
        }
        text[textTop++] = fs.symbol;
        Link succ{Link::Text, textTop, nullptr};
        if (fsSucc.kind != Link::None) {
            if (fsSucc.kind == Link::Text) fsSucc = Link{Link::Ctx, 0, Successors(false, p)};
            if (--orderDrop == 0) {
                succ = fsSucc;
                // The stored byte is taken back when the new states point to a real context.
                if (top != context) --textTop;
            }
        } else {
            Hit().successor = succ;
            fsSucc = Link{Link::Ctx, 0, context};
        }
        const uint32_t ns = context->NumStats();
        const uint32_t s0 = context->SummField() - ns - (fs.freq - 1u);
        // These are the contexts that escaped on this byte. Each gets the symbol with a count from
        // its share. Example: fs.freq 5, summFreq 10, s0 20: cf 160 < 180 gives 1 + 1 + 1 = 3.
        for (Context* c = top; c != context; c = c->suffix) {
            const uint32_t n1 = c->NumStats();
            if (n1 != 1) {
                c->summFreq += (2 * n1 < ns) + 2 * ((4 * n1 <= ns) & (c->summFreq <= 8 * n1));
            } else {
                State& only = c->stats[0];
                only.freq = only.freq < 30 ? uint8_t(only.freq * 2) : 120;
                c->summFreq = uint16_t(only.freq + binEscape + (ns > 3));
            }
            uint32_t cf = 2 * fs.freq * (c->summFreq + 6u);
            const uint32_t sf = s0 + c->summFreq;
            if (cf < 6 * sf) {
                cf = 1 + (cf > sf) + (cf >= 4 * sf);
                c->summFreq += 3;
            } else {
                cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
                c->summFreq += cf;
            }
            c->stats.push_back(State{fs.symbol, uint8_t(cf), succ});
        }
        if (fsSucc.kind != Link::Ctx) std::abort();
        context = top = fsSucc.ctx;
    }

    const uint8_t expTable[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
    int maxOrder;
    // A deque keeps Context pointers valid as contexts are added at the end.
    std::deque<Context> contexts;
    std::vector<uint8_t> text;
    // Next free slot. A Text link made after storing a byte holds the following slot, so
    // Successors reads the byte that came next.
    uint32_t textTop = 0;
    Context* context;
    Context* top;
    // Null while the current byte has escaped and is still uncoded.
    Context* hitCtx;
    size_t hitIdx;
    uint32_t maskedCount = 0, binEscape = 0, lastHit = 0, prevHighBit = 0;
    int orderDrop, runLength, initialRun;
    // mask[s] == maskEpoch marks s as excluded for the current byte.
    uint8_t maskEpoch;
    uint8_t mask[256];
    uint8_t binSlot[256], seeRow[256], highBit[256];
    uint16_t binProb[128][64];
    See see[25][16];
    See dummy;
    uint32_t low = 0, range = 0xFFFFFFFFu;
};

}  // namespace ppmref
