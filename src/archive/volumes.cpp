#include "archive/volumes.hpp"

#include "archive/archive_file.hpp"
#include "archive/block_decoding.hpp"
#include "archive/data_pipe.hpp"
#include "foundation/code_pages.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/paths.hpp"
#include "foundation/strings.hpp"
#include "foundation/message_text.hpp"
#include "foundation/ui_operations.hpp"

namespace {

// A part whose continuation is missing: the file ends with what was read. The
// part's own check value covers exactly those bytes, so for a stored file it would
// match what was written and pass a truncated file as whole; a value that cannot
// match makes the file fail its check.
void MarkPartIncomplete(EntryHeader& header) { header.dataCrc = ~header.dataCrc; }

// The open loop: the expected name, once the other scheme's name, then the prompt
// until a volume opens or the user gives up. A name that is the volume just left
// is never reopened as its own successor.
bool OpenNextVolume(ArchiveFile& archive, const char* previousName, char* next, bool haveNext) {
    bool triedOther = false;
    for (;;) {
        if (haveNext && !StrEqual(next, previousName) &&
            archive.Open(next, nullptr, false, false)) {
            return true;
        }
        if (!triedOther) {
            triedOther = true;
            char other[kNameBufferSize];
            StrCopyBounded(other, previousName, sizeof(other));
            if (MakeNextVolumeName(other, true) && !StrEqual(other, previousName) &&
                archive.Open(other, nullptr, false, false)) {
                StrCopy(next, other);
                return true;
            }
        }
        if (AskNextVolume(next) == 0) {
            // Giving up on the volume ends this file; a cancel (Ctrl+C, a signal to
            // end the run) ends the run, and the unfinished file goes with it.
            if (uiState.cancelState != 0) errorReporter.Fatal(ExitCode::UserBreak);
            return false;
        }
        haveNext = true;
    }
}

}  // namespace

bool SwitchToNextVolume(ArchiveFile& archive, DataPipe* pipe) {
    // An archive closed after a wrong password has no position to come back to.
    if (!archive.IsOpen()) return false;
    uint32_t type = archive.currentType;
    bool isEntry = type == BlockType::File || type == BlockType::Service;
    EntryHeader& header = type == BlockType::Service ? archive.serviceHeader : archive.fileHeader;
    bool continues = isEntry && (header.blockFlags & EntryFlag::ContinuesInNext) != 0;

    if (pipe != nullptr && continues && header.unpackVersion >= 20 &&
        header.dataCrc != 0xFFFFFFFFu && ~pipe->packedCrc != header.dataCrc) {
        // The extraction converted the first part's name already; later parts are read
        // here in the archive's code page, so the pipe's shown name serves every part.
        const char* name =
            pipe->shownName != nullptr ? pipe->shownName : OemToAnsiShared(header.name);
        LogArchiveMessage(MsgPackedCrcFailed, name);
    }

    // Keep the finished part's header: when the new volume does not continue it, the
    // file is judged (and named) by what was read so far. (Locating the next volume
    // already reads its first block into the records.)
    EntryHeader previous;
    if (continues) previous.CopyFrom(header);

    int64_t position = archive.Tell();
    char previousName[kNameBufferSize];
    wchar16 previousWide[kNameBufferSize];
    StrCopyBounded(previousName, archive.name, sizeof(previousName));
    WideCopyBounded(previousWide, archive.wideName, kNameBufferSize);
    archive.Close();

    char next[kNameBufferSize];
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
        bool isContinuation =
            found > 0 && (header.blockFlags & EntryFlag::ContinuedFromPrevious) != 0;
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
        archive.Seek(SeekStart,
                     archive.nextBlock - static_cast<int64_t>(archive.fileHeader.totalPackedSize));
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
