// Writing filter records.
#include "filter_record.hpp"

#include <stdexcept>

#include "bit_writer.hpp"
#include "vm_assembler.hpp"

// Fields go into one bit stream in the header's fixed order while the flag bits for the first byte
// build up alongside; only the body's byte count then picks which length form follows.
std::vector<uint8_t> EncodeFilterRecord(const FilterRecordFields& f) {
    BitWriter w;
    uint8_t flags = 0;
    if (f.explicitNumber) {
        flags |= 0x80;
        vmasm::PutNumber(w, f.numberCode);
    }
    if (f.startPlus258) flags |= 0x40;
    vmasm::PutNumber(w, f.startOffset);
    if (f.explicitLength) {
        flags |= 0x20;
        vmasm::PutNumber(w, f.blockLength);
    }
    if (f.registerMask != 0) {
        flags |= 0x10;
        w.WriteBits(f.registerMask & 0x7F, 7);
        for (uint32_t i = 0; i < 7; ++i)
            if (f.registerMask & (1u << i)) vmasm::PutNumber(w, f.registers[i]);
    }
    // Code sets no flag bit, so only its presence in the record marks it.
    if (!f.code.empty()) {
        vmasm::PutNumber(w, uint32_t(f.code.size()));
        for (uint8_t b : f.code) w.WriteBits(b, 8);
    }
    if (f.hasUserData) {
        flags |= 0x08;
        vmasm::PutNumber(w, uint32_t(f.userData.size()));
        for (uint8_t b : f.userData) w.WriteBits(b, 8);
    }
    const std::vector<uint8_t> body = w.Finish();
    const size_t n = body.size() == 0 ? 1 : body.size();  // a record has at least one byte
    if (n > 0xFFFF) throw std::length_error("filter record too long");
    std::vector<uint8_t> out;
    if (n <= 6) {
        out.push_back(uint8_t(flags | (n - 1)));
    } else if (n <= 7 + 255) {
        out.push_back(uint8_t(flags | 6));
        out.push_back(uint8_t(n - 7));
    } else {
        // Above 262 bytes: low bits 7, then n as 16 bits, high byte first.
        out.push_back(uint8_t(flags | 7));
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(n));
    }
    out.insert(out.end(), body.begin(), body.end());
    // An empty body still counts as one byte, so a single zero byte is appended after the header.
    out.resize(out.size() - body.size() + n, 0);
    return out;
}
