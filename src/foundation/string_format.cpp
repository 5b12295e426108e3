// Format: the wvsprintfA subset the system uses, written out so that both builds format
// alike and the output never exceeds its buffer.
#include "foundation/code_pages.hpp"
#include "foundation/strings.hpp"

namespace {

// Bounded output cursor: Put drops every character once room reaches zero, so long output is cut
// off and never overruns dest.
struct Sink {
    char* dest;
    // Starts at destSize - 1, which keeps one byte for the terminator that FormatBody writes at
    // dest[length].
    size_t room;        // bytes that may still be written, terminator excluded
    size_t length;      // bytes written
    bool maskControls;  // control characters of string and character arguments as '?'
};

bool IsControlByte(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

void Put(Sink& sink, char c) {
    if (sink.room == 0) return;
    sink.dest[sink.length++] = c;
    sink.room--;
}

void PutRepeated(Sink& sink, char c, int count) {
    for (; count > 0; count--) Put(sink, c);
}

struct Conversion {
    bool left = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    bool wide = false;    // 'l' on c/s, or C/S without 'h'
    bool narrow = false;  // 'h'
    bool int64 = false;   // "I64"
};

int ParseCount(const char*& f) {
    int value = 0;
    while (IsDigit(static_cast<unsigned char>(*f))) {
        // Growth stops once value reaches 100000, so a long digit run cannot overflow int, yet
        // every digit is still consumed; the result stays below 1000000.
        if (value < 100000) value = value * 10 + (*f - '0');
        f++;
    }
    return value;
}

// Writes text of the given length padded to the width.
void PutField(Sink& sink, const Conversion& conv, const char* text, int length) {
    int pad = conv.width > length ? conv.width - length : 0;
    if (!conv.left) PutRepeated(sink, ' ', pad);
    for (int i = 0; i < length; i++)
        Put(sink, sink.maskControls && IsControlByte(text[i]) ? '?' : text[i]);
    if (conv.left) PutRepeated(sink, ' ', pad);
}

void PutNumber(Sink& sink, const Conversion& conv, uint64_t magnitude, bool negative, unsigned base,
               bool upper) {
    char digits[24];
    int count = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        // Digits are produced least significant first and written out in reverse below; 24 bytes
        // hold the 20 decimal digits of the largest 64-bit value.
        digits[count++] = set[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);

    const char* prefix = "";
    if (negative)
        prefix = "-";
    else if (conv.alternate && base == 16)
        prefix = upper ? "0X" : "0x";
    int prefixLength = static_cast<int>(StrLen(prefix));

    int zeros = conv.precision > count ? conv.precision - count : 0;
    int body = prefixLength + zeros + count;
    int pad = conv.width > body ? conv.width - body : 0;
    // The zero flag turns width padding into leading zeros only when neither '-' nor a precision
    // is given: "%05d" of -42 gives prefix "-", digits "42", body 3, pad 2, so "-0042".
    if (conv.zero && !conv.left && conv.precision < 0) {
        zeros += pad;
        pad = 0;
    }
    if (!conv.left) PutRepeated(sink, ' ', pad);
    for (int i = 0; i < prefixLength; i++) Put(sink, prefix[i]);
    PutRepeated(sink, '0', zeros);
    while (count > 0) Put(sink, digits[--count]);
    if (conv.left) PutRepeated(sink, ' ', pad);
}

// A wide string in the narrow form; at most FormatLimit - 1 units are converted since
// no more can be shown.
void PutWideString(Sink& sink, const Conversion& conv, const wchar16* text) {
    if (text == nullptr) {
        PutField(sink, conv, "(null)",
                 conv.precision >= 0 && conv.precision < 6 ? conv.precision : 6);
        return;
    }
    wchar16 units[FormatLimit];
    size_t count = 0;
    // FormatLimit - 1 units leave one slot in units for the terminator.
    size_t limit = FormatLimit - 1;
    if (conv.precision >= 0 && static_cast<size_t>(conv.precision) < limit)
        limit = static_cast<size_t>(conv.precision);
    for (; count < limit && text[count] != 0; count++) units[count] = text[count];
    // Do not split a surrogate pair at the cut.
    if (count > 0 && text[count] != 0 && units[count - 1] >= 0xD800 && units[count - 1] < 0xDC00)
        count--;
    units[count] = 0;
    // Each UTF-16 unit takes at most 3 UTF-8 bytes.
    char narrow[FormatLimit * 3 + 1];
    if (!WideToNarrow(units, narrow, sizeof(narrow))) narrow[0] = 0;
    PutField(sink, conv, narrow, static_cast<int>(StrLen(narrow)));
}

void PutNarrowString(Sink& sink, const Conversion& conv, const char* text) {
    if (text == nullptr) text = "(null)";
    size_t length = 0;
    size_t limit = FormatLimit;
    if (conv.precision >= 0 && static_cast<size_t>(conv.precision) < limit)
        limit = static_cast<size_t>(conv.precision);
    while (length < limit && text[length] != 0) length++;
    PutField(sink, conv, text, static_cast<int>(length));
}

void PutWideChar(Sink& sink, const Conversion& conv, wchar16 c) {
    wchar16 units[2] = {c, 0};
    char narrow[8];
    if (!WideToNarrow(units, narrow, sizeof(narrow))) narrow[0] = 0;
    PutField(sink, conv, narrow, static_cast<int>(StrLen(narrow)));
}

int FormatBody(char* dest, size_t destSize, const char* format, va_list args, bool maskControls) {
    if (destSize == 0) return 0;
    // Capping destSize at FormatLimit bounds the output to FormatLimit - 1 characters whatever the
    // buffer size.
    if (destSize > FormatLimit) destSize = FormatLimit;
    Sink sink = {dest, destSize - 1, 0, maskControls};

    const char* f = format;
    // Once room runs out the loop stops, and the remaining arguments are never read.
    while (*f != 0 && sink.room > 0) {
        if (*f != '%') {
            Put(sink, *f++);
            continue;
        }
        f++;
        Conversion conv;
        for (;; f++) {
            if (*f == '-')
                conv.left = true;
            else if (*f == '#')
                conv.alternate = true;
            else if (*f == '0')
                conv.zero = true;
            else
                break;
        }
        conv.width = ParseCount(f);
        if (*f == '.') {
            f++;
            conv.precision = ParseCount(f);
        }
        for (;;) {
            if (*f == 'l' || *f == 'w') {
                conv.wide = true;
                f++;
            } else if (*f == 'h') {
                conv.narrow = true;
                f++;
            } else if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
                conv.int64 = true;
                f += 3;
            } else {
                break;
            }
        }
        char type = *f;
        // A format ending inside a conversion, such as a trailing "%-5", stops output without
        // printing anything for it.
        if (type == 0) break;
        f++;
        switch (type) {
        case 'c':
        case 'C': {
            // Character arguments arrive promoted to int through the variable argument list.
            int value = va_arg(args, int);
            // 'C' is wide unless 'h' is given; 'c' is wide only with 'l' or 'w' and no 'h', so
            // "%lc" is wide and "%hC" is narrow.
            bool wide = type == 'C' ? !conv.narrow : conv.wide && !conv.narrow;
            if (wide) {
                PutWideChar(sink, conv, static_cast<wchar16>(value));
            } else {
                char c = static_cast<char>(value);
                PutField(sink, conv, &c, 1);
            }
            break;
        }
        case 's':
        case 'S': {
            bool wide = type == 'S' ? !conv.narrow : conv.wide && !conv.narrow;
            if (wide)
                PutWideString(sink, conv, va_arg(args, const wchar16*));
            else
                PutNarrowString(sink, conv, va_arg(args, const char*));
            break;
        }
        case 'd':
        case 'i': {
            // Without "I64" an int is read and sign-extended.
            int64_t value = conv.int64 ? va_arg(args, int64_t) : va_arg(args, int);
            uint64_t magnitude =
                value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
            PutNumber(sink, conv, magnitude, value < 0, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            uint64_t value = conv.int64 ? va_arg(args, uint64_t) : va_arg(args, unsigned int);
            PutNumber(sink, conv, value, false, type == 'u' ? 10 : 16, type == 'X');
            break;
        }
        default:
            // "%%" and unknown types show the character itself.
            Put(sink, type);
            break;
        }
    }
    // dest always ends terminated, since room reserved this byte.
    dest[sink.length] = 0;
    return static_cast<int>(sink.length);
}

}  // namespace

int FormatListN(char* dest, size_t destSize, const char* format, va_list args) {
    return FormatBody(dest, destSize, format, args, false);
}

// The Shown variants turn control bytes of string and character arguments into '?'; the format
// text itself passes through unmasked.
int FormatShownListN(char* dest, size_t destSize, const char* format, va_list args) {
    return FormatBody(dest, destSize, format, args, true);
}

int FormatShownN(char* dest, size_t destSize, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int length = FormatBody(dest, destSize, format, args, true);
    va_end(args);
    return length;
}

int FormatList(char* dest, const char* format, va_list args) {
    // dest must hold FormatLimit bytes, because that is the size used here.
    return FormatListN(dest, FormatLimit, format, args);
}

int FormatN(char* dest, size_t destSize, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int length = FormatListN(dest, destSize, format, args);
    va_end(args);
    return length;
}

int Format(char* dest, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int length = FormatListN(dest, FormatLimit, format, args);
    va_end(args);
    return length;
}
