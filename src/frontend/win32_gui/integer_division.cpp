// 64-bit division for the 32-bit module, which the compiler turns into calls to these
// helpers. The module divides 64-bit numbers only to format sizes and progress, never in
// a loop over data, so a short bit-by-bit division does; the compiler library's faster
// versions would bring their own code and unwind tables into the module.
#include <cstdint>

extern "C" {

uint64_t __udivmoddi4(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
    if (divisor == 0) __builtin_trap();  // as the processor's divide instruction does
    uint64_t quotient = 0;
    if ((dividend >> 32) == 0) {
        // Both fit 32 bits (the divisor is larger otherwise): one machine division.
        if (divisor <= dividend) {
            uint32_t a = static_cast<uint32_t>(dividend);
            uint32_t b = static_cast<uint32_t>(divisor);
            quotient = a / b;
            dividend = a % b;
        }
    } else {
        // Line the divisor up under the dividend's top bit, then subtract bit by bit.
        uint64_t bit = 1;
        while (divisor < dividend && (divisor >> 63) == 0) {
            divisor <<= 1;
            bit <<= 1;
        }
        for (; bit != 0; bit >>= 1, divisor >>= 1) {
            if (dividend >= divisor) {
                dividend -= divisor;
                quotient |= bit;
            }
        }
    }
    if (remainder != nullptr) *remainder = dividend;
    return quotient;
}

uint64_t __udivdi3(uint64_t dividend, uint64_t divisor) {
    return __udivmoddi4(dividend, divisor, nullptr);
}

uint64_t __umoddi3(uint64_t dividend, uint64_t divisor) {
    uint64_t remainder = 0;
    __udivmoddi4(dividend, divisor, &remainder);
    return remainder;
}

// Signed: the quotient is rounded towards zero, the remainder has the dividend's sign.
int64_t __divdi3(int64_t dividend, int64_t divisor) {
    uint64_t a =
        dividend < 0 ? 0 - static_cast<uint64_t>(dividend) : static_cast<uint64_t>(dividend);
    uint64_t b = divisor < 0 ? 0 - static_cast<uint64_t>(divisor) : static_cast<uint64_t>(divisor);
    uint64_t quotient = __udivmoddi4(a, b, nullptr);
    return static_cast<int64_t>((dividend < 0) != (divisor < 0) ? 0 - quotient : quotient);
}

int64_t __moddi3(int64_t dividend, int64_t divisor) {
    uint64_t a =
        dividend < 0 ? 0 - static_cast<uint64_t>(dividend) : static_cast<uint64_t>(dividend);
    uint64_t b = divisor < 0 ? 0 - static_cast<uint64_t>(divisor) : static_cast<uint64_t>(divisor);
    uint64_t remainder = 0;
    __udivmoddi4(a, b, &remainder);
    return static_cast<int64_t>(dividend < 0 ? 0 - remainder : remainder);
}

}  // extern "C"
