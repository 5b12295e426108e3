// Operations on file names and paths (no file-system access).
#include "foundation/paths.hpp"

#include "foundation/code_pages.hpp"

namespace {

// One character further: whole double-byte characters in a multi-byte ANSI code page.
inline const char* Step(const char* p) { return IsMultiByteAnsi() ? NextChar(p) : p + 1; }

const char* LastChar(const char* s, char c) {
    return IsMultiByteAnsi() ? FindLastCharMb(s, c) : StrRChr(s, c);
}

const char* FirstChar(const char* s, char c) {
    return IsMultiByteAnsi() ? FindCharMb(s, c) : StrChr(s, c);
}

// Copies at most length bytes of src and terminates, within destSize.
void CopyPart(char* dest, size_t destSize, const char* src, size_t length) {
    if (destSize == 0) return;
    if (length > destSize - 1) length = destSize - 1;
    MemMove(dest, src, length);
    dest[length] = 0;
}

template <typename Char>
bool IsParentGroup(const Char* p) {
    return IsPathSeparator(p[0]) && p[1] == '.' && p[2] == '.' && IsPathSeparator(p[3]);
}

template <typename Char>
size_t Length(const Char* s) {
    size_t length = 0;
    while (s[length] != 0) length++;
    return length;
}

// Where the safe relative part of name begins; the same steps for narrow and wide names.
// The scans are unit by unit: a trail byte taken for a separator can only strip more.
template <typename Char>
const Char* SafeRelativeStart(const Char* name) {
    // A parent reference in the middle: everything up to the last one goes.
    const Char* q = name;
    for (const Char* p = name; *p != 0; p++)
        if (IsParentGroup(p)) q = p + 4;

    while (*q != 0) {
        const Char* p = q;
        if (p[0] != 0 && p[1] == ':') p += 2;  // drive prefix
        if (p[0] == '\\' && p[1] == '\\') {
            // UNC root: \\server\share\ .
            const Char* server = p + 2;
            while (*server != 0 && *server != '\\') server++;
            if (*server == '\\') {
                const Char* share = server + 1;
                while (*share != 0 && *share != '\\') share++;
                if (*share == '\\') p = share + 1;
            }
        }
        // Leading separators and dots up to the last separator of the run; a name that
        // only begins with a dot (".profile") keeps it.
        const Char* s = p;
        for (const Char* r = p; *r != 0 && (IsPathSeparator(*r) || *r == '.'); r++)
            if (IsPathSeparator(*r)) s = r + 1;
        if (s == q) break;
        q = s;
    }
    if (q[0] == '.' && q[1] == '.' && q[2] == 0) q += 2;
    return q;
}

// Copies at most kNameBufferSize - 1 units of the safe part through a temporary, so that
// dest may be the name's own buffer.
template <typename Char>
void CopySafePart(const Char* from, Char* dest) {
    Char temp[kNameBufferSize];
    size_t length = 0;
    for (; length < kNameBufferSize - 1 && from[length] != 0; length++) temp[length] = from[length];
    temp[length] = 0;
    for (size_t i = 0; i <= length; i++) dest[i] = temp[i];
}

bool IsRefusedChar(unsigned char c) {
    return c == '?' || c == '*' || c == '<' || c == '>' || c == '|' || c == '"';
}

}  // namespace

bool IsPathSeparator(unsigned int c) { return c == '\\' || c == '/'; }

bool IsDriveColon(unsigned int c) { return c == ':'; }

const char* NameOfPath(const char* path) {
    const char* name = nullptr;
    for (const char* p = path; *p != 0; p = Step(p))
        if (IsPathSeparator(static_cast<unsigned char>(*p))) name = p + 1;
    if (name != nullptr) return name;
    if (path[0] != 0 && !IsLeadByte(path[0]) && path[1] == ':') return path + 2;
    return path;
}

const wchar16* NameOfPathWide(const wchar16* path) {
    size_t length = WideLen(path);
    for (size_t i = length; i > 0; i--)
        if (IsPathSeparator(path[i - 1])) return path + i;
    if (path[0] != 0 && path[1] == ':') return path + 2;
    return path;
}

const char* LastCharOf(const char* path) {
    const char* last = path;
    for (const char* p = path; *p != 0; p = Step(p)) last = p;
    return last;
}

const char* ExtensionOf(const char* path) { return LastChar(NameOfPath(path), '.'); }

bool ExtEquals(const char* path, const char* ext) {
    const char* dot = ExtensionOf(path);
    return dot != nullptr && CompareNoCase(dot + 1, ext) == 0;
}

bool HasWildcards(const char* name, const wchar16* wideName) {
    if (wideName != nullptr && wideName[0] != 0) {
        static const wchar16 wildcards[] = {'*', '?', 0};
        return WidePBrk(wideName, wildcards) != nullptr;
    }
    return name != nullptr && StrPBrk(name, "*?") != nullptr;
}

void GetFolder(const char* path, char* dest, size_t destSize) {
    CopyPart(dest, destSize, path, static_cast<size_t>(NameOfPath(path) - path));
}

void RemoveName(char* path) {
    char* q = NameOfPath(path);
    size_t offset = static_cast<size_t>(q - path);
    if (offset >= 2 && (path[1] != ':' || offset >= 4)) q--;
    *q = 0;
}

const char* MakeSafeRelative(const char* name, char* dest) {
    const char* q = SafeRelativeStart(name);
    if (dest != nullptr) CopySafePart(q, dest);
    return q;
}

const wchar16* MakeSafeRelativeWide(const wchar16* name, wchar16* dest) {
    const wchar16* q = SafeRelativeStart(name);
    if (dest != nullptr) CopySafePart(q, dest);
    return q;
}

bool IsValidName(const char* name) {
    if (name[0] == 0) return false;
    // A colon is allowed at the second position only (a drive prefix).
    if (name[1] != 0 && StrChr(name + 2, ':') != nullptr) return false;
    for (const char* p = name; *p != 0; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || IsRefusedChar(c)) return false;
    }
    return true;
}

void ReplaceInvalidChars(char* name, bool strict) {
    for (char* p = name; *p != 0; p = const_cast<char*>(Step(p))) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (IsMultiByteAnsi() && IsLeadByte(*p)) continue;
        bool refused = c == '?' || c == '*';
        if (strict && (c < 0x20 || IsRefusedChar(c))) refused = true;
        if (c == ':' && p - name >= 2) refused = true;
        if (refused) *p = '_';
    }
}

char* SlashesToBackslashes(char* source, char* dest, size_t destSize) {
    char* target = source;
    if (dest != nullptr && dest != source) {
        if (destSize == 0) return dest;
        if (StrLen(source) >= destSize) {
            dest[0] = 0;
            return dest;
        }
        StrCopy(dest, source);
        target = dest;
    }
    for (char* p = target; *p != 0; p++)
        if (*p == '/') *p = '\\';
    return target;
}

bool IsDriveLetter(const char* path) {
    if (path[0] == 0) return false;
    char upper = UpperOemChar(path[0]);
    return upper >= 'A' && upper <= 'Z' && path[1] == ':';
}

void RootOfPath(const char* path, char* dest, size_t destSize) {
    if (destSize == 0) return;
    dest[0] = 0;
    if (IsDriveLetter(path)) {
        const char root[4] = {path[0], ':', '\\', 0};
        StrCopyBounded(dest, root, destSize);
        return;
    }
    if (path[0] != '\\' || path[1] != '\\') return;
    const char* serverEnd = FirstChar(path + 2, '\\');
    if (serverEnd == nullptr) return;
    const char* shareEnd = FirstChar(serverEnd + 1, '\\');
    size_t length = shareEnd != nullptr ? static_cast<size_t>(shareEnd + 1 - path) : StrLen(path);
    CopyPart(dest, destSize, path, length);
}

int TakeVersionSuffix(char* name, wchar16* wideName, bool cut) {
    int version = 0;
    char* semicolon = const_cast<char*>(LastChar(name, ';'));
    if (semicolon != nullptr) {
        version = ParseDecimal(semicolon + 1);
        if (cut) *semicolon = 0;
    }
    if (wideName != nullptr) {
        wchar16* wideSemicolon = WideRChr(wideName, ';');
        if (wideSemicolon != nullptr) {
            if (version == 0) version = WideParseDecimal(wideSemicolon + 1);
            if (cut) *wideSemicolon = 0;
        }
    }
    return version;
}
