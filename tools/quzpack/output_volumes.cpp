/*
 * Writes an archive as one file or a chain of volumes, each created under a process-tagged
 * temporary name beside its final name. The prologue must be set before Open, since OpenVolume
 * writes it at the start of every volume. Write gathers bytes in a 1 MiB buffer, StartNext closes
 * the current volume and opens the name NextVolumeName derives from it, and Patch rewrites bytes
 * already written in the current or an earlier volume. Commit renames each temporary file to its
 * final name, and the destructor removes the temporary files when Commit has not completed.
 */
#include "output_volumes.hpp"

#include "pack_error.hpp"
#include "packer_platform.hpp"
#include "volume_names.hpp"

namespace {

// Writes smaller than this are gathered; larger ones go straight to the file.
const size_t kBufferSize = 1 << 20;

void WriteAll(packer_platform::SystemFile& file, const uint8_t* data, size_t size,
              const std::string& name) {
    std::string error;
    if (!file.Write(data, size, error)) throw PackError("cannot write " + name + ": " + error);
}

void WriteAllAt(packer_platform::SystemFile& file, const uint8_t* data, size_t size,
                uint64_t offset, const std::string& name) {
    std::string error;
    if (!file.WriteAt(offset, data, size, error))
        throw PackError("cannot write " + name + ": " + error);
}

}  // namespace

VolumeSet::VolumeSet(const VolumePlan& plan, const std::set<FileIdentity>& inputs)
    : plan_(plan), inputs_(inputs) {
    // The buffer never grows past this size, so reserving once avoids reallocation.
    buffer_.reserve(kBufferSize);
}

VolumeSet::~VolumeSet() {
    std::string ignored;
    // Close errors cannot be reported here; if a rename in Commit threw, committed_ is still false
    // and every temporary name is removed.
    file_.Close(ignored);
    if (!committed_)
        for (const std::string& temp : tempNames_) packer_platform::RemoveFile(temp);
}

uint64_t VolumeSet::Remaining() const {
    if (!plan_.split) return std::numeric_limits<uint64_t>::max();
    // Position may pass volumeSize; this clamps to 0 instead of wrapping.
    return position_ >= plan_.volumeSize ? 0 : plan_.volumeSize - position_;
}

void VolumeSet::Open() { OpenVolume(plan_.firstName); }

void VolumeSet::OpenVolume(const std::string& finalName) {
    PathInfo existing;
    std::string error;
    if (packer_platform::QueryPath(finalName, existing, error)) {
        // Comparing file identities also catches an input reached through another path.
        if (inputs_.count(existing.identity))
            throw PackError("the archive " + finalName + " would overwrite one of its inputs");
        if (existing.isFolder) throw PackError(finalName + " is a folder");
        if (!plan_.overwrite) throw PackError(finalName + " exists (use -f to replace it)");
    }
    std::string temp =
        finalName + ".quzpack-" + std::to_string(packer_platform::ProcessId()) + ".tmp";
    if (!file_.CreateNew(temp, false, error))
        throw PackError("cannot create " + finalName + ": " + error);
    names_.push_back(finalName);
    tempNames_.push_back(temp);
    // The position restarts with each volume and includes the prologue written next.
    position_ = 0;
    Write(prologue_);
}

void VolumeSet::Write(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The position counts buffered bytes too, so it always equals the offset the next byte will
    // have in the file.
    position_ += size;
    // Buffered bytes go out first so bytes reach the file in order; a 200 KiB write onto 900 KiB
    // buffered flushes the 900 KiB, then buffers the 200 KiB.
    if (buffer_.size() + size > kBufferSize) Flush();
    if (size >= kBufferSize) {
        WriteAll(file_, p, size, names_.back());
        return;
    }
    buffer_.insert(buffer_.end(), p, p + size);
}

void VolumeSet::Flush() {
    if (buffer_.empty()) return;
    WriteAll(file_, buffer_.data(), buffer_.size(), names_.back());
    buffer_.clear();
}

void VolumeSet::Patch(size_t volume, uint64_t offset, const Bytes& bytes) {
    // Buffered bytes must reach the file before a positioned write to the current volume, or the
    // offset may lie past what the file holds.
    if (volume == Index()) {
        Flush();
        WriteAllAt(file_, bytes.data(), bytes.size(), offset, names_[volume]);
        return;
    }
    // Earlier volumes are closed and live only under their temporary names until Commit.
    packer_platform::SystemFile earlier;
    std::string error;
    if (!earlier.OpenForWriting(tempNames_[volume], error))
        throw PackError("cannot reopen " + names_[volume] + ": " + error);
    WriteAllAt(earlier, bytes.data(), bytes.size(), offset, names_[volume]);
    if (!earlier.Close(error)) throw PackError("cannot write " + names_[volume] + ": " + error);
}

void VolumeSet::CloseCurrent() {
    // Does nothing once the current volume is closed, so Commit after a failed close does not
    // close twice.
    if (!file_.IsOpen()) return;
    Flush();
    std::string error;
    if (!file_.Close(error)) throw PackError("cannot write " + names_.back() + ": " + error);
}

void VolumeSet::StartNext() {
    if (!plan_.split) throw PackError("internal: a single archive cannot continue in a volume");
    CloseCurrent();
    // The next volume's name is derived from the previous final name.
    OpenVolume(NextVolumeName(names_.back(), plan_.oldScheme));
}

std::vector<std::string> VolumeSet::Commit() {
    CloseCurrent();
    // A failed rename throws before committed_ is set, so the destructor still cleans up.
    for (size_t i = 0; i < names_.size(); ++i) {
        std::string error;
        if (!packer_platform::RenameReplacing(tempNames_[i], names_[i], error))
            throw PackError("cannot rename the finished " + names_[i] + ": " + error);
    }
    committed_ = true;
    return names_;
}
