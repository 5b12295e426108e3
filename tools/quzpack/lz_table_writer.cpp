/*
 * Encodes the code lengths of a table set for a block header. LengthCodeItems turns the lengths
 * into run symbols and 4-bit deltas of a 20-symbol length code. Encode builds limited Huffman
 * lengths for those symbols and counts the total bits. Best keeps whichever of the plain and delta
 * encodings is smaller. WriteTableSet and TableSetBits both go through Best, so the size reported
 * matches what is written.
 */
#include "lz_table_writer.hpp"

#include "huffman_encoder.hpp"
#include "lz_format.hpp"

namespace {

// One length-code symbol plus the extra bits after it; for runs, extraValue is the run minus 3 or
// minus 11.
struct LengthCodeItem {
    uint8_t symbol;     // 0..19
    uint8_t extraBits;  // 0, 3 or 7
    uint8_t extraValue;
};

// Symbols of the length code for one choice of delta base. Runs of the preceding
// length (16, 17) and of zeros (18, 19) are used from three entries on; everything
// else is (length - base) mod 16. A run never starts at entry 0 (nothing precedes it).
std::vector<LengthCodeItem> LengthCodeItems(const std::vector<uint8_t>& lengths,
                                            const std::vector<uint8_t>& base) {
    std::vector<LengthCodeItem> items;
    const uint32_t n = uint32_t(lengths.size());
    for (uint32_t i = 0; i < n;) {
        const uint8_t length = lengths[i];
        uint32_t run = 1;
        if (length == 0) {
            while (i + run < n && lengths[i + run] == 0 && run < 138) ++run;
            // A zero whose base is zero too costs a single cheap delta symbol; runs only
            // pay off from three on.
            if (run >= 3) {
                // Runs of 3..10 use symbol 18 with run - 3 in 3 bits; runs up to 138 use 19 with
                // run - 11 in 7 bits. For example, 20 zeros give 19 with 9.
                if (run <= 10) {
                    items.push_back({18, 3, uint8_t(run - 3)});
                } else {
                    items.push_back({19, 7, uint8_t(run - 11)});
                }
                i += run;
                continue;
            }
        } else if (i > 0 && lengths[i - 1] == length) {
            // Counts from i itself, so the run holds only entries equal to the already emitted one
            // before it.
            run = 0;
            while (i + run < n && lengths[i + run] == length && run < 138) ++run;
            if (run >= 3) {
                if (run <= 10) {
                    items.push_back({16, 3, uint8_t(run - 3)});
                } else {
                    items.push_back({17, 7, uint8_t(run - 11)});
                }
                i += run;
                continue;
            }
        }
        // The mask makes deltas wrap: length 3 over base 5 is sent as 14.
        items.push_back({uint8_t((length - base[i]) & 15), 0, 0});
        ++i;
    }
    return items;
}

struct TableEncoding {
    bool delta;
    std::vector<LengthCodeItem> items;
    std::vector<uint8_t> codeLengths;  // 20
    uint64_t bits;
};

// The 20 code lengths in 4-bit fields: 15 is sent as 15,0; three to seventeen zeros
// as 15,(count - 2).
template <class Sink>
void PutCodeLengths(const std::vector<uint8_t>& codeLengths, Sink&& put) {
    for (uint32_t i = 0; i < codeLengths.size();) {
        if (codeLengths[i] == 0) {
            uint32_t run = 1;
            while (i + run < codeLengths.size() && codeLengths[i + run] == 0 && run < 17) ++run;
            if (run >= 3) {
                put(15, 4);
                put(run - 2, 4);
                i += run;
                continue;
            }
        }
        put(codeLengths[i], 4);
        if (codeLengths[i] == 15) put(0, 4);
        ++i;
    }
}

TableEncoding Encode(const std::vector<uint8_t>& lengths, const std::vector<uint8_t>& previous,
                     bool delta) {
    TableEncoding encoding;
    encoding.delta = delta;
    const std::vector<uint8_t> zeros(lengths.size(), 0);
    encoding.items = LengthCodeItems(lengths, delta ? previous : zeros);
    std::vector<uint32_t> frequencies(lzformat::kLengthCodeSymbols, 0);
    for (const LengthCodeItem& item : encoding.items) frequencies[item.symbol]++;
    encoding.codeLengths = LimitedCodeLengths(frequencies, lzformat::kMaxCodeLength);
    // Starts at 2 for the two flag bits WriteTableSet writes before the length-code lengths.
    uint64_t bits = 2;
    // Runs the writer's own layout with a counting sink, so the count follows any change to
    // PutCodeLengths.
    PutCodeLengths(encoding.codeLengths, [&](uint32_t, uint32_t count) { bits += count; });
    for (const LengthCodeItem& item : encoding.items)
        bits += encoding.codeLengths[item.symbol] + item.extraBits;
    encoding.bits = bits;
    return encoding;
}

TableEncoding Best(const std::vector<uint8_t>& lengths, const std::vector<uint8_t>& previous) {
    TableEncoding plain = Encode(lengths, previous, false);
    TableEncoding delta = Encode(lengths, previous, true);
    // Ties go to the plain encoding.
    return delta.bits < plain.bits ? delta : plain;
}

}  // namespace

bool WriteTableSet(BitWriter& out, const std::vector<uint8_t>& lengths,
                   const std::vector<uint8_t>& previous) {
    const TableEncoding encoding = Best(lengths, previous);
    // The flag bits are written after alignment, which is why TableSetBits counts from a byte
    // boundary.
    out.AlignToByte();
    out.WriteBits(0, 1);  // LZ block
    out.WriteBits(encoding.delta ? 1 : 0, 1);
    PutCodeLengths(encoding.codeLengths,
                   [&](uint32_t value, uint32_t count) { out.WriteBits(value, count); });
    const std::vector<uint32_t> codes = CanonicalCodes(encoding.codeLengths);
    for (const LengthCodeItem& item : encoding.items) {
        out.WriteBits(codes[item.symbol], encoding.codeLengths[item.symbol]);
        out.WriteBits(item.extraValue, item.extraBits);
    }
    return encoding.delta;
}

uint64_t TableSetBits(const std::vector<uint8_t>& lengths, const std::vector<uint8_t>& previous) {
    return Best(lengths, previous).bits;
}
