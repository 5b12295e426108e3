#pragma once
// The files an archive run writes: one archive, or a chain of volumes of at most a given
// size. Every file is written under a temporary name beside its final name and renamed
// only when the whole run has succeeded, so a failed run leaves nothing behind and never
// damages an existing file. A final name that is one of the inputs is refused, and an
// existing file is replaced only when the caller allows it.

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "input_scanner.hpp"
#include "le_bytes.hpp"
#include "packer_platform.hpp"

struct VolumePlan {
    std::string firstName;
    bool split = false;       // several volumes of at most volumeSize bytes
    bool oldScheme = false;   // volume names: extension counts (name.q00 ...)
    uint64_t volumeSize = 0;  // with split
    bool overwrite = false;   // existing files may be replaced
};

class VolumeSet {
public:
    VolumeSet(const VolumePlan& plan, const std::set<FileIdentity>& inputs);
    ~VolumeSet();  // removes the temporary files unless Commit has run
    VolumeSet(const VolumeSet&) = delete;
    VolumeSet& operator=(const VolumeSet&) = delete;

    // The bytes every volume begins with (signature and main header).
    void SetPrologue(const Bytes& prologue) { prologue_ = prologue; }

    // Opens the first volume and writes the prologue.
    void Open();
    void Write(const void* data, size_t size);
    void Write(const Bytes& bytes) { Write(bytes.data(), bytes.size()); }

    // Position within the current volume.
    uint64_t Position() const { return position_; }
    // Bytes the current volume may still take (unbounded without a split).
    uint64_t Remaining() const;
    bool Split() const { return plan_.split; }
    uint64_t VolumeSize() const { return plan_.volumeSize; }
    size_t Index() const { return names_.size() - 1; }

    // Overwrites bytes written earlier in volume number volume.
    void Patch(size_t volume, uint64_t offset, const Bytes& bytes);

    // Closes the current volume and opens the next one, which starts with the prologue.
    void StartNext();

    // Closes the last volume and gives every file its final name. Returns those names.
    std::vector<std::string> Commit();

private:
    void OpenVolume(const std::string& finalName);
    void Flush();
    void CloseCurrent();

    VolumePlan plan_;
    const std::set<FileIdentity>& inputs_;
    Bytes prologue_;
    std::vector<std::string> names_;      // final names
    std::vector<std::string> tempNames_;  // where they are written until Commit
    packer_platform::SystemFile file_;
    uint64_t position_ = 0;
    std::vector<uint8_t> buffer_;
    bool committed_ = false;
};
