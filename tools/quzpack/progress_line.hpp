#pragma once
// The progress of a long run on a terminal: one line, redrawn in place a few times a
// second, with the share done, the bytes, the speed and the file at work:
//    41%  12.5 MiB of 30.0 MiB  8.0 MiB/s  docs/manual.pdf
// Nothing is drawn when the line is switched off (not a terminal, -q) or before the run
// has taken a quarter of a second, so that short runs print only their result. Other
// output on the same terminal calls Clear first.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// Text that may come from an archive or a file name, made harmless for a terminal: C0
// controls (but the line end), DEL and the UTF-8 forms of the C1 controls become '?'.
std::string TerminalSafe(const std::string& text);

class ProgressLine {
public:
    // enabled: the caller found a terminal and was not asked to be quiet. out: where the
    // line goes; columns: the terminal's width.
    ProgressLine(bool enabled, std::FILE* out, int columns);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // The run's size in bytes; the clock starts.
    void Start(uint64_t total);
    // A total that becomes known later (or changes).
    void SetTotal(uint64_t total) { total_ = total; }
    // done bytes of the total; current: the name of the file at work (UTF-8).
    void Update(uint64_t done, const std::string& current);
    // Removes the line, if one is shown.
    void Clear();

    // The line's text, cut to columns - 1 characters (the last column would wrap).
    static std::string Text(uint64_t done, uint64_t total, uint64_t bytesPerSecond,
                            const std::string& current, int columns);
    // "0 B", "1023 B", "1.5 KiB", "12.5 MiB", "3.0 GiB", as the module's console writes them.
    static std::string Amount(uint64_t bytes);

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    std::FILE* out_;
    int columns_;
    uint64_t total_ = 0;
    Clock::time_point started_;
    Clock::time_point drawn_;
    bool everDrawn_ = false;
    size_t shownLength_ = 0;  // characters of the line on the screen; 0: none
};
