// The packer's process, clock, random source and password prompt on POSIX systems.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "quzpack/packer_platform.hpp"

namespace packer_platform {

// Drops argv[0]; the other arguments are used as bytes, taken to be UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

// Nothing to prepare: output bytes go to the terminal unchanged.
void PrepareConsole() {}

bool GetEnvironment(const std::string& name, std::string& value) {
    const char* text = std::getenv(name.c_str());
    if (text == nullptr) return false;
    value = text;
    return true;
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

void* AllocateLargeTable(size_t bytes) {
    // Fresh anonymous pages are zero; the advice must come before the first touch.
    void* table = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (table == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
    // Only a request: its result is ignored, and the table works with normal pages too.
    madvise(table, bytes, MADV_HUGEPAGE);
#endif
    return table;
}

void FreeLargeTable(void* table, size_t bytes) {
    if (table != nullptr) munmap(table, bytes);
}

// Counts the CPUs in this process's affinity mask, then falls back to the online count, then to 1.
unsigned ProcessorCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

std::string ProgramFolder() {
    char self[4096];
    // readlink does not terminate the text, so the returned length n builds the string; an
    // unreadable link gives "".
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return std::string();
    std::string path(self, static_cast<size_t>(n));
    return FolderPart(path);
}

const char* ModuleFileName() { return "sfx"; }

bool OutputsAreTerminals() { return ::isatty(STDOUT_FILENO) != 0 && ::isatty(STDERR_FILENO) != 0; }

int TerminalColumns() {
    struct winsize size;
    // Widths under 20 count as unknown and give the default of 80.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) return size.ws_col;
    return 80;
}

// The module's names are UTF-8 here; only the separators are the module's own.
std::string ShownModuleName(const char* name) {
    std::string shown(name);
    for (char& c : shown)
        if (c == '\\') c = '/';
    return shown;
}

std::string ModuleNameFromUtf8(const std::string& name) { return name; }

namespace {

volatile sig_atomic_t interrupted = 0;

// Only stores the flag and resets the action to default, so a second signal of the same kind ends
// the process.
void OnInterrupt(int signalNumber) {
    interrupted = 1;
    ::signal(signalNumber, SIG_DFL);  // a second one ends the process at once
}

}  // namespace

void WatchInterrupt() {
    // sa_flags stays zero, so there is no SA_RESTART: a blocking call returns EINTR, which the
    // read and write loops here retry.
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored by whoever started the run (nohup) stays ignored.
        struct sigaction previous = {};
        if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

bool Interrupted() { return interrupted != 0; }

// Tries getrandom first, retrying on EINTR. If it fails or falls short, the whole buffer is filled
// again from /dev/urandom.
bool FillRandom(uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::getrandom(data + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (done == size) return true;
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == size;
}

// localtime_r fails for seconds that time_t or the calendar cannot hold.
bool ToLocalParts(int64_t seconds, LocalParts& parts) {
    time_t t = static_cast<time_t>(seconds);
    struct tm broken;
    if (::localtime_r(&t, &broken) == nullptr) return false;
    parts.year = broken.tm_year + 1900;
    parts.month = broken.tm_mon + 1;
    parts.day = broken.tm_mday;
    parts.hour = broken.tm_hour;
    parts.minute = broken.tm_min;
    parts.second = broken.tm_sec;
    return true;
}

PromptResult AskHidden(const std::string& prompt, std::string& line) {
    // Opens the controlling terminal directly, so the prompt works when standard input or output
    // are redirected.
    int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) return PromptResult::NoTerminal;
    ssize_t ignored = ::write(tty, prompt.data(), prompt.size());
    (void)ignored;
    struct termios saved;
    const bool isTerminal = ::tcgetattr(tty, &saved) == 0;
    // ECHO off hides the typing, and ECHONL still echoes the newline, so the cursor moves on after
    // Enter. TCSAFLUSH discards input typed before the prompt.
    if (isTerminal) {
        struct termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    line.clear();
    char c;
    bool ended = false;
    for (;;) {
        ssize_t n = ::read(tty, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (c == '\n') {
            ended = true;
            break;
        }
        if (c != '\r') line.push_back(c);
        // Stops after 4097 bytes, so endless input cannot grow the line without bound.
        if (line.size() > 4096) break;
    }
    if (isTerminal) ::tcsetattr(tty, TCSAFLUSH, &saved);
    ::close(tty);
    // NoInput only when input ended before any character. An empty line ended by Enter counts as
    // an answer, which CheckPassword rejects as empty.
    return !ended && line.empty() ? PromptResult::NoInput : PromptResult::Answered;
}

}  // namespace packer_platform
