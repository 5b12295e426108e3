#pragma once
// The archive comment (the self-extractor's script) from a file, in the form the "CMT"
// block stores: narrow text in the extracting system's ANSI code page, or UTF-16
// little-endian text (attribute bit 0), always without a byte-order mark.
//
// auto:   a UTF-16 file (byte-order mark, or zero bytes) stays UTF-16; plain ASCII is
//         stored narrow; other valid UTF-8 becomes UTF-16 so that every module shows it
//         right; anything else is stored narrow, byte for byte.
// narrow: the bytes as they are (a UTF-8 byte-order mark removed).
// utf16:  the text converted to UTF-16 (the file must be UTF-8 or UTF-16).

#include <string>

#include "le_bytes.hpp"

enum class CommentForm { Auto, Narrow, Utf16 };

struct CommentData {
    Bytes text;
    bool utf16 = false;
};

// The module reads the whole comment into memory; larger files are refused.
const size_t kMaxCommentSize = 16u << 20;

// Throws PackError when the file cannot be read, is too large or cannot take the form.
CommentData LoadCommentFile(const std::string& path, CommentForm form);

// The same rules applied to bytes already read.
CommentData MakeComment(const Bytes& raw, CommentForm form, const std::string& source);
