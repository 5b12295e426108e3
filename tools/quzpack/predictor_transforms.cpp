// The image and sound predictors, run forward.
#include "predictor_transforms.hpp"

#include <cstdlib>
#include <vector>

bool ForwardRgb(const uint8_t* block, uint32_t n, uint32_t rowBytes, uint32_t greenOffset,
                uint8_t* out) {
    if (rowBytes < 6 || rowBytes % 3 != 0) return false;
    // What the routine's first pass produces: the middle byte of each pixel taken out of
    // its neighbours (the routine adds it back last).
    std::vector<uint8_t> y(block, block + n);
    for (int64_t i = greenOffset; i < int64_t(n) - 2; i += 3) {
        y[i] = uint8_t(y[i] - y[i + 1]);
        y[i + 2] = uint8_t(y[i + 2] - y[i + 1]);
    }
    const int64_t w = int64_t(rowBytes) - 3;
    uint32_t k = 0;
    for (uint32_t c = 0; c < 3; ++c) {
        int32_t prev = 0;
        for (int64_t i = c; i < int64_t(n); i += 3) {
            const int64_t u = i - w;
            int32_t predicted = prev;
            if (u >= 3) {
                const int32_t a = y[u];
                const int32_t b = y[u - 3];
                const int32_t p = prev + a - b;
                const int32_t pa = std::abs(p - prev), pb = std::abs(p - a), pc = std::abs(p - b);
                predicted = pa <= pb && pa <= pc ? prev : pb <= pc ? a : b;
            }
            out[k++] = uint8_t(predicted - y[i]);
            prev = y[i];
        }
    }
    return true;
}

namespace {

// One channel's adaptive predictor: three weights on the last three deltas (and their
// differences), nudged every 32 samples towards the one that would have erred least.
class AudioPredictor {
public:
    uint8_t Predict() {
        d3_ = d2_;
        d2_ = delta_ - d1_;
        d1_ = delta_;
        const uint32_t sum =
            8 * prev_ + uint32_t(k1_ * d1_) + uint32_t(k2_ * d2_) + uint32_t(k3_ * d3_);
        return uint8_t(sum >> 3);
    }

    // After Predict: `sample` is the original byte, `stored` what the stream holds.
    void Update(uint8_t sample, uint8_t stored) {
        delta_ = int32_t(int8_t(uint8_t(sample - prev_)));
        prev_ = sample;
        const int32_t v = int32_t(int8_t(stored)) * 8;
        errors_[0] += std::abs(v);
        errors_[1] += std::abs(v - d1_);
        errors_[2] += std::abs(v + d1_);
        errors_[3] += std::abs(v - d2_);
        errors_[4] += std::abs(v + d2_);
        errors_[5] += std::abs(v - d3_);
        errors_[6] += std::abs(v + d3_);
        if ((count_++ & 31) != 0) return;
        int best = 0;
        for (int j = 1; j < 7; ++j)
            if (errors_[j] < errors_[best]) best = j;
        for (int32_t& e : errors_) e = 0;
        int32_t* const weights[3] = {&k1_, &k2_, &k3_};
        if (best == 0) return;
        int32_t& k = *weights[(best - 1) / 2];
        if (best % 2 == 1) {
            if (k >= -16) --k;
        } else if (k < 16) {
            ++k;
        }
    }

private:
    uint32_t prev_ = 0;
    int32_t delta_ = 0, d1_ = 0, d2_ = 0, d3_ = 0, k1_ = 0, k2_ = 0, k3_ = 0;
    int32_t errors_[7] = {0, 0, 0, 0, 0, 0, 0};
    uint32_t count_ = 0;
};

}  // namespace

void ForwardAudio(const uint8_t* block, uint32_t n, uint32_t channels, uint8_t* out) {
    uint32_t k = 0;
    for (uint32_t ch = 0; ch < channels && ch < n; ++ch) {
        AudioPredictor predictor;
        for (uint32_t i = ch; i < n; i += channels) {
            const uint8_t stored = uint8_t(predictor.Predict() - block[i]);
            out[k++] = stored;
            predictor.Update(block[i], stored);
        }
    }
}
