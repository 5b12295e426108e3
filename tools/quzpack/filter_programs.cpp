// Machine programs for the standard transforms, written with the assembler.
#include "filter_programs.hpp"

namespace filterprograms {

using namespace vmasm;

namespace {

// Global-area offsets of the output fields (from r3 = 0x3C000).
constexpr uint32_t kOutputSize = 0x1C;
constexpr uint32_t kOutputPosition = 0x20;
constexpr uint32_t kCopyingLimit = 0x1E000;

struct StandardShape {
    uint32_t kind;
    uint32_t length;
    uint32_t crc;
};
constexpr StandardShape kShapes[] = {
    {1, 53, 0xAD576887u},  {2, 57, 0x3CD7E57Eu},  {3, 120, 0x3769893Fu}, {6, 29, 0x0E06077Du},
    {4, 149, 0x1C2C5DC8u}, {5, 216, 0xBC85E701u}, {7, 40, 0x46B9C560u},
};

}  // namespace

// r1 = i, r4 = n - 4, r0 = byte / top byte of the operand, r5 = o = i + f. Written
// tight to fit the standard length with 32 bits to spare:
//   - the loop test i < n - 4 is signed, which also ends at once when n < 4;
//   - "0 <= a < 0x1000000" is "top byte 0" and "a < 0" its sign, both from one sar;
//   - a + 0x1000000 is an increment of the operand's top byte.
Assembler X86Program(bool jumpsToo) {
    Assembler a;
    const int loop = a.NewLabel(), convert = a.NewLabel(), big = a.NewLabel(), skip = a.NewLabel(),
              end = a.NewLabel();
    a.Emit(Cmp, R(4), R(3));  // n >= 0x3C000 (negative n too): nothing
    a.Emit(Jae, L(end));
    a.Emit(Sub, R(4), I(4));
    a.Emit(Xor, R(1), R(1));
    a.Bind(loop);
    a.Emit(Cmp, R(1), R(4));
    a.Emit(Jns, L(end));
    a.Emit(Movzx, R(0), M(1));
    a.Emit(Inc, R(1));
    a.Emit(Cmp, R(0), I(0xE8));
    if (jumpsToo) {
        a.Emit(Jz, L(convert));
        a.Emit(Cmp, R(0), I(0xE9));
    }
    a.Emit(Jnz, L(loop));
    a.Bind(convert);
    a.Emit(Mov, R(5), R(1));
    a.Emit(Add, R(5), R(6));
    a.Emit(Mov, R(0), M(1));
    a.Emit(Sar, R(0), I(24));
    a.Emit(Jnz, L(big));
    a.Emit(Sub, M(1), R(5));  // 0 <= a < 0x1000000: a - o
    a.Emit(Jmp, L(skip));
    a.Bind(big);
    a.Emit(Jns, L(skip));     // a >= 0x1000000: left alone
    a.Emit(Add, R(5), M(1));  // a + o < 0: left alone
    a.Emit(Js, L(skip));
    a.EmitB(Inc, M(1, 3));  // a + 0x1000000
    a.Bind(skip);
    a.Emit(Add, R(1), I(4));
    a.Emit(Jmp, L(loop));
    a.Bind(end);
    a.Emit(Ret);
    return a;
}

// r0 = channels, r1 = channel, r2 = source index, r3 = 2n, r5 = j, r6 = prev.
Assembler ByteDeltaProgram() {
    Assembler a;
    const int channel = a.NewLabel(), inner = a.NewLabel(), nextChannel = a.NewLabel(),
              end = a.NewLabel();
    a.Emit(Mov, M(3, kOutputPosition), R(4));
    a.Emit(Cmp, R(4), I(kCopyingLimit));  // negative n too: nothing more
    a.Emit(Jae, L(end));
    a.Emit(Test, R(0), R(0));  // channels <= 0: none
    a.Emit(Js, L(end));
    a.Emit(Jz, L(end));
    a.Emit(Mov, R(3), R(4));
    a.Emit(Add, R(3), R(4));
    a.Emit(Xor, R(2), R(2));
    a.Emit(Xor, R(1), R(1));
    a.Bind(channel);
    a.Emit(Cmp, R(1), R(0));
    a.Emit(Jae, L(end));
    a.Emit(Cmp, R(1), R(4));  // channels past n hold no bytes
    a.Emit(Jae, L(end));
    a.Emit(Mov, R(6), I(0));
    a.Emit(Mov, R(5), R(4));
    a.Emit(Add, R(5), R(1));
    a.Bind(inner);
    a.Emit(Cmp, R(5), R(3));
    a.Emit(Jae, L(nextChannel));
    a.EmitB(Sub, R(6), M(2));
    a.Emit(Inc, R(2));
    a.EmitB(Mov, M(5), R(6));
    a.Emit(Add, R(5), R(0));
    a.Emit(Jmp, L(inner));
    a.Bind(nextChannel);
    a.Emit(Inc, R(1));
    a.Emit(Jmp, L(channel));
    a.Bind(end);
    a.Emit(Ret);
    return a;
}

// r1 = source index, r2 = destination index, r0 = byte.
Assembler CaseRestoreProgram() {
    Assembler a;
    const int loop = a.NewLabel(), store = a.NewLabel(), output = a.NewLabel(), end = a.NewLabel();
    a.Emit(Mov, R(2), R(4));
    a.Emit(Xor, R(1), R(1));
    a.Emit(Test, R(4), R(4));  // negative n: an empty output at n
    a.Emit(Js, L(output));
    a.Emit(Cmp, R(4), I(kCopyingLimit));
    a.Emit(Jae, L(end));
    a.Bind(loop);
    a.Emit(Cmp, R(1), R(4));
    a.Emit(Jae, L(output));
    a.Emit(Movzx, R(0), M(1));
    a.Emit(Inc, R(1));
    a.Emit(Cmp, R(0), I(2));
    a.Emit(Jnz, L(store));
    a.Emit(Movzx, R(0), M(1));
    a.Emit(Inc, R(1));
    a.Emit(Cmp, R(0), I(2));
    a.Emit(Jz, L(store));
    a.Emit(Sub, R(0), I(32));
    a.Bind(store);
    a.EmitB(Mov, M(2), R(0));
    a.Emit(Inc, R(2));
    a.Emit(Jmp, L(loop));
    a.Bind(output);
    a.Emit(Sub, R(2), R(4));
    a.Emit(Mov, M(3, kOutputSize), R(2));
    a.Emit(Mov, M(3, kOutputPosition), R(4));
    a.Bind(end);
    a.Emit(Ret);
    return a;
}

// r1 = bundle start, r4 = n - 21, r5 = f, r2 = slot mask, r0 = slot's first bit p;
// r3, r6 scratch. The slot masks are the static data (at 0x3C040 when the record has
// no user data).
Assembler ItaniumProgram() {
    Assembler a;
    const int bundle = a.NewLabel(), slot = a.NewLabel(), nextSlot = a.NewLabel(),
              next = a.NewLabel(), end = a.NewLabel();
    a.StaticData({4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0});
    a.Emit(Cmp, R(4), R(3));
    a.Emit(Jae, L(end));
    a.Emit(Sub, R(4), I(21));
    a.Emit(Jbe, L(end));
    a.Emit(Mov, R(5), R(6));
    a.Emit(Shr, R(5), I(4));
    a.Emit(Xor, R(1), R(1));
    a.Bind(bundle);
    a.Emit(Cmp, R(1), R(4));
    a.Emit(Jae, L(end));
    a.Emit(Movzx, R(0), M(1));
    a.Emit(And, R(0), I(0x1F));
    a.Emit(Sub, R(0), I(16));
    a.Emit(Jb, L(next));
    a.Emit(Movzx, R(2), M(0, 0x3C040));
    a.Emit(Mov, R(0), I(5));
    a.Bind(slot);
    a.Emit(Test, R(2), I(1));
    a.Emit(Jz, L(nextSlot));
    // Opcode: 4 bits at bundle bit p + 37.
    a.Emit(Mov, R(3), R(0));
    a.Emit(Add, R(3), I(37));
    a.Emit(Mov, R(6), R(3));
    a.Emit(Shr, R(3), I(3));
    a.Emit(Add, R(3), R(1));
    a.Emit(Mov, R(3), M(3));
    a.Emit(And, R(6), I(7));
    a.Emit(Shr, R(3), R(6));
    a.Emit(And, R(3), I(15));
    a.Emit(Cmp, R(3), I(5));
    a.Emit(Jnz, L(nextSlot));
    // Target: 20 bits at bundle bit p + 13, minus f.
    a.Emit(Push, R(2));
    a.Emit(Push, R(0));
    a.Emit(Push, R(1));
    a.Emit(Mov, R(3), R(0));
    a.Emit(Add, R(3), I(13));
    a.Emit(Mov, R(6), R(3));
    a.Emit(Shr, R(3), I(3));
    a.Emit(Add, R(3), R(1));  // word address
    a.Emit(And, R(6), I(7));  // shift
    a.Emit(Mov, R(2), M(3));  // word
    a.Emit(Mov, R(0), R(2));
    a.Emit(Shr, R(0), R(6));
    a.Emit(Sub, R(0), R(5));
    a.Emit(And, R(0), I(0xFFFFF));
    a.Emit(Shl, R(0), R(6));
    a.Emit(Mov, R(1), I(0xFFFFF));
    a.Emit(Shl, R(1), R(6));
    a.Emit(Not, R(1));
    a.Emit(And, R(2), R(1));
    a.Emit(Or, R(2), R(0));
    a.Emit(Mov, M(3), R(2));
    a.Emit(Pop, R(1));
    a.Emit(Pop, R(0));
    a.Emit(Pop, R(2));
    a.Bind(nextSlot);
    a.Emit(Shr, R(2), I(1));
    a.Emit(Add, R(0), I(41));
    a.Emit(Cmp, R(0), I(128));
    a.Emit(Jb, L(slot));
    a.Bind(next);
    a.Emit(Add, R(1), I(16));
    a.Emit(Inc, R(5));
    a.Emit(Jmp, L(bundle));
    a.Bind(end);
    a.Emit(Ret);
    return a;
}

// Scratch variables of the longer programs, below the stack (which they do not use).
constexpr uint32_t kScratch = 0x3F000;

// |r| in place.
void Abs(Assembler& a, uint32_t reg) {
    const int done = a.NewLabel();
    a.Emit(vmasm::Test, R(reg), R(reg));
    a.Emit(Jns, L(done));
    a.Emit(Neg, R(reg));
    a.Bind(done);
}

// r0 = row bytes (w = r0 - 3 after the guard), r2 = source index, r4 = n, r5 = i,
// r6 = prev, r3 = prediction, r1 scratch; colour, green offset, A, B, pa, pb, pc in
// scratch memory. Registers that would address outside the block (r0 < 3, r1 < 0)
// leave the block as it is.
Assembler RgbProgram() {
    const uint32_t colour = kScratch, green = kScratch + 4, va = kScratch + 8, vb = kScratch + 12,
                   pa = kScratch + 16, pb = kScratch + 20, pc = kScratch + 24;
    Assembler a;
    const int colourLoop = a.NewLabel(), pixel = a.NewLabel(), notPrev = a.NewLabel(),
              useB = a.NewLabel(), store = a.NewLabel(), nextColour = a.NewLabel(),
              greenLoop = a.NewLabel(), end = a.NewLabel();
    a.Emit(vmasm::Test, R(0), R(0));
    a.Emit(Js, L(end));
    a.Emit(Cmp, R(0), I(3));
    a.Emit(Jb, L(end));
    a.Emit(vmasm::Test, R(1), R(1));
    a.Emit(Js, L(end));
    a.Emit(Mov, A(green), R(1));
    a.Emit(Mov, M(3, kOutputPosition), R(4));
    a.Emit(Cmp, R(4), I(kCopyingLimit));
    a.Emit(Jae, L(end));
    a.Emit(Sub, R(0), I(3));
    a.Emit(Xor, R(2), R(2));
    a.Emit(Mov, A(colour), I(0));
    a.Bind(colourLoop);
    a.Emit(Mov, R(5), A(colour));
    a.Emit(Xor, R(6), R(6));
    a.Bind(pixel);
    a.Emit(Cmp, R(5), R(4));
    a.Emit(Jae, L(nextColour));
    a.Emit(Mov, R(3), R(6));  // prediction: prev
    a.Emit(Mov, R(1), R(5));
    a.Emit(Sub, R(1), R(0));  // u = i - w
    a.Emit(Cmp, R(1), I(3));
    a.Emit(Js, L(store));  // u < 3: prev
    a.Emit(Add, R(1), R(4));
    a.Emit(Movzx, R(3), M(1));
    a.Emit(Mov, A(va), R(3));  // A = dest[u]
    a.Emit(Movzx, R(3), M(1, 0xFFFFFFFDu));
    a.Emit(Mov, A(vb), R(3));  // B = dest[u - 3]
    a.Emit(Mov, R(1), A(va));
    a.Emit(Sub, R(1), A(vb));
    Abs(a, 1);
    a.Emit(Mov, A(pa), R(1));  // |p - prev| = |A - B|
    a.Emit(Mov, R(1), R(6));
    a.Emit(Sub, R(1), A(vb));
    Abs(a, 1);
    a.Emit(Mov, A(pb), R(1));  // |p - A| = |prev - B|
    a.Emit(Mov, R(1), R(6));
    a.Emit(Add, R(1), A(va));
    a.Emit(Sub, R(1), A(vb));
    a.Emit(Sub, R(1), A(vb));
    Abs(a, 1);
    a.Emit(Mov, A(pc), R(1));  // |p - B| = |prev + A - 2B|
    a.Emit(Mov, R(3), R(6));
    a.Emit(Mov, R(1), A(pa));
    a.Emit(Cmp, R(1), A(pb));
    a.Emit(Ja, L(notPrev));
    a.Emit(Cmp, R(1), A(pc));
    a.Emit(Jbe, L(store));
    a.Bind(notPrev);
    a.Emit(Mov, R(1), A(pb));
    a.Emit(Cmp, R(1), A(pc));
    a.Emit(Ja, L(useB));
    a.Emit(Mov, R(3), A(va));
    a.Emit(Jmp, L(store));
    a.Bind(useB);
    a.Emit(Mov, R(3), A(vb));
    a.Bind(store);
    a.Emit(Movzx, R(1), M(2));
    a.Emit(Inc, R(2));
    a.Emit(Sub, R(3), R(1));
    a.Emit(And, R(3), I(0xFF));
    a.Emit(Mov, R(6), R(3));
    a.Emit(Mov, R(1), R(5));
    a.Emit(Add, R(1), R(4));
    a.EmitB(Mov, M(1), R(6));  // dest[i] = prev
    a.Emit(Add, R(5), I(3));
    a.Emit(Jmp, L(pixel));
    a.Bind(nextColour);
    a.Emit(Mov, R(1), A(colour));
    a.Emit(Inc, R(1));
    a.Emit(Mov, A(colour), R(1));
    a.Emit(Cmp, R(1), I(3));
    a.Emit(Jb, L(colourLoop));
    // Green back into red and blue: i = g, g + 3, ... while i < n - 2 (signed).
    a.Emit(Mov, R(5), A(green));
    a.Emit(Cmp, R(5), R(4));
    a.Emit(Jae, L(end));
    a.Emit(Mov, R(1), R(4));
    a.Emit(Sub, R(1), I(2));
    a.Bind(greenLoop);
    a.Emit(Cmp, R(5), R(1));
    a.Emit(Jns, L(end));
    a.Emit(Mov, R(6), R(5));
    a.Emit(Add, R(6), R(4));
    a.Emit(Movzx, R(3), M(6, 1));
    a.EmitB(Add, M(6), R(3));
    a.EmitB(Add, M(6, 2), R(3));
    a.Emit(Add, R(5), I(3));
    a.Emit(Jmp, L(greenLoop));
    a.Bind(end);
    a.Emit(Ret);
    return a;
}

// r0 = channels, r4 = n, r2 = source index, r5 = i, r6 = channel; the predictor state
// in scratch memory: prev, delta, d1..d3, k1..k3, e0..e6, count.
Assembler AudioProgram() {
    const uint32_t prev = kScratch, delta = kScratch + 4, d1 = kScratch + 8, d2 = kScratch + 12,
                   d3 = kScratch + 16, k = kScratch + 20 /* k1..k3 */,
                   e = kScratch + 32 /* e0..e6 */, count = kScratch + 60, channel = kScratch + 64,
                   out = kScratch + 68, v = kScratch + 72;
    Assembler a;
    const int channelLoop = a.NewLabel(), sample = a.NewLabel(), nextChannel = a.NewLabel(),
              end = a.NewLabel(), noAdapt = a.NewLabel(), findMin = a.NewLabel(),
              notLess = a.NewLabel(), clear = a.NewLabel(), increase = a.NewLabel(),
              adapted = a.NewLabel(), clearState = a.NewLabel();
    a.Emit(Mov, M(3, kOutputPosition), R(4));
    a.Emit(Cmp, R(4), I(kCopyingLimit));  // negative n too: nothing more
    a.Emit(Jae, L(end));
    a.Emit(vmasm::Test, R(0), R(0));  // channels <= 0: none
    a.Emit(Js, L(end));
    a.Emit(Xor, R(2), R(2));
    a.Emit(Mov, A(channel), I(0));
    a.Bind(channelLoop);
    a.Emit(Mov, R(6), A(channel));
    a.Emit(Cmp, R(6), R(0));
    a.Emit(Jae, L(end));
    a.Emit(Cmp, R(6), R(4));  // channels past n hold no bytes
    a.Emit(Jae, L(end));
    // Fresh predictor state: 19 words from prev to count.
    a.Emit(Mov, R(1), I(prev));
    a.Bind(clearState);
    a.Emit(Mov, M(1), I(0));
    a.Emit(Add, R(1), I(4));
    a.Emit(Cmp, R(1), I(count + 4));
    a.Emit(Jb, L(clearState));
    a.Emit(Mov, R(5), R(6));
    a.Bind(sample);
    a.Emit(Cmp, R(5), R(4));
    a.Emit(Jae, L(nextChannel));
    // d3 = d2; d2 = delta - d1; d1 = delta
    a.Emit(Mov, R(1), A(d2));
    a.Emit(Mov, A(d3), R(1));
    a.Emit(Mov, R(1), A(delta));
    a.Emit(Sub, R(1), A(d1));
    a.Emit(Mov, A(d2), R(1));
    a.Emit(Mov, R(1), A(delta));
    a.Emit(Mov, A(d1), R(1));
    // p = ((8 prev + k1 d1 + k2 d2 + k3 d3) >> 3) & 0xFF
    a.Emit(Mov, R(3), A(prev));
    a.Emit(Shl, R(3), I(3));
    for (uint32_t j = 0; j < 3; ++j) {
        a.Emit(Mov, R(1), A(k + 4 * j));
        a.Emit(Mul, R(1), A(d1 + 4 * j));
        a.Emit(Add, R(3), R(1));
    }
    a.Emit(Shr, R(3), I(3));
    a.Emit(And, R(3), I(0xFF));
    // out = (p - b) & 0xFF; dest[i] = out
    a.Emit(Movzx, R(1), M(2));
    a.Emit(Inc, R(2));
    a.Emit(Movsx, R(6), M(2, 0xFFFFFFFFu));  // b as a signed byte (the channel is in memory)
    a.Emit(Shl, R(6), I(3));
    a.Emit(Mov, A(v), R(6));  // v = b * 8
    a.Emit(Sub, R(3), R(1));
    a.Emit(And, R(3), I(0xFF));
    a.Emit(Mov, A(out), R(3));
    a.Emit(Mov, R(1), R(5));
    a.Emit(Add, R(1), R(4));
    a.EmitB(Mov, M(1), R(3));
    // delta = (out - prev) as a signed byte; prev = out
    a.Emit(Sub, R(3), A(prev));
    a.Emit(Shl, R(3), I(24));
    a.Emit(Sar, R(3), I(24));
    a.Emit(Mov, A(delta), R(3));
    a.Emit(Mov, R(3), A(out));
    a.Emit(Mov, A(prev), R(3));
    // Error sums: e0 += |v|, e(2j+1) += |v - dj|, e(2j+2) += |v + dj|.
    a.Emit(Mov, R(1), A(v));
    Abs(a, 1);
    a.Emit(Add, A(e), R(1));
    for (uint32_t j = 0; j < 3; ++j) {
        a.Emit(Mov, R(1), A(v));
        a.Emit(Sub, R(1), A(d1 + 4 * j));
        Abs(a, 1);
        a.Emit(Add, A(e + 4 * (2 * j + 1)), R(1));
        a.Emit(Mov, R(1), A(v));
        a.Emit(Add, R(1), A(d1 + 4 * j));
        Abs(a, 1);
        a.Emit(Add, A(e + 4 * (2 * j + 2)), R(1));
    }
    // Every 32 samples (from the first): the smallest sum moves its weight.
    a.Emit(Mov, R(1), A(count));
    a.Emit(vmasm::Test, R(1), I(31));
    a.Emit(Jnz, L(noAdapt));
    a.Emit(Xor, R(3), R(3));  // best index
    a.Emit(Mov, R(1), I(1));
    a.Bind(findMin);
    a.Emit(Mov, R(6), R(1));
    a.Emit(Shl, R(6), I(2));
    a.Emit(Mov, R(6), M(6, e));  // e[j]
    a.Emit(Push, R(1));
    a.Emit(Mov, R(1), R(3));
    a.Emit(Shl, R(1), I(2));
    a.Emit(Cmp, R(6), M(1, e));  // e[j] < e[best] (sums are never negative)
    a.Emit(Pop, R(1));
    a.Emit(Jae, L(notLess));
    a.Emit(Mov, R(3), R(1));
    a.Bind(notLess);
    a.Emit(Inc, R(1));
    a.Emit(Cmp, R(1), I(7));
    a.Emit(Jb, L(findMin));
    a.Emit(Xor, R(1), R(1));
    a.Bind(clear);
    a.Emit(Mov, M(1, e), I(0));
    a.Emit(Add, R(1), I(4));
    a.Emit(Cmp, R(1), I(28));
    a.Emit(Jb, L(clear));
    a.Emit(vmasm::Test, R(3), R(3));
    a.Emit(Jz, L(noAdapt));
    a.Emit(Mov, R(1), R(3));  // weight address: k + 4 * ((best - 1) / 2)
    a.Emit(Dec, R(1));
    a.Emit(Shr, R(1), I(1));
    a.Emit(Shl, R(1), I(2));
    a.Emit(Add, R(1), I(k));
    a.Emit(Mov, R(6), M(1));
    a.Emit(vmasm::Test, R(3), I(1));
    a.Emit(Jz, L(increase));
    a.Emit(Cmp, R(6), I(0xFFFFFFF0u));  // odd: k -= 1 if k >= -16
    a.Emit(Js, L(adapted));
    a.Emit(Dec, R(6));
    a.Emit(Jmp, L(adapted));
    a.Bind(increase);  // even: k += 1 if k < 16
    a.Emit(Cmp, R(6), I(16));
    a.Emit(Jns, L(adapted));
    a.Emit(Inc, R(6));
    a.Bind(adapted);
    a.Emit(Mov, M(1), R(6));
    a.Bind(noAdapt);
    a.Emit(Mov, R(1), A(count));
    a.Emit(Inc, R(1));
    a.Emit(Mov, A(count), R(1));
    a.Emit(Add, R(5), R(0));
    a.Emit(Jmp, L(sample));
    a.Bind(nextChannel);
    a.Emit(Mov, R(6), A(channel));
    a.Emit(Inc, R(6));
    a.Emit(Mov, A(channel), R(6));
    a.Emit(Jmp, L(channelLoop));
    a.Bind(end);
    a.Emit(Ret);
    return a;
}

std::vector<uint8_t> StandardProgramCode(uint32_t kind, bool* genuine) {
    Assembler program;
    bool written = true;
    switch (kind) {
    case 1:
        program = X86Program(false);
        break;
    case 2:
        program = X86Program(true);
        break;
    case 3:
        program = ItaniumProgram();
        break;
    case 6:
        program = ByteDeltaProgram();
        break;
    case 7:
        program = CaseRestoreProgram();
        break;
    case 4:
        program = RgbProgram();
        break;
    case 5:
        program = AudioProgram();
        break;
    default:
        written = false;
        break;
    }
    for (const StandardShape& shape : kShapes) {
        if (shape.kind != kind) continue;
        std::vector<uint8_t> code;
        if (written) code = program.FinishFitted(shape.length, shape.crc);
        if (genuine != nullptr) *genuine = !code.empty();
        if (code.empty()) {
            // The transform does not fit the standard length: a program that only
            // returns, recognised all the same (a machine that interpreted it would
            // hand the block on unchanged).
            Assembler stub;
            stub.Emit(Ret);
            code = stub.FinishFitted(shape.length, shape.crc);
        }
        return code;
    }
    if (genuine != nullptr) *genuine = false;
    return {};
}

}  // namespace filterprograms
