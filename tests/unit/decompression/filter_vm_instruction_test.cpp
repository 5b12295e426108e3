// The filter machine's instructions, one table per group: a few commands assembled,
// run, and the registers, flags or memory compared.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "unit/decompression/filter_vm_support.hpp"

namespace {

using namespace vmasm;
using vmtest::VmRig;

// Short names for the machine's flag bits, so a case below can give its expected flags as C | S
// and so on.
constexpr uint32_t C = kVmFlagC, Z = kVmFlagZ, S = kVmFlagS;

// One table row: a name for SCOPED_TRACE, an emitter that writes the commands into a fresh
// Assembler, the registers loaded on entry and the registers checked afterwards. Only the first
// expect.size() registers are compared, so {0x20001} checks r0 alone. flags is 64-bit so that -1
// can mean "unchecked" while every 32-bit flag value still fits.
struct Case {
    const char* name;
    std::function<void(Assembler&)> code;
    std::vector<uint32_t> regs;    // r0.. on entry
    std::vector<uint32_t> expect;  // r0.. after the run
    int64_t flags;                 // -1: not checked
};

// Each case gets its own Assembler and VmRig, so no registers, flags or memory carry from one case
// to the next.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assembler a;
        c.code(a);
        VmRig rig;
        rig.Prepare(a.Finish());
        // The block is empty, so r4 starts at 0. The case's registers then replace the first
        // entries of the defaults that VmRig::Run sets up.
        rig.Run({}, c.regs);
        for (size_t i = 0; i < c.expect.size(); ++i)
            EXPECT_EQ(rig.vm.registers[i], c.expect[i]) << "r" << i;
        // A case with flags >= 0 compares the whole flag word exactly, so every bit left out of
        // the expectation must be clear.
        if (c.flags >= 0) EXPECT_EQ(rig.vm.flags, uint32_t(c.flags));
    }
}

TEST(FilterVmInstructions, Arithmetic) {
    RunCases({
        {"mov imm", [](Assembler& a) { a.Emit(Mov, R(0), I(0x12345678)); }, {}, {0x12345678}, 0},
        {"mov byte keeps the upper bytes",
         [](Assembler& a) { a.EmitB(Mov, R(0), I(0x11)); },
         {0xAABBCCDD},
         {0xAABBCC11},
         0},
        {"add wraps to zero",
         [](Assembler& a) { a.Emit(Add, R(0), R(1)); },
         {0xFFFFFFFF, 1},
         {0, 1},
         Z},
        {"add carry and sign",
         [](Assembler& a) { a.Emit(Add, R(0), R(1)); },
         {0xFFFFFFFF, 0x80000001},
         {0x80000000, 0x80000001},
         C | S},
        {"byte add stores 0, Z clear",
         [](Assembler& a) { a.EmitB(Add, R(0), I(1)); },
         {0xFF},
         {0},
         0},
        {"sub borrow", [](Assembler& a) { a.Emit(Sub, R(0), I(2)); }, {1}, {0xFFFFFFFF}, C | S},
        {"cmp equal leaves operands",
         [](Assembler& a) { a.Emit(Cmp, R(0), R(1)); },
         {7, 7},
         {7, 7},
         Z},
        {"cmp below", [](Assembler& a) { a.Emit(Cmp, R(0), R(1)); }, {3, 7}, {3, 7}, C | S},
        {"inc to sign", [](Assembler& a) { a.Emit(Inc, R(0)); }, {0x7FFFFFFF}, {0x80000000}, S},
        {"dec to zero", [](Assembler& a) { a.Emit(Dec, R(0)); }, {1}, {0}, Z},
        {"byte inc wraps", [](Assembler& a) { a.EmitB(Inc, R(0)); }, {0x1FF}, {0x100}, 0},
        {"neg", [](Assembler& a) { a.Emit(Neg, R(0)); }, {5}, {0xFFFFFFFB}, C | S},
        {"neg zero", [](Assembler& a) { a.Emit(Neg, R(0)); }, {0}, {0}, Z},
        {"mul low bits, flags kept",
         [](Assembler& a) {
             // Comparing r2 with itself sets Z before the Mul. Z still being set afterwards shows
             // Mul leaves the flags alone.
             a.Emit(Cmp, R(2), R(2));
             // 0x10001 * 0x10001 = 0x100020001, and only the low 32 bits, 0x20001, reach r0.
             a.Emit(Mul, R(0), R(1));
         },
         {0x10001, 0x10001},
         {0x20001},
         Z},
        {"div", [](Assembler& a) { a.Emit(Div, R(0), I(7)); }, {50}, {7}, 0},
        {"div by zero changes nothing",
         [](Assembler& a) { a.Emit(Div, R(0), R(1)); },
         {50, 0},
         {50, 0},
         0},
        {"adc with carry",
         [](Assembler& a) {
             // r2 is 0, so subtracting 1 borrows and sets C. Adc then adds it: 5 + 6 + 1 = 12.
             a.Emit(Sub, R(2), I(1));
             a.Emit(Adc, R(0), R(1));
         },
         {5, 6, 0},
         {12},
         0},
        {"adc carry out at equal",
         [](Assembler& a) {
             // 5 + 0xFFFFFFFF + 1 wraps back to 5 with a carry out. The result is neither zero nor
             // negative, so only C remains.
             a.Emit(Sub, R(2), I(1));
             a.Emit(Adc, R(0), R(1));
         },
         {5, 0xFFFFFFFF, 0},
         {5},
         C},
        {"sbb with carry",
         [](Assembler& a) {
             // The borrow from 0 - 1 sets C, which Sbb takes off as well: 10 - 3 - 1 = 6.
             a.Emit(Sub, R(2), I(1));
             a.Emit(Sbb, R(0), R(1));
         },
         {10, 3, 0},
         {6},
         0},
        {"sbb borrow at equal",
         [](Assembler& a) {
             // 10 - 0xFFFFFFFF - 1 wraps back to 10 with a borrow, so C is set and nothing else.
             a.Emit(Sub, R(2), I(1));
             a.Emit(Sbb, R(0), R(1));
         },
         {10, 0xFFFFFFFF, 0},
         {10},
         C},
    });
}

// In the byte shl case, 0x80 << 1 is 0x100. The byte stored is 0, yet Z and C stay clear, because
// the flags come from the 32-bit result. In the sar case, C holds bit 0 of 0x80000001.
TEST(FilterVmInstructions, LogicAndShifts) {
    RunCases({
        {"xor self", [](Assembler& a) { a.Emit(Xor, R(0), R(0)); }, {99}, {0}, Z},
        {"and", [](Assembler& a) { a.Emit(And, R(0), I(0xF0F0)); }, {0x80FFFF00}, {0xF000}, 0},
        {"or sign", [](Assembler& a) { a.Emit(Or, R(0), R(1)); }, {1, 0x80000000}, {0x80000001}, S},
        {"test keeps operands",
         [](Assembler& a) { a.Emit(vmasm::Test, R(0), R(1)); },
         {1, 2},
         {1, 2},
         Z},
        {"not, flags kept", [](Assembler& a) { a.Emit(Not, R(0)); }, {0x0F0F0F0F}, {0xF0F0F0F0}, 0},
        {"byte not", [](Assembler& a) { a.EmitB(Not, R(0)); }, {0x1234}, {0x12CB}, 0},
        {"shl carry out", [](Assembler& a) { a.Emit(Shl, R(0), I(1)); }, {0x80000001}, {2}, C},
        {"shl by 32 is by 0, carry from bit 0",
         [](Assembler& a) { a.Emit(Shl, R(0), I(32)); },
         {5},
         {5},
         C},
        {"shr carry", [](Assembler& a) { a.Emit(Shr, R(0), I(1)); }, {3}, {1}, C},
        {"shr to zero", [](Assembler& a) { a.Emit(Shr, R(0), I(2)); }, {2}, {0}, Z | C},
        {"sar sign", [](Assembler& a) { a.Emit(Sar, R(0), I(4)); }, {0x80000000}, {0xF8000000}, S},
        {"sar carry from the logical shift",
         [](Assembler& a) { a.Emit(Sar, R(0), I(1)); },
         {0x80000001},
         {0xC0000000},
         S | C},
        {"byte shl computes flags on 32 bits",
         [](Assembler& a) { a.EmitB(Shl, R(0), I(1)); },
         {0x80},
         {0},
         0},
    });
}

TEST(FilterVmInstructions, MemoryOperandsAndMoves) {
    Assembler a;
    // Little-endian store: bytes 44 33 22 11 at 0x100..0x103.
    a.Emit(Mov, A(0x100), I(0x11223344));       // [base]
    a.Emit(Mov, R(0), M(1));                    // [r1]       (r1 = 0x100)
    // At this point r2 = 0x00001122, from bytes 22 11 at 0x102 followed by two zero bytes.
    a.Emit(Mov, R(2), M(1, 2));                 // [r1 + base]
    a.Emit(Movzx, R(3), M(1, 3));               // 0x11
    // 0xFFFFFFFF + 0x40001 = 0x40000 modulo 2^32, which lands on address 0. Mem32(0) checks this
    // below.
    a.Emit(Mov, M(5, 0x40001), I(0xAABBCCDD));  // r5 = 0xFFFFFFFF: address wraps to 0
    // Byte 04 lands at 0x3FFFF, and 03 02 01 fill 0x40000..0x40002. The check on memory[0x40002]
    // relies on this.
    a.Emit(Mov, A(0x3FFFF), I(0x01020304));     // last address: the spare bytes take the rest
    a.EmitB(Mov, A(0x200), I(0x80));
    a.Emit(Movsx, R(4), A(0x200));
    a.Emit(Movzx, R(6), A(0x200));
    // Swaps 0x11223344 and 0x1122, giving the final values of r0 and r2.
    a.Emit(Xchg, R(0), R(2));
    // Only the low byte moves each way: memory[0x300] gets 0xFF from r5, and r5 becomes
    // 0xFFFFFF00.
    a.EmitB(Xchg, A(0x300), R(5));  // byte exchange
    VmRig rig;
    rig.Prepare(a.Finish());
    // r1 = 0x100 gives the base for the M(1, ...) operands. r5 = 0xFFFFFFFF drives the wrap and
    // the byte exchange. r3 and r4 are given as 0 here.
    rig.Run({}, {0, 0x100, 0, 0, 0, 0xFFFFFFFF});
    const uint32_t* r = rig.vm.registers;
    EXPECT_EQ(r[0], 0x00001122u);
    EXPECT_EQ(r[2], 0x11223344u);
    EXPECT_EQ(r[3], 0x11u);
    EXPECT_EQ(r[4], 0xFFFFFF80u);
    EXPECT_EQ(r[6], 0x80u);
    EXPECT_EQ(r[5], 0xFFFFFF00u);
    EXPECT_EQ(rig.vm.memory[0x300], 0xFF);
    EXPECT_EQ(rig.Mem32(0), 0xAABBCCDDu);
    EXPECT_EQ(rig.vm.memory[0x3FFFF], 0x04);
    EXPECT_EQ(rig.vm.memory[0x40002], 0x01);
}

TEST(FilterVmInstructions, StackOperations) {
    Assembler a;
    // The push/pop pair moves 0x1234 into r2, which pusha then saves along with the rest.
    a.Emit(Push, I(0x1234));
    a.Emit(Pop, R(2));
    a.Emit(Pusha);
    a.Emit(Mov, R(0), I(0));
    a.Emit(Mov, R(1), I(0));
    // These two lines set r7 to 0x3FF00 + 0xE0 = 0x3FFE0 before popa. r0 and r1 ending at 10 and
    // 11 show that popa read back the registers saved there.
    a.Emit(Mov, R(7), I(0x3FF00));  // popa takes r7 back from the saved copy
    a.Emit(Add, R(7), I(0xE0));
    a.Emit(Popa);
    a.Emit(Sub, R(6), I(7));  // flags C | S
    // Pushf saves C | S, Xor then sets Z, and Popf brings C | S back. That is the flag word
    // expected at the end.
    a.Emit(Pushf);
    a.Emit(Xor, R(5), R(5));  // flags Z
    a.Emit(Popf);
    VmRig rig;
    rig.Prepare(a.Finish());
    // r3..r5 are given explicitly here, replacing the global address and block length that
    // VmRig::Run would put in r3 and r4.
    rig.Run({}, {10, 11, 0, 13, 14, 15}, 3);  // r6 = bytes handed on
    const uint32_t* r = rig.vm.registers;
    EXPECT_EQ(r[0], 10u);
    EXPECT_EQ(r[1], 11u);
    EXPECT_EQ(r[2], 0x1234u);
    EXPECT_EQ(r[7], kVmMemorySize);  // restored, then the final ret saw an empty stack
    EXPECT_EQ(r[6], 0xFFFFFFFCu);    // 3 - 7
    EXPECT_EQ(rig.vm.flags, C | S);
}

// Each conditional jump, taken (r0 = 1) or not (r0 = 0), after flags from a compare.
TEST(FilterVmInstructions, ConditionalJumps) {
    struct Jump {
        Op op;
        uint32_t x, y;  // cmp x, y
        bool taken;
    };
    // Each jump has one taken row and one untaken row. The compare works on x - y: Jb and Ja read
    // unsigned order through C, and Js reads the sign of the difference, so 1 - 2 is negative.
    const Jump jumps[] = {
        {Jz, 1, 1, true}, {Jz, 1, 2, false}, {Jnz, 1, 2, true}, {Jnz, 2, 2, false},
        {Js, 1, 2, true}, {Js, 2, 1, false}, {Jns, 2, 1, true}, {Jns, 1, 2, false},
        {Jb, 1, 2, true}, {Jb, 2, 2, false}, {Jbe, 2, 2, true}, {Jbe, 3, 2, false},
        {Ja, 3, 2, true}, {Ja, 2, 2, false}, {Jae, 2, 2, true}, {Jae, 1, 2, false},
    };
    for (const Jump& j : jumps) {
        // Folds op, x and y into one traced number, so a failure names its row.
        SCOPED_TRACE(int(j.op) * 100 + int(j.x) * 10 + int(j.y));
        Assembler a;
        const int taken = a.NewLabel();
        a.Emit(Cmp, R(1), R(2));
        a.Emit(j.op, L(taken));
        a.Emit(Mov, R(0), I(0));
        a.Emit(Ret);
        a.Bind(taken);
        a.Emit(Mov, R(0), I(1));
        VmRig rig;
        rig.Prepare(a.Finish());
        // r0 starts at 7, so both paths must write it: 0 on the fall-through before Ret, 1 at the
        // label.
        rig.Run({}, {7, j.x, j.y});
        EXPECT_EQ(rig.vm.registers[0], j.taken ? 1u : 0u);
    }
}

TEST(FilterVmInstructions, CallReturnsAfterTheCall) {
    Assembler a;
    const int sub = a.NewLabel(), end = a.NewLabel();
    // Ret in the subroutine resumes at the Add, so r0 = 5 + 100 = 105. The Jmp to end then runs
    // past the last command and finishes the run.
    a.Emit(Call, L(sub));
    a.Emit(Add, R(0), I(100));
    a.Emit(Jmp, L(end));
    a.Bind(sub);
    a.Emit(Mov, R(0), I(5));
    a.Emit(Ret);
    a.Bind(end);
    VmRig rig;
    rig.Prepare(a.Finish());
    rig.Run({});
    EXPECT_EQ(rig.vm.registers[0], 105u);
    // r7 back at the top of memory shows the call and return left the stack balanced.
    EXPECT_EQ(rig.vm.registers[7], kVmMemorySize);
}

TEST(FilterVmInstructions, JumpsReachBackAndFarWithEveryCodedForm) {
    // A loop of 200 commands jumping back (forms d >= 136 and absolute), then a short one.
    Assembler a;
    const int top = a.NewLabel(), far = a.NewLabel();
    a.Emit(Jmp, L(far));  // absolute form forward
    a.Bind(top);
    // With the Inc, Cmp and Jb, the loop body is 153 commands, too far back for the short backward
    // form.
    for (int i = 0; i < 150; ++i) a.Emit(Nop);
    a.Emit(Inc, R(0));
    a.Emit(Cmp, R(0), I(3));
    a.Emit(Jb, L(top));  // beyond -128: absolute
    a.Emit(Ret);
    // Flow: the r1 loop at small runs to 4, the Jmp goes to top, the r0 loop runs to 3, and Ret
    // ends the run.
    a.Bind(far);
    const int small = a.NewLabel();
    a.Bind(small);
    a.Emit(Inc, R(1));
    a.Emit(Cmp, R(1), I(4));
    a.Emit(Jb, L(small));  // short backward form
    a.Emit(Jmp, L(top));
    VmRig rig;
    rig.Prepare(a.Finish());
    rig.Run({});
    EXPECT_EQ(rig.vm.registers[0], 3u);
    EXPECT_EQ(rig.vm.registers[1], 4u);
}

}  // namespace
