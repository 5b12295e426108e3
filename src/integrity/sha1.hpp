// SHA-1 (FIPS 180-1) as the password key derivation uses it. Two points differ from a
// textbook implementation and archives depend on both:
//  - the digest comes out as the five words h0..h4, not as 20 bytes;
//  - with keepInput false, every complete 64-byte block that Sha1Update transforms straight
//    from the caller's data is left holding the message schedule words W[64]..W[79] of that
//    block (little-endian). With keepInput true the caller's data is never written.
#pragma once
#include <cstdint>

// Plain data: may be copied byte for byte to take an intermediate digest.
struct Sha1Context {
    uint32_t state[5];
    uint32_t count[2];   // bits hashed so far: low word, high word
    uint8_t buffer[64];  // the block being assembled
};

void Sha1Init(Sha1Context& context);
void Sha1Update(Sha1Context& context, uint8_t* data, uint32_t length, bool keepInput);
// Pads, delivers h0..h4 and clears the context.
void Sha1Final(Sha1Context& context, uint32_t digest[5], bool keepInput);
