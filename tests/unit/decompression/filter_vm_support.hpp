#pragma once
// Running assembled programs on a FilterVm in tests.

#include <cstdint>
#include <vector>

#include "decompression/filter_vm.hpp"
#include "quzpack/vm_assembler.hpp"

namespace vmtest {

// A machine with its memory, running one prepared program.
struct VmRig {
    VmRig() { vm.EnsureMemory(); }

    // Prepares code (with its checksum byte) into `program`.
    void Prepare(const std::vector<uint8_t>& code) {
        vm.PrepareProgram(code.data(), uint32_t(code.size()), &program);
    }

    // Sets up the fixed global data as a record would and runs; r3 = 0x3C000, r4 = the
    // block length, plus the given registers.
    void Run(const std::vector<uint8_t>& block, std::vector<uint32_t> regs = {},
             uint64_t handedOn = 0) {
        for (uint32_t& r : program.initRegisters) r = 0;
        program.initRegisters[3] = kVmGlobalAddress;
        program.initRegisters[4] = uint32_t(block.size());
        for (size_t i = 0; i < regs.size() && i < 7; ++i) program.initRegisters[i] = regs[i];
        program.globalData.Reset();
        program.globalData.Add(int32_t(kVmFixedGlobalSize));
        for (uint32_t i = 0; i < kVmFixedGlobalSize; ++i) program.globalData[int32_t(i)] = 0;
        for (uint32_t i = 0; i < 7; ++i)
            Put32(program.globalData.data + 4 * i, program.initRegisters[i]);
        Put32(program.globalData.data + kVmGlobalBlockLength, uint32_t(block.size()));
        vm.SetMemory(0, block.data(), uint32_t(block.size()));
        vm.ExecuteProgram(&program, handedOn);
    }

    std::vector<uint8_t> Output() const {
        return std::vector<uint8_t>(vm.memory + program.outputPosition,
                                    vm.memory + program.outputPosition + program.outputSize);
    }

    uint32_t Mem32(uint32_t address) const {
        const uint8_t* p = vm.memory + address;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    static void Put32(uint8_t* p, uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
    }

    FilterVm vm;
    VmProgram program;
};

}  // namespace vmtest
