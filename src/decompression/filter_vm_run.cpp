// The interpreter: runs prepared commands on the machine's registers and memory.
//
// Before each command both operands are resolved to a byte pointer: a register, the
// command's own value field, or memory + ((register + base) & kVmMemoryMask). A 32-bit
// access at the last address reads the 4 spare bytes, so no access leaves the memory.
// Byte-mode operands read and write only the byte at the pointer (the low byte of a
// register or value field).
//
// Steps: every command costs one step of the budget. Only transfers of control check
// it (straight-line code is bounded by the command count); a transfer to an index at or
// past the end ends the run with success, a budget at 0 or below with failure.
#include "decompression/filter_vm.hpp"

#include "decompression/standard_filters.hpp"

namespace {

inline uint32_t Load32(const uint8_t* p) {
    uint32_t value;
    __builtin_memcpy(&value, p, 4);
    return value;
}

inline void Store32(uint8_t* p, uint32_t value) { __builtin_memcpy(p, &value, 4); }

// Flags of a value: Z when it is 0, otherwise its sign bit.
inline uint32_t ZeroOrSign(uint32_t r) { return r == 0 ? kVmFlagZ : (r & kVmFlagS); }

}  // namespace

bool FilterVm::RunCommands(VmCommand* commands, int32_t count) {
    if (count <= 0) return true;
    uint8_t* const mem = memory;
    uint32_t* const r = registers;
    const uint32_t end = uint32_t(count);
    int32_t budget = int32_t(kVmStepBudget);
    uint32_t ip = 0;
    uint32_t target = 0;

    for (;;) {
        VmCommand& c = commands[ip];
        uint8_t* const p1 = c.op1.kind == OperandMemory
                                ? mem + ((r[c.op1.value] + c.op1.base) & kVmMemoryMask)
                                : c.op1.target;
        uint8_t* const p2 = c.op2.kind == OperandMemory
                                ? mem + ((r[c.op2.value] + c.op2.base) & kVmMemoryMask)
                                : c.op2.target;
        const bool byteMode = c.byteMode;
        // Both operand values, read once before the command changes anything (every
        // pointer is valid: a register, a value field or inside the memory).
        const uint32_t x = byteMode ? uint32_t(*p1) : Load32(p1);
        const uint32_t y = byteMode ? uint32_t(*p2) : Load32(p2);
// The store of a result, by byte mode.
#define VM_STORE(value)           \
    do {                          \
        if (byteMode) {           \
            *p1 = uint8_t(value); \
        } else {                  \
            Store32(p1, (value)); \
        }                         \
    } while (0)

        switch (c.opcode) {
        case VmMov:
            VM_STORE(y);
            break;
        case VmCmp: {
            const uint32_t res = x - y;
            flags = res == 0 ? kVmFlagZ : ((res > x ? kVmFlagC : 0) | (res & kVmFlagS));
            break;
        }
        case VmAdd: {
            const uint32_t res = x + y;
            flags = res == 0 ? kVmFlagZ : ((res < x ? kVmFlagC : 0) | (res & kVmFlagS));
            VM_STORE(res);
            break;
        }
        case VmSub: {
            const uint32_t res = x - y;
            flags = res == 0 ? kVmFlagZ : ((res > x ? kVmFlagC : 0) | (res & kVmFlagS));
            VM_STORE(res);
            break;
        }
        case VmJz:
            if (flags & kVmFlagZ) goto jump;
            break;
        case VmJnz:
            if (!(flags & kVmFlagZ)) goto jump;
            break;
        case VmInc: {
            const uint32_t res = x + 1;
            VM_STORE(res);
            flags = ZeroOrSign(res);
            break;
        }
        case VmDec: {
            const uint32_t res = x - 1;
            VM_STORE(res);
            flags = ZeroOrSign(res);
            break;
        }
        case VmJmp:
            goto jump;
        case VmXor: {
            const uint32_t res = x ^ y;
            flags = ZeroOrSign(res);
            VM_STORE(res);
            break;
        }
        case VmAnd: {
            const uint32_t res = x & y;
            flags = ZeroOrSign(res);
            VM_STORE(res);
            break;
        }
        case VmOr: {
            const uint32_t res = x | y;
            flags = ZeroOrSign(res);
            VM_STORE(res);
            break;
        }
        case VmTest:
            flags = ZeroOrSign(x & y);
            break;
        case VmJs:
            if (flags & kVmFlagS) goto jump;
            break;
        case VmJns:
            if (!(flags & kVmFlagS)) goto jump;
            break;
        case VmJb:
            if (flags & kVmFlagC) goto jump;
            break;
        case VmJbe:
            if (flags & (kVmFlagC | kVmFlagZ)) goto jump;
            break;
        case VmJa:
            if (!(flags & (kVmFlagC | kVmFlagZ))) goto jump;
            break;
        case VmJae:
            if (!(flags & kVmFlagC)) goto jump;
            break;
        case VmPush:
            r[7] -= 4;
            Store32(mem + (r[7] & kVmMemoryMask), x);
            break;
        case VmPop:
            Store32(p1, Load32(mem + (r[7] & kVmMemoryMask)));
            r[7] += 4;
            break;
        case VmCall:
            target = x;
            r[7] -= 4;
            Store32(mem + (r[7] & kVmMemoryMask), ip + 1);
            goto transfer;
        case VmRet:
            if (r[7] >= kVmMemorySize) return true;
            target = Load32(mem + (r[7] & kVmMemoryMask));
            if (target >= end) return true;
            r[7] += 4;
            goto transfer;
        case VmNot:
            VM_STORE(~x);
            break;
        case VmShl: {
            const uint32_t res = x << (y & 31);
            flags = ZeroOrSign(res) | (((x << ((y - 1) & 31)) & 0x80000000u) ? kVmFlagC : 0);
            VM_STORE(res);
            break;
        }
        case VmShr: {
            const uint32_t res = x >> (y & 31);
            flags = ZeroOrSign(res) | ((x >> ((y - 1) & 31)) & kVmFlagC);
            VM_STORE(res);
            break;
        }
        case VmSar: {
            const uint32_t res = uint32_t(int32_t(x) >> (y & 31));
            flags = ZeroOrSign(res) | ((x >> ((y - 1) & 31)) & kVmFlagC);
            VM_STORE(res);
            break;
        }
        case VmNeg: {
            const uint32_t res = 0 - x;
            flags = res == 0 ? kVmFlagZ : (kVmFlagC | (res & kVmFlagS));
            VM_STORE(res);
            break;
        }
        case VmPusha:
            for (uint32_t i = 0; i < 8; ++i)
                Store32(mem + ((r[7] - 4 - 4 * i) & kVmMemoryMask), r[i]);
            r[7] -= 32;
            break;
        case VmPopa: {
            const uint32_t a = r[7];
            for (uint32_t i = 0; i < 8; ++i) r[7 - i] = Load32(mem + ((a + 4 * i) & kVmMemoryMask));
            break;
        }
        case VmPushf:
            r[7] -= 4;
            Store32(mem + (r[7] & kVmMemoryMask), flags);
            break;
        case VmPopf:
            flags = Load32(mem + (r[7] & kVmMemoryMask));
            r[7] += 4;
            break;
        case VmMovzx:
            Store32(p1, *p2);
            break;
        case VmMovsx:
            Store32(p1, uint32_t(int32_t(int8_t(*p2))));
            break;
        case VmXchg: {
            VM_STORE(y);
            if (byteMode) {
                *p2 = uint8_t(x);
            } else {
                Store32(p2, x);
            }
            break;
        }
        case VmMul: {
            const uint32_t res = x * y;
            VM_STORE(res);
            break;
        }
        case VmDiv: {
            if (y != 0) {
                const uint32_t res = x / y;
                VM_STORE(res);
            }
            break;
        }
        case VmAdc: {
            const uint32_t carry = flags & kVmFlagC;
            const uint32_t res = x + y + carry;
            flags = res == 0
                        ? kVmFlagZ
                        : (((res < x || (res == x && carry)) ? kVmFlagC : 0) | (res & kVmFlagS));
            VM_STORE(res);
            break;
        }
        case VmSbb: {
            const uint32_t carry = flags & kVmFlagC;
            const uint32_t res = x - y - carry;
            flags = res == 0
                        ? kVmFlagZ
                        : (((res > x || (res == x && carry)) ? kVmFlagC : 0) | (res & kVmFlagS));
            VM_STORE(res);
            break;
        }
        case VmNative:
            RunNativeFilter(c.op1.value, *this);
            break;
        default:  // nop, and codes no program can hold
            break;
        }
#undef VM_STORE
        --budget;
        // Every command list ends in ret, so this only guards against a list that does not.
        if (++ip >= end) return true;
        continue;

    jump:
        target = x;
    transfer:
        if (target >= end) return true;
        if (--budget <= 0) return false;
        ip = target;
    }
}
