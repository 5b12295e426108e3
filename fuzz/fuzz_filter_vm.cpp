// Fuzz target for the filter machine: program bytes and a block, and the same bytes as a
// filter record.
//
// Input layout:
//   byte 0      bits 0..2: 0 = the code below, 1..7 = that standard program's fitted code
//               (run natively); bit 3: also parse the input as a filter record
//   bytes 1..2  code length L (little-endian, clipped to what follows)
//   bytes 3..10 r0 and r1 (little-endian)
//   then        L code bytes, then the block
//
// Checks beyond the sanitizers' own (every access inside the machine's memory): the
// output area of every run lies inside the memory, a program that ran out of steps
// passes its next block through unchanged, and a second run of the same program (its
// immediates may have changed) stays as safe as the first.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decompression/filter_set.hpp"
#include "decompression/filter_vm.hpp"
#include "quzpack/filter_programs.hpp"

namespace {

uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void CheckOutput(const VmProgram& program) {
    if (uint64_t(program.outputPosition) + program.outputSize >= kVmMemorySize) std::abort();
}

void RunOn(FilterVm& vm, VmProgram& program, const uint8_t* block, uint32_t blockSize, uint32_t r0,
           uint32_t r1) {
    for (uint32_t& r : program.initRegisters) r = 0;
    program.initRegisters[0] = r0;
    program.initRegisters[1] = r1;
    program.initRegisters[3] = kVmGlobalAddress;
    program.initRegisters[4] = blockSize;
    program.globalData.Reset();
    program.globalData.Add(int32_t(kVmFixedGlobalSize));
    std::memset(program.globalData.data, 0, kVmFixedGlobalSize);
    std::memcpy(program.globalData.data + kVmGlobalBlockLength, &blockSize, 4);
    vm.SetMemory(0, block, blockSize);
    vm.ExecuteProgram(&program, blockSize);
    CheckOutput(program);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 11 || size > 0x50000) return 0;
    const uint8_t flags = data[0];
    const size_t rest = size - 11;
    size_t codeLength = uint32_t(data[1]) | uint32_t(data[2]) << 8;
    if (codeLength > rest) codeLength = rest;
    const uint32_t r0 = Read32(data + 3);
    const uint32_t r1 = Read32(data + 7);
    const uint8_t* code = data + 11;
    const uint8_t* block = code + codeLength;
    uint32_t blockSize = uint32_t(rest - codeLength);
    if (blockSize > kVmMemorySize) blockSize = kVmMemorySize;

    FilterVm vm;
    vm.EnsureMemory();
    VmProgram program;
    const uint32_t kind = flags & 7;
    if (kind != 0) {
        const std::vector<uint8_t> standard = filterprograms::StandardProgramCode(kind);
        vm.PrepareProgram(standard.data(), uint32_t(standard.size()), &program);
        if (program.commands[0].opcode != VmNative)
            std::abort();  // fitted code is always recognised
    } else {
        vm.PrepareProgram(code, uint32_t(codeLength), &program);
    }
    RunOn(vm, program, block, blockSize, r0, r1);
    const bool neutralised = program.commands[0].opcode == VmRet && kind == 0;
    RunOn(vm, program, block, blockSize, r1, r0);
    if (neutralised &&
        (program.outputPosition != 0 || program.outputSize != (blockSize & kVmMemoryMask))) {
        // A ret-only program hands on the block whole (unless it does not fit the memory).
        if (blockSize < kVmMemorySize) std::abort();
    }

    if (flags & 8) {
        // The same bytes as a record, then every invocation it queued run on the block.
        FilterSet set;
        const uint32_t decodePos = r0 & 0x3FFFFF;
        const uint32_t flushedPos = r1 & 0x3FFFFF;
        for (int round = 0; round < 2; ++round) {
            if (!set.AddFilterRecord(data[1], data + 3, uint32_t(size - 3), decodePos, flushedPos))
                break;
        }
        for (int32_t i = 0; i < set.pendingFilters.count; ++i) {
            FilterEntry* entry = set.pendingFilters[i];
            if (entry == nullptr) continue;
            set.vm.SetMemory(0, block, blockSize);
            set.vm.ExecuteProgram(&entry->program, 0);
            CheckOutput(entry->program);
        }
    }
    return 0;
}
