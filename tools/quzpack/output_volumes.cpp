#include "output_volumes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pack_error.hpp"
#include "volume_names.hpp"

namespace {

const size_t kBufferSize = 1 << 20;

void WriteAll(int fd, const uint8_t* data, size_t size, const std::string& name) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw PackError("cannot write " + name + ": " + std::strerror(errno));
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void PwriteAll(int fd, const uint8_t* data, size_t size, uint64_t offset, const std::string& name) {
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw PackError("cannot write " + name + ": " + std::strerror(errno));
        }
        data += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
}

}  // namespace

VolumeSet::VolumeSet(const VolumePlan& plan, const std::set<FileIdentity>& inputs)
    : plan_(plan), inputs_(inputs) {
    buffer_.reserve(kBufferSize);
}

VolumeSet::~VolumeSet() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_)
        for (const std::string& temp : tempNames_) ::unlink(temp.c_str());
}

uint64_t VolumeSet::Remaining() const {
    if (!plan_.split) return std::numeric_limits<uint64_t>::max();
    return position_ >= plan_.volumeSize ? 0 : plan_.volumeSize - position_;
}

void VolumeSet::Open() { OpenVolume(plan_.firstName); }

void VolumeSet::OpenVolume(const std::string& finalName) {
    struct stat st;
    if (stat(finalName.c_str(), &st) == 0) {
        FileIdentity id(static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
        if (inputs_.count(id)) throw PackError("the archive " + finalName + " would overwrite one of its inputs");
        if (S_ISDIR(st.st_mode)) throw PackError(finalName + " is a folder");
        if (!plan_.overwrite) throw PackError(finalName + " exists (use -f to replace it)");
    }
    std::string temp = finalName + ".quzpack-" + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) throw PackError("cannot create " + finalName + ": " + std::strerror(errno));
    fd_ = fd;
    names_.push_back(finalName);
    tempNames_.push_back(temp);
    position_ = 0;
    Write(prologue_);
}

void VolumeSet::Write(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    position_ += size;
    if (buffer_.size() + size > kBufferSize) Flush();
    if (size >= kBufferSize) {
        WriteAll(fd_, p, size, names_.back());
        return;
    }
    buffer_.insert(buffer_.end(), p, p + size);
}

void VolumeSet::Flush() {
    if (buffer_.empty()) return;
    WriteAll(fd_, buffer_.data(), buffer_.size(), names_.back());
    buffer_.clear();
}

void VolumeSet::Patch(size_t volume, uint64_t offset, const Bytes& bytes) {
    if (volume == Index()) {
        Flush();
        PwriteAll(fd_, bytes.data(), bytes.size(), offset, names_[volume]);
        return;
    }
    int fd = ::open(tempNames_[volume].c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw PackError("cannot reopen " + names_[volume] + ": " + std::strerror(errno));
    try {
        PwriteAll(fd, bytes.data(), bytes.size(), offset, names_[volume]);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) throw PackError("cannot write " + names_[volume] + ": " + std::strerror(errno));
}

void VolumeSet::CloseCurrent() {
    if (fd_ < 0) return;
    Flush();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw PackError("cannot write " + names_.back() + ": " + std::strerror(errno));
}

void VolumeSet::StartNext() {
    if (!plan_.split) throw PackError("internal: a single archive cannot continue in a volume");
    CloseCurrent();
    OpenVolume(NextVolumeName(names_.back(), plan_.oldScheme));
}

std::vector<std::string> VolumeSet::Commit() {
    CloseCurrent();
    for (size_t i = 0; i < names_.size(); ++i) {
        if (std::rename(tempNames_[i].c_str(), names_[i].c_str()) != 0)
            throw PackError("cannot rename the finished " + names_[i] + ": " + std::strerror(errno));
    }
    committed_ = true;
    return names_;
}
