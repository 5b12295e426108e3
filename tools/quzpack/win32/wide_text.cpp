/*
 * Converts between the packer's UTF-8 strings and the UTF-16 text the wide Windows API takes,
 * builds extended-length absolute paths, and turns system error codes into UTF-8 messages.
 * WideFromUtf8 handles outgoing text and falls back to the ANSI code page when its input is not
 * valid UTF-8. Utf8FromWide is the way back and can report whether the text survived a round trip.
 * The encoding work itself is done by Utf8ToUtf16 and Utf16ToUtf8; these functions adapt it to
 * wchar_t.
 */
#include "wide_text.hpp"

#include "quzpack/name_encoding.hpp"

namespace packer_platform {

std::wstring WideFromUtf8(const std::string& text) {
    std::u16string wide;
    if (!Utf8ToUtf16(text, wide)) {
        // Not UTF-8 (a name typed in another code page?): the system's reading of it.
        int n =
            MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        // n of 0, from failure or empty input, yields an empty string.
        std::wstring result(static_cast<size_t>(n > 0 ? n : 0), L'\0');
        if (n > 0)
            MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0],
                                n);
        return result;
    }
    // wchar_t is 16 bits on Windows, so the units copy one to one.
    return std::wstring(wide.begin(), wide.end());
}

std::string Utf8FromWide(const wchar_t* text, size_t length, bool* ok) {
    std::u16string wide(text, text + length);
    std::string utf8 = Utf16ToUtf8(wide);
    if (ok != nullptr) {
        // Converting the UTF-8 back and comparing it detects unpaired surrogates that were
        // replaced.
        std::u16string back;
        *ok = Utf8ToUtf16(utf8, back) && back == wide;
    }
    return utf8;
}

std::wstring ExtendedPath(const std::string& path) {
    std::wstring wide = WideFromUtf8(path);
    // Paths already in "\\?\" form, or in the device "\\.\" form, pass through untouched.
    if (wide.compare(0, 4, L"\\\\?\\") == 0 || wide.compare(0, 4, L"\\\\.\\") == 0) return wide;
    // The first call returns the size needed, including the terminator. On failure the plain wide
    // path is returned.
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return wide;
    std::wstring full(size, L'\0');
    DWORD n = GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
    if (n == 0 || n >= size) return wide;
    full.resize(n);
    // "\\server\share\x" becomes "\\?\UNC\server\share\x", with the two leading backslashes
    // replaced.
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string ErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n > 0 && buffer != nullptr ? std::wstring(buffer, n) : std::wstring();
    if (buffer != nullptr) LocalFree(buffer);
    // Trims "Access is denied.\r\n" down to "Access is denied".
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.' ||
                             text.back() == L' '))
        text.pop_back();
    // Codes with no system text give "error " followed by the number.
    if (text.empty()) return "error " + std::to_string(code);
    return Utf8FromWide(text);
}

}  // namespace packer_platform
