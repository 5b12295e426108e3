/*
 * Stores names end to end in one byte array, each with its terminator, and keeps wide forms in a
 * second array, linked to their names by the narrow offsets recorded in wideIndex. GetNext walks
 * both arrays in step and takes a wide form only when the next wideIndex entry equals the current
 * narrow offset, so wide forms are read back in the order their names were appended. Rewind
 * restarts the walk and Clear also frees storage.
 */
#include "foundation/name_list.hpp"

NameList::NameList() : readPos(0), wideReadPos(0), wideIndexPos(0), count(0) {}

uint32_t NameList::AppendName(const char* name, const wchar16* wide) {
    // Taken before the append, so it is the start of the new name; GetNext matches it against
    // wideIndex.
    uint32_t offset = static_cast<uint32_t>(chars.count);
    chars.Append(reinterpret_cast<const uint8_t*>(name), static_cast<int32_t>(StrLen(name)) + 1);
    // An empty wide form is not stored, so GetNext reports null for that name.
    if (wide != nullptr && wide[0] != 0) {
        wideIndex.Push(static_cast<int32_t>(offset));
        wideChars.Append(wide, static_cast<int32_t>(WideLen(wide)) + 1);
    }
    ++count;
    return offset;
}

void NameList::Rewind() {
    readPos = 0;
    wideReadPos = 0;
    wideIndexPos = 0;
}

bool NameList::GetNext(const char** narrow, const wchar16** wide) {
    if (readPos >= static_cast<uint32_t>(chars.count)) {
        if (narrow != nullptr) *narrow = nullptr;
        if (wide != nullptr) *wide = nullptr;
        return false;
    }
    const char* name = reinterpret_cast<const char*>(chars.data) + readPos;
    const wchar16* wideForm = nullptr;
    // Offsets in wideIndex only increase, so checking the next entry suffices: names "a" (offset
    // 0) and "bc" (offset 2, wide) give wideIndex {2}, matched only at readPos 2.
    if (wideIndexPos < wideIndex.count &&
        static_cast<uint32_t>(wideIndex[wideIndexPos]) == readPos) {
        wideForm = wideChars.data + wideReadPos;
        ++wideIndexPos;
        wideReadPos += static_cast<int32_t>(WideLen(wideForm)) + 1;
    }
    readPos += static_cast<uint32_t>(StrLen(name)) + 1;
    if (narrow != nullptr) *narrow = name;
    if (wide != nullptr) *wide = wideForm;
    return true;
}

const char* NameList::GetNextNarrow() {
    const char* name = nullptr;
    GetNext(&name, nullptr);
    return name;
}

bool NameList::GetNextCopy(char* narrow, wchar16* wide, int32_t size) {
    if (narrow == nullptr) return false;
    const char* name = nullptr;
    const wchar16* wideForm = nullptr;
    if (!GetNext(&name, &wideForm)) return false;
    // The string is still consumed although nothing is written.
    if (size <= 0) return true;
    // Bounded copies: a name longer than the buffer is cut, never written past it.
    StrCopyBounded(narrow, name, static_cast<size_t>(size));
    if (wide != nullptr) WideCopyBounded(wide, EmptyIfNull(wideForm), static_cast<size_t>(size));
    return true;
}

void NameList::Clear() {
    Rewind();
    chars.Reset();
    wideChars.Reset();
    wideIndex.Reset();
    count = 0;
}
