#pragma once
// The filter programs the packer writes: genuine machine programs that undo its
// transforms, so that a machine interpreting them gets the same output as the module's
// native routines. Fitted to the standard code length and CRC-32, they are recognised
// by the module and run natively.
//
// Registers on entry: r0, r1 as the record sets them (channels, row bytes, green
// offset), r3 = 0x3C000 (global area), r4 = block length n, r6 = bytes of the file
// before the block. The block is at address 0.

#include <cstdint>
#include <vector>

#include "vm_assembler.hpp"

namespace filterprograms {

vmasm::Assembler X86Program(bool jumpsToo);  // E8 (and E9) operands back to relative
vmasm::Assembler ByteDeltaProgram();         // r0 channels, planar differences
vmasm::Assembler CaseRestoreProgram();       // 2-escapes back to upper case
vmasm::Assembler ItaniumProgram();           // IA-64 branch targets
vmasm::Assembler RgbProgram();               // r0 row bytes, r1 green offset
vmasm::Assembler AudioProgram();             // r0 channels

// The code of a standard kind (1..7), fitted to the standard length and CRC-32 so the
// module recognises it. *genuine (optional) tells whether it is the genuine program of
// this file; where that does not fit the standard length (ByteDelta, CaseRestore,
// ItaniumBranch, RgbImage, AudioPredict) it is a program that only returns.
std::vector<uint8_t> StandardProgramCode(uint32_t kind, bool* genuine = nullptr);

}  // namespace filterprograms
