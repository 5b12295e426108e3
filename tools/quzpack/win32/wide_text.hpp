#pragma once
// Helpers of the packer's Windows half: UTF-8 paths into the wide API's "\\?\" form, wide
// text back into UTF-8, and the system's text for an error code.

#include <windows.h>

#include <string>

namespace packer_platform {

std::wstring WideFromUtf8(const std::string& text);
// Unpaired surrogates become U+FFFD; ok (when given) tells whether the text was whole.
std::string Utf8FromWide(const wchar_t* text, size_t length, bool* ok = nullptr);
inline std::string Utf8FromWide(const std::wstring& text, bool* ok = nullptr) {
    return Utf8FromWide(text.data(), text.size(), ok);
}

// The absolute "\\?\" (or "\\?\UNC\") form of a path, which the wide API takes past 260
// characters and without reinterpreting trailing dots and spaces.
std::wstring ExtendedPath(const std::string& path);

// The system's message for an error code, without the trailing period and line break.
std::string ErrorText(DWORD code);
inline std::string LastErrorText() { return ErrorText(GetLastError()); }

}  // namespace packer_platform
