#pragma once
// Filter records as the LZ stream carries them after code 257:
//     first byte   flags 0x80 filter number, 0x40 start + 258, 0x20 block length,
//                  0x10 registers, 0x08 user data; low 3 bits: record length n - 1
//                  (6: n = 7 + next byte, 7: n = next 16 bits, high byte first)
//     n bytes      the fields, MSB first, numbers in the machine's variable form:
//                  [filter number + 1] [start offset] [block length] [7-bit mask,
//                  registers] [code length, code (new filters)] [user data length, bytes]

#include <cstdint>
#include <vector>

struct FilterRecordFields {
    bool explicitNumber = true;
    uint32_t numberCode = 1;   // filter number + 1; 0 resets every filter
    uint32_t startOffset = 0;  // from the decode position at the record
    bool startPlus258 = false;
    bool explicitLength = true;
    uint32_t blockLength = 0;
    uint32_t registerMask = 0;  // bit i: r_i follows
    uint32_t registers[7] = {0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> code;  // written when not empty (a new filter number)
    bool hasUserData = false;
    std::vector<uint8_t> userData;
};

// The bytes to send after code 257 (first byte, length bytes, record), 8 bits each.
std::vector<uint8_t> EncodeFilterRecord(const FilterRecordFields& fields);
