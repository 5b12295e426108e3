/*
 * Converts entry names between UTF-8, UTF-16 and CP437 and builds the name field a file header
 * stores. BuildNameField makes the narrow form with WideToOemAligned, which keeps one byte per
 * UTF-16 unit. A plain ASCII name is stored narrow only; any other name also gets UTF-8 in place
 * of the narrow bytes, or the compact form after them. EncodeCompactName picks one high byte for
 * the whole name, then at each position chooses greedily between a copy run, a delta run and a
 * single-unit code, which CompactWriter packs behind flag bytes. DecodeCompactName reads the same
 * flags two bits at a time to rebuild the units.
 */
#include "name_encoding.hpp"

#include "foundation/code_pages.hpp"
#include "foundation/cp437.hpp"

#include <array>
#include <initializer_list>

namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Appends the compact codes two bits at a time into flag bytes placed before their
// operands, the way the decoder reads them.
class CompactWriter {
public:
    // The first byte written is E[0], the high byte; bitsLeft_ starts at 0, so the first Code call
    // opens the first flags byte after it.
    explicit CompactWriter(uint8_t high) { out_.push_back(high); }

    void Code(int code, std::initializer_list<uint8_t> operands) {
        // A flags byte is opened before every fourth code and placed ahead of those codes'
        // operands; five codes give flags, four codes' operands, flags, fifth operand.
        if (bitsLeft_ == 0) {
            flagsAt_ = out_.size();
            out_.push_back(0);
            bitsLeft_ = 8;
        }
        bitsLeft_ -= 2;
        // The first code of a group lands in bits 7-6, which the decoder reads as flags >> 6
        // before shifting the next code up.
        out_[flagsAt_] = static_cast<uint8_t>(out_[flagsAt_] | (code << bitsLeft_));
        for (uint8_t b : operands) out_.push_back(b);
    }

    Bytes Take() { return std::move(out_); }

private:
    Bytes out_;
    size_t flagsAt_ = 0;
    int bitsLeft_ = 0;
};

// The longest run from i (at most 129 units) whose units all equal their narrow bytes.
size_t CopyRun(const std::string& narrow, const std::u16string& wide, size_t i) {
    // The cap of 129 is the largest run code 3 can express: its operand holds length - 2, which
    // must stay below 0x80.
    size_t k = 0;
    while (i + k < wide.size() && k < 129 && wide[i + k] == static_cast<uint8_t>(narrow[i + k]))
        ++k;
    return k;
}

// The longest run from i (at most 129 units) in the block of high whose low bytes keep
// one distance c from their narrow bytes.
size_t DeltaRun(const std::string& narrow, const std::u16string& wide, size_t i, uint8_t high,
                uint8_t& c) {
    // A delta run must start inside the high block; 0 tells the encoder no run begins here.
    if ((wide[i] >> 8) != high) return 0;
    // c is the difference modulo 256; a unit 0x0416 over narrow byte 0x5F gives c = 0xB7.
    c = static_cast<uint8_t>((wide[i] & 0xFF) - static_cast<uint8_t>(narrow[i]));
    // k starts at 1, so a lone unit in the block yields 1, which the encoder does not accept as a
    // run.
    size_t k = 1;
    while (i + k < wide.size() && k < 129 && (wide[i + k] >> 8) == high &&
           static_cast<uint8_t>((wide[i + k] & 0xFF) - static_cast<uint8_t>(narrow[i + k])) == c)
        ++k;
    return k;
}

}  // namespace

bool Utf8ToUtf16(const std::string& in, std::u16string& out) {
    // The module's strict decoder marks every malformed sequence as U+FFFD; only a
    // U+FFFD spelt out in the input is a character of its own.
    static const char kReplacement[] = "\xEF\xBF\xBD";
    out.clear();
    size_t i = 0;
    while (i < in.size()) {
        uint32_t cp;
        size_t used = DecodeUtf8Char(in.data() + i, in.size() - i, &cp);
        if (used == 0) return false;  // a zero byte inside the name
        if (cp == 0xFFFD && in.compare(i, used, kReplacement) != 0) return false;
        if (cp >= 0x10000) {
            // U+1F600 becomes 0xF600 here, then 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
            // 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += used;
    }
    return true;
}

std::string Utf16ToUtf8(const std::u16string& in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t cp = in[i];
        // A high surrogate joins the next unit only when that unit is a low surrogate; the pair is
        // consumed as one code point.
        if (IsHighSurrogate(in[i]) && i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(in[i]) || IsLowSurrogate(in[i])) {
            cp = 0xFFFD;
        }
        char bytes[4];
        out.append(bytes, EncodeUtf8Char(cp, bytes));
    }
    return out;
}

uint8_t UnicodeToOem(char16_t unit) {
    int oem = Cp437ByteOf(unit);
    // A negative result means CP437 has no byte for the unit; 0 signals that, since U+0000 never
    // occurs in a name.
    return oem < 0 ? 0 : static_cast<uint8_t>(oem);
}

char16_t OemToUnicode(uint8_t oem) { return static_cast<char16_t>(Cp437CodePoint(oem)); }

std::string WideToOemAligned(const std::u16string& wide) {
    std::string narrow;
    narrow.reserve(wide.size());
    for (char16_t u : wide) {
        uint8_t b = UnicodeToOem(u);
        // The '_' keeps exactly one byte per unit, so narrow[i] stays aligned with wide[i] for the
        // compact codes, surrogate halves included.
        narrow.push_back(b == 0 ? '_' : static_cast<char>(b));
    }
    return narrow;
}

bool IsPlainAscii(const std::u16string& wide) {
    for (char16_t u : wide)
        if (u >= 0x80) return false;
    return true;
}

Bytes EncodeCompactName(const std::string& narrow, const std::u16string& wide) {
    // The high byte serves units that neither equal their narrow byte nor lie below
    // 256: take the block most of them share.
    std::array<size_t, 256> counts{};
    // Only units that need a high byte and that a copy run cannot reproduce are counted.
    for (size_t i = 0; i < wide.size(); ++i)
        if (wide[i] > 0xFF && wide[i] != static_cast<uint8_t>(narrow[i])) ++counts[wide[i] >> 8];
    uint8_t high = 0;
    // The comparison is strict, so on a tie the lower block wins; with no counted units high stays
    // 0.
    for (int h = 1; h < 256; ++h)
        if (counts[h] > counts[high]) high = static_cast<uint8_t>(h);

    CompactWriter writer(high);
    size_t i = 0;
    while (i < wide.size()) {
        size_t copy = CopyRun(narrow, wide, i);
        uint8_t c = 0;
        size_t delta = DeltaRun(narrow, wide, i, high, c);
        // On a tie the copy run is taken, since it needs one operand byte against two; runs
        // shorter than 2 are not encodable. A copy of 5 writes code 3 with operand 3.
        if (copy >= 2 && copy >= delta) {
            writer.Code(3, {static_cast<uint8_t>(copy - 2)});
            i += copy;
        } else if (delta >= 2) {
            // Setting 0x80 marks the delta form; the decoder adds c to each narrow byte and puts
            // the result in the high block.
            writer.Code(3, {static_cast<uint8_t>(0x80 | (delta - 2)), c});
            i += delta;
        } else {
            // Single units take the shortest code that fits: one byte for units up to 0xFF or in
            // the high block, otherwise two bytes, low first.
            char16_t u = wide[i];
            if (u <= 0xFF)
                writer.Code(0, {static_cast<uint8_t>(u)});
            else if ((u >> 8) == high)
                writer.Code(1, {static_cast<uint8_t>(u & 0xFF)});
            else
                writer.Code(2, {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>(u >> 8)});
            ++i;
        }
    }
    return writer.Take();
}

std::u16string DecodeCompactName(const uint8_t* field, size_t fieldLength, size_t narrowLength) {
    // Matches the at-most-1023-unit promise; every push below checks it.
    const size_t limit = 1023;
    std::u16string out;
    // The field must hold at least the zero byte and E[0]; otherwise the result is empty.
    if (narrowLength + 1 >= fieldLength) return out;
    const uint8_t* e = field + narrowLength + 1;
    const size_t m = fieldLength - narrowLength - 1;
    // Missing operand bytes at the end of the field read as zero.
    auto at = [&](size_t pos) -> uint8_t { return pos < m ? e[pos] : 0; };
    // This indexes the whole field by output position, so beyond the narrow name it reads the zero
    // byte and encoded bytes, and 0 past the field.
    auto narrowAt = [&](size_t k) -> uint8_t { return k < fieldLength ? field[k] : 0; };
    const uint8_t high = e[0];
    size_t pos = 1;
    uint8_t flags = 0;
    int bits = 0;
    // The loop stops once the operands are used up; unused code slots in the last flags byte read
    // as code 0 but produce no units.
    while (pos < m && out.size() < limit) {
        if (bits == 0) {
            flags = at(pos++);
            bits = 8;
        }
        switch (flags >> 6) {
        case 0:
            out.push_back(at(pos++));
            break;
        case 1:
            out.push_back(static_cast<char16_t>(at(pos++) + high * 256));
            break;
        case 2:
            out.push_back(static_cast<char16_t>(at(pos) + at(pos + 1) * 256));
            pos += 2;
            break;
        default: {
            uint8_t length = at(pos++);
            if (length & 0x80) {
                uint8_t c = at(pos++);
                // Each unit is its aligned narrow byte plus c, wrapped to a byte and placed in the
                // high block; the limit is checked per unit.
                for (int k = 0; k < (length & 0x7F) + 2 && out.size() < limit; ++k)
                    out.push_back(
                        static_cast<char16_t>(((narrowAt(out.size()) + c) & 0xFF) + high * 256));
            } else {
                for (int k = 0; k < length + 2 && out.size() < limit; ++k)
                    out.push_back(narrowAt(out.size()));
            }
            break;
        }
        }
        // Moves the next code into bits 7-6.
        flags = static_cast<uint8_t>(flags << 2);
        bits -= 2;
    }
    return out;
}

NameField BuildNameField(const std::u16string& wide, UnicodeNameForm form) {
    NameField field;
    std::string narrow = WideToOemAligned(wide);
    if (IsPlainAscii(wide)) {
        field.bytes.assign(narrow.begin(), narrow.end());
        return field;
    }
    // Any other name gets its Unicode form: the extracting system's OEM-to-ANSI mapping
    // may lack characters that CP437 has, and the Unicode form restores them.
    field.unicode = true;
    if (form == UnicodeNameForm::Utf8) {
        std::string utf8 = Utf16ToUtf8(wide);
        field.bytes.assign(utf8.begin(), utf8.end());
    } else {
        field.bytes.assign(narrow.begin(), narrow.end());
        // This zero byte separates the narrow name from the compact bytes; a reader passes
        // narrow.size() as narrowLength.
        field.bytes.push_back(0);
        Bytes encoded = EncodeCompactName(narrow, wide);
        field.bytes.insert(field.bytes.end(), encoded.begin(), encoded.end());
    }
    return field;
}

std::string CheckStorableName(const std::u16string& wide) {
    if (wide.empty()) return "the name is empty";
    const bool ascii = IsPlainAscii(wide);
    // Narrow-only names may use 1023 units; names with a Unicode form are held to 1022.
    if (ascii ? wide.size() > kMaxNarrowName : wide.size() > kMaxWideName)
        return "the name is longer than " + std::to_string(ascii ? kMaxNarrowName : kMaxWideName) +
               " characters";
    size_t componentStart = 0;
    // i runs one past the end so the last component is checked as well; "a\\" or a leading
    // backslash gives an empty component.
    for (size_t i = 0; i <= wide.size(); ++i) {
        if (i == wide.size() || wide[i] == u'\\') {
            if (i == componentStart) return "the name has an empty path component";
            std::u16string part = wide.substr(componentStart, i - componentStart);
            if (part == u"." || part == u"..") return "the name has a '.' or '..' component";
            componentStart = i + 1;
            continue;
        }
        char16_t u = wide[i];
        if (u < 0x20) return "the name contains a control character";
        if (u == u'/' || u == u':' || u == u'*' || u == u'?' || u == u'"' || u == u'<' ||
            u == u'>' || u == u'|')
            return std::string("the name contains '") + static_cast<char>(u) +
                   "', which extracted names cannot hold";
        // Both directions are checked, so a high half without a following low half and a low half
        // without a preceding high half are both refused.
        if (IsHighSurrogate(u) && !(i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])))
            return "the name contains an unpaired surrogate";
        if (IsLowSurrogate(u) && !(i > 0 && IsHighSurrogate(wide[i - 1])))
            return "the name contains an unpaired surrogate";
    }
    // An empty text means the name can be stored.
    return std::string();
}
