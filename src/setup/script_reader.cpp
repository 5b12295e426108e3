// Reading the script: lines, parameters, blocks and escapes. Script text comes from the
// archive, so every copy here is bounded by its buffer; over-long text is cut.
#include "setup/script.hpp"

#include "foundation/memory.hpp"
#include "foundation/strings.hpp"
#include "setup/environment.hpp"

namespace {

constexpr char Quote = '"';

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

const char* ReadScriptLine(const char* pos, char* name, char* value, bool* hasValue) {
    if (hasValue != nullptr) *hasValue = false;
    if (pos == nullptr || *pos == 0) return nullptr;

    // Name and unexpanded value share one line buffer (the name buffer), so the first
    // "=" splits the copied line; the rest of an over-long line is skipped, not read as
    // a new line.
    uint32_t length = 0;
    uint32_t equalsAt = ScriptTextSize;
    while (*pos != 0 && !IsLineEnd(*pos)) {
        if (value != nullptr && *pos == '=' && equalsAt == ScriptTextSize) equalsAt = length;
        if (length < ScriptTextSize - 1) name[length++] = *pos;
        pos++;
    }
    name[length] = 0;

    // CR LF is one line end. A lone CR ends the line by itself, so the first character
    // of a line after it is never lost.
    if (*pos == '\r') {
        pos++;
        if (*pos == '\n') pos++;
    } else if (*pos == '\n') {
        pos++;
    }

    if (value != nullptr) {
        value[0] = 0;
        if (equalsAt < length) {
            if (hasValue != nullptr) *hasValue = true;
            name[equalsAt] = 0;
            ExpandEnvironment(name + equalsAt + 1, value, ScriptTextSize);
        } else if (equalsAt != ScriptTextSize) {
            // "=" as the last byte kept: the line has a value, and it is empty.
            if (hasValue != nullptr) *hasValue = true;
            name[equalsAt] = 0;
        }
    }
    return pos;
}

const char* SplitParameter(const char* pos, char* param) {
    param[0] = 0;
    if (pos == nullptr || *pos == 0) return nullptr;

    const char* start = pos;
    uint32_t length = 0;
    bool quoted = false;
    auto put = [&](char c) {
        if (length < ScriptTextSize - 1) param[length++] = c;
    };

    while (*pos != 0) {
        char c = *pos;
        if (c == Quote && pos[1] == Quote) {
            // A doubled quote is a literal quote, except an empty pair standing as the
            // whole parameter: that is an empty quoted parameter.
            bool wholeEmptyPair = !quoted && pos == start && (pos[2] == ',' || pos[2] == 0);
            if (!wholeEmptyPair) {
                put(Quote);
                pos += 2;
                continue;
            }
        }
        if (c == Quote) {
            if (quoted) {
                quoted = false;
                pos++;
                continue;
            }
            if (StrChr(pos + 1, Quote) != nullptr) {
                quoted = true;
                pos++;
                continue;
            }
            // A lone quote with no closing one is an ordinary character.
            put(c);
            pos++;
            continue;
        }
        if (c == ',' && !quoted) {
            pos++;
            while (*pos == ' ' || *pos == '\t') pos++;
            param[length] = 0;
            return pos;
        }
        put(c);
        pos++;
    }
    param[length] = 0;
    return pos;
}

char* ReadBlock(const char* pos) {
    // Every block command reads the lines after it, and blocks may overlap (nothing stops
    // a script from holding thousands of Text lines without braces). A budget over the
    // whole run keeps that linear: no honest script comes near it.
    static uint64_t scanBudget = BlockScanBudget;
    if (scanBudget == 0 || pos == nullptr) return nullptr;
    char* block = static_cast<char*>(MemAlloc(ScriptBlockSize));
    if (block == nullptr) return nullptr;
    char* line = static_cast<char*>(MemAlloc(ScriptTextSize));
    if (line == nullptr) {
        MemFree(block);
        return nullptr;
    }

    uint32_t length = 0;
    block[0] = 0;
    const char* lineStart = pos;
    while ((pos = ReadScriptLine(pos, line, nullptr, nullptr)) != nullptr) {
        uint64_t scanned = static_cast<uint64_t>(pos - lineStart);
        lineStart = pos;
        scanBudget = scanned < scanBudget ? scanBudget - scanned : 0;
        if (scanBudget == 0) break;
        if (length == 0 && line[0] == '{') continue;
        if (line[0] == '}') break;
        for (const char* p = line; *p != 0 && length < ScriptBlockSize - 1; p++)
            block[length++] = *p;
        while (length > 0 && (block[length - 1] == ' ' || block[length - 1] == '\t')) length--;
        // CR LF always fits: the line text gives way to it at the block's end.
        if (length > ScriptBlockSize - 3) length = ScriptBlockSize - 3;
        block[length++] = '\r';
        block[length++] = '\n';
        block[length] = 0;
        // Full: every further line would only put CR LF in the same place again.
        if (length >= ScriptBlockSize - 1) break;
    }
    block[length] = 0;
    MemFree(line);
    return block;
}

void UnescapeText(char* text) {
    char* out = text;
    for (const char* p = text; *p != 0; p++) {
        if (*p == '\\' && p[1] == '\\') {
            *out++ = '\\';
            p++;
        } else if (*p == '\\' && p[1] == 'n') {
            *out++ = '\n';
            p++;
        } else {
            *out++ = *p;
        }
    }
    *out = 0;
}

void ForEachScriptValue(const char* script, ScriptCommand command,
                        void (*visit)(void* context, const char* value), void* context) {
    if (script == nullptr || visit == nullptr) return;
    char* name = static_cast<char*>(MemAlloc(ScriptTextSize));
    char* value = static_cast<char*>(MemAlloc(ScriptTextSize));
    if (name != nullptr && value != nullptr) {
        for (const char* pos = ReadScriptLine(script, name, value, nullptr); pos != nullptr;
             pos = ReadScriptLine(pos, name, value, nullptr)) {
            if (FindScriptCommand(name) == command) visit(context, value);
        }
    }
    MemFree(name);
    MemFree(value);
}
