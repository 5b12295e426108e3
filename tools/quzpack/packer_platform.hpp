#pragma once
// What the packer asks of the operating system. The portable packer code calls only
// these; tools/quzpack/posix/ and tools/quzpack/win32/ implement them.
//
// Paths are UTF-8 text throughout the packer. The POSIX half hands them to the system as
// they are; the Windows half converts them to UTF-16 and gives the wide API absolute
// "\\?\" paths, so that names in every script and paths past 260 characters work.
// Failures come back as false with a message text ("No such file or directory") for the
// caller to put into its own report.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using FileIdentity = std::pair<uint64_t, uint64_t>;  // volume or device, file index or inode

// A point in time as seconds and nanoseconds since 1970-01-01 UTC.
struct FileStamp {
    bool present = false;
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
};

// What the scanner needs to know of a path (links followed).
struct PathInfo {
    bool isFolder = false;
    bool isRegularFile = false;
    uint64_t size = 0;
    FileStamp modified;
    FileStamp created;  // where the system keeps one
    FileStamp accessed;
    bool readOnly = false;
    bool archiveBit = true;  // Windows' "changed since the last backup"; always set elsewhere
    FileIdentity identity;
};

namespace packer_platform {

// --- paths --------------------------------------------------------------------------------
// The path without separators at its end (a root keeps its own).
std::string TrimSeparators(const std::string& path);
// The last component of a trimmed path ("" for a root).
std::string LastComponent(const std::string& path);
// True for a path that names the root of a file system ("/", "C:\", "\\server\share").
bool IsRoot(const std::string& path);
// folder + separator + name.
std::string Join(const std::string& folder, const std::string& name);
// The folder part of a path, with its trailing separator ("" when there is none).
std::string FolderPart(const std::string& path);

// --- the file system ------------------------------------------------------------------------
bool QueryPath(const std::string& path, PathInfo& info, std::string& error);
// Names inside a folder, without "." and "..", in no particular order.
bool ListFolder(const std::string& path, std::vector<std::string>& names, std::string& error);
bool RemoveFile(const std::string& path);
// Renames from to to, replacing an existing file to.
bool RenameReplacing(const std::string& from, const std::string& to, std::string& error);

// An open file; closed when destroyed. Move-only.
class SystemFile {
public:
    SystemFile() = default;
    ~SystemFile();
    SystemFile(SystemFile&& other) noexcept;
    SystemFile& operator=(SystemFile&& other) noexcept;
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    bool OpenForReading(const std::string& path, std::string& error);
    // A new file that must not exist yet; executable asks for the execute permission
    // where the system has one.
    bool CreateNew(const std::string& path, bool executable, std::string& error);
    // An existing file, for writing at given offsets.
    bool OpenForWriting(const std::string& path, std::string& error);

    bool IsOpen() const;
    // Up to size bytes; 0 at the end; -1 on failure.
    int64_t Read(void* data, size_t size, std::string& error);
    bool Write(const void* data, size_t size, std::string& error);
    bool WriteAt(uint64_t offset, const void* data, size_t size, std::string& error);
    bool Seek(uint64_t offset, std::string& error);
    bool Length(uint64_t& length, std::string& error);
    // False when the system reports that written data could not be kept.
    bool Close(std::string& error);

private:
    intptr_t handle_ = -1;
};

// --- the process ----------------------------------------------------------------------------
// The program's arguments as UTF-8 (Windows: from the wide command line).
std::vector<std::string> ProgramArguments(int argc, char** argv);
// Makes the console show UTF-8 output; undone when the program ends.
void PrepareConsole();
// An environment variable as UTF-8; false when it is not set.
bool GetEnvironment(const std::string& name, std::string& value);
unsigned long ProcessId();
// The folder of the running program, with a trailing separator.
std::string ProgramFolder();
// The module's file name beside the packer: "sfx" or "sfx.exe".
const char* ModuleFileName();

// Zeroed memory for a big table read at random (the match finder's): where the system
// can, backed by large pages, which saves address-translation misses. Null when out of
// memory. Freed with the same size.
void* AllocateLargeTable(size_t bytes);
void FreeLargeTable(void* table, size_t bytes);
// Processors the system lets this process run on (at least 1).
unsigned ProcessorCount();

// --- text -----------------------------------------------------------------------------------
// UTF-8 text in a Windows code page (1251, 932, ...); false when the text is not UTF-8 or
// holds a character the code page lacks (the first such character's byte offset in
// badOffset) or the system does not know the code page.
bool Utf8ToCodePage(const std::string& utf8, unsigned codePage, std::string& out,
                    size_t& badOffset);

// Bytes from the system's cryptographic random source.
bool FillRandom(uint8_t* data, size_t size);

// The broken-down local time of a time stamp; false when the system cannot express it.
struct LocalParts {
    int year, month, day, hour, minute, second;
};
bool ToLocalParts(int64_t seconds, LocalParts& parts);

// Both standard output and standard error are a terminal (or console): a progress line
// redrawn in place may be shown there.
bool OutputsAreTerminals();
// The terminal's width in characters (80 when it cannot be told).
int TerminalColumns();
// A name from the module's reader (backslash separators, the module's narrow text) as the
// user reads it on this system, in UTF-8.
std::string ShownModuleName(const char* name);
// The other way: a name from the command line (UTF-8) in the module's narrow text.
std::string ModuleNameFromUtf8(const std::string& name);

// From now on Ctrl+C (and on POSIX a request to end: SIGTERM, SIGHUP) only sets a flag that
// Interrupted() reports, so that a run can stop cleanly; a second one ends the process.
void WatchInterrupt();
bool Interrupted();

// Reads one line from the user's terminal or console without showing it.
enum class PromptResult { Answered, NoTerminal, NoInput };
PromptResult AskHidden(const std::string& prompt, std::string& line);

}  // namespace packer_platform
