// Code-page conversion through iconv, which knows the Windows code pages as "CP<number>".
#include <iconv.h>

#include <cerrno>
#include <string>

#include "quzpack/packer_platform.hpp"

namespace packer_platform {

bool Utf8ToCodePage(const std::string& utf8, unsigned codePage, std::string& out,
                    size_t& badOffset) {
    badOffset = 0;
    out.clear();
    const std::string target = "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open(target.c_str(), "UTF-8");
    // Also false when iconv has no converter for this "CP<number>" name.
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    // iconv needs a non-const input pointer, so it works on a copy; badOffset is this copy's
    // length minus the bytes still unread.
    std::string input = utf8;
    char* in = input.empty() ? nullptr : &input[0];
    size_t inLeft = input.size();
    bool whole = true;
    // Converts into 4096-byte chunks and appends what each produced. E2BIG only means the chunk
    // filled, so the loop goes on. Any other error stops the conversion at the offset reached,
    // such as EILSEQ for a character the code page lacks or for invalid UTF-8.
    while (inLeft > 0) {
        char buffer[4096];
        char* put = buffer;
        size_t putLeft = sizeof buffer;
        const size_t result = iconv(converter, &in, &inLeft, &put, &putLeft);
        out.append(buffer, static_cast<size_t>(put - buffer));
        if (result == static_cast<size_t>(-1) && errno != E2BIG) {
            badOffset = input.size() - inLeft;
            whole = false;
            break;
        }
        if (result != static_cast<size_t>(-1) && result > 0) {
            // iconv replaced characters it could not convert exactly.
            badOffset = input.size() - inLeft;
            whole = false;
            break;
        }
    }
    iconv_close(converter);
    return whole;
}

}  // namespace packer_platform
