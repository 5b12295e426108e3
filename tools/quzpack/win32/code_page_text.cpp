// Code-page conversion through the system: UTF-8 to UTF-16 to the code page, refusing
// characters the code page lacks instead of taking a look-alike.
#include <windows.h>

#include <string>

#include "quzpack/packer_platform.hpp"

namespace packer_platform {

bool Utf8ToCodePage(const std::string& utf8, unsigned codePage, std::string& out,
                    size_t& badOffset) {
    badOffset = 0;
    out.clear();
    if (utf8.empty()) return true;
    // One character at a time would be slow; the texts are short, so a failure is
    // located by converting ever longer prefixes only when the whole text fails.
    auto convert = [&](size_t length, std::string& result) {
        const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                                   static_cast<int>(length), nullptr, 0);
        if (wideLength <= 0) return false;
        std::wstring wide(static_cast<size_t>(wideLength), L'\0');
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(length),
                            &wide[0], wideLength);
        BOOL usedDefault = FALSE;
        const DWORD flags = codePage == CP_UTF7 || codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
        const int size = WideCharToMultiByte(codePage, flags, wide.data(), wideLength, nullptr, 0,
                                             nullptr, &usedDefault);
        if (size <= 0 || usedDefault) return false;
        result.assign(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(codePage, flags, wide.data(), wideLength, &result[0], size, nullptr,
                            nullptr);
        return true;
    };
    if (convert(utf8.size(), out)) return true;
    std::string ignored;
    size_t good = 0;
    for (size_t end = 1; end <= utf8.size(); ++end) {
        // Only prefixes that end between two characters.
        if (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) continue;
        if (!convert(end, ignored)) break;
        good = end;
    }
    badOffset = good;
    out.clear();
    return false;
}

}  // namespace packer_platform
