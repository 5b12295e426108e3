// Operations on file names and paths. They never touch the file system.
//
// Both '\' and '/' are separators. Narrow operations step over double-byte characters
// with NextChar when the ANSI code page is multi-byte, so the second byte of such a
// character is never taken for a separator, a dot or a colon.
#pragma once

#include <cstddef>

#include "foundation/strings.hpp"

// True for backslash or slash (narrow byte or wide unit).
bool IsPathSeparator(unsigned int c);
bool IsDriveColon(unsigned int c);

// Position just after the last separator; without one, the position after a drive
// prefix ("C:name" gives "name"), otherwise the path itself.
const char* NameOfPath(const char* path);
inline char* NameOfPath(char* path) {
    return const_cast<char*>(NameOfPath(static_cast<const char*>(path)));
}
const wchar16* NameOfPathWide(const wchar16* path);
inline wchar16* NameOfPathWide(wchar16* path) {
    return const_cast<wchar16*>(NameOfPathWide(static_cast<const wchar16*>(path)));
}

// Position of the last character (its lead byte for a double-byte one); the path itself when empty.
const char* LastCharOf(const char* path);
inline char* LastCharOf(char* path) {
    return const_cast<char*>(LastCharOf(static_cast<const char*>(path)));
}

// Position of the last dot of the name part, or null.
const char* ExtensionOf(const char* path);
inline char* ExtensionOf(char* path) {
    return const_cast<char*>(ExtensionOf(static_cast<const char*>(path)));
}

// True when the path has an extension equal (CompareNoCase) to ext (given without its dot).
bool ExtEquals(const char* path, const char* ext);

// Whether the wide name (when non-null and non-empty), else the narrow name (when
// non-null), holds '*' or '?'.
bool HasWildcards(const char* name, const wchar16* wideName);

// The part before the name part, trailing separator included; empty without a folder.
// Cut to destSize - 1 bytes when longer.
void GetFolder(const char* path, char* dest, size_t destSize);

// Cuts the path in place so that its folder remains without a trailing separator:
// "C:\dir\file" -> "C:\dir", "C:\file" -> "C:\", "\file" -> "\", "file" -> "".
void RemoveName(char* path);

// Position inside name where its safe relative part begins: drive prefixes, UNC roots,
// leading separators and parent-folder references are dropped from the front. When
// dest is given (a buffer of kNameBufferSize; it may be name itself), that part, at most
// 1023 characters, is copied there.
const char* MakeSafeRelative(const char* name, char* dest);
inline char* MakeSafeRelative(char* name, char* dest) {
    return const_cast<char*>(MakeSafeRelative(static_cast<const char*>(name), dest));
}
const wchar16* MakeSafeRelativeWide(const wchar16* name, wchar16* dest);
inline wchar16* MakeSafeRelativeWide(wchar16* name, wchar16* dest) {
    return const_cast<wchar16*>(MakeSafeRelativeWide(static_cast<const wchar16*>(name), dest));
}

// False for an empty name, a byte below 0x20, one of ? * < > | " or a colon at the
// third position or later.
bool IsValidName(const char* name);

// In place: '?' and '*' (when strict also < > | " and bytes below 0x20) and every colon
// at the third position or later become '_'.
void ReplaceInvalidChars(char* name, bool strict);

// With a destination distinct from source: a source of destSize bytes or longer gives an
// empty destination; otherwise it is copied there. Then every '/' becomes '\' (in the
// destination, or in source itself when dest is null). Returns the string written.
char* SlashesToBackslashes(char* source, char* dest, size_t destSize);

// True when the first character (upper-cased by UpperOemChar) is A..Z and the second a colon.
bool IsDriveLetter(const char* path);

// "C:\" for a drive path, "\\server\share\" for a UNC path, else empty. Cut to
// destSize - 1 bytes when longer.
void RootOfPath(const char* path, char* dest, size_t destSize);

// The version number after the last ';' of the name (and of the wide name when the
// narrow one gives 0), 0 when none; with cut the names end at their ';'.
int TakeVersionSuffix(char* name, wchar16* wideName, bool cut);
