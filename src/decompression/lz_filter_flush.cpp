// Handing the window on, with the blocks that waiting filter invocations claim run
// through their programs first.
//
// Waiting invocations are visited in list order. One whose block begins in the data
// waiting to be handed on gets the bytes before its block written plainly; when its
// block is complete it is copied to the machine's memory (in two pieces across the
// window's wrap), run, and its output handed on in place of the block. Invocations
// right after it on the same block, whose length equals the current output size, run on
// that output in turn (chained filters). A block not yet complete stops the flush there:
// the rest stays in the window until the next one.
//
// Filter output goes through EmitBytes like plain output, so a file never gets more than
// its declared size, whatever size a program reports; writtenSize still counts the
// whole output, which stops decoding once it passes the size.
#include "decompression/lz_decoder.hpp"

void LzDecoder::FlushWindow() {
    FilterVm& vm = filterSet.vm;
    GrowArray<FilterEntry*>& pending = filterSet.pendingFilters;
    uint32_t start = flushedPos;
    uint32_t size = (decodePos - start) & kWindowMask;
    for (int32_t i = 0; i < pending.count; ++i) {
        FilterEntry* entry = pending[i];
        if (entry == nullptr) continue;
        if (entry->nextWindow) {
            entry->nextWindow = false;
            continue;
        }
        const uint32_t blockStart = entry->blockStart;
        const uint32_t blockLength = entry->blockLength;
        if (((blockStart - start) & kWindowMask) >= size) continue;
        if (start != blockStart) {
            WriteWindowRange(start, blockStart);
            start = blockStart;
            size = (decodePos - start) & kWindowMask;
        }
        if (blockLength > size) {
            for (int32_t j = i; j < pending.count; ++j)
                if (pending[j] != nullptr) pending[j]->nextWindow = false;
            flushedPos = start;
            return;
        }
        const uint32_t blockEnd = (blockStart + blockLength) & kWindowMask;
        if (blockStart < blockEnd || blockEnd == 0) {
            vm.SetMemory(0, window + blockStart, blockLength);
        } else {
            const uint32_t firstPart = kWindowSize - blockStart;
            vm.SetMemory(0, window + blockStart, firstPart);
            vm.SetMemory(firstPart, window, blockEnd);
        }
        vm.ExecuteProgram(&entry->program, uint64_t(writtenSize));
        uint32_t outputPosition = entry->program.outputPosition;
        uint32_t outputSize = entry->program.outputSize;
        DestroyFilterEntry(entry);
        pending[i] = nullptr;

        while (i + 1 < pending.count) {
            FilterEntry* next = pending[i + 1];
            if (next == nullptr || next->blockStart != blockStart ||
                next->blockLength != outputSize || next->nextWindow)
                break;
            vm.SetMemory(0, vm.memory + outputPosition, outputSize);
            vm.ExecuteProgram(&next->program, uint64_t(writtenSize));
            outputPosition = next->program.outputPosition;
            outputSize = next->program.outputSize;
            DestroyFilterEntry(next);
            pending[i + 1] = nullptr;
            ++i;
        }
        EmitBytes(vm.memory + outputPosition, outputSize);
        start = blockEnd;
        size = (decodePos - start) & kWindowMask;
    }
    WriteWindowRange(start, decodePos);
    flushedPos = decodePos;
}
