/*
 * Supplies the run's clock and its encryption salts, reading the system clock and the system
 * random source. When the test variables hold decimal numbers, both become repeatable. A fixed
 * time replaces std::time, and salts come from a splitmix64 sequence seeded once per process, so
 * successive salts differ within a run but repeat from run to run.
 */
#include "clock_and_salt.hpp"

#include <cstdlib>
#include <ctime>
#include <string>

#include "pack_error.hpp"
#include "packer_platform.hpp"

namespace {

bool TestNumber(const char* name, uint64_t& value) {
    std::string text;
    // An unset or empty variable means no test value; any trailing non-digit, as in "12a", is an
    // error rather than being ignored.
    if (!packer_platform::GetEnvironment(name, text) || text.empty()) return false;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 10);
    if (end == nullptr || *end != '\0')
        throw PackError(std::string(name) + " must be a decimal number");
    return true;
}

// splitmix64: a well-mixed sequence from any start, good enough for repeatable tests.
uint64_t NextTestValue(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

int64_t CurrentTime() {
    uint64_t fixed = 0;
    if (TestNumber("QUZPACK_TEST_TIME", fixed)) return static_cast<int64_t>(fixed);
    return static_cast<int64_t>(std::time(nullptr));
}

void FillSalt(uint8_t* salt, size_t size) {
    static bool testSequence = false;
    static uint64_t state = 0;
    // The variable is read on the first call only; after that, state keeps advancing across every
    // salt of the run.
    static bool checked = false;
    if (!checked) {
        testSequence = TestNumber("QUZPACK_TEST_SALT", state);
        checked = true;
    }
    if (testSequence) {
        // Each 64-bit value fills 8 bytes, low byte first; for a 12-byte salt, the second value
        // gives only its low 4 bytes.
        for (size_t i = 0; i < size; i += 8) {
            uint64_t value = NextTestValue(state);
            for (size_t j = 0; j < 8 && i + j < size; ++j)
                salt[i + j] = static_cast<uint8_t>(value >> (8 * j));
        }
        return;
    }
    // Without a random source the run stops rather than writing a salt it could not fill.
    if (!packer_platform::FillRandom(salt, size))
        throw PackError("no random source for the encryption salt");
}
