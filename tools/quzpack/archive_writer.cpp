#include "archive_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>

#include "block_stream.hpp"
#include "header_builder.hpp"
#include "integrity/crc32.hpp"
#include "pack_error.hpp"
#include "time_encoding.hpp"

namespace {

const size_t kReadChunk = 1 << 20;
// From this size on a file's header carries the 64-bit size fields: its packed size
// may outgrow 32 bits through encryption padding or incompressible data.
const uint64_t kLargeFileThreshold = 0xE0000000u;

class FileReader {
public:
    explicit FileReader(const std::string& path) : path_(path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw PackError("cannot read " + path + ": " + std::strerror(errno));
    }
    ~FileReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Up to size bytes; 0 at the end of the file.
    size_t Read(uint8_t* buffer, size_t size) {
        for (;;) {
            ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0) return static_cast<size_t>(n);
            if (errno != EINTR) throw PackError("cannot read " + path_ + ": " + std::strerror(errno));
        }
    }

private:
    std::string path_;
    int fd_ = -1;
};

class ArchiveWriter {
public:
    ArchiveWriter(const ScanResult& scan, const PackOptions& options)
        : scan_(scan), options_(options), volumes_(options.volumes, scan.inputFiles) {}

    PackSummary Run() {
        MainHeaderFields main;
        if (options_.volumes.split && !options_.volumes.oldScheme) main.flags |= PackMainFlag::NewNumbering;
        Bytes prologue(kSignature, kSignature + sizeof kSignature);
        Bytes header = BuildMainHeader(main);
        prologue.insert(prologue.end(), header.begin(), header.end());
        volumes_.SetPrologue(prologue);
        volumes_.Open();

        BlockStream stream(volumes_, protection_);
        stream_ = &stream;
        if (options_.hasComment) WriteComment();
        for (const InputEntry& entry : scan_.entries) {
            if (options_.verbose) std::cout << "  " << Utf16ToUtf8(entry.archiveName) << "\n";
            if (entry.isFolder)
                WriteFolder(entry);
            else
                WriteFile(entry);
        }
        stream.Close();
        summary_.volumes = volumes_.Commit();
        summary_.warnings.insert(summary_.warnings.begin(), scan_.warnings.begin(), scan_.warnings.end());
        return summary_;
    }

private:
    EntryHeaderFields BaseFields(const InputEntry& entry) {
        EntryHeaderFields fields;
        NameField name = BuildNameField(entry.archiveName, options_.nameForm);
        fields.nameField = name.bytes;
        fields.unicodeName = name.unicode;
        EncodedTime time = EncodeModificationTime(LocalTimeOf(entry.mtimeSeconds, entry.mtimeNanoseconds));
        if (time.clamped)
            summary_.warnings.push_back(entry.diskPath + ": modification time outside 1980..2107, stored as the nearest");
        fields.dosTime = time.dosTime;
        fields.timeExtension = time.extension;
        return fields;
    }

    void WriteFolder(const InputEntry& entry) {
        EntryHeaderFields fields = BaseFields(entry);
        fields.flags = PackEntryFlag::Folder;
        fields.attributes = kAttrFolder;
        PartWriter part(*stream_);
        part.Begin(fields, false);
        part.Finish(0, 0);
        ++summary_.folders;
    }

    void WriteFile(const InputEntry& entry) {
        EntryHeaderFields fields = BaseFields(entry);
        fields.attributes = kAttrArchive | (entry.readOnly ? kAttrReadOnly : 0);
        fields.forceLargeSizes = entry.size >= kLargeFileThreshold;

        FileReader reader(entry.diskPath);
        PartWriter part(*stream_);
        part.Begin(fields, entry.size > 0);
        ByteSink* head = &part;

        std::unique_ptr<uint8_t[]> buffer(new uint8_t[kReadChunk]);
        uint32_t crc = 0xFFFFFFFFu;
        uint64_t done = 0;
        while (done < entry.size) {
            size_t want = static_cast<size_t>(std::min<uint64_t>(kReadChunk, entry.size - done));
            size_t got = reader.Read(buffer.get(), want);
            if (got == 0) break;
            crc = Crc32(crc, buffer.get(), static_cast<uint32_t>(got));
            head->Put(buffer.get(), got);
            done += got;
        }
        if (done < entry.size)
            summary_.warnings.push_back(entry.diskPath + ": shrank while being read; stored " +
                                        std::to_string(done) + " bytes");
        else if (reader.Read(buffer.get(), 1) != 0)
            summary_.warnings.push_back(entry.diskPath + ": grew while being read; stored its first " +
                                        std::to_string(done) + " bytes");
        part.Finish(~crc, done);
        ++summary_.files;
        summary_.unpackedBytes += done;
        summary_.packedBytes += part.PackedTotal();
    }

    void WriteComment() {
        const Bytes& text = options_.comment.text;
        EntryHeaderFields fields;
        fields.blockType = PackBlock::Service;
        fields.nameField = Bytes{'C', 'M', 'T'};
        fields.packedSize = text.size();
        fields.unpackedSize = text.size();
        fields.dataCrc = ~Crc32(0xFFFFFFFFu, text.data(), static_cast<uint32_t>(text.size()));
        fields.dosTime = EncodeModificationTime(LocalTimeOf(std::time(nullptr), 0)).dosTime;
        fields.attributes = options_.comment.utf16 ? kCommentIsUtf16 : 0;
        Bytes header = BuildEntryHeader(fields);
        // The self-extractor reads its script from the first volume only.
        if (stream_->Room() < stream_->SealedSize(header.size()) + text.size())
            throw PackError("the comment does not fit into the first volume");
        stream_->WriteHeader(header);
        stream_->WriteData(text.data(), text.size());
    }

    const ScanResult& scan_;
    const PackOptions& options_;
    VolumeSet volumes_;
    HeaderProtection protection_;
    BlockStream* stream_ = nullptr;
    PackSummary summary_;
};

}  // namespace

PackSummary WriteArchive(const ScanResult& scan, const PackOptions& options) {
    if (options.volumes.split && options.volumes.volumeSize < 64)
        throw PackError("the volume size is too small");
    ArchiveWriter writer(scan, options);
    return writer.Run();
}
