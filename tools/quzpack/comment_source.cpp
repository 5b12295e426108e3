/*
 * Turns the raw bytes of a comment file into the comment as it is stored. LoadCommentFile reads
 * the whole file while enforcing the size limit, then hands the bytes to MakeComment. MakeComment
 * chooses UTF-16 little-endian or narrow storage from the byte-order marks, any zero bytes,
 * whether the text is pure ASCII, and the requested form. The two anonymous helpers convert UTF-16
 * units to and from byte pairs.
 */
#include "comment_source.hpp"

#include "name_encoding.hpp"
#include "pack_error.hpp"
#include "packer_platform.hpp"

namespace {

Bytes Utf16ToLeBytes(const std::u16string& text) {
    Bytes out;
    out.reserve(text.size() * 2);
    for (char16_t u : text) PutU16(out, u);
    return out;
}

// Pairs bytes into units, with the high byte first when bigEndian is set: FE FF 00 41 read after
// the mark gives U+0041. A trailing odd byte would be dropped, so callers reject odd lengths
// before calling this.
std::u16string LeBytesToUtf16(const uint8_t* p, size_t size, bool bigEndian) {
    std::u16string out;
    for (size_t i = 0; i + 1 < size; i += 2)
        out.push_back(bigEndian ? static_cast<char16_t>((p[i] << 8) | p[i + 1])
                                : static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
    return out;
}

}  // namespace

CommentData MakeComment(const Bytes& raw, CommentForm form, const std::string& source) {
    CommentData comment;
    const size_t n = raw.size();
    const bool le = n >= 2 && raw[0] == 0xFF && raw[1] == 0xFE;
    const bool be = n >= 2 && raw[0] == 0xFE && raw[1] == 0xFF;
    const bool utf8Bom = n >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF;
    bool hasZero = false;
    for (uint8_t b : raw) hasZero = hasZero || b == 0;

    // A zero byte without a UTF-8 mark is read as UTF-16 without a mark. Since be is false in that
    // case, it is read little-endian, so "A\0B\0" becomes "AB".
    if (le || be || (hasZero && !utf8Bom)) {
        // UTF-16 text: kept as UTF-16 unless narrow is asked for.
        const size_t skip = (le || be) ? 2 : 0;
        // The byte-order mark is skipped first, so FF FE 41 00 42 (five bytes) leaves three bytes
        // and is refused.
        if ((n - skip) % 2 != 0)
            throw PackError(source + ": UTF-16 text with an odd number of bytes");
        std::u16string text = LeBytesToUtf16(raw.data() + skip, n - skip, be);
        if (form == CommentForm::Narrow) {
            std::string utf8 = Utf16ToUtf8(text);
            comment.text.assign(utf8.begin(), utf8.end());
        } else {
            comment.text = Utf16ToLeBytes(text);
            comment.utf16 = true;
        }
        return comment;
    }

    std::string bytes(raw.begin() + (utf8Bom ? 3 : 0), raw.end());
    bool ascii = true;
    for (unsigned char c : bytes) ascii = ascii && c < 0x80;
    std::u16string wide;
    const bool validUtf8 = Utf8ToUtf16(bytes, wide);
    // In Auto, pure ASCII stays narrow even though it is valid UTF-8. Invalid UTF-8 is stored
    // narrow byte for byte under both Auto and Narrow, and only the Utf16 form refuses it.
    if (form == CommentForm::Utf16 || (form == CommentForm::Auto && !ascii && validUtf8)) {
        if (!validUtf8)
            throw PackError(source + ": not UTF-8 or UTF-16 text, cannot store it as UTF-16");
        comment.text = Utf16ToLeBytes(wide);
        comment.utf16 = true;
        return comment;
    }
    comment.text.assign(bytes.begin(), bytes.end());
    return comment;
}

CommentData LoadCommentFile(const std::string& path, CommentForm form) {
    packer_platform::SystemFile in;
    std::string error;
    if (!in.OpenForReading(path, error))
        throw PackError("cannot read the comment file " + path + ": " + error);
    Bytes raw;
    uint8_t chunk[65536];
    for (;;) {
        int64_t n = in.Read(chunk, sizeof chunk, error);
        if (n < 0) throw PackError("cannot read the comment file " + path + ": " + error);
        if (n == 0) break;
        raw.insert(raw.end(), chunk, chunk + n);
        // Checking while reading stops an oversized file before all of it is held in memory.
        if (raw.size() > kMaxCommentSize)
            throw PackError("the comment file " + path + " is larger than 16 MiB");
    }
    CommentData comment = MakeComment(raw, form, path);
    // Conversion can grow the text. Under the Utf16 form, 10 MiB of ASCII becomes 20 MiB, so the
    // stored size is checked again.
    if (comment.text.size() > kMaxCommentSize)
        throw PackError("the comment from " + path + " is larger than 16 MiB");
    return comment;
}
