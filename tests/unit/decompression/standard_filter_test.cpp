// The standard filters run natively: hand-made blocks for their edge cases, the guards
// for corrupt registers, and the genuine machine programs agreeing with the routines.
#include <gtest/gtest.h>

#include <random>

#include "decompression/standard_filters.hpp"
#include "quzpack/filter_programs.hpp"
#include "unit/decompression/filter_vm_support.hpp"

namespace {

using vmtest::VmRig;
using Bytes = std::vector<uint8_t>;

// Runs a standard kind natively through a prepared native command.
Bytes RunNative(uint32_t kind, const Bytes& block, std::vector<uint32_t> regs = {},
                uint64_t handedOn = 0) {
    // Each call builds a fresh rig, so no memory or register state carries over from an earlier
    // run.
    VmRig rig;
    rig.Prepare(filterprograms::StandardProgramCode(kind));
    // Preparing the standard program code must turn its first command into a native one; if it
    // were not recognised, the run below would be interpreted and the native routine would go
    // untested.
    EXPECT_EQ(rig.program.commands[0].opcode, uint32_t(VmNative));
    // The block, the register values and the handed-on file offset go in through Run, and Output
    // returns the bytes the filter left as its result.
    rig.Run(block, regs, handedOn);
    return rig.Output();
}

// Runs the genuine program, interpreted (not fitted, so not recognised).
Bytes RunInterpreted(const vmasm::Assembler& program, const Bytes& block,
                     std::vector<uint32_t> regs = {}, uint64_t handedOn = 0) {
    VmRig rig;
    rig.Prepare(program.Finish());
    // The assembled program must stay an ordinary interpreted program, so the two helpers run the
    // two paths on the same inputs.
    EXPECT_NE(rig.program.commands[0].opcode, uint32_t(VmNative));
    rig.Run(block, regs, handedOn);
    return rig.Output();
}

// Worked case for the first row: the E8 sits at position 0 with offset 0, so the absolute operand
// 0x10 becomes 0x10 - (0 + 1) = 0x0F. With offset 0x100 it becomes 0x10 - 0x101, which wraps to
// 0xFFFFFF0F. In the third case the operand is -1, and the expected 0x00FFFFFF equals -1 plus
// 0x1000000.
TEST(X86Filters, OperandsBackToRelative) {
    const struct {
        const char* name;
        uint32_t kind;
        Bytes block;
        uint32_t offset;
        Bytes expect;
    } cases[] = {
        {"E8 small absolute", X86Call, {0xE8, 0x10, 0, 0, 0, 0x90}, 0, {0xE8, 0x0F, 0, 0, 0, 0x90}},
        {"file offset counts",
         X86Call,
         {0xE8, 0x10, 0, 0, 0, 0x90},
         0x100,
         {0xE8, 0x0F, 0xFF, 0xFF, 0xFF, 0x90}},
        {"negative that reaches back",
         X86Call,
         {0x90, 0xE8, 0xFF, 0xFF, 0xFF, 0xFF, 0x90},
         4,
         {0x90, 0xE8, 0xFF, 0xFF, 0xFF, 0x00, 0x90}},
        {"negative too far back left",
         X86Call,
         {0xE8, 0x00, 0x00, 0x00, 0xF0, 0x90},
         0,
         {0xE8, 0x00, 0x00, 0x00, 0xF0, 0x90}},
        {"large positive left",
         X86Call,
         {0xE8, 0x00, 0x00, 0x00, 0x01, 0x90},
         0,
         {0xE8, 0x00, 0x00, 0x00, 0x01, 0x90}},
        {"E9 left by the call filter",
         X86Call,
         {0xE9, 0x10, 0, 0, 0, 0x90},
         0,
         {0xE9, 0x10, 0, 0, 0, 0x90}},
        {"E9 converted by call+jump",
         X86CallJump,
         {0xE9, 0x10, 0, 0, 0, 0x90},
         0,
         {0xE9, 0x0F, 0, 0, 0, 0x90}},
        {"E8 inside an operand is not an opcode",
         X86Call,
         {0xE8, 0xE8, 0x05, 0, 0, 0x90, 0x90, 0x90, 0x90},
         0,
         {0xE8, 0xE7, 0x05, 0, 0, 0x90, 0x90, 0x90, 0x90}},
        {"4-byte block never changes", X86Call, {0xE8, 0x10, 0, 0}, 0, {0xE8, 0x10, 0, 0}},
        {"E8 at n - 4 is not taken",
         X86Call,
         {0x90, 0x90, 0xE8, 0x10, 0, 0},
         0,
         {0x90, 0x90, 0xE8, 0x10, 0, 0}},
        {"E8 at n - 5 is", X86Call, {0x90, 0xE8, 0x10, 0, 0, 0}, 0, {0x90, 0xE8, 0x0E, 0, 0, 0}},
    };
    // In the operand case the first E8 is converted (0x0E8 operand byte becomes 0xE7), and the E8
    // at position 1 is skipped because it lies inside that operand.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In a 6-byte block an E8 at index 2 has no room to be taken, while one at index 1 is,
        // giving 0x10 - (1 + 1) = 0x0E.
        EXPECT_EQ(RunNative(c.kind, c.block, {}, c.offset), c.expect);
        // X86Program gets true only for the call+jump kind, the one that also converts E9.
        EXPECT_EQ(RunInterpreted(filterprograms::X86Program(c.kind == X86CallJump), c.block, {},
                                 c.offset),
                  c.expect);
    }
}

// Twenty-one bytes are too few for any bundle to be processed, so even with a branch template in
// byte 0 the block comes back unchanged.
TEST(ItaniumFilter, TwentyOneByteBlockNeverChangesAndBranchSlotsDo) {
    Bytes block(21, 0);
    block[0] = 0x10;  // template 16: slot 2 marked
    for (size_t i = 1; i < 21; ++i) block[i] = uint8_t(0xA0 + i);
    EXPECT_EQ(RunNative(ItaniumBranch, block, {}, 0x40), block);

    // A 32-byte block: bundle 0 qualifies (n - 21 = 11 > 0); set slot 2's opcode to 5.
    Bytes big(32, 0);
    big[0] = 0x10;
    const uint32_t opBit = 41 * 2 + 5 + 37;  // 124: byte 15, bits 4..7
    big[opBit / 8] = uint8_t(5 << (opBit % 8));
    const uint32_t fieldBit = 41 * 2 + 5 + 13;                  // 100: byte 12, bit 4
    big[fieldBit / 8] = uint8_t(0x3 << (fieldBit % 8));         // field = 3
    const Bytes out = RunNative(ItaniumBranch, big, {}, 0x20);  // f = 2
    // The field at bit 13 of slot 2 holds 3 and offset 0x20 gives f = 0x20 / 16 = 2, so the
    // expected field is 3 - 2 = 1 and every other byte stays as it was.
    Bytes expect = big;
    expect[fieldBit / 8] = uint8_t(0x1 << (fieldBit % 8));
    EXPECT_EQ(out, expect);
    // The interpreted program must make the same single change.
    EXPECT_EQ(RunInterpreted(filterprograms::ItaniumProgram(), big, {}, 0x20), expect);
}

// In the three-channel case each channel keeps its own running value: channel 0 reads 0xF6 then
// 0xFF, giving 10 then 11; channel 1 reads 0xEC then 0xFE, giving 20 then 22; channel 2 reads
// 0xE2, giving 30. The values are placed every third byte.
TEST(ByteDeltaFilter, RunningDifferencesAndChannels) {
    // Each output byte is the previous output minus the input byte, starting from 0: 0 - 0xFF = 1,
    // 1 - 0xFF = 2, 2 - 0xFF = 3, 3 - 0x01 = 2.
    EXPECT_EQ(RunNative(ByteDelta, {0xFF, 0xFF, 0xFF, 0x01}, {1}), (Bytes{1, 2, 3, 2}));
    // Three channels, planar in, interleaved out: channel sizes 2, 2, 1 for n = 5.
    EXPECT_EQ(RunNative(ByteDelta, {0xF6, 0xFF, 0xEC, 0xFE, 0xE2}, {3}),
              (Bytes{10, 20, 30, 11, 22}));
    // No channels: the output (at n) is whatever memory holds there; nothing is written.
    VmRig rig;
    rig.Prepare(filterprograms::StandardProgramCode(ByteDelta));
    // With channel count 0 the result is still taken from position n = 3, directly after the three
    // input bytes.
    rig.Run({1, 2, 3}, {0});
    EXPECT_EQ(rig.program.outputPosition, 3u);
}

// Escape byte 2 upper-cases the next letter, and a doubled escape yields one literal 2. In the
// lone-escape case the expected B is the upper case of whatever byte lies just past the block.
TEST(CaseRestoreFilter, EscapesAndTheFinalLoneByte) {
    const struct {
        const char* name;
        Bytes block;
        Bytes expect;
    } cases[] = {
        {"escaped letter", {'x', 2, 'a', 'y'}, {'x', 'A', 'y'}},
        {"escaped escape", {2, 2, 'q'}, {2, 'q'}},
        {"lone escape takes the byte after the block", {'b', 2}, {'b', 'B'}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunNative(CaseRestore, c.block), c.expect);
        EXPECT_EQ(RunInterpreted(filterprograms::CaseRestoreProgram(), c.block), c.expect);
    }
}

// Silence must stay silence for every channel count tried; only the native routine is run here.
TEST(AudioFilter, AllZeroInputGivesAllZeroOutput) {
    const Bytes zeros(1000, 0);
    for (uint32_t channels : {1u, 2u, 4u})
        EXPECT_EQ(RunNative(AudioPredict, zeros, {channels}), zeros);
}

// For green offset 0 the same pixels become 10 + 20 = 30, 20 and 30 + 20 = 50, repeated for the
// second pixel.
TEST(RgbFilter, FlatImageAndGreenOffset) {
    // One row of 2 pixels (row bytes 6), differences against the left neighbour.
    // Source planes: c0 = (-10, 0), c1 = (-20, 0), c2 = (-30, 0) as bytes.
    const Bytes block{0xF6, 0x00, 0xEC, 0x00, 0xE2, 0x00};
    // With green offset 99 nothing is added back. The first pixel is the negated plane bytes 10,
    // 20, 30, and the second pixel, whose differences are 0, repeats its left neighbour.
    EXPECT_EQ(RunNative(RgbImage, block, {6, 99}), (Bytes{10, 20, 30, 10, 20, 30}));
    // Green offset 0: green is added back to red and blue.
    EXPECT_EQ(RunNative(RgbImage, block, {6, 0}), (Bytes{30, 20, 50, 30, 20, 50}));
}

// The guards: corrupt registers keep every access inside the memory, and the routines
// finish at once.
TEST(StandardFilterGuards, CorruptRegistersStayInsideTheMemory) {
    // A 300-byte block of one value makes unchanged output easy to compare.
    const Bytes block(300, 0x55);
    const struct {
        const char* name;
        uint32_t kind;
        std::vector<uint32_t> regs;
        // Cases marked false only have to stay inside the memory; their output bytes are not
        // checked.
        bool passesUnchanged;
    } cases[] = {
        {"rgb row narrower than a pixel", RgbImage, {0, 0}, true},
        {"rgb negative row", RgbImage, {0x80000000u, 0}, true},
        {"rgb negative green offset", RgbImage, {9, 0xFFFFFFFFu}, true},
        {"rgb huge row", RgbImage, {0x7FFFFFFFu, 1}, false},
        {"delta huge channel count", ByteDelta, {0x7FFFFFFFu}, false},
        {"delta negative channels", ByteDelta, {0xFFFFFFFFu}, false},
        {"audio huge channel count", AudioPredict, {0x7FFFFFFFu}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes out = RunNative(c.kind, block, c.regs);
        // A row under one pixel, a negative row or a negative green offset must leave the block as
        // it was.
        if (c.passesUnchanged) EXPECT_EQ(out, block);
    }
    // Block lengths in r4 that lie: negative, huge, at the limits.
    for (uint32_t n : {0xFFFFFFFFu, 0x80000000u, 0x3BFFFu, 0x3C000u, 0x1DFFFu, 0x1E000u}) {
        // Each kind is run once normally to load the block. Then r4, the block length, is
        // overwritten with a false length and the program runs again. Neighbouring values in the
        // list differ by one, so both sides of each limit are tried.
        for (uint32_t kind = 1; kind <= 7; ++kind) {
            VmRig rig;
            rig.Prepare(filterprograms::StandardProgramCode(kind));
            // The same two register values are used for every kind, so the length is the only
            // thing varied.
            rig.Run(block, {3, 1});
            rig.program.initRegisters[4] = n;
            rig.vm.ExecuteProgram(&rig.program, 0);
            // The sum is widened to 64 bits so that a large outputPosition plus outputSize cannot
            // wrap below the limit and pass.
            EXPECT_LT(uint64_t(rig.program.outputPosition) + rig.program.outputSize,
                      uint64_t(kVmMemorySize));
        }
    }
}

// Random blocks through the genuine programs, interpreted, and the native routines.
TEST(StandardFilterPrograms, InterpretedProgramsMatchTheRoutines) {
    // A fixed seed keeps the twenty rounds identical on every run, so a mismatch can be reproduced
    // from the round number in the trace.
    std::mt19937 random(1234);
    for (int round = 0; round < 20; ++round) {
        const size_t size = 1 + random() % 3000;
        Bytes block(size);
        // About one byte in eight is 0xE8 or 0xE9, enough for the x86 filters to meet many
        // candidate opcodes.
        for (uint8_t& b : block) b = uint8_t(random() % 8 == 0 ? 0xE8 + random() % 2 : random());
        const uint32_t offset = random() % 100000;
        const uint32_t channels = 1 + random() % 5;
        SCOPED_TRACE(round);
        EXPECT_EQ(RunInterpreted(filterprograms::X86Program(false), block, {}, offset),
                  RunNative(X86Call, block, {}, offset));
        EXPECT_EQ(RunInterpreted(filterprograms::X86Program(true), block, {}, offset),
                  RunNative(X86CallJump, block, {}, offset));
        EXPECT_EQ(RunInterpreted(filterprograms::ItaniumProgram(), block, {}, offset),
                  RunNative(ItaniumBranch, block, {}, offset));
        EXPECT_EQ(RunInterpreted(filterprograms::ByteDeltaProgram(), block, {channels}),
                  RunNative(ByteDelta, block, {channels}));
        Bytes text = block;
        // The case filter gets its own text of lower-case letters, with escape byte 2 about one
        // time in six, so escaped letters and doubled escapes both occur.
        for (uint8_t& b : text) b = random() % 6 == 0 ? 2 : uint8_t('a' + random() % 26);
        EXPECT_EQ(RunInterpreted(filterprograms::CaseRestoreProgram(), text),
                  RunNative(CaseRestore, text));
        // Rows are whole multiples of three bytes, except in round 3, where one extra byte makes a
        // row that does not divide into pixels.
        const uint32_t row = 3 * (1 + random() % 40) + (round == 3 ? 1 : 0);
        const uint32_t green = random() % 4;
        EXPECT_EQ(RunInterpreted(filterprograms::RgbProgram(), block, {row, green}),
                  RunNative(RgbImage, block, {row, green}));
        EXPECT_EQ(RunInterpreted(filterprograms::AudioProgram(), block, {channels}),
                  RunNative(AudioPredict, block, {channels}));
    }
}

// The guards hold for the interpreted programs as for the routines.
TEST(StandardFilterPrograms, InterpretedProgramsMatchTheRoutinesOnCorruptRegisters) {
    // Each corrupt register set must give byte-for-byte the same result on both paths, whatever
    // that result is.
    const Bytes block(500, 0x35);
    const struct {
        uint32_t kind;
        std::vector<uint32_t> regs;
    } cases[] = {
        {RgbImage, {0, 1}},
        {RgbImage, {2, 1}},
        {RgbImage, {0x80000000u, 1}},
        {RgbImage, {9, 0xFFFFFFFFu}},
        {RgbImage, {0x7FFFFFFFu, 0x7FFFFFFFu}},
        {ByteDelta, {0x7FFFFFFFu}},
        {ByteDelta, {0}},
        {ByteDelta, {0xFFFFFFFFu}},
        {AudioPredict, {0x7FFFFFFFu}},
        {AudioPredict, {0}},
        {AudioPredict, {0xFFFFFFFFu}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind * 1000 + c.regs[0]);
        // Only the three register-driven kinds appear here, so any case that is not RGB or byte
        // delta uses the audio program.
        const vmasm::Assembler program = c.kind == RgbImage    ? filterprograms::RgbProgram()
                                         : c.kind == ByteDelta ? filterprograms::ByteDeltaProgram()
                                                               : filterprograms::AudioProgram();
        EXPECT_EQ(RunInterpreted(program, block, c.regs), RunNative(c.kind, block, c.regs));
    }
}

}  // namespace
