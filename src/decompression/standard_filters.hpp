#pragma once
// The standard filter programs: recognised by code length and CRC-32 when a program is
// prepared, and then run natively on the machine's memory instead of being interpreted.
//
// Every routine takes the block at memory address 0, n = r4 (compared as a signed
// number), r0, r1 and r6 (bytes of the file handed on so far), and works in place or
// writes its output right after the block (position n), setting the output fields of the
// global area. Blocks at or above a routine's size limit are left as they are.
//
// Guard for corrupt records (the registers come from the stream): every index stays
// inside [0, 2n] with n below the routine's limit, so no access leaves the memory.
// Register values that would address bytes outside the block (an image row narrower
// than one pixel, r0 < 3, or a negative colour offset r1) make RgbImage pass the block
// through unchanged; channel counts above the block length only skip empty channels.

#include <cstdint>

class FilterVm;

enum StandardFilterKind : uint32_t {
    FilterNone = 0,
    X86Call = 1,
    X86CallJump = 2,
    ItaniumBranch = 3,
    RgbImage = 4,
    AudioPredict = 5,
    ByteDelta = 6,
    CaseRestore = 7,
};

// Block limits: the branch filters work in place; the others write after the block.
constexpr int32_t kInPlaceFilterLimit = 0x3C000;
constexpr int32_t kCopyingFilterLimit = 0x1E000;

// Code length and CRC-32 of each standard program, in recognition order.
struct StandardProgramId {
    uint32_t kind;
    uint32_t length;
    uint32_t crc;
};
constexpr int kStandardProgramCount = 7;
extern const StandardProgramId kStandardPrograms[kStandardProgramCount];

// The kind whose code length and CRC-32 match the code, or FilterNone.
uint32_t RecognizeStandardFilter(const uint8_t* code, uint32_t length);

// Runs the routine of `kind` on the machine (kinds outside 1..7 do nothing).
void RunNativeFilter(uint32_t kind, FilterVm& vm);

// The routines themselves, on a memory of kVmMemoryAllocation bytes (the benchmark and
// the tests call them directly).
void RunX86Filter(uint8_t* memory, int32_t n, uint32_t fileOffset, bool jumpsToo);
void RunItaniumFilter(uint8_t* memory, int32_t n, uint32_t fileOffset);
void RunByteDeltaFilter(uint8_t* memory, int32_t n, int32_t channels);
void RunRgbFilter(uint8_t* memory, int32_t n, int32_t rowBytes, int32_t greenOffset);
void RunAudioFilter(uint8_t* memory, int32_t n, int32_t channels);
void RunCaseRestoreFilter(uint8_t* memory, int32_t n);
