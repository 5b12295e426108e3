#pragma once
// FilterVm: the 32-bit register machine that runs filter programs over decoded blocks.
//
// Memory (kVmMemorySize bytes, addresses taken modulo that size, 4 spare bytes so a
// 32-bit access at the last address stays inside):
//
//     0x00000  data block (input at 0; a program may put its output anywhere)
//     0x3C000  global area, 0x2000 bytes: global data (fixed 64 bytes, user data
//              after it), then the program's static data
//     0x40000  top of the stack: r7 starts here and grows down
//
// Global data, fixed part (32-bit little-endian):
//     0x00..0x1B  r0..r6 as the record set them   0x24  bytes handed on, low 32 bits
//     0x1C        block length / output size      0x28  bytes handed on, high 32 bits
//     0x20        0 / output position             0x2C  execution count of the filter
//
// Programs are decoded once (PrepareProgram) into fixed-size commands whose operands
// point straight at what they denote: a register, the operand's own value field, or
// (memory operands) a register plus a displacement resolved at each step. The run loop
// parses no bits and allocates nothing. Safety: every memory address is masked with
// kVmMemoryMask before use, and the output area a run reports lies inside the memory.

#include <cstdint>

#include "foundation/grow_array.hpp"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "byte-mode operands address the low byte in place");

constexpr uint32_t kVmMemorySize = 0x40000;
constexpr uint32_t kVmMemoryMask = kVmMemorySize - 1;
constexpr uint32_t kVmMemoryAllocation = kVmMemorySize + 4;
constexpr uint32_t kVmGlobalAddress = 0x3C000;
constexpr uint32_t kVmGlobalAreaSize = 0x2000;
constexpr uint32_t kVmFixedGlobalSize = 0x40;
constexpr uint32_t kVmStepBudget = 25000000;

// Offsets in the global data.
constexpr uint32_t kVmGlobalBlockLength = 0x1C;  // after the run: output size
constexpr uint32_t kVmGlobalBlockStart = 0x20;   // after the run: output position
constexpr uint32_t kVmGlobalWrittenLow = 0x24;
constexpr uint32_t kVmGlobalWrittenHigh = 0x28;
constexpr uint32_t kVmGlobalExecCount = 0x2C;

// Code and record readers see at most this many bytes; reads past them yield zeros.
constexpr uint32_t kVmReaderBytes = 32768;

// Flag bits.
constexpr uint32_t kVmFlagC = 1;
constexpr uint32_t kVmFlagZ = 2;
constexpr uint32_t kVmFlagS = 0x80000000u;

enum VmOpcode : uint32_t {
    VmMov = 0,
    VmCmp,
    VmAdd,
    VmSub,
    VmJz,
    VmJnz,
    VmInc,
    VmDec,
    VmJmp,
    VmXor,
    VmAnd,
    VmOr,
    VmTest,
    VmJs,
    VmJns,
    VmJb,
    VmJbe,
    VmJa,
    VmJae,
    VmPush,
    VmPop,
    VmCall,
    VmRet,
    VmNot,
    VmShl,
    VmShr,
    VmSar,
    VmNeg,
    VmPusha,
    VmPopa,
    VmPushf,
    VmPopf,
    VmMovzx,
    VmMovsx,
    VmXchg,
    VmMul,
    VmDiv,
    VmAdc,
    VmSbb,
    VmNop,
    VmNative,
    VmOpcodeCount
};

enum VmOperandKind : uint32_t {
    OperandRegister = 0,
    OperandImmediate = 1,
    OperandMemory = 2,
    OperandNone = 3
};

// Register number of a memory operand without a register: reads as a constant 0.
constexpr uint32_t kVmZeroRegister = 8;

struct VmOperand {
    uint32_t kind;
    uint32_t value;   // register number, immediate, or standard-filter kind (native)
    uint32_t base;    // displacement of a memory operand
    uint8_t* target;  // register or own value field; unused for memory operands
};

struct VmCommand {
    uint32_t opcode;
    bool byteMode;
    VmOperand op1;
    VmOperand op2;
};

// A prepared program, or (with sharedCommands set) an invocation of a filter slot's program.
struct VmProgram {
    VmProgram();
    GrowArray<VmCommand> commands;
    VmCommand* sharedCommands;  // a slot's commands, or null: run own commands
    int32_t commandCount;
    GrowArray<uint8_t> globalData;
    GrowArray<uint8_t> staticData;
    uint32_t initRegisters[7];
    uint32_t outputPosition;
    uint32_t outputSize;
};

// Bounded MSB-first reader over code or record bytes: peeks past the end read zeros, so
// no field a hostile record claims can reach outside its bytes.
class VmBitReader {
public:
    VmBitReader(const uint8_t* bytes, uint32_t count);
    uint32_t Peek16() const;
    void SkipBits(uint32_t count) { bitOffset += count; }
    uint32_t ReadBits(uint32_t count) {  // 1..16
        const uint32_t value = Peek16() >> (16 - count);
        SkipBits(count);
        return value;
    }
    uint32_t BytePos() const { return bitOffset >> 3; }

private:
    uint32_t ByteAt(uint32_t index) const { return index < size ? data[index] : 0; }
    const uint8_t* data;
    uint32_t size;
    uint32_t bitOffset;  // stays far below 2^32: every field reads at most 34 bits
};

// Variable-length number of the program and record formats, by its two top bits:
//     00 xxxx              the 4 bits
//     01 xxxxxxxx          the 8 bits, when their high nibble is not 0
//     01 0000 xxxxxxxx     the 8 bits minus 256 (0xFFFFFF00..0xFFFFFFFF)
//     10 + 16 bits         the 16 bits
//     11 + 32 bits         the 32 bits, high half first
uint32_t ReadVmNumber(VmBitReader& reader);

class FilterVm {
public:
    FilterVm();
    ~FilterVm();
    FilterVm(const FilterVm&) = delete;
    FilterVm& operator=(const FilterVm&) = delete;

    // Allocates the memory on first use (zeroed); out of memory ends the program.
    void EnsureMemory();

    // Copies min(count, kVmMemorySize - address) bytes to memory + address (the ranges
    // may overlap); nothing when address is outside the memory.
    void SetMemory(uint32_t address, const uint8_t* source, uint32_t count);

    // Decodes code bytes into program->commands: a standard program becomes one native
    // command; a code whose checksum byte fails leaves only the final ret.
    void PrepareProgram(const uint8_t* code, uint32_t length, VmProgram* program);

    // Runs a prepared program or invocation; handedOn is the count of bytes of the file
    // handed on so far. Sets program->outputPosition/outputSize (inside the memory).
    void ExecuteProgram(VmProgram* program, uint64_t handedOn);

    // Runs commands from index 0 with the current registers; false when the step
    // budget ran out.
    bool RunCommands(VmCommand* commands, int32_t count);

    uint8_t* memory;        // kVmMemoryAllocation bytes, or null before first use
    uint32_t registers[9];  // r0..r7, and the constant zero register
    uint32_t flags;

private:
    void DecodeOperand(VmBitReader& reader, bool byteMode, VmOperand* operand);
    void FixTargets(VmCommand* commands, int32_t count);
};
