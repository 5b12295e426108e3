// The packer's image and sound predictors against the module: forward transforms undone
// by the native routines on hand-made blocks, the layouts read from bitmap and WAVE
// headers, and whole generated files through the packer's choice, its LZ encoder and the
// module's LZ decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "decompression/filter_vm.hpp"
#include "decompression/standard_filters.hpp"
#include "quzpack/filter_transforms.hpp"
#include "quzpack/lz_encoder.hpp"
#include "quzpack/media_layout.hpp"
#include "quzpack/predictor_transforms.hpp"
#include "unit/decompression/lz_test_support.hpp"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v);
    Put16(b, at + 2, v >> 16);
}

// Smooth colours with a little noise, bytes of padding that are not zero.
Bytes Gradient(uint32_t rowBytes, uint32_t rows, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes pixels(size_t(rowBytes) * rows);
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < rowBytes; ++x)
            pixels[size_t(y) * rowBytes + x] =
                uint8_t((x % 3) * 60 + x / 3 * 2 + y * 3 + random() % 4);
    return pixels;
}

// Columns of unrelated colours that change slowly downwards: the left neighbour says
// nothing, the upper one nearly everything.
Bytes Columns(uint32_t rowBytes, uint32_t rows) {
    std::mt19937 random(5);
    Bytes column(rowBytes);
    for (uint8_t& b : column) b = uint8_t(random());
    Bytes pixels(size_t(rowBytes) * rows);
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < rowBytes; ++x)
            pixels[size_t(y) * rowBytes + x] = uint8_t(column[x] + y / 4 + random() % 2);
    return pixels;
}

// A 24-bit (or 32-bit) bitmap; a negative height stores the rows top-down.
Bytes Bitmap(int32_t width, int32_t height, uint32_t bits = 24, uint32_t seed = 1,
             bool columns = false) {
    const uint32_t rowBytes = (uint32_t(width) * bits + 31) / 32 * 4;
    const uint32_t rows = uint32_t(height < 0 ? -height : height);
    Bytes file(54, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 10, 54);
    Put32(file, 14, 40);
    Put32(file, 18, uint32_t(width));
    Put32(file, 22, uint32_t(height));
    Put16(file, 26, 1);
    Put16(file, 28, bits);
    const Bytes pixels = columns ? Columns(rowBytes, rows) : Gradient(rowBytes, rows, seed);
    file.insert(file.end(), pixels.begin(), pixels.end());
    Put32(file, 2, uint32_t(file.size()));
    return file;
}

// Samples of a sine mixed with noise, `bits` 8 or 16, interleaved channels.
Bytes Samples(uint32_t frames, uint32_t channels, uint32_t bits, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes out;
    for (uint32_t i = 0; i < frames; ++i)
        for (uint32_t ch = 0; ch < channels; ++ch) {
            const double s = std::sin(i / (20.0 + 7 * ch)) * 0.6 + (random() % 100) / 2000.0;
            if (bits == 8) {
                out.push_back(uint8_t(128 + int(s * 127)));
            } else {
                const uint32_t v = uint32_t(int32_t(s * 32767));
                out.push_back(uint8_t(v));
                out.push_back(uint8_t(v >> 8));
            }
        }
    return out;
}

// A WAVE file: fmt (format tag given), an odd-sized chunk before the data, the frames.
Bytes Wave(uint32_t frames, uint32_t channels, uint32_t bits, uint32_t format = 1) {
    Bytes file(12 + 24, 0);
    std::copy_n("RIFF", 4, file.begin());
    std::copy_n("WAVEfmt ", 8, file.begin() + 8);
    Put32(file, 16, 16);
    Put16(file, 20, format);
    Put16(file, 22, channels);
    Put32(file, 24, 44100);
    Put32(file, 28, 44100 * channels * bits / 8);
    Put16(file, 32, channels * bits / 8);
    Put16(file, 34, bits);
    const uint8_t note[] = {'n', 'o', 't', 'e', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    file.insert(file.end(), std::begin(note), std::end(note));
    const Bytes samples = Samples(frames, channels, bits, channels + bits);
    const uint8_t data[] = {'d', 'a', 't', 'a', 0, 0, 0, 0};
    file.insert(file.end(), std::begin(data), std::end(data));
    Put32(file, file.size() - 4, uint32_t(samples.size()));
    file.insert(file.end(), samples.begin(), samples.end());
    Put32(file, 4, uint32_t(file.size() - 8));
    return file;
}

// The routine's output for an encoded block, in a memory whose output area holds
// leftovers: the encoder may not count on what is there.
Bytes DecodeRgb(const Bytes& encoded, uint32_t rowBytes, uint32_t green) {
    Bytes memory(kVmMemoryAllocation, 0xA5);
    std::copy(encoded.begin(), encoded.end(), memory.begin());
    const int32_t n = int32_t(encoded.size());
    RunRgbFilter(memory.data(), n, int32_t(rowBytes), int32_t(green));
    return Bytes(memory.begin() + n, memory.begin() + 2 * n);
}

Bytes DecodeAudio(const Bytes& encoded, uint32_t channels) {
    Bytes memory(kVmMemoryAllocation, 0x5A);
    std::copy(encoded.begin(), encoded.end(), memory.begin());
    const int32_t n = int32_t(encoded.size());
    RunAudioFilter(memory.data(), n, int32_t(channels));
    return Bytes(memory.begin() + n, memory.begin() + 2 * n);
}

TEST(RgbPredictor, ForwardUndoneByTheRoutine) {
    const struct {
        const char* name;
        uint32_t n, rowBytes, green;
    } cases[] = {
        {"one byte", 1, 6, 0},
        {"two bytes", 2, 6, 0},
        {"one pixel row", 3, 6, 0},
        {"narrowest rows, odd length", 301, 6, 0},
        {"rows of 5 pixels, tail of 2 bytes", 15 * 20 + 2, 18, 0},
        {"rows of 7 pixels, green from byte 1", 21 * 9, 24, 1},
        {"green from byte 2", 21 * 9 + 1, 24, 2},
        {"green left alone", 21 * 9, 24, 21 * 9},
        {"rows longer than the block", 100, 303, 0},
        {"largest block", uint32_t(kCopyingFilterLimit - 1), 3 * 1001, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes original = Gradient(c.rowBytes - 3, c.n / (c.rowBytes - 3) + 1, c.n);
        const Bytes block(original.begin(), original.begin() + c.n);
        Bytes encoded(c.n);
        ASSERT_TRUE(ForwardRgb(block.data(), c.n, c.rowBytes, c.green, encoded.data()));
        EXPECT_EQ(DecodeRgb(encoded, c.rowBytes, c.green), block);
    }
}

// The routine reads its upper neighbours from its own output; at a distance that is not
// a whole number of pixels (or none) they are bytes it has not written yet, so its
// output depends on what the memory held: the encoder refuses such rows.
TEST(RgbPredictor, RowsTheRoutineCannotPredictAreRefused) {
    const Bytes block = Gradient(30, 4, 7);
    Bytes encoded(block.size());
    for (uint32_t rowBytes : {0u, 3u, 4u, 5u, 31u, 32u}) {
        EXPECT_FALSE(ForwardRgb(block.data(), uint32_t(block.size()), rowBytes, 0, encoded.data()))
            << rowBytes;
    }
    Bytes zeros(kVmMemoryAllocation, 0), leftovers(kVmMemoryAllocation);
    std::mt19937 random(9);
    for (uint8_t& b : leftovers) b = uint8_t(random());
    std::copy(block.begin(), block.end(), zeros.begin());
    std::copy(block.begin(), block.end(), leftovers.begin());
    RunRgbFilter(zeros.data(), int32_t(block.size()), 31, 0);
    RunRgbFilter(leftovers.data(), int32_t(block.size()), 31, 0);
    EXPECT_FALSE(std::equal(zeros.begin() + block.size(), zeros.begin() + 2 * block.size(),
                            leftovers.begin() + block.size()));
}

TEST(AudioPredictor, ForwardUndoneByTheRoutine) {
    std::mt19937 random(3);
    Bytes noise(5000);
    for (uint8_t& b : noise) b = uint8_t(random());
    Bytes ramp(40000);  // steep steady slopes: the weights run to their limits
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = uint8_t(i * 7 + (i / 300) * (i % 5));
    Bytes cutFrame = Samples(1000, 2, 16, 3);
    cutFrame.resize(cutFrame.size() - 3);
    const struct {
        const char* name;
        Bytes block;
        uint32_t channels;
    } cases[] = {
        {"one byte", {0x80}, 1},
        {"fewer bytes than channels", {1, 2, 3}, 4},
        {"mono 8-bit", Samples(3001, 1, 8, 1), 1},
        {"stereo 8-bit", Samples(1500, 2, 8, 2), 2},
        {"stereo 16-bit, a frame cut short", cutFrame, 4},
        {"noise", noise, 3},
        {"steep ramps", ramp, 1},
        {"largest block", Samples((kCopyingFilterLimit - 1) / 2, 1, 16, 4), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes encoded(c.block.size());
        ForwardAudio(c.block.data(), uint32_t(c.block.size()), c.channels, encoded.data());
        EXPECT_EQ(DecodeAudio(encoded, c.channels), c.block);
    }
}

TEST(AudioPredictor, SilenceStaysSilence) {
    for (uint32_t channels : {1u, 2u}) {
        const Bytes zeros(4096, 0);
        Bytes encoded(zeros.size(), 0xEE);
        ForwardAudio(zeros.data(), uint32_t(zeros.size()), channels, encoded.data());
        EXPECT_EQ(encoded, zeros) << channels;
        EXPECT_EQ(DecodeAudio(encoded, channels), zeros) << channels;
    }
}

TEST(MediaLayout, BitmapsByTheirHeader) {
    ImageLayout image;
    ASSERT_TRUE(FindBitmapLayout(Bitmap(5, 3).data(), Bitmap(5, 3).size(), &image));
    EXPECT_EQ(image.pixelOffset, 54u);
    EXPECT_EQ(image.rowBytes, 16u);  // 15 bytes of pixels, 1 of padding
    EXPECT_EQ(image.rows, 3u);
    EXPECT_EQ(image.pixelBytes, 3u);
    const Bytes topDown = Bitmap(4, -6, 32);
    ASSERT_TRUE(FindBitmapLayout(topDown.data(), topDown.size(), &image));
    EXPECT_EQ(image.rows, 6u);
    EXPECT_EQ(image.pixelBytes, 4u);

    const struct {
        const char* name;
        size_t at;
        uint32_t value;  // 16-bit field when at is 26 or 28, else 32-bit
    } broken[] = {
        {"compressed", 30, 1},           {"16 bits per pixel", 28, 16},
        {"two planes", 26, 2},           {"no width", 18, 0},
        {"short info header", 14, 12},   {"rows past the end", 22, 4},
        {"pixels past the end", 10, 60},
    };
    for (const auto& b : broken) {
        Bytes file = Bitmap(5, 3);
        if (b.at == 26 || b.at == 28)
            Put16(file, b.at, b.value);
        else
            Put32(file, b.at, b.value);
        EXPECT_FALSE(FindBitmapLayout(file.data(), file.size(), &image)) << b.name;
    }
}

TEST(MediaLayout, PcmSoundsByTheirChunks) {
    const Bytes file = Wave(100, 2, 16);
    SoundLayout sound;
    ASSERT_TRUE(FindWaveLayout(file.data(), file.size(), &sound));
    EXPECT_EQ(sound.dataOffset, 12u + 24 + 12 + 8);  // past the padded odd-sized chunk
    EXPECT_EQ(sound.dataLength, 400u);
    EXPECT_EQ(sound.frameBytes, 4u);
    EXPECT_EQ(sound.sampleBits, 16u);
    // The data chunk may claim more than the file holds: whole frames inside it count.
    const Bytes cut(file.begin(), file.end() - 3);
    ASSERT_TRUE(FindWaveLayout(cut.data(), cut.size(), &sound));
    EXPECT_EQ(sound.dataLength, 396u);

    Bytes floats = Wave(100, 1, 16, 3);
    EXPECT_FALSE(FindWaveLayout(floats.data(), floats.size(), &sound));
    Bytes frame = Wave(100, 2, 16);
    Put16(frame, 32, 3);  // frame size that does not match channels and bits
    EXPECT_FALSE(FindWaveLayout(frame.data(), frame.size(), &sound));
    Bytes noFormat = Wave(100, 1, 8);
    std::copy_n("junk", 4, noFormat.begin() + 12);  // the data chunk comes without a format
    EXPECT_FALSE(FindWaveLayout(noFormat.data(), noFormat.size(), &sound));
}

// Packs a file under a mode with the packer's LZ encoder and decodes it with the module.
Bytes PackAndUnpack(const Bytes& original, FilterMode mode, FilterChoice* choice) {
    *choice = ChooseFilter(original.data(), original.size(), mode, 0);
    Bytes data = original;
    std::vector<FilterBlock> blocks;
    EXPECT_TRUE(ApplyFilter(data, *choice, &blocks));
    LzEncoderOptions options;
    options.level = 1;
    options.filterBlocks = &blocks;
    const Bytes packed = EncodeLz(data.data(), data.size(), options, nullptr);
    lztest::DecoderRig rig;
    return rig.Decode(packed, int64_t(original.size())).output;
}

TEST(PredictorChoice, ImagesAndSoundsRoundTripThroughTheDecoder) {
    const struct {
        const char* name;
        Bytes file;
        FilterMode mode;
        uint32_t expectKind;
    } cases[] = {
        // 400 x 3 bytes a row: whole pixels; blocks hold 102 rows, the last fewer.
        {"image, auto", Bitmap(400, 250, 24, 1, true), FilterMode::Auto, RgbImage},
        {"image, forced", Bitmap(400, 250), FilterMode::Rgb, RgbImage},
        {"image, rows padded by 1 byte, forced", Bitmap(401, 120), FilterMode::Rgb, RgbImage},
        {"image, rows padded by 2 bytes, top-down, forced", Bitmap(402, -90), FilterMode::Rgb,
         RgbImage},
        {"32-bit image: no image predictor", Bitmap(40, 40, 32), FilterMode::Rgb, 0},
        {"sound, mono 16-bit, auto", Wave(150000, 1, 16), FilterMode::Auto, AudioPredict},
        {"sound, stereo 8-bit, forced", Wave(70001, 2, 8), FilterMode::Audio, AudioPredict},
        {"sound under rgb: none", Wave(7000, 2, 8), FilterMode::Rgb, 0},
        {"image under audio: none", Bitmap(40, 40), FilterMode::Audio, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FilterChoice choice;
        EXPECT_EQ(PackAndUnpack(c.file, c.mode, &choice), c.file);
        EXPECT_EQ(choice.kind, c.expectKind);
    }
}

// Records of unknown layout: the automatic choice finds the record width whose delta
// packs best, and leaves data alone where no delta helps.
TEST(DeltaChoice, RecordWidthOfUnknownDataIsFound) {
    std::mt19937 rng(11);
    // Each byte of a record walks on in small random steps of its own; neighbouring
    // bytes are unrelated.
    auto records = [&](uint32_t width) {
        Bytes data;
        std::vector<uint8_t> lanes(width);
        for (uint32_t lane = 0; lane < width; ++lane) lanes[lane] = uint8_t(lane * 77);
        while (data.size() < 300000)
            for (uint32_t lane = 0; lane < width; ++lane) {
                lanes[lane] = uint8_t(lanes[lane] + 2 * lane + 1 + rng() % 3);
                data.push_back(lanes[lane]);
            }
        return data;
    };
    Bytes noise(300000);
    for (uint8_t& b : noise) b = uint8_t(rng());
    const struct {
        const char* name;
        Bytes file;
        uint32_t kind;
        uint32_t channels;
    } cases[] = {
        {"1-byte records", records(1), ByteDelta, 1},
        {"2-byte records", records(2), ByteDelta, 2},
        {"3-byte records", records(3), ByteDelta, 3},
        {"4-byte records", records(4), ByteDelta, 4},
        {"random bytes", noise, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FilterChoice choice = ChooseFilter(c.file.data(), c.file.size(), FilterMode::Auto, 0);
        EXPECT_EQ(choice.kind, c.kind);
        if (c.kind != 0) EXPECT_EQ(choice.channels, c.channels);
    }
}

TEST(PredictorChoice, ImageBlocksHoldWholeRowsOfThePixels) {
    const Bytes file = Bitmap(401, 130);  // rows of 1204 bytes
    FilterChoice choice = ChooseFilter(file.data(), file.size(), FilterMode::Rgb, 0);
    EXPECT_EQ(choice.rowBytes, 1203u + 3);  // the nearest whole number of pixels
    EXPECT_FALSE(choice.green);
    Bytes data = file;
    std::vector<FilterBlock> blocks;
    ASSERT_TRUE(ApplyFilter(data, choice, &blocks));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].fileOffset, 54u);
    EXPECT_EQ(blocks[0].length, 102u * 1204);
    EXPECT_EQ(blocks[1].fileOffset, 54u + 102 * 1204);
    EXPECT_EQ(blocks[1].length, 28u * 1204);
    EXPECT_EQ(blocks[1].r1, blocks[1].length);  // no green step
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 54, data.begin()));
}

TEST(PredictorChoice, ModeNames) {
    FilterMode mode;
    uint32_t channels;
    EXPECT_TRUE(ParseFilterMode("rgb", &mode, &channels));
    EXPECT_EQ(mode, FilterMode::Rgb);
    EXPECT_TRUE(ParseFilterMode("audio", &mode, &channels));
    EXPECT_EQ(mode, FilterMode::Audio);
    for (const char* bad : {"rgb:3", "audio:2", "RGB"})
        EXPECT_FALSE(ParseFilterMode(bad, &mode, &channels)) << bad;
}

}  // namespace
