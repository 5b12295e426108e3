#include "archive_writer.hpp"

#include <cstring>
#include <iostream>
#include <memory>

#include "block_stream.hpp"
#include "clock_and_salt.hpp"
#include "encryption.hpp"
#include "header_builder.hpp"
#include "header_protection.hpp"
#include "foundation/crc32.hpp"
#include "lz_encoder.hpp"
#include "pack_error.hpp"
#include "packer_platform.hpp"
#include "time_encoding.hpp"

namespace {

const size_t kReadChunk = 1 << 20;
// From this size on a file's header carries the 64-bit size fields: its packed size
// may outgrow 32 bits through encryption padding or incompressible data.
const uint64_t kLargeFileThreshold = 0xE0000000u;
// The LZ encoder works on whole files in memory; larger files are stored.
const uint64_t kMaxCompressedFile = 1ull << 30;
// Window-size bits of compressed entries: 4 MiB (64 KiB << 6).
const uint16_t kWindowBits4M = 0x00C0;
// Method version of everything written, and of the encryption's key derivation.
const uint8_t kEncryptionVersion = 29;

class FileReader {
public:
    explicit FileReader(const std::string& path) : path_(path) {
        std::string error;
        if (!file_.OpenForReading(path, error))
            throw PackError("cannot read " + path + ": " + error);
    }

    // Up to size bytes; 0 at the end of the file.
    size_t Read(uint8_t* buffer, size_t size) {
        std::string error;
        int64_t n = file_.Read(buffer, size, error);
        if (n < 0) throw PackError("cannot read " + path_ + ": " + error);
        return static_cast<size_t>(n);
    }

private:
    std::string path_;
    packer_platform::SystemFile file_;
};

class ArchiveWriter {
public:
    ArchiveWriter(const ScanResult& scan, const PackOptions& options)
        : scan_(scan), options_(options), volumes_(options.volumes, scan.inputFiles) {}

    PackSummary Run() {
        MainHeaderFields main;
        if (options_.volumes.split && !options_.volumes.oldScheme)
            main.flags |= MainFlag::NewNumbering;
        if (Compressing() && options_.solid) main.flags |= MainFlag::Solid;
        if (!options_.password.empty()) {
            // One salt for the whole run: the self-extractor then derives the key once.
            runSalt_ = RandomSalt();
            runKey_ = CipherKeyFor(options_.password, &runSalt_, false);
        }
        if (options_.encryptHeaders) {
            main.flags |= MainFlag::EncryptedHeaders;
            main.hasEncryptionVersion = true;
            main.encryptionVersion = kEncryptionVersion;
            encryptedProtection_.reset(new EncryptedHeaderProtection(runSalt_, runKey_));
        }
        Bytes prologue(kSignature, kSignature + sizeof kSignature);
        Bytes header = BuildMainHeader(main);
        prologue.insert(prologue.end(), header.begin(), header.end());
        volumes_.SetPrologue(prologue);
        volumes_.Open();

        BlockStream stream(volumes_,
                           encryptedProtection_ ? *encryptedProtection_ : plainProtection_);
        stream_ = &stream;
        if (options_.hasComment) WriteComment();
        uint64_t total = 0;
        for (const InputEntry& entry : scan_.entries) total += entry.isFolder ? 0 : entry.size;
        if (options_.progress != nullptr) options_.progress->Start(total);
        for (const InputEntry& entry : scan_.entries) {
            currentName_ = Utf16ToUtf8(entry.archiveName);
            if (options_.verbose) {
                if (options_.progress != nullptr) options_.progress->Clear();
                std::cout << "  " << currentName_ << std::endl;
            }
            if (entry.isFolder)
                WriteFolder(entry);
            else
                WriteFile(entry);
            WriteAttachments(entry);
            if (!entry.isFolder) bytesBefore_ += entry.size;
            ReportProgress(0);
        }
        for (size_t i = 0; i < options_.attachments.size(); ++i) {
            if (!attachmentUsed_[i])
                throw PackError(
                    "no entry named " + Utf16ToUtf8(options_.attachments[i].entryName) +
                    (options_.attachments[i].security ? " for --acl" : " for --stream"));
        }
        stream.Close();
        if (options_.progress != nullptr) options_.progress->Clear();
        summary_.volumes = volumes_.Commit();
        summary_.warnings.insert(summary_.warnings.begin(), scan_.warnings.begin(),
                                 scan_.warnings.end());
        return summary_;
    }

private:
    // inFile: bytes of the current file read or coded so far.
    void ReportProgress(uint64_t inFile) {
        if (options_.progress != nullptr)
            options_.progress->Update(bytesBefore_ + inFile, currentName_);
    }

    EntryHeaderFields BaseFields(const InputEntry& entry) {
        EntryHeaderFields fields;
        NameField name = BuildNameField(entry.archiveName, options_.nameForm);
        fields.nameField = name.bytes;
        fields.unicodeName = name.unicode;
        const LocalTime modified = LocalTimeOf(entry.mtimeSeconds, entry.mtimeNanoseconds);
        LocalTime created, accessed;
        if (options_.allTimes) {
            if (entry.created.present)
                created = LocalTimeOf(entry.created.seconds, entry.created.nanoseconds);
            if (entry.accessed.present)
                accessed = LocalTimeOf(entry.accessed.seconds, entry.accessed.nanoseconds);
        }
        EncodedTime time = options_.allTimes
                               ? EncodeTimes(modified, entry.created.present ? &created : nullptr,
                                             entry.accessed.present ? &accessed : nullptr)
                               : EncodeModificationTime(modified);
        if (time.clamped)
            summary_.warnings.push_back(
                entry.diskPath + ": modification time outside 1980..2107, stored as the nearest");
        fields.dosTime = time.dosTime;
        fields.timeExtension = time.extension;
        return fields;
    }

    void WriteFolder(const InputEntry& entry) {
        EntryHeaderFields fields = BaseFields(entry);
        fields.flags = EntryFlag::FolderMask;
        fields.attributes = kAttrFolder;
        PartWriter part(*stream_);
        part.Begin(fields, false);
        part.Finish(0, 0);
        ++summary_.folders;
    }

    bool Compressing() const { return options_.level > 0; }

    // Key and salt of the next encrypted file: the run's, or a fresh pair.
    const CipherKey& FileKey(EntryHeaderFields& fields) {
        if (options_.saltPerFile) {
            fileSalt_ = RandomSalt();
            fileKey_ = CipherKeyFor(options_.password, &fileSalt_, false);
        } else {
            fileSalt_ = runSalt_;
            fileKey_ = runKey_;
        }
        fields.flags |= EntryFlag::Encrypted;
        fields.hasSalt = true;
        fields.salt = fileSalt_;
        return fileKey_;
    }

    void WriteFile(const InputEntry& entry) {
        EntryHeaderFields fields = BaseFields(entry);
        fields.attributes =
            (entry.archiveBit ? kAttrArchive : 0) | (entry.readOnly ? kAttrReadOnly : 0);
        fields.forceLargeSizes = entry.size >= kLargeFileThreshold;

        FileReader reader(entry.diskPath);
        uint64_t packed = 0;
        uint64_t unpacked = 0;
        // Empty files are stored: an empty compressed stream would still cost a stream.
        if (Compressing() && entry.size > 0 && entry.size <= kMaxCompressedFile) {
            WriteCompressed(entry, fields, reader, packed, unpacked);
        } else {
            if (Compressing() && entry.size > kMaxCompressedFile)
                summary_.warnings.push_back(entry.diskPath +
                                            ": larger than 1 GiB, stored without compression");
            WriteStreamed(entry, fields, reader, packed, unpacked);
        }
        ++summary_.files;
        summary_.unpackedBytes += unpacked;
        summary_.packedBytes += packed;
    }

    void NoteSizeChange(const InputEntry& entry, FileReader& reader, uint64_t done,
                        uint8_t* scratch) {
        if (done < entry.size)
            summary_.warnings.push_back(entry.diskPath + ": shrank while being read; stored " +
                                        std::to_string(done) + " bytes");
        else if (reader.Read(scratch, 1) != 0)
            summary_.warnings.push_back(entry.diskPath +
                                        ": grew while being read; stored its first " +
                                        std::to_string(done) + " bytes");
    }

    // Stored data, read and written in chunks so that files of any size pass.
    void WriteStreamed(const InputEntry& entry, EntryHeaderFields& fields, FileReader& reader,
                       uint64_t& packed, uint64_t& unpacked) {
        const bool encrypt = !options_.password.empty() && entry.size > 0;
        const CipherKey* key = encrypt ? &FileKey(fields) : nullptr;
        PartWriter part(*stream_);
        part.Begin(fields, entry.size > 0);
        std::unique_ptr<EncryptingSink> encryptor;
        ByteSink* head = &part;
        if (key != nullptr) {
            encryptor.reset(new EncryptingSink(*key, part));
            head = encryptor.get();
        }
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
            ReportProgress(done);
        }
        if (encryptor) encryptor->Finish();
        NoteSizeChange(entry, reader, done, buffer.get());
        part.Finish(~crc, done);
        packed = part.PackedTotal();
        unpacked = done;
    }

    // Compressed data: the whole file through the LZ encoder, then (encrypted) into parts.
    void WriteCompressed(const InputEntry& entry, EntryHeaderFields& fields, FileReader& reader,
                         uint64_t& packed, uint64_t& unpacked) {
        std::vector<uint8_t> data(static_cast<size_t>(entry.size));
        size_t done = 0;
        while (done < data.size()) {
            size_t got =
                reader.Read(data.data() + done, std::min<size_t>(kReadChunk, data.size() - done));
            if (got == 0) break;
            done += got;
        }
        uint8_t scratch[1];
        NoteSizeChange(entry, reader, done, scratch);
        data.resize(done);
        const uint32_t crc = ~Crc32(0xFFFFFFFFu, data.data(), static_cast<uint32_t>(data.size()));

        const bool continues =
            options_.solid && (solidState_.ContinuesStream() || solidPpmd_.ContinuesStream());
        bool ppmd = false;
        std::vector<uint8_t> encoded = Encode(data, ppmd);
        const std::vector<uint8_t>* body = &encoded;
        if (!options_.solid && encoded.size() >= data.size()) {
            // Incompressible: stored costs less. (A solid stream cannot leave a file out.)
            body = &data;
        } else {
            fields.method = static_cast<uint8_t>(kMethodStored + options_.level);
            fields.flags |= kWindowBits4M;
            if (continues) fields.flags |= EntryFlag::Solid;
            if (filtered_) summary_.filteredFiles++;
            if (ppmd) ++summary_.ppmdFiles;
        }
        packed = WriteBlockData(fields, *body, crc, data.size());
        unpacked = data.size();
    }

    // The block's header and data (encrypted when a password is set), split into parts at
    // volume ends; the packed bytes written.
    uint64_t WriteBlockData(EntryHeaderFields& fields, const Bytes& body, uint32_t crc,
                            uint64_t size) {
        const bool encrypt = !options_.password.empty() && !body.empty();
        const CipherKey* key = encrypt ? &FileKey(fields) : nullptr;
        PartWriter part(*stream_);
        part.Begin(fields, !body.empty());
        if (key != nullptr) {
            EncryptingSink encryptor(*key, part);
            encryptor.Put(body.data(), body.size());
            encryptor.Finish();
        } else {
            part.Put(body.data(), body.size());
        }
        part.Finish(crc, size);
        return part.PackedTotal();
    }

    void WriteAttachments(const InputEntry& entry) {
        attachmentUsed_.resize(options_.attachments.size());
        for (size_t i = 0; i < options_.attachments.size(); ++i) {
            if (options_.attachments[i].entryName != entry.archiveName) continue;
            WriteServiceBlock(options_.attachments[i]);
            attachmentUsed_[i] = true;
        }
    }

    // An "ACL" or "STM" block: compressed on its own (never part of a solid stream) and
    // encrypted like a file.
    void WriteServiceBlock(const ServiceAttachment& attachment) {
        EntryHeaderFields fields;
        fields.blockType = BlockType::Service;
        fields.nameField = attachment.security ? Bytes{'A', 'C', 'L'} : Bytes{'S', 'T', 'M'};
        if (!attachment.security) fields.extraData = StreamNameBytes(attachment.streamName);
        fields.dosTime = EncodeModificationTime(LocalTimeOf(CurrentTime(), 0)).dosTime;
        const Bytes& data = attachment.data;
        const uint32_t crc = ~Crc32(0xFFFFFFFFu, data.data(), static_cast<uint32_t>(data.size()));
        Bytes encoded;
        const Bytes* body = &data;
        if (Compressing() && !data.empty()) {
            encoded = EncodeLz(data.data(), data.size(), options_.level, nullptr);
            if (encoded.size() < data.size()) {
                body = &encoded;
                fields.method = static_cast<uint8_t>(kMethodStored + options_.level);
                fields.flags |= kWindowBits4M;
            }
        }
        WriteBlockData(fields, *body, crc, data.size());
    }

    // One file through LZ, after the filter its content calls for: a filter makes the data
    // easier to pack, and the module undoes it after decoding. filtered_ tells whether one was.
    std::vector<uint8_t> EncodeLzFiltered(const std::vector<uint8_t>& data, LzEncoderState* state) {
        std::vector<uint8_t> filtered;
        std::vector<FilterBlock> blocks;
        const FilterChoice choice =
            ChooseFilter(data.data(), data.size(), options_.filterMode, options_.filterChannels);
        if (choice.kind != 0) {
            filtered = data;
            if (!ApplyFilter(filtered, choice, &blocks)) blocks.clear();
        }
        LzEncoderOptions lz;
        lz.level = options_.level;
        lz.filterBlocks = blocks.empty() ? nullptr : &blocks;
        if (options_.progress != nullptr)
            lz.progress = [this](uint64_t done) { ReportProgress(done); };
        const std::vector<uint8_t>& input = blocks.empty() ? data : filtered;
        filtered_ = !blocks.empty();
        return EncodeLz(input.data(), input.size(), lz, state);
    }

    // One file through LZ or PPMd: PPMd when asked for; at level 5 whichever is smaller
    // (for a solid stream, decided on its first file and kept).
    std::vector<uint8_t> Encode(const std::vector<uint8_t>& data, bool& ppmd) {
        filtered_ = false;
        const PpmdSettings& settings = options_.ppmdSettings;
        if (options_.solid) {
            if (solidPpmd_.ContinuesStream()) {
                ppmd = true;
                return EncodePpmd(data.data(), data.size(), settings, &solidPpmd_);
            }
            if (solidState_.ContinuesStream() || (!options_.ppmd && options_.level < 5))
                return EncodeLzFiltered(data, &solidState_);
            if (options_.ppmd) {
                ppmd = true;
                return EncodePpmd(data.data(), data.size(), settings, &solidPpmd_);
            }
            std::vector<uint8_t> lz = EncodeLzFiltered(data, &solidState_);
            std::vector<uint8_t> viaPpmd;
            try {
                viaPpmd = EncodePpmd(data.data(), data.size(), settings, &solidPpmd_);
            } catch (const PackError&) {
                solidPpmd_.Reset();
                return lz;
            }
            if (viaPpmd.size() < lz.size()) {
                solidState_.Reset();
                ppmd = true;
                filtered_ = false;
                return viaPpmd;
            }
            solidPpmd_.Reset();
            return lz;
        }
        if (options_.ppmd) {
            ppmd = true;
            return EncodePpmd(data.data(), data.size(), settings, nullptr);
        }
        std::vector<uint8_t> lz = EncodeLzFiltered(data, nullptr);
        if (options_.level < 5) return lz;
        try {
            std::vector<uint8_t> viaPpmd = EncodePpmd(data.data(), data.size(), settings, nullptr);
            if (viaPpmd.size() < lz.size()) {
                ppmd = true;
                filtered_ = false;
                return viaPpmd;
            }
        } catch (const PackError&) {
            // The model failed on this input: LZ it is.
        }
        return lz;
    }

    void WriteComment() {
        const Bytes& text = options_.comment.text;
        EntryHeaderFields fields;
        fields.blockType = BlockType::Service;
        fields.nameField = Bytes{'C', 'M', 'T'};
        fields.packedSize = text.size();
        fields.unpackedSize = text.size();
        fields.dataCrc = ~Crc32(0xFFFFFFFFu, text.data(), static_cast<uint32_t>(text.size()));
        fields.dosTime = EncodeModificationTime(LocalTimeOf(CurrentTime(), 0)).dosTime;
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
    HeaderProtection plainProtection_;
    std::unique_ptr<EncryptedHeaderProtection> encryptedProtection_;
    Salt runSalt_{};
    CipherKey runKey_;
    Salt fileSalt_{};
    CipherKey fileKey_;
    LzEncoderState solidState_;
    PpmdEncoderState solidPpmd_;
    bool filtered_ = false;  // the last file went through LZ after a filter
    BlockStream* stream_ = nullptr;
    PackSummary summary_;
    std::string currentName_;   // the entry being written, for the progress line
    uint64_t bytesBefore_ = 0;  // bytes of the files written before it
    std::vector<bool> attachmentUsed_;
};

}  // namespace

PackSummary WriteArchive(const ScanResult& scan, const PackOptions& options) {
    if (options.volumes.split && options.volumes.volumeSize < 64)
        throw PackError("the volume size is too small");
    if (options.level < 0 || options.level > 5) throw PackError("the method must be 0 to 5");
    if (options.encryptHeaders && options.password.empty())
        throw PackError("encrypted headers need a password");
    ArchiveWriter writer(scan, options);
    return writer.Run();
}
