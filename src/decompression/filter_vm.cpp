// FilterVm: memory, program preparation and the running of one program.
#include "decompression/filter_vm.hpp"

#include "decompression/standard_filters.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"
#include "foundation/strings.hpp"

VmProgram::VmProgram()
    : sharedCommands(nullptr), commandCount(0), outputPosition(0), outputSize(0) {
    for (uint32_t& value : initRegisters) value = 0;
}

// ---- bounded reader -------------------------------------------------------------------

VmBitReader::VmBitReader(const uint8_t* bytes, uint32_t count)
    : data(bytes), size(count < kVmReaderBytes ? count : kVmReaderBytes), bitOffset(0) {}

uint32_t VmBitReader::Peek16() const {
    const uint32_t at = bitOffset >> 3;
    const uint32_t word = (ByteAt(at) << 16) | (ByteAt(at + 1) << 8) | ByteAt(at + 2);
    return (word >> (8 - (bitOffset & 7))) & 0xFFFF;
}

uint32_t ReadVmNumber(VmBitReader& reader) {
    const uint32_t v = reader.Peek16();
    switch (v & 0xC000) {
    case 0x0000:
        reader.SkipBits(6);
        return (v >> 10) & 15;
    case 0x4000:
        if ((v & 0x3C00) == 0) {
            reader.SkipBits(14);
            return 0xFFFFFF00u | ((v >> 2) & 0xFF);
        }
        reader.SkipBits(10);
        return (v >> 6) & 0xFF;
    case 0x8000:
        reader.SkipBits(2);
        return reader.ReadBits(16);
    default:
        reader.SkipBits(2);
        const uint32_t high = reader.ReadBits(16);
        return (high << 16) | reader.ReadBits(16);
    }
}

// ---- the machine ----------------------------------------------------------------------

FilterVm::FilterVm() : memory(nullptr), flags(0) {
    for (uint32_t& value : registers) value = 0;
}

FilterVm::~FilterVm() { MemFree(memory); }

void FilterVm::EnsureMemory() {
    if (memory != nullptr) return;
    memory = static_cast<uint8_t*>(MemAlloc(kVmMemoryAllocation));
    if (memory == nullptr) errorReporter.OutOfMemory();
    // Programs may read memory they never wrote: make what they see defined.
    MemFill(memory, 0, kVmMemoryAllocation);
}

void FilterVm::SetMemory(uint32_t address, const uint8_t* source, uint32_t count) {
    if (address >= kVmMemorySize || count == 0 || source == memory + address) return;
    const uint32_t room = kVmMemorySize - address;
    MemMove(memory + address, source, count < room ? count : room);
}

// ---- program preparation ------------------------------------------------------------

namespace {

// Per opcode: operand count (0..2), byte-mode bit, jump/call bit.
struct OpcodeShape {
    uint8_t operands;
    bool byteModeBit;
    bool transfers;
};

constexpr OpcodeShape kShapes[VmOpcodeCount] = {
    {2, true, false},  {2, true, false},
    {2, true, false},  {2, true, false},  // mov cmp add sub
    {1, false, true},  {1, false, true},
    {1, true, false},  {1, true, false},  // jz jnz inc dec
    {1, false, true},  {2, true, false},
    {2, true, false},  {2, true, false},  // jmp xor and or
    {2, true, false},  {1, false, true},
    {1, false, true},  {1, false, true},  // test js jns jb
    {1, false, true},  {1, false, true},
    {1, false, true},  {1, false, false},  // jbe ja jae push
    {1, false, false}, {1, false, true},
    {0, false, true},  {1, true, false},  // pop call ret not
    {2, true, false},  {2, true, false},
    {2, true, false},  {1, true, false},  // shl shr sar neg
    {0, false, false}, {0, false, false},
    {0, false, false}, {0, false, false},  // pusha popa pushf popf
    {2, false, false}, {2, false, false},
    {2, true, false},  {2, true, false},  // movzx movsx xchg mul
    {2, true, false},  {2, true, false},
    {2, true, false},  {0, false, false},  // div adc sbb nop
    {0, false, false},                     // native
};

void MakeNone(VmOperand* operand) {
    operand->kind = OperandNone;
    operand->value = 0;
    operand->base = 0;
    operand->target = nullptr;
}

// Jump operands are coded relative to the command for small values:
//     d >= 256: d - 256 (absolute)      16 <= d < 136: index + d - 8
//     d >= 136: index + d - 264         8 <= d < 16:   index + d - 16
//     d < 8:    index + d               (d compared as a signed number)
uint32_t JumpTarget(uint32_t coded, uint32_t index) {
    const int32_t d = int32_t(coded);
    if (d >= 256) return uint32_t(d - 256);
    int32_t offset = d;
    if (d >= 136) {
        offset = d - 264;
    } else if (d >= 16) {
        offset = d - 8;
    } else if (d >= 8) {
        offset = d - 16;
    }
    return index + uint32_t(offset);
}

}  // namespace

void FilterVm::DecodeOperand(VmBitReader& reader, bool byteMode, VmOperand* operand) {
    MakeNone(operand);
    const uint32_t v = reader.Peek16();
    if (v & 0x8000) {  // 1rrr: register
        operand->kind = OperandRegister;
        operand->value = (v >> 12) & 7;
        reader.SkipBits(4);
    } else if ((v & 0xC000) == 0) {  // 00: immediate
        operand->kind = OperandImmediate;
        reader.SkipBits(2);
        operand->value = byteMode ? reader.ReadBits(8) : ReadVmNumber(reader);
    } else if ((v & 0x2000) == 0) {  // 010rrr: [register]
        operand->kind = OperandMemory;
        operand->value = (v >> 10) & 7;
        reader.SkipBits(6);
    } else if ((v & 0x1000) == 0) {  // 0110rrr: [register + base]
        operand->kind = OperandMemory;
        operand->value = (v >> 9) & 7;
        reader.SkipBits(7);
        operand->base = ReadVmNumber(reader);
    } else {  // 0111: [base]
        operand->kind = OperandMemory;
        operand->value = kVmZeroRegister;
        reader.SkipBits(4);
        operand->base = ReadVmNumber(reader);
    }
}

void FilterVm::FixTargets(VmCommand* commands, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        VmOperand* operands[2] = {&commands[i].op1, &commands[i].op2};
        for (VmOperand* operand : operands) {
            if (operand->kind == OperandRegister) {
                operand->target = reinterpret_cast<uint8_t*>(&registers[operand->value]);
            } else if (operand->kind != OperandMemory) {
                operand->target = reinterpret_cast<uint8_t*>(&operand->value);
            }
        }
    }
}

// Code layout: a checksum byte (XOR of all the others), then, unless the code is a
// standard program, one bit "static data follows" (then a number k - 1 and up to k
// bytes), then commands up to the end of the code:
//     opcode  0ooo (0..7) or 1ooooo (+8 - 32: 8..39), then the byte-mode bit when the
//             opcode has one, then its operands.
void FilterVm::PrepareProgram(const uint8_t* code, uint32_t length, VmProgram* program) {
    GrowArray<VmCommand>& commands = program->commands;
    commands.Reset();
    program->staticData.Reset();
    uint8_t checksum = 0;
    for (uint32_t i = 1; i < length; ++i) checksum ^= code[i];
    if (length > 0 && checksum == code[0]) {
        const uint32_t kind = RecognizeStandardFilter(code, length);
        if (kind != 0) {
            commands.Add(1);
            VmCommand& native = commands[commands.count - 1];
            native.opcode = VmNative;
            native.byteMode = false;
            MakeNone(&native.op1);
            MakeNone(&native.op2);
            native.op1.value = kind;
        } else {
            VmBitReader reader(code, length);
            reader.SkipBits(8);
            if (reader.ReadBits(1)) {
                const uint32_t wanted = ReadVmNumber(reader) + 1;
                for (uint32_t i = 0; i < wanted && reader.BytePos() < length; ++i)
                    program->staticData.Push(uint8_t(reader.ReadBits(8)));
            }
            while (reader.BytePos() < length) {
                const uint32_t index = uint32_t(commands.count);
                commands.Add(1);
                VmCommand& command = commands[commands.count - 1];
                const uint32_t v = reader.Peek16();
                if ((v & 0x8000) == 0) {
                    command.opcode = v >> 12;
                    reader.SkipBits(4);
                } else {
                    command.opcode = (v >> 10) - 24;
                    reader.SkipBits(6);
                }
                const OpcodeShape shape = kShapes[command.opcode];
                command.byteMode = shape.byteModeBit && reader.ReadBits(1) != 0;
                MakeNone(&command.op1);
                MakeNone(&command.op2);
                if (shape.operands >= 1) DecodeOperand(reader, command.byteMode, &command.op1);
                if (shape.operands == 2) DecodeOperand(reader, command.byteMode, &command.op2);
                if (shape.operands == 1 && shape.transfers && command.op1.kind == OperandImmediate)
                    command.op1.value = JumpTarget(command.op1.value, index);
            }
        }
    }
    // Every program ends in ret, so straight-line code stops with an empty stack.
    commands.Add(1);
    VmCommand& ret = commands[commands.count - 1];
    ret.opcode = VmRet;
    ret.byteMode = false;
    MakeNone(&ret.op1);
    MakeNone(&ret.op2);
    program->commandCount = commands.count;
    FixTargets(commands.data, commands.count);
}

// ---- running a program --------------------------------------------------------------

static void PutLe32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

static uint32_t GetLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void FilterVm::ExecuteProgram(VmProgram* program, uint64_t handedOn) {
    EnsureMemory();
    for (int i = 0; i < 7; ++i) registers[i] = program->initRegisters[i];
    registers[6] = uint32_t(handedOn);
    registers[kVmZeroRegister] = 0;
    GrowArray<uint8_t>& global = program->globalData;
    if (uint32_t(global.count) >= kVmGlobalWrittenHigh + 4) {
        PutLe32(global.data + kVmGlobalWrittenLow, uint32_t(handedOn));
        PutLe32(global.data + kVmGlobalWrittenHigh, uint32_t(handedOn >> 32));
    }
    const uint32_t globalSize =
        uint32_t(global.count) < kVmGlobalAreaSize ? uint32_t(global.count) : kVmGlobalAreaSize;
    if (globalSize > 0) SetMemory(kVmGlobalAddress, global.data, globalSize);
    const uint32_t staticRoom = kVmGlobalAreaSize - globalSize;
    const uint32_t staticSize = uint32_t(program->staticData.count) < staticRoom
                                    ? uint32_t(program->staticData.count)
                                    : staticRoom;
    if (staticSize > 0)
        SetMemory(kVmGlobalAddress + globalSize, program->staticData.data, staticSize);

    registers[7] = kVmMemorySize;
    flags = 0;
    VmCommand* commands =
        program->sharedCommands != nullptr ? program->sharedCommands : program->commands.data;
    const int32_t count = program->commandCount;
    if (commands != nullptr && count > 0 && !RunCommands(commands, count)) {
        // A program that ran out of steps is neutralised for good: every later
        // invocation of its filter passes its block through unchanged.
        commands[0].opcode = VmRet;
    }

    uint32_t position = GetLe32(memory + kVmGlobalAddress + kVmGlobalBlockStart) & kVmMemoryMask;
    uint32_t size = GetLe32(memory + kVmGlobalAddress + kVmGlobalBlockLength) & kVmMemoryMask;
    if (position + size >= kVmMemorySize) position = size = 0;
    program->outputPosition = position;
    program->outputSize = size;
}
