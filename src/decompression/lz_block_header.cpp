// Block headers of the packed stream: the LZ table set (or the start of a PPMd block)
// and the end-of-block code that announces the next one.
//
// Table set layout, from a byte boundary:
//
//     bit 15  1 = PPMd block (the whole byte is the PPMd flags byte)
//     bit 14  1 = the lengths are deltas against the previous set; 0 = against zeros
//     20 x 4 bits  lengths of the length code; 15 is followed by 4 bits z:
//                  z = 0 means the length 15, otherwise z + 2 zero lengths
//     404 length-code symbols (main 299, distance 60, low distance 17, repeat length 28):
//         0..15  (symbol + previous length) mod 16
//         16/17  repeat the preceding length 3 + 3 bits / 11 + 7 bits times
//         18/19  that many zero lengths
#include "decompression/lz_decoder.hpp"

#include "foundation/strings.hpp"

bool LzDecoder::ReadCodeTables() {
    if (validEnd - kTableHeaderMargin < input.bytePos && !RefillInput()) return false;
    input.AlignToByte();
    const uint32_t flags = input.Peek16();
    if (flags & 0x8000) {
        codingMode = CodingPpm;
        return StartPpmBlock();  // reads this very byte as its flags; tables stay as they are
    }
    codingMode = CodingLz;
    lastLowDist = 0;
    lowDistRepeat = 0;
    if (!(flags & 0x4000)) MemFill(prevLengths, 0, sizeof(prevLengths));
    input.SkipBits(2);

    uint8_t codeLengths[kLengthCodeSymbols];
    for (uint32_t i = 0; i < kLengthCodeSymbols;) {
        const uint32_t length = input.ReadBits(4);
        if (length != 15) {
            codeLengths[i++] = uint8_t(length);
            continue;
        }
        const uint32_t zeros = input.ReadBits(4);
        if (zeros == 0) {
            codeLengths[i++] = 15;
            continue;
        }
        for (uint32_t n = zeros + 2; n > 0 && i < kLengthCodeSymbols; --n) codeLengths[i++] = 0;
    }
    BuildHuffmanTable(codeLengths, kLengthCodeSymbols, &lengthCodeTable);

    uint8_t lengths[kTableLengthCount];
    for (uint32_t i = 0; i < kTableLengthCount;) {
        if (validEnd - kTableLengthMargin < input.bytePos && !RefillInput()) return false;
        const uint32_t symbol = DecodeSymbol(input, lengthCodeTable);
        if (symbol < 16) {
            lengths[i] = uint8_t((symbol + prevLengths[i]) & 15);
            ++i;
        } else if (symbol < 18) {
            const uint32_t count = symbol == 16 ? 3 + input.ReadBits(3) : 11 + input.ReadBits(7);
            // A repeat with nothing before it has no meaning: refuse the table set.
            if (i == 0) return false;
            for (uint32_t n = count; n > 0 && i < kTableLengthCount; --n, ++i)
                lengths[i] = lengths[i - 1];
        } else {
            const uint32_t count = symbol == 18 ? 3 + input.ReadBits(3) : 11 + input.ReadBits(7);
            for (uint32_t n = count; n > 0 && i < kTableLengthCount; --n) lengths[i++] = 0;
        }
    }
    haveTables = true;
    if (input.bytePos > validEnd) return false;  // the lengths ran past the valid input

    BuildHuffmanTable(lengths, kMainSymbols, &mainTable);
    BuildHuffmanTable(lengths + kMainSymbols, kDistSymbols, &distTable);
    BuildHuffmanTable(lengths + kMainSymbols + kDistSymbols, kLowDistSymbols, &lowDistTable);
    BuildHuffmanTable(lengths + kMainSymbols + kDistSymbols + kLowDistSymbols, kRepLenSymbols,
                      &repLenTable);
    MemCopy(prevLengths, lengths, sizeof(prevLengths));
    return true;
}

// Code 256. Layout after the code:
//     1          a new table set follows, the file goes on
//     0 x        the file ends here; x = 1: the next file of a solid stream reads new tables
bool LzDecoder::ReadBlockEnd() {
    const uint32_t bits = input.Peek16();
    bool fileEnds;
    bool newTables;
    if (bits & 0x8000) {
        fileEnds = false;
        newTables = true;
        input.SkipBits(1);
    } else {
        fileEnds = true;
        newTables = (bits & 0x4000) != 0;
        input.SkipBits(2);
    }
    haveTables = !newTables;
    if (fileEnds) return false;
    return ReadCodeTables();
}
