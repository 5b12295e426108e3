// Programs as a whole: preparation (checksum byte, static data, recognition of the
// standard programs), the step budget, the output area and memory edges.
#include <gtest/gtest.h>

#include "decompression/standard_filters.hpp"
#include "quzpack/filter_programs.hpp"
#include "unit/decompression/filter_vm_support.hpp"

namespace {

using namespace vmasm;
using vmtest::VmRig;
using Bytes = std::vector<uint8_t>;

TEST(FilterVmProgram, ChecksumMismatchLeavesOnlyRetAndPassesTheBlock) {
    Assembler a;
    a.Emit(Mov, A(0), I(0xFFFFFFFF));
    Bytes code = a.Finish();
    code[0] ^= 1;
    VmRig rig;
    rig.Prepare(code);
    ASSERT_EQ(rig.program.commandCount, 1);
    EXPECT_EQ(rig.program.commands[0].opcode, uint32_t(VmRet));
    rig.Run({1, 2, 3, 4, 5});
    EXPECT_EQ(rig.Output(), (Bytes{1, 2, 3, 4, 5}));
}

TEST(FilterVmProgram, EmptyAndOneByteCodes) {
    VmRig rig;
    rig.vm.PrepareProgram(nullptr, 0, &rig.program);
    EXPECT_EQ(rig.program.commandCount, 1);
    const Bytes zero{0};  // checksum of nothing: a program with no commands
    rig.Prepare(zero);
    EXPECT_EQ(rig.program.commandCount, 1);
}

TEST(FilterVmProgram, StaticDataFollowsTheGlobalData) {
    Assembler a;
    a.StaticData({0xDE, 0xAD, 0xBE, 0xEF});
    a.Emit(Mov, R(0), A(kVmGlobalAddress + kVmFixedGlobalSize));
    VmRig rig;
    rig.Prepare(a.Finish());
    EXPECT_EQ(rig.program.staticData.count, 4);
    rig.Run({9});
    EXPECT_EQ(rig.vm.registers[0], 0xEFBEADDEu);
}

TEST(FilterVmProgram, OutputAreaComesFromTheGlobalFields) {
    Assembler a;  // output: 3 bytes at 0x1000
    a.Emit(Mov, A(0x1000), I(0x00434241));
    a.Emit(Mov, M(3, kVmGlobalBlockStart), I(0x1000));
    a.Emit(Mov, M(3, kVmGlobalBlockLength), I(3));
    VmRig rig;
    rig.Prepare(a.Finish());
    rig.Run({1, 2});
    EXPECT_EQ(rig.Output(), (Bytes{'A', 'B', 'C'}));
}

TEST(FilterVmProgram, OutputAreaReachingTheEndOfMemoryIsEmpty) {
    const struct {
        uint32_t position, size, expectPosition, expectSize;
    } cases[] = {
        {0x3FFFF, 1, 0, 0},           // position + size = 0x40000
        {0x3FFFE, 1, 0x3FFFE, 1},     // the last byte
        {0x1000, 0x3F000, 0, 0},      // past the end
        {0x40010, 4, 0x10, 4},        // position taken modulo the memory size
        {0, 0xFFFFFFFF, 0, 0x3FFFF},  // size taken modulo the memory size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        Assembler a;
        a.Emit(Mov, M(3, kVmGlobalBlockStart), I(c.position));
        a.Emit(Mov, M(3, kVmGlobalBlockLength), I(c.size));
        VmRig rig;
        rig.Prepare(a.Finish());
        rig.Run({1});
        EXPECT_EQ(rig.program.outputPosition, c.expectPosition);
        EXPECT_EQ(rig.program.outputSize, c.expectSize);
    }
}

TEST(FilterVmProgram, EndlessLoopRunsOutOfStepsAndIsNeutralised) {
    Assembler a;
    const int top = a.NewLabel();
    a.Emit(Mov, M(3, kVmGlobalBlockLength), I(2));  // a visible change of the output
    a.Bind(top);
    a.Emit(Inc, R(0));
    a.Emit(Jmp, L(top));
    VmRig rig;
    rig.Prepare(a.Finish());
    rig.Run({1, 2, 3});
    // Two steps per loop: the budget ends the run half-way through it.
    EXPECT_EQ(rig.vm.registers[0], kVmStepBudget / 2);
    EXPECT_EQ(rig.Output(), (Bytes{1, 2}));  // what the program left in the fields
    EXPECT_EQ(rig.program.commands[0].opcode, uint32_t(VmRet));
    rig.Run({4, 5, 6});
    EXPECT_EQ(rig.Output(), (Bytes{4, 5, 6}));
}

TEST(FilterVmProgram, StepBudgetCountsStraightCommandsToo) {
    // 7 straight commands + one jump per loop: 8 steps; the budget check sits on the jump.
    Assembler a;
    const int top = a.NewLabel();
    a.Bind(top);
    for (int i = 0; i < 6; ++i) a.Emit(Nop);
    a.Emit(Inc, R(0));
    a.Emit(Jmp, L(top));
    VmRig rig;
    rig.Prepare(a.Finish());
    EXPECT_FALSE(rig.vm.RunCommands(rig.program.commands.data, rig.program.commandCount));
    EXPECT_EQ(rig.vm.registers[0], kVmStepBudget / 8);
}

TEST(FilterVmProgram, JumpPastTheLastCommandEndsTheRun) {
    Assembler a;
    a.Emit(Mov, R(1), I(1000));
    a.Emit(Jmp, R(1));
    a.Emit(Mov, R(0), I(1));
    VmRig rig;
    rig.Prepare(a.Finish());
    EXPECT_TRUE(rig.vm.RunCommands(rig.program.commands.data, rig.program.commandCount));
    EXPECT_EQ(rig.vm.registers[0], 0u);
}

TEST(FilterVmProgram, RetToAnAddressFromMemoryAndStackWrap) {
    Assembler a;  // r7 = 4: a push wraps to the top of memory and stays inside it
    a.Emit(Mov, R(7), I(4));
    a.Emit(Push, I(0x55));
    a.Emit(Push, I(0x66));
    a.Emit(Mov, R(0), A(0x3FFFC));
    a.Emit(Mov, R(7), I(0x3FFF0));
    a.Emit(Mov, A(0x3FFF0), I(1000));  // the return address ret finds
    a.Emit(Ret);                       // 1000 >= command count: success
    VmRig rig;
    rig.Prepare(a.Finish());
    EXPECT_TRUE(rig.vm.RunCommands(rig.program.commands.data, rig.program.commandCount));
    EXPECT_EQ(rig.vm.registers[0], 0x66u);
    EXPECT_EQ(rig.Mem32(0), 0x55u);
}

TEST(FilterVmProgram, WritesToImmediatesStayInTheCommands) {
    Assembler a;
    a.Emit(Xchg, R(0), I(5));
    VmRig rig;
    rig.Prepare(a.Finish());
    rig.Run({}, {9});
    EXPECT_EQ(rig.vm.registers[0], 5u);
    rig.Run({}, {7});
    EXPECT_EQ(rig.vm.registers[0], 9u);
}

TEST(FilterVmProgram, ReadVmNumberForms) {
    const struct {
        Bytes bits;
        uint32_t value;
    } cases[] = {
        {{0x24}, 9},                   // 00 1001
        {{0x4A, 0xC0}, 0x2B},          // 01 00101011
        {{0x40, 0x3C}, 0xFFFFFF0F},    // 01 0000 00001111: minus 256
        {{0x80, 0x04, 0xC0}, 0x0013},  // 10 + 16 bits
        {{0xC4, 0x8D, 0x15, 0x9E, 0x00}, 0x12345678},
        {{}, 0},  // past the end: zeros
    };
    for (const auto& c : cases) {
        VmBitReader reader(c.bits.data(), uint32_t(c.bits.size()));
        EXPECT_EQ(ReadVmNumber(reader), c.value);
    }
}

TEST(FilterVmProgram, HugeCodeIsReadOnlyUpToTheReaderLimit) {
    // 60000 bytes of 0xFF: opcode 39 (nop) forms, ended by zeros past the reader's limit.
    Bytes code(60000, 0xFF);
    code[0] = 0;
    VmRig rig;
    rig.Prepare(code);  // checksum: 59999 bytes of 0xFF xor to 0xFF != 0
    EXPECT_EQ(rig.program.commandCount, 1);
    code[0] = 0xFF;
    rig.Prepare(code);
    EXPECT_GT(rig.program.commandCount, 40000);
    rig.Run({1, 2, 3});  // whatever the commands do, memory stays the machine's
}

// ---- the standard programs -------------------------------------------------------------

TEST(StandardPrograms, GenuineProgramsAreFittedAndRecognised) {
    const struct {
        uint32_t kind;
        uint32_t length;
        bool genuine;
    } kinds[] = {{X86Call, 53, true},     {X86CallJump, 57, true}, {ItaniumBranch, 120, false},
                 {ByteDelta, 29, false},  {RgbImage, 149, false},  {AudioPredict, 216, false},
                 {CaseRestore, 40, false}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        bool genuine = false;
        const Bytes code = filterprograms::StandardProgramCode(k.kind, &genuine);
        EXPECT_EQ(genuine, k.genuine);
        ASSERT_EQ(code.size(), k.length);
        EXPECT_EQ(RecognizeStandardFilter(code.data(), uint32_t(code.size())), k.kind);
        VmRig rig;
        rig.Prepare(code);
        ASSERT_EQ(rig.program.commandCount, 2);
        EXPECT_EQ(rig.program.commands[0].opcode, uint32_t(VmNative));
        EXPECT_EQ(rig.program.commands[0].op1.value, k.kind);
    }
}

TEST(StandardPrograms, RecognitionNeedsLengthAndCrc) {
    Bytes code = filterprograms::StandardProgramCode(X86Call);
    code.push_back(0);
    EXPECT_EQ(RecognizeStandardFilter(code.data(), uint32_t(code.size())), uint32_t(FilterNone));
    code.pop_back();
    code[5] ^= 0x10;
    EXPECT_EQ(RecognizeStandardFilter(code.data(), uint32_t(code.size())), uint32_t(FilterNone));
}

}  // namespace
