#pragma once
// The two things that make two runs over the same tree differ: the clock (the comment's
// time) and the encryption salts. Both come from the system, except in tests:
//
//   QUZPACK_TEST_TIME=SECONDS   the clock stands still at SECONDS since 1970 (UTC)
//   QUZPACK_TEST_SALT=NUMBER    salts are a fixed sequence started from NUMBER
//
// These variables exist for the tests that compare archives written by two builds of the
// packer byte for byte. A fixed salt makes encryption predictable: never set them for
// archives that are given to anyone.

#include <cstddef>
#include <cstdint>

// Seconds since 1970 (UTC).
int64_t CurrentTime();

// Fills a salt. Throws PackError when the system has no random source.
void FillSalt(uint8_t* salt, size_t size);
