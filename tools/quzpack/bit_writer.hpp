#pragma once
// MSB-first bit output for the packed LZ stream: the first bit written is the most
// significant bit of the first byte, as the module's bit reader expects.
//
// Bits gather in a 64-bit accumulator and leave it four bytes at a time, so a symbol's
// code and extra bits cost a shift and an or, not a loop over bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

class BitWriter {
public:
    // Appends the low `count` bits of value (count 0..32), most significant first.
    void WriteBits(uint32_t value, uint32_t count) {
        if (count == 0) return;
        if (count < 32) value &= (1u << count) - 1;
        pending_ = (pending_ << count) | value;
        pendingBits_ += count;
        if (pendingBits_ >= 32) {
            pendingBits_ -= 32;
            const uint32_t word = uint32_t(pending_ >> pendingBits_);
            if (bytes_.size() - used_ < 4) bytes_.resize(bytes_.size() * 2 + 64);
            uint8_t* out = bytes_.data() + used_;
            out[0] = uint8_t(word >> 24);
            out[1] = uint8_t(word >> 16);
            out[2] = uint8_t(word >> 8);
            out[3] = uint8_t(word);
            used_ += 4;
        }
    }

    // Pads with zero bits to the next byte boundary.
    void AlignToByte() {
        if (pendingBits_ % 8 != 0) WriteBits(0, 8 - pendingBits_ % 8);
    }

    uint64_t BitCount() const { return uint64_t(used_) * 8 + pendingBits_; }

    // Room for about this many more bytes, so that a block's output grows in one step.
    void Reserve(size_t moreBytes) {
        if (bytes_.size() - used_ < moreBytes) bytes_.resize(used_ + moreBytes);
    }

    // The whole bytes written so far, handed out and forgotten; the bits of a partial
    // byte stay for the next write.
    std::vector<uint8_t> TakeBytes() {
        FlushWholeBytes();
        bytes_.resize(used_);
        used_ = 0;
        std::vector<uint8_t> bytes;
        bytes.swap(bytes_);
        return bytes;
    }

    // The bytes written so far, the last partial byte padded with zero bits.
    std::vector<uint8_t> Finish() {
        AlignToByte();
        FlushWholeBytes();
        bytes_.resize(used_);
        used_ = 0;
        return std::move(bytes_);
    }

private:
    void FlushWholeBytes() {
        while (pendingBits_ >= 8) {
            pendingBits_ -= 8;
            if (used_ == bytes_.size()) bytes_.resize(bytes_.size() * 2 + 64);
            bytes_[used_++] = uint8_t(pending_ >> pendingBits_);
        }
    }

    std::vector<uint8_t> bytes_;  // the first used_ hold the output, the rest is room
    size_t used_ = 0;
    uint64_t pending_ = 0;  // bits not yet in bytes_, in the low pendingBits_ (0..31)
    uint32_t pendingBits_ = 0;
};
