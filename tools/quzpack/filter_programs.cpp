// Machine programs for the standard transforms, written with the assembler.
#include "filter_programs.hpp"

namespace filterprograms {

using namespace vmasm;

namespace {

// Global-area offsets of the output fields (from r3 = 0x3C000).
constexpr uint32_t kOutputSize = 0x1C;
constexpr uint32_t kOutputPosition = 0x20;
constexpr uint32_t kCopyingLimit = 0x1E000;

struct StandardShape {
    uint32_t kind;
    uint32_t length;
    uint32_t crc;
};
constexpr StandardShape kShapes[] = {
    {1, 53, 0xAD576887u}, {2, 57, 0x3CD7E57Eu}, {3, 120, 0x3769893Fu}, {6, 29, 0x0E06077Du},
    {4, 149, 0x1C2C5DC8u}, {5, 216, 0xBC85E701u}, {7, 40, 0x46B9C560u},
};

}  // namespace

// r1 = i, r4 = n - 4, r0 = byte / top byte of the operand, r5 = o = i + f. Written
// tight to fit the standard length with 32 bits to spare:
//   - the loop test i < n - 4 is signed, which also ends at once when n < 4;
//   - "0 <= a < 0x1000000" is "top byte 0" and "a < 0" its sign, both from one sar;
//   - a + 0x1000000 is an increment of the operand's top byte.
Assembler X86Program(bool jumpsToo) {
    Assembler a;
    const int loop = a.NewLabel(), convert = a.NewLabel(), big = a.NewLabel(), skip = a.NewLabel(),
              end = a.NewLabel();
    a.Emit(Cmp, R(4), R(3));  // n >= 0x3C000 (negative n too): nothing
    a.Emit(Jae, L(end));
    a.Emit(Sub, R(4), I(4));
    a.Emit(Xor, R(1), R(1));
    a.Bind(loop);
    a.Emit(Cmp, R(1), R(4));
    a.Emit(Jns, L(end));
    a.Emit(Movzx, R(0), M(1));
    a.Emit(Inc, R(1));
    a.Emit(Cmp, R(0), I(0xE8));
    if (jumpsToo) {
        a.Emit(Jz, L(convert));
        a.Emit(Cmp, R(0), I(0xE9));
    }
    a.Emit(Jnz, L(loop));
    a.Bind(convert);
    a.Emit(Mov, R(5), R(1));
    a.Emit(Add, R(5), R(6));
    a.Emit(Mov, R(0), M(1));
    a.Emit(Sar, R(0), I(24));
    a.Emit(Jnz, L(big));
    a.Emit(Sub, M(1), R(5));  // 0 <= a < 0x1000000: a - o
    a.Emit(Jmp, L(skip));
    a.Bind(big);
    a.Emit(Jns, L(skip));     // a >= 0x1000000: left alone
    a.Emit(Add, R(5), M(1));  // a + o < 0: left alone
    a.Emit(Js, L(skip));
    a.EmitB(Inc, M(1, 3));    // a + 0x1000000
    a.Bind(skip);
    a.Emit(Add, R(1), I(4));
    a.Emit(Jmp, L(loop));
    a.Bind(end);
    a.Emit(Ret);
    return a;
}

// r0 = channels, r1 = channel, r2 = source index, r3 = 2n, r5 = j, r6 = prev.
Assembler ByteDeltaProgram() {
    Assembler a;
    const int channel = a.NewLabel(), inner = a.NewLabel(), nextChannel = a.NewLabel(), end = a.NewLabel();
    a.Emit(Mov, M(3, kOutputPosition), R(4));
    a.Emit(Cmp, R(4), I(kCopyingLimit));  // negative n too: nothing more
    a.Emit(Jae, L(end));
    a.Emit(Test, R(0), R(0));  // channels <= 0: none
    a.Emit(Js, L(end));
    a.Emit(Jz, L(end));
    a.Emit(Mov, R(3), R(4));
    a.Emit(Add, R(3), R(4));
    a.Emit(Xor, R(2), R(2));
    a.Emit(Xor, R(1), R(1));
    a.Bind(channel);
    a.Emit(Cmp, R(1), R(0));
    a.Emit(Jae, L(end));
    a.Emit(Cmp, R(1), R(4));  // channels past n hold no bytes
    a.Emit(Jae, L(end));
    a.Emit(Mov, R(6), I(0));
    a.Emit(Mov, R(5), R(4));
    a.Emit(Add, R(5), R(1));
    a.Bind(inner);
    a.Emit(Cmp, R(5), R(3));
    a.Emit(Jae, L(nextChannel));
    a.EmitB(Sub, R(6), M(2));
    a.Emit(Inc, R(2));
    a.EmitB(Mov, M(5), R(6));
    a.Emit(Add, R(5), R(0));
    a.Emit(Jmp, L(inner));
    a.Bind(nextChannel);
    a.Emit(Inc, R(1));
    a.Emit(Jmp, L(channel));
    a.Bind(end);
    a.Emit(Ret);
    return a;
}

// r1 = source index, r2 = destination index, r0 = byte.
Assembler CaseRestoreProgram() {
    Assembler a;
    const int loop = a.NewLabel(), store = a.NewLabel(), output = a.NewLabel(), end = a.NewLabel();
    a.Emit(Mov, R(2), R(4));
    a.Emit(Xor, R(1), R(1));
    a.Emit(Test, R(4), R(4));  // negative n: an empty output at n
    a.Emit(Js, L(output));
    a.Emit(Cmp, R(4), I(kCopyingLimit));
    a.Emit(Jae, L(end));
    a.Bind(loop);
    a.Emit(Cmp, R(1), R(4));
    a.Emit(Jae, L(output));
    a.Emit(Movzx, R(0), M(1));
    a.Emit(Inc, R(1));
    a.Emit(Cmp, R(0), I(2));
    a.Emit(Jnz, L(store));
    a.Emit(Movzx, R(0), M(1));
    a.Emit(Inc, R(1));
    a.Emit(Cmp, R(0), I(2));
    a.Emit(Jz, L(store));
    a.Emit(Sub, R(0), I(32));
    a.Bind(store);
    a.EmitB(Mov, M(2), R(0));
    a.Emit(Inc, R(2));
    a.Emit(Jmp, L(loop));
    a.Bind(output);
    a.Emit(Sub, R(2), R(4));
    a.Emit(Mov, M(3, kOutputSize), R(2));
    a.Emit(Mov, M(3, kOutputPosition), R(4));
    a.Bind(end);
    a.Emit(Ret);
    return a;
}

// r1 = bundle start, r4 = n - 21, r5 = f, r2 = slot mask, r0 = slot's first bit p;
// r3, r6 scratch. The slot masks are the static data (at 0x3C040 when the record has
// no user data).
Assembler ItaniumProgram() {
    Assembler a;
    const int bundle = a.NewLabel(), slot = a.NewLabel(), nextSlot = a.NewLabel(), next = a.NewLabel(),
              end = a.NewLabel();
    a.StaticData({4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0});
    a.Emit(Cmp, R(4), R(3));
    a.Emit(Jae, L(end));
    a.Emit(Sub, R(4), I(21));
    a.Emit(Jbe, L(end));
    a.Emit(Mov, R(5), R(6));
    a.Emit(Shr, R(5), I(4));
    a.Emit(Xor, R(1), R(1));
    a.Bind(bundle);
    a.Emit(Cmp, R(1), R(4));
    a.Emit(Jae, L(end));
    a.Emit(Movzx, R(0), M(1));
    a.Emit(And, R(0), I(0x1F));
    a.Emit(Sub, R(0), I(16));
    a.Emit(Jb, L(next));
    a.Emit(Movzx, R(2), M(0, 0x3C040));
    a.Emit(Mov, R(0), I(5));
    a.Bind(slot);
    a.Emit(Test, R(2), I(1));
    a.Emit(Jz, L(nextSlot));
    // Opcode: 4 bits at bundle bit p + 37.
    a.Emit(Mov, R(3), R(0));
    a.Emit(Add, R(3), I(37));
    a.Emit(Mov, R(6), R(3));
    a.Emit(Shr, R(3), I(3));
    a.Emit(Add, R(3), R(1));
    a.Emit(Mov, R(3), M(3));
    a.Emit(And, R(6), I(7));
    a.Emit(Shr, R(3), R(6));
    a.Emit(And, R(3), I(15));
    a.Emit(Cmp, R(3), I(5));
    a.Emit(Jnz, L(nextSlot));
    // Target: 20 bits at bundle bit p + 13, minus f.
    a.Emit(Push, R(2));
    a.Emit(Push, R(0));
    a.Emit(Push, R(1));
    a.Emit(Mov, R(3), R(0));
    a.Emit(Add, R(3), I(13));
    a.Emit(Mov, R(6), R(3));
    a.Emit(Shr, R(3), I(3));
    a.Emit(Add, R(3), R(1));   // word address
    a.Emit(And, R(6), I(7));   // shift
    a.Emit(Mov, R(2), M(3));   // word
    a.Emit(Mov, R(0), R(2));
    a.Emit(Shr, R(0), R(6));
    a.Emit(Sub, R(0), R(5));
    a.Emit(And, R(0), I(0xFFFFF));
    a.Emit(Shl, R(0), R(6));
    a.Emit(Mov, R(1), I(0xFFFFF));
    a.Emit(Shl, R(1), R(6));
    a.Emit(Not, R(1));
    a.Emit(And, R(2), R(1));
    a.Emit(Or, R(2), R(0));
    a.Emit(Mov, M(3), R(2));
    a.Emit(Pop, R(1));
    a.Emit(Pop, R(0));
    a.Emit(Pop, R(2));
    a.Bind(nextSlot);
    a.Emit(Shr, R(2), I(1));
    a.Emit(Add, R(0), I(41));
    a.Emit(Cmp, R(0), I(128));
    a.Emit(Jb, L(slot));
    a.Bind(next);
    a.Emit(Add, R(1), I(16));
    a.Emit(Inc, R(5));
    a.Emit(Jmp, L(bundle));
    a.Bind(end);
    a.Emit(Ret);
    return a;
}

std::vector<uint8_t> StandardProgramCode(uint32_t kind, bool* genuine) {
    Assembler program;
    bool written = true;
    switch (kind) {
    case 1: program = X86Program(false); break;
    case 2: program = X86Program(true); break;
    case 3: program = ItaniumProgram(); break;
    case 6: program = ByteDeltaProgram(); break;
    case 7: program = CaseRestoreProgram(); break;
    default: written = false; break;  // RgbImage, AudioPredict: not written here
    }
    for (const StandardShape& shape : kShapes) {
        if (shape.kind != kind) continue;
        std::vector<uint8_t> code;
        if (written) code = program.FinishFitted(shape.length, shape.crc);
        if (genuine != nullptr) *genuine = !code.empty();
        if (code.empty()) {
            // The transform does not fit the standard length: a program that only
            // returns, recognised all the same (a machine that interpreted it would
            // hand the block on unchanged).
            Assembler stub;
            stub.Emit(Ret);
            code = stub.FinishFitted(shape.length, shape.crc);
        }
        return code;
    }
    if (genuine != nullptr) *genuine = false;
    return {};
}

}  // namespace filterprograms
