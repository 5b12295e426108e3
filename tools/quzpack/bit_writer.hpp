#pragma once
// MSB-first bit output for the packed LZ stream: the first bit written is the most
// significant bit of the first byte, as the module's bit reader expects.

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
        while (pendingBits_ >= 8) {
            pendingBits_ -= 8;
            bytes_.push_back(uint8_t(pending_ >> pendingBits_));
        }
    }

    // Pads with zero bits to the next byte boundary.
    void AlignToByte() {
        if (pendingBits_ > 0) WriteBits(0, 8 - pendingBits_);
    }

    uint64_t BitCount() const { return uint64_t(bytes_.size()) * 8 + pendingBits_; }

    // The whole bytes written so far, handed out and forgotten; the bits of a partial
    // byte stay for the next write.
    std::vector<uint8_t> TakeBytes() {
        std::vector<uint8_t> bytes;
        bytes.swap(bytes_);
        return bytes;
    }

    // The bytes written so far, the last partial byte padded with zero bits.
    std::vector<uint8_t> Finish() {
        AlignToByte();
        return std::move(bytes_);
    }

private:
    std::vector<uint8_t> bytes_;
    uint64_t pending_ = 0;  // bits not yet forming a whole byte, in the low pendingBits_
    uint32_t pendingBits_ = 0;
};
