// Filter benchmark: MB/s of each native standard filter and of the filter machine
// interpreting the genuine x86 program, next to memcpy of the same block (the physical
// limit); then LZ decoding of x86 code packed with and without the x86 filter.
//
//   bench_filters [x86 file]      default: build/corpus/binary.bin, else /usr/bin/bash
// (binary.bin concatenates libraries, some of them twice: the filter, which makes call
// targets absolute in the file, turns such copies different and packs them worse; a
// program on its own, such as /usr/bin/bash, shows the usual gain.)
// Environment: BENCH_RUNS (repetitions, best time kept; default 5).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "decompression/filter_vm.hpp"
#include "decompression/standard_filters.hpp"
#include "lz_memory_decode.hpp"
#include "quzpack/filter_programs.hpp"
#include "quzpack/filter_transforms.hpp"
#include "quzpack/lz_encoder.hpp"

namespace {

// Runs a prepared program on `block` `reps` times through ExecuteProgram.
void RunProgram(FilterVm& vm, VmProgram& program, const Bytes& block, uint32_t r0, int reps) {
    // Before each repetition it rebuilds the initial registers and global data, so every execution
    // starts from the same state. The block is also copied into machine memory inside the loop, so
    // that copy counts in the timing.
    for (int i = 0; i < reps; ++i) {
        for (uint32_t& r : program.initRegisters) r = 0;
        // r0 comes from the caller; register 3 holds kVmGlobalAddress and register 4 holds the
        // block length.
        program.initRegisters[0] = r0;
        program.initRegisters[3] = kVmGlobalAddress;
        program.initRegisters[4] = uint32_t(block.size());
        // The global area is emptied, grown to kVmFixedGlobalSize, zeroed, and then given the
        // block length as 4 bytes at kVmGlobalBlockLength.
        program.globalData.Reset();
        program.globalData.Add(int32_t(kVmFixedGlobalSize));
        std::memset(program.globalData.data, 0, kVmFixedGlobalSize);
        const uint32_t n = uint32_t(block.size());
        std::memcpy(program.globalData.data + kVmGlobalBlockLength, &n, 4);
        vm.SetMemory(0, block.data(), n);
        vm.ExecuteProgram(&program, 0);
    }
}

// The pipe, the decoder and its window are set up once, outside the timing. exactOut compares the
// output of the last run with original.
double DecodeSeconds(const Bytes& packed, size_t size, int runs, bool* exactOut,
                     const Bytes& original) {
    Bytes output(size);
    DataPipe pipe;
    LzDecoder decoder(&pipe);
    decoder.InitWindow();
    const double seconds =
        BestWallSeconds(runs, [&] { DecodeLzInMemory(pipe, decoder, packed, output); });
    *exactOut = output == original;
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = argc > 1 ? argv[1] : "build/corpus/binary.bin";
    Bytes code = ReadFile(path);
    // 0x40000 bytes (256 KiB) covers the largest block taken below, 0x3BFFF bytes. A smaller file
    // falls back to /usr/bin/bash, and a file still too small stops the program.
    if (code.size() < 0x40000) {
        path = "/usr/bin/bash";
        code = ReadFile(path);
    }
    if (code.size() < 0x40000) {
        std::fprintf(stderr, "need an x86 file of at least 256 KiB\n");
        return 1;
    }
    const int runs = Runs(5);
    // Each timed run repeats a filter 50 times, and report multiplies the block size by reps to
    // match.
    const int reps = 50;
    std::printf("filters on blocks of %s\n", path.c_str());

    // ---- native filters and memcpy on the same block
    const Bytes x86Block(code.begin(), code.begin() + 0x3BFFF);
    // The x86 filters and the first memcpy use a 0x3BFFF-byte block; the other filters use 0x1DFFF
    // bytes, each with its own memcpy line for comparison.
    const Bytes copyBlock(code.begin(), code.begin() + 0x1DFFF);
    // Both buffers have the machine's memory size, so each block and the one-byte offset copy
    // below fit.
    std::vector<uint8_t> memory(kVmMemoryAllocation);
    std::vector<uint8_t> target(kVmMemoryAllocation);
    auto report = [&](const char* name, size_t bytes, double seconds) {
        std::printf("  %-28s %8.0f MB/s\n", name, MBpsOrInfinity(double(bytes) * reps, seconds));
    };
    std::memcpy(memory.data(), x86Block.data(), x86Block.size());
    report("memcpy (0x3BFFF bytes)", x86Block.size(), BestWallSeconds(runs, [&] {
               for (int i = 0; i < reps; ++i) {
                   // (i & 1) switches the source between offsets 0 and 1, so the copies alternate
                   // in alignment instead of repeating one identical copy.
                   std::memcpy(target.data(), memory.data() + (i & 1), x86Block.size());
                   // An empty asm that takes the target and clobbers memory keeps the compiler
                   // from removing copies whose result is never read.
                   asm volatile("" : : "r"(target.data()) : "memory");
               }
           }));
    report("X86Call", x86Block.size(), BestWallSeconds(runs, [&] {
               for (int i = 0; i < reps; ++i)
                   RunX86Filter(memory.data(), int32_t(x86Block.size()), 0, false);
           }));
    report("X86CallJump", x86Block.size(), BestWallSeconds(runs, [&] {
               for (int i = 0; i < reps; ++i)
                   RunX86Filter(memory.data(), int32_t(x86Block.size()), 0, true);
           }));
    report("ItaniumBranch", x86Block.size(), BestWallSeconds(runs, [&] {
               for (int i = 0; i < reps; ++i)
                   RunItaniumFilter(memory.data(), int32_t(x86Block.size()), 0);
           }));
    // Loads the smaller block into the same buffer for the remaining filters.
    std::memcpy(memory.data(), copyBlock.data(), copyBlock.size());
    report("memcpy (0x1DFFF bytes)", copyBlock.size(), BestWallSeconds(runs, [&] {
               for (int i = 0; i < reps; ++i) {
                   std::memcpy(target.data(), memory.data() + (i & 1), copyBlock.size());
                   asm volatile("" : : "r"(target.data()) : "memory");
               }
           }));
    report("ByteDelta (4 channels)", copyBlock.size(), BestWallSeconds(runs, [&] {
               for (int i = 0; i < reps; ++i)
                   RunByteDeltaFilter(memory.data(), int32_t(copyBlock.size()), 4);
           }));
    report("RgbImage (row 3000)", copyBlock.size(), BestWallSeconds(runs, [&] {
               for (int i = 0; i < reps; ++i)
                   RunRgbFilter(memory.data(), int32_t(copyBlock.size()), 3000, 1);
           }));
    report("AudioPredict (2 channels)", copyBlock.size(), BestWallSeconds(runs, [&] {
               for (int i = 0; i < reps; ++i)
                   RunAudioFilter(memory.data(), int32_t(copyBlock.size()), 2);
           }));
    report("CaseRestore", copyBlock.size(), BestWallSeconds(runs, [&] {
               for (int i = 0; i < reps; ++i)
                   RunCaseRestoreFilter(memory.data(), int32_t(copyBlock.size()));
           }));

    // ---- the machine: native command (recognised code) and the genuine program interpreted
    FilterVm vm;
    // The same block is run through two prepared programs: one built from StandardProgramCode and
    // one from the full x86 program the packer emits.
    vm.EnsureMemory();
    VmProgram native, interpreted;
    const Bytes fitted = filterprograms::StandardProgramCode(X86CallJump);
    vm.PrepareProgram(fitted.data(), uint32_t(fitted.size()), &native);
    const Bytes genuine = filterprograms::X86Program(true).Finish();
    vm.PrepareProgram(genuine.data(), uint32_t(genuine.size()), &interpreted);
    // Only 5 repetitions here, against 50 for the native filters; the rate is computed with vmReps
    // to match.
    const int vmReps = 5;
    auto reportVm = [&](const char* name, VmProgram& program) {
        const double seconds =
            BestWallSeconds(runs, [&] { RunProgram(vm, program, x86Block, 0, vmReps); });
        std::printf("  %-28s %8.1f MB/s\n", name,
                    MBpsOrInfinity(double(x86Block.size()) * vmReps, seconds));
    };
    reportVm("VM: X86CallJump native", native);
    reportVm("VM: X86CallJump interpreted", interpreted);

    // ---- LZ decoding of x86 code with and without the filter
    Bytes sample(code.begin(), code.begin() + std::min<size_t>(code.size(), 8u << 20));
    LzEncoderOptions plainOptions;
    plainOptions.level = 3;
    // Both encodings use level 3, so the filter is the only difference between them.
    const Bytes plainPacked = EncodeLz(sample.data(), sample.size(), plainOptions, nullptr);
    Bytes filtered = sample;
    std::vector<FilterBlock> blocks;
    // ApplyFilter changes filtered and records each filtered range in blocks; the encoder receives
    // blocks through filterOptions.
    ApplyFilter(filtered, FilterChoice{X86CallJump, 0, true}, &blocks);  // as the packer chooses
    LzEncoderOptions filterOptions = plainOptions;
    filterOptions.filterBlocks = &blocks;
    const Bytes filterPacked = EncodeLz(filtered.data(), filtered.size(), filterOptions, nullptr);
    bool plainExact = false, filterExact = false;
    // Both decodes are checked against the unfiltered sample, so the filtered stream passes only
    // when decoding undoes the filter.
    const double plainSeconds =
        DecodeSeconds(plainPacked, sample.size(), runs, &plainExact, sample);
    const double filterSeconds =
        DecodeSeconds(filterPacked, sample.size(), runs, &filterExact, sample);
    std::printf("LZ decode of %zu bytes of x86 code (level 3)\n", sample.size());
    std::printf("  %-28s %8.1f MB/s  packed %zu%s\n", "without filter",
                MBpsOrInfinity(double(sample.size()), plainSeconds), plainPacked.size(),
                plainExact ? "" : "  OUTPUT DIFFERS");
    std::printf("  %-28s %8.1f MB/s  packed %zu%s\n", "with x86 filter",
                MBpsOrInfinity(double(sample.size()), filterSeconds), filterPacked.size(),
                filterExact ? "" : "  OUTPUT DIFFERS");
    // Relative change against the plain case; for example, 0.11 s against 0.10 s prints +10.0%.
    std::printf("  filter decode time %+.1f%%, size %+.2f%%\n",
                (filterSeconds / plainSeconds - 1) * 100,
                (double(filterPacked.size()) / double(plainPacked.size()) - 1) * 100);
    // The filters' own share: copying each block into the machine and running it.
    const double filterOnly = BestWallSeconds(runs, [&] {
        // For each recorded block, copies its bytes from filtered into machine memory and runs the
        // x86 filter with the block's file offset. The block's kind decides whether jumps are
        // included.
        for (const FilterBlock& b : blocks) {
            vm.SetMemory(0, filtered.data() + b.fileOffset, b.length);
            RunX86Filter(vm.memory, int32_t(b.length), b.fileOffset, b.kind == X86CallJump);
        }
    });
    std::printf("  filters alone (%zu blocks)  %8.1f MB/s, %.1f%% of the plain decode time\n",
                blocks.size(), MBpsOrInfinity(double(sample.size()), filterOnly),
                filterOnly / plainSeconds * 100);
    // The exit status reports only the two decode checks; the rates do not affect it.
    return plainExact && filterExact ? 0 : 1;
}
