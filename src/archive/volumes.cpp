#include "archive/volumes.hpp"

#include "archive/archive_file.hpp"
#include "archive/block_decoding.hpp"
#include "extraction/data_pipe.hpp"
#include "foundation/code_pages.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/paths.hpp"
#include "foundation/strings.hpp"
#include "ui/message_text.hpp"
#include "ui/ui_operations.hpp"

namespace {

// Room left in the name buffer after length bytes of text and the terminator.
bool Fits(size_t length) { return length + 1 <= static_cast<size_t>(kVolumeNameSize); }

// Replaces everything from `from` (inside name) by text, when it fits.
bool ReplaceTail(char* name, char* from, const char* text) {
    size_t head = static_cast<size_t>(from - name);
    if (!Fits(head + StrLen(text))) return false;
    StrCopy(from, text);
    return true;
}

// The extension of the name part: the first volume may be "exe" or "sfx" (or have
// none); the volumes after it are "quz" archives.
bool PrepareExtension(char* name) {
    char* dot = ExtensionOf(name);
    if (dot == nullptr) {
        size_t length = StrLen(name);
        if (!Fits(length + 4)) return false;
        StrCopy(name + length, ".quz");
        return true;
    }
    if (dot[1] == 0 || CompareNoCase(dot + 1, "exe") == 0 || CompareNoCase(dot + 1, "sfx") == 0) {
        return ReplaceTail(name, dot + 1, "quz");
    }
    return true;
}

bool NextNewScheme(char* name) {
    char* part = NameOfPath(name);
    bool hasDigit = false;
    for (const char* c = part; *c != 0; ++c) {
        if (IsDigit(static_cast<uint8_t>(*c))) hasDigit = true;
    }
    if (!hasDigit) {
        // A name without a number is the first volume: the next one is number 2.
        char* dot = ExtensionOf(name);
        char extension[kVolumeNameSize];
        StrCopyBounded(extension, dot, sizeof(extension));
        size_t head = static_cast<size_t>(dot - name);
        if (!Fits(head + 6 + StrLen(extension))) return false;
        StrCopy(StrCopy(dot, ".part2"), extension);
        return true;
    }
    int32_t start = static_cast<int32_t>(part - name);
    int32_t p = start + FindVolumeNumber(part);
    // The number grows by a digit only when all its digits are 9.
    int32_t first = p;
    while (first > start && IsDigit(static_cast<uint8_t>(name[first - 1]))) --first;
    bool grows = true;
    for (int32_t i = first; i <= p; ++i) {
        if (name[i] != '9') grows = false;
    }
    if (grows && !Fits(StrLen(name) + 1)) return false;
    for (;;) {
        if (name[p] != '9') {
            ++name[p];
            return true;
        }
        name[p] = '0';
        --p;
        if (p < start || !IsDigit(static_cast<uint8_t>(name[p]))) {
            char* at = name + p + 1;
            MemMove(at + 1, at, StrLen(at) + 1);
            *at = '1';
            return true;
        }
    }
}

void NextOldScheme(char* name) {
    char* dot = ExtensionOf(name);
    if (!IsDigit(static_cast<uint8_t>(dot[2])) || !IsDigit(static_cast<uint8_t>(dot[3]))) {
        // dot[1] is never the terminator here, so "00" replaces at most what was there
        // plus one byte; ".q" grows to ".q00" and PrepareExtension left room for that.
        StrCopy(dot + 2, "00");
        return;
    }
    char* p = dot + StrLen(dot) - 1;
    for (;;) {
        ++*p;
        if (*p != '9' + 1) return;
        if (p == dot + 1) {
            *p = 'A';
            return;
        }
        *p = '0';
        --p;
    }
}

// Whether the old scheme's first step would grow the name (".q" -> ".q00").
bool OldSchemeFits(char* name) {
    char* dot = ExtensionOf(name);
    size_t extension = StrLen(dot);
    if (extension >= 4) return true;
    return Fits(static_cast<size_t>(dot - name) + 4);
}

// A part whose continuation is missing: the file ends with what was read. The
// part's own check value covers exactly those bytes, so for a stored file it would
// match what was written and pass a truncated file as whole; a value that cannot
// match makes the file fail its check.
void MarkPartIncomplete(EntryHeader& header) { header.dataCrc = ~header.dataCrc; }

}  // namespace

int32_t FindVolumeNumber(const char* name) {
    int32_t length = static_cast<int32_t>(StrLen(name));
    if (length == 0) return 0;
    int32_t p = length - 1;
    while (p > 0 && !IsDigit(static_cast<uint8_t>(name[p]))) --p;
    int32_t q = p;
    while (q > 0 && IsDigit(static_cast<uint8_t>(name[q]))) --q;
    while (q > 0 && !IsDigit(static_cast<uint8_t>(name[q])) && name[q] != '.') --q;
    if (q == 0 || name[q] == '.') return p;
    // An earlier digit group: it is the number when a dot of the name part comes before it.
    int32_t partStart = static_cast<int32_t>(NameOfPath(name) - name);
    for (int32_t i = partStart; i < q; ++i) {
        if (name[i] == '.') return q;
    }
    return p;
}

bool MakeNextVolumeName(char* name, bool oldScheme) {
    char work[kVolumeNameSize];
    StrCopyBounded(work, name, sizeof(work));
    if (!PrepareExtension(work)) return false;
    if (oldScheme) {
        if (!OldSchemeFits(work)) return false;
        NextOldScheme(work);
    } else if (!NextNewScheme(work)) {
        return false;
    }
    StrCopy(name, work);
    return true;
}

namespace {

// The open loop: the expected name, once the other scheme's name, then the prompt
// until a volume opens or the user gives up. A name that is the volume just left
// is never reopened as its own successor.
bool OpenNextVolume(ArchiveFile& archive, const char* previousName, char* next, bool haveNext) {
    bool triedOther = false;
    for (;;) {
        if (haveNext && StrEqual(next, previousName) != 0 && archive.Open(next, nullptr, false, false)) {
            return true;
        }
        if (!triedOther) {
            triedOther = true;
            char other[kVolumeNameSize];
            StrCopyBounded(other, previousName, sizeof(other));
            if (MakeNextVolumeName(other, true) && StrEqual(other, previousName) != 0 &&
                archive.Open(other, nullptr, false, false)) {
                StrCopy(next, other);
                return true;
            }
        }
        if (AskNextVolume(next) == 0) return false;
        haveNext = true;
    }
}

}  // namespace

bool SwitchToNextVolume(ArchiveFile& archive, DataPipe* pipe, char command) {
    (void)command;  // only extraction switches volumes in this program
    // An archive closed after a wrong password has no position to come back to.
    if (!archive.IsOpen()) return false;
    uint32_t type = archive.currentType;
    bool isEntry = type == BlockType::File || type == BlockType::Service;
    EntryHeader& header = type == BlockType::Service ? archive.serviceHeader : archive.fileHeader;
    bool continues = isEntry && (header.blockFlags & EntryFlag::ContinuesInNext) != 0;

    if (pipe != nullptr && continues && header.unpackVersion >= 20 && header.dataCrc != 0xFFFFFFFFu &&
        ~pipe->packedCrc != header.dataCrc) {
        // The extraction converted the first part's name already; later parts are read
        // here in the archive's code page, so the pipe's shown name serves every part.
        const char* name = pipe->shownName != nullptr ? pipe->shownName : OemToAnsiShared(header.name);
        LogArchiveMessage(MsgPackedCrcFailed, name);
    }

    // Keep the finished part's header: when the new volume does not continue it, the
    // file is judged (and named) by what was read so far. (Locating the next volume
    // already reads its first block into the records.)
    EntryHeader previous;
    if (continues) previous.CopyFrom(header);

    int64_t position = archive.Tell();
    char previousName[kVolumeNameSize];
    wchar16 previousWide[kVolumeNameSize];
    StrCopyBounded(previousName, archive.name, sizeof(previousName));
    WideCopyBounded(previousWide, archive.wideName, kVolumeNameSize);
    archive.Close();

    char next[kVolumeNameSize];
    StrCopyBounded(next, previousName, sizeof(next));
    bool newScheme = (archive.masterHeader.blockFlags & MainFlag::NewNumbering) != 0;
    bool haveNext = MakeNextVolumeName(next, !newScheme);

    if (!OpenNextVolume(archive, previousName, next, haveNext)) {
        LogArchiveMessage(MsgVolumeAbsent, previousName);
        if (pipe != nullptr && continues) MarkPartIncomplete(header);
        archive.Open(previousName, previousWide, false, false);
        archive.Seek(SeekStart, position);
        return false;
    }

    if (!archive.LocateArchive(true)) {
        LogArchiveMessage(MsgUnknownFormat, archive.name);
        errorReporter.Fatal(ExitCode::FatalError);
    }
    LogLine(MessageText(MsgExtractingFrom), NameOfPath(archive.name));

    if (continues) {
        int32_t found = archive.FindBlockOfType(static_cast<uint8_t>(type));
        bool isContinuation = found > 0 && (header.blockFlags & EntryFlag::ContinuedFromPrevious) != 0;
        if (!isContinuation && pipe == nullptr) {
            // The part's data was passed over, so nothing is cut short: the loop goes on
            // with the block met here as one of its own, never with the part it left.
            // A volume without a further block ends the pass.
            if (found <= 0) return archive.IsOpen() && archive.currentType == BlockType::End;
        } else if (!isContinuation) {
            // No continuation here: the file's data ends, and whatever block was met is
            // read again by the caller as a block of its own.
            if (archive.IsOpen() && (found > 0 || archive.currentType == BlockType::End)) {
                archive.nextBlock = archive.blockStart;
            }
            header.CopyFrom(previous);
            MarkPartIncomplete(header);
            archive.currentType = type;
            if (pipe != nullptr) {
                pipe->continuesInNext = false;
                pipe->packedLeft = 0;
                pipe->archiveLength = archive.IsOpen() ? archive.Length() : 0;
                pipe->packedRead = 0;
                pipe->packedCrc = 0xFFFFFFFFu;
            }
            return true;
        }
    } else {
        archive.ReadBlockHeader();
    }

    if (archive.currentType == BlockType::File) {
        archive.NormaliseAttributes();
        archive.Seek(SeekStart, archive.nextBlock - static_cast<int64_t>(archive.fileHeader.totalPackedSize));
    }
    if (pipe != nullptr) {
        pipe->continuesInNext = (header.blockFlags & EntryFlag::ContinuesInNext) != 0;
        pipe->packedLeft = static_cast<int64_t>(header.totalPackedSize);
        pipe->archiveLength = archive.Length();
        pipe->packedRead = 0;
        pipe->packedCrc = 0xFFFFFFFFu;
    }
    return true;
}
