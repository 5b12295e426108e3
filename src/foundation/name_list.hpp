#pragma once
// NameList: a list of narrow strings, each with an optional wide (UTF-16) form, stored
// one after another in growable arrays and read back in order.

#include <cstdint>

#include "foundation/strings.hpp"

#include "foundation/grow_array.hpp"

class NameList {
public:
    NameList();
    NameList(const NameList&) = delete;
    NameList& operator=(const NameList&) = delete;

    // Appends name (with its terminator) and, when wide is non-null and non-empty, its
    // wide form. Returns the offset of the new narrow string in chars.
    uint32_t AppendName(const char* name, const wchar16* wide);

    // Reading starts again at the first string.
    void Rewind();

    // The next string: false (narrow null) at the end. wide (may be null) receives the
    // wide form when this string has one, else null.
    bool GetNext(const char** narrow, const wchar16** wide);

    // The next narrow string, or null at the end.
    const char* GetNextNarrow();

    // Copies the next string into narrow (at most size bytes) and, when wide is given,
    // its wide form or the empty string (at most size units). false when narrow is null
    // or the list is at its end. Copies are terminated when they fit.
    bool GetNextCopy(char* narrow, wchar16* wide, int32_t size);

    // Empties the list and frees its memory.
    void Clear();

    GrowArray<uint8_t> chars;      // narrow strings, each with its terminator
    uint32_t readPos;              // offset in chars of the next string to read
    GrowArray<wchar16> wideChars;  // wide forms of the strings that have one
    int32_t wideReadPos;           // offset in wideChars of the next wide form
    GrowArray<int32_t> wideIndex;  // offsets in chars of the strings with a wide form
    int32_t wideIndexPos;          // next position in wideIndex
    int32_t count;                 // strings added
};
