#include "progress_line.hpp"

#include "foundation/number_text.hpp"

namespace {

// A few redraws a second: enough to see the line move, few enough to cost nothing.
const std::chrono::milliseconds kRedrawInterval(250);

// Characters of UTF-8 text (continuation bytes do not count).
size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// At most limit characters, never cutting a character in two.
std::string FirstCharacters(const std::string& text, size_t limit) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == limit)
            return text.substr(0, i);
    }
    return text;
}

}  // namespace

std::string TerminalSafe(const std::string& text) {
    std::string safe;
    safe.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char next =
            i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            safe += '?';
            ++i;
        } else if ((c < 0x20 && c != '\n') || c == 0x7F) {
            safe += '?';
        } else {
            safe += static_cast<char>(c);
        }
    }
    return safe;
}

ProgressLine::ProgressLine(bool enabled, std::FILE* out, int columns)
    : enabled_(enabled), out_(out), columns_(columns) {}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Start(uint64_t total) {
    total_ = total;
    started_ = Clock::now();
    everDrawn_ = false;
}

void ProgressLine::Update(uint64_t done, const std::string& current) {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    const Clock::time_point since = everDrawn_ ? drawn_ : started_;
    if (now - since < kRedrawInterval) return;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - started_).count();
    const uint64_t speed = elapsed > 0 ? done * 1000 / static_cast<uint64_t>(elapsed) : 0;
    const std::string line = Text(done, total_, speed, current, columns_);
    const size_t length = CharacterCount(line);
    std::string drawn = "\r" + line;
    // Blanks over what is left of a longer earlier line, then back to its end.
    if (shownLength_ > length) drawn += std::string(shownLength_ - length, ' ') + "\r" + line;
    std::fputs(drawn.c_str(), out_);
    std::fflush(out_);
    shownLength_ = length;
    drawn_ = now;
    everDrawn_ = true;
}

void ProgressLine::Clear() {
    if (shownLength_ == 0) return;
    std::fputs(("\r" + std::string(shownLength_, ' ') + "\r").c_str(), out_);
    std::fflush(out_);
    shownLength_ = 0;
}

std::string ProgressLine::Amount(uint64_t bytes) {
    // The module's console writes amounts with the same routine.
    char text[32];
    FormatByteAmount(bytes, text, sizeof(text));
    return text;
}

std::string ProgressLine::Text(uint64_t done, uint64_t total, uint64_t bytesPerSecond,
                               const std::string& current, int columns) {
    int percent = 100;
    if (total > 0) {
        const uint64_t part = done >= total ? total : done;
        // Without overflow for any size: the share of 100 computed in two steps.
        percent =
            static_cast<int>(total >= UINT64_MAX / 100 ? part / (total / 100) : part * 100 / total);
        if (percent > 100) percent = 100;
    }
    std::string head = std::to_string(percent) + "%";
    if (head.size() < 4) head.insert(0, 4 - head.size(), ' ');
    std::string line = head + "  " + Amount(done) + " of " + Amount(total) + "  " +
                       Amount(bytesPerSecond) + "/s  " + TerminalSafe(current);
    const size_t width = columns > 1 ? static_cast<size_t>(columns - 1) : 1;
    return FirstCharacters(line, width);
}
