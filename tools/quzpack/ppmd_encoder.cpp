#include "ppmd_encoder.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "decompression/ppm_model.hpp"
#include "decompression/ppm_model_coding.hpp"
#include "pack_error.hpp"

namespace {

// Runs shorter than this are left to the model, which codes them cheaply anyway.
const uint32_t kMinRun = 16;
const uint32_t kMaxRun = 259;
// The escape value of a stream that does not name one.
const uint8_t kDefaultEscape = 2;

}  // namespace

bool IsPpmdOrder(int order) {
    if (order >= 2 && order <= 16) return true;
    return order > 16 && order <= kPpmMaxOrder && (order - 16) % 3 == 0;
}

uint8_t PpmdOrderBits(int order) {
    return uint8_t(order <= 16 ? order - 1 : (order - 16) / 3 + 15);
}

PpmdBlockWriter::PpmdBlockWriter() : model_(new PpmModel) {}
PpmdBlockWriter::~PpmdBlockWriter() { delete model_; }

uint32_t PpmdBlockWriter::Restarts() const { return model_->restarts; }
bool PpmdBlockWriter::HasModel() const { return model_->Exists(); }

void PpmdBlockWriter::StartCoder(std::vector<uint8_t>& out) {
    coder_.reset(new PpmRangeEncoder(out));
}

void PpmdBlockWriter::StartNewModel(std::vector<uint8_t>& out, int order, uint32_t megabytes,
                                    int escape) {
    if (!IsPpmdOrder(order))
        throw PackError("PPMd order " + std::to_string(order) + " cannot be stored");
    if (megabytes < 1 || megabytes > 256) throw PackError("PPMd memory must be 1 to 256 MiB");
    out.push_back(uint8_t(0x80 | 0x20 | (escape >= 0 ? 0x40 : 0) | PpmdOrderBits(order)));
    out.push_back(uint8_t(megabytes - 1));
    if (escape >= 0) {
        out.push_back(uint8_t(escape));
        escape_ = uint8_t(escape);
    }
    if (!model_->Start(order, megabytes)) throw PackError("not enough memory for the PPMd model");
    StartCoder(out);
}

void PpmdBlockWriter::StartContinued(std::vector<uint8_t>& out, int escape) {
    if (!model_->Exists()) throw PackError("no PPMd model to continue");
    out.push_back(uint8_t(0x80 | (escape >= 0 ? 0x40 : 0)));
    if (escape >= 0) {
        out.push_back(uint8_t(escape));
        escape_ = uint8_t(escape);
    }
    StartCoder(out);
}

void PpmdBlockWriter::Byte(uint8_t symbol) {
    coder_->SetTarget(symbol);
    if (model_->CodeByte(*coder_) != symbol) throw PackError("the PPMd model failed");
}

void PpmdBlockWriter::Literal(uint8_t symbol) {
    Byte(symbol);
    if (symbol == escape_) Byte(1);
}

void PpmdBlockWriter::Escape(uint8_t code) {
    Byte(escape_);
    Byte(code);
}

void PpmdBlockWriter::Run(uint32_t length) {
    Escape(5);
    Byte(uint8_t(length - 4));
}

void PpmdBlockWriter::Match(uint32_t length, uint32_t distance) {
    Escape(4);
    const uint32_t coded = distance - 2;
    Byte(uint8_t(coded >> 16));
    Byte(uint8_t(coded >> 8));
    Byte(uint8_t(coded));
    Byte(uint8_t(length - 32));
}

void PpmdBlockWriter::Finish() {
    coder_->Flush();
    coder_.reset();
}

PpmdEncoderState::PpmdEncoderState() = default;
PpmdEncoderState::~PpmdEncoderState() = default;
void PpmdEncoderState::Reset() { started_ = false; }

namespace {

// The least frequent byte, when it is rarer than the default escape value: every data
// byte equal to the escape value costs a second model byte.
int ChooseEscape(const uint8_t* data, size_t size) {
    size_t counts[256] = {};
    for (size_t i = 0; i < size; ++i) counts[data[i]]++;
    int best = kDefaultEscape;
    for (int b = 0; b < 256; ++b)
        if (counts[b] < counts[best]) best = b;
    return best == kDefaultEscape ? -1 : best;
}

// Long repeats inside the window (the same licence text, the same header block): the
// model forgets them at every restart, a match does not. Positions are found by a hash of
// their next kProbe bytes; only repeats of kMinMatch bytes or more are taken.
class LongMatchFinder {
public:
    static const uint32_t kProbe = 32;
    static const uint32_t kMinMatch = 96;
    static const uint32_t kMaxMatch = 287;
    static const uint32_t kMaxDistance = (1u << 22) - 1;  // the decoder's window

    // One slot per input position up to 4 Mi slots (the window), at least 1 Ki.
    LongMatchFinder(const uint8_t* data, size_t size) : data_(data), size_(size), bits_(10) {
        while (bits_ < 22 && (size_t(1) << bits_) < size) ++bits_;
        head_.assign(size_t(1) << bits_, 0);
    }

    // Length (kMinMatch..kMaxMatch) and distance of a repeat starting at pos, or 0.
    uint32_t Find(size_t pos, uint32_t* distance) const {
        if (pos + kMinMatch > size_) return 0;
        const uint32_t candidate = head_[Hash(pos)];
        if (candidate == 0) return 0;
        const size_t from = candidate - 1;
        if (pos - from > kMaxDistance || pos - from < 2) return 0;
        const size_t limit = std::min<size_t>(kMaxMatch, size_ - pos);
        size_t length = 0;
        while (length < limit && data_[from + length] == data_[pos + length]) ++length;
        if (length < kMinMatch) return 0;
        *distance = uint32_t(pos - from);
        return uint32_t(length);
    }

    // Enters positions pos .. pos + count - 1.
    void Skip(size_t pos, size_t count) {
        for (size_t p = pos; p < pos + count && p + kProbe <= size_; ++p)
            head_[Hash(p)] = uint32_t(p + 1);
    }

private:
    uint32_t Hash(size_t pos) const {
        uint64_t h = 0;
        for (uint32_t k = 0; k < kProbe; k += 8) {
            uint64_t word;
            std::memcpy(&word, data_ + pos + k, 8);
            h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        }
        return uint32_t(h >> (64 - bits_));
    }

    const uint8_t* data_;
    size_t size_;
    uint32_t bits_;
    std::vector<uint32_t> head_;
};

// A heap large enough that a file of this size never fills it, within the limit.
uint32_t HeapFor(size_t size, uint32_t limit) {
    const uint64_t wanted = (uint64_t(size) * 16 >> 20) + 1;
    return wanted < limit ? uint32_t(wanted) : limit;
}

}  // namespace

std::vector<uint8_t> EncodePpmd(const uint8_t* data, size_t size, const PpmdSettings& settings,
                                PpmdEncoderState* solidStateOrNull, PpmdEncodeStats* stats) {
    std::unique_ptr<PpmdEncoderState> own;
    PpmdEncoderState* state = solidStateOrNull;
    if (state == nullptr) {
        own.reset(new PpmdEncoderState);
        state = own.get();
    }
    std::vector<uint8_t> out;
    PpmdBlockWriter& w = state->writer;
    uint32_t megabytes = 0;
    if (!state->started_) {
        // A stream that may go on with more files takes the whole limit.
        megabytes =
            solidStateOrNull != nullptr ? settings.megabytes : HeapFor(size, settings.megabytes);
        w.StartNewModel(out, settings.order, megabytes, ChooseEscape(data, size));
        state->started_ = true;
    } else {
        w.StartContinued(out);
    }
    const uint32_t restartsBefore = w.Restarts();
    LongMatchFinder finder(data, size);
    size_t i = 0;
    while (i < size) {
        uint32_t distance = 0;
        const uint32_t length = settings.longMatches ? finder.Find(i, &distance) : 0;
        if (length != 0) {
            w.Match(length, distance);
            finder.Skip(i, length);
            i += length;
            continue;
        }
        finder.Skip(i, 1);
        const uint8_t b = data[i];
        w.Literal(b);
        ++i;
        size_t run = 0;
        while (i + run < size && run < kMaxRun && data[i + run] == b) ++run;
        if (run >= kMinRun) {
            w.Run(uint32_t(run));
            i += run;
        }
    }
    w.Escape(2);
    w.Finish();
    if (stats != nullptr) {
        stats->restarts += w.Restarts() - restartsBefore;
        if (megabytes > stats->megabytes) stats->megabytes = megabytes;
    }
    return out;
}
