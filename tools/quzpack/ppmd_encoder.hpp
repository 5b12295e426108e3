#pragma once
// The PPMd encoder: packed data of PPMd blocks for the module's decoder, on the module's
// own model and allocator (decompression/ppm_model*.hpp); only the range coder is the
// packer's.
//
// Stream of one file, from a byte boundary (the same place an LZ table set would start):
//     flags  0x80 | 0x20 (new model) | order bits | 0x40 when an escape byte follows
//     mem    heap MiB - 1                      (new model only)
//     esc    the escape value                  (0x40 only)
//     range-coded model bytes; a data byte equal to the escape value is sent as escape, 1;
//     a run of the last byte as escape, 5, length - 4; the end as escape, 2
//     4 bytes flushing the range coder
// A solid file goes on with the model (and escape value) of the one before: its header
// is the flags byte 0x80 alone.
//
// Use:
//   std::vector<uint8_t> packed = EncodePpmd(data, size, settings, nullptr);
//   PpmdEncoderState state; for each file: EncodePpmd(data, size, settings, &state);
//       the first call starts the model (decode with solid = false), later calls continue
//       it (solid = true).
// Throws PackError when the settings are not valid or the model fails.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PpmModel;

struct PpmdSettings {
    int order = 8;            // 2..16, 19, 22, ... 64
    uint32_t megabytes = 32;  // the model's heap, 1..256 MiB: the most the decoder will need
    bool longMatches = true;  // long repeats as matches (escape, 4) instead of model bytes
};

// Orders the block header can express.
bool IsPpmdOrder(int order);
// The order bits of a new-model flags byte.
uint8_t PpmdOrderBits(int order);

// The range encoder, the encoding side of the coder contract of PpmModel::CodeByte.
class PpmRangeEncoder {
public:
    explicit PpmRangeEncoder(std::vector<uint8_t>& out) : out_(out) {}
    void SetTarget(uint8_t symbol) { target_ = symbol; }

    bool Begin(uint32_t scale) {
        scale_ = scale;
        shift_ = false;
        return scale != 0;
    }
    void BeginShift() { shift_ = true; }
    bool Matches(uint32_t, uint8_t symbol) const { return symbol == target_; }
    void Code(uint32_t lowCount, uint32_t highCount) {
        range_ = shift_ ? range_ >> 14 : range_ / scale_;
        low_ += range_ * lowCount;
        range_ *= highCount - lowCount;
    }
    void Normalize() {
        for (;;) {
            if ((low_ ^ (low_ + range_)) >= (1u << 24)) {
                if (range_ >= (1u << 15)) break;
                range_ = (0u - low_) & 0x7FFF;
            }
            out_.push_back(uint8_t(low_ >> 24));
            range_ <<= 8;
            low_ <<= 8;
        }
    }
    // Four bytes that put the decoder's code inside the last interval.
    void Flush() {
        for (int i = 0; i < 4; ++i) {
            out_.push_back(uint8_t(low_ >> 24));
            low_ <<= 8;
        }
        low_ = 0;
        range_ = 0xFFFFFFFFu;
    }

private:
    std::vector<uint8_t>& out_;
    uint32_t low_ = 0;
    uint32_t range_ = 0xFFFFFFFFu;
    uint32_t scale_ = 1;
    bool shift_ = false;
    uint8_t target_ = 0;
};

// Writes PPMd blocks into a packed stream: block headers, model bytes and escape codes.
// Tests build streams by hand with it (matches, filter records, switches to LZ).
class PpmdBlockWriter {
public:
    PpmdBlockWriter();
    ~PpmdBlockWriter();
    PpmdBlockWriter(const PpmdBlockWriter&) = delete;
    PpmdBlockWriter& operator=(const PpmdBlockWriter&) = delete;

    // A block with a new model; escape < 0 keeps the decoder's escape value.
    void StartNewModel(std::vector<uint8_t>& out, int order, uint32_t megabytes, int escape = -1);
    // A block that goes on with the model of the block before.
    void StartContinued(std::vector<uint8_t>& out, int escape = -1);
    // One model byte (data or part of an escape code).
    void Byte(uint8_t symbol);
    // A data byte: itself, or escape, 1 when it equals the escape value.
    void Literal(uint8_t symbol);
    // escape, code
    void Escape(uint8_t code);
    // A run of the last byte: escape, 5, length - 4 (length 4..259).
    void Run(uint32_t length);
    // A match: escape, 4, three distance bytes, length byte (length 32..287, distance 2..).
    void Match(uint32_t length, uint32_t distance);
    // Ends the block's range coding (after escape, 2 or escape, 0).
    void Finish();

    uint8_t EscapeValue() const { return escape_; }
    // A non-solid file start sets the decoder's escape value back to 2.
    void ResetEscape() { escape_ = 2; }
    uint32_t Restarts() const;
    bool HasModel() const;

private:
    void StartCoder(std::vector<uint8_t>& out);

    PpmModel* model_;
    std::unique_ptr<PpmRangeEncoder> coder_;
    uint8_t escape_ = 2;
};

class PpmdEncoderState {
public:
    PpmdEncoderState();
    ~PpmdEncoderState();
    void Reset();
    bool ContinuesStream() const { return started_; }

    PpmdBlockWriter writer;
    bool started_ = false;
};

struct PpmdEncodeStats {
    uint32_t restarts = 0;
    uint32_t megabytes = 0;  // the heap the stream asks for
};

std::vector<uint8_t> EncodePpmd(const uint8_t* data, size_t size, const PpmdSettings& settings,
                                PpmdEncoderState* solidStateOrNull,
                                PpmdEncodeStats* stats = nullptr);
