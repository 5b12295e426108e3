#include "archive_writer.hpp"

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <iostream>
#include <memory>

#include "block_stream.hpp"
#include "clock_and_salt.hpp"
#include "encryption.hpp"
#include "header_builder.hpp"
#include "header_protection.hpp"
#include "foundation/crc32.hpp"
#include "lz_encoder.hpp"
#include "ordered_pool.hpp"
#include "pack_error.hpp"
#include "packer_platform.hpp"
#include "time_encoding.hpp"

namespace {

const size_t kReadChunk = 1 << 20;
// From this size on a file's header carries the 64-bit size fields: its packed size
// may outgrow 32 bits through encryption padding or incompressible data.
const uint64_t kLargeFileThreshold = 0xE0000000u;
// Files up to this size are compressed whole in memory (and may take PPMd, filters, or
// be stored when they do not shrink); larger ones go through the LZ encoder in pieces of
// this size, so memory stays bounded. QUZPACK_TEST_PIECE_BYTES sets another size, for
// tests that want pieces without gigabytes of input.
const uint64_t kDefaultPieceBytes = 1ull << 30;

uint64_t PieceBytes() {
    std::string text;
    if (packer_platform::GetEnvironment("QUZPACK_TEST_PIECE_BYTES", text) && !text.empty() &&
        text.size() < 11 && text.find_first_not_of("0123456789") == std::string::npos &&
        std::stoull(text) >= 1)
        return std::min<uint64_t>(std::stoull(text), kDefaultPieceBytes);
    return kDefaultPieceBytes;
}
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

// A file read and compressed, waiting to be written.
struct PreparedFile {
    std::vector<uint8_t> data;
    uint32_t crc = 0;
    std::vector<uint8_t> encoded;
    bool ppmd = false;
    bool filtered = false;
    bool continues = false;  // a solid file after the first
    std::string warning;     // the file changed size while being read
};

// The coders of one solid stream; a fresh (or reset) pair starts a new stream.
struct StreamCoders {
    LzEncoderState lz;
    PpmdEncoderState ppmd;
    void Reset() {
        lz.Reset();
        ppmd.Reset();
    }
    bool ContinuesStream() const { return lz.ContinuesStream() || ppmd.ContinuesStream(); }
};

// Where a file compressed ahead of the writer is: its stream's job, its place in it.
struct JobPlace {
    size_t job;
    size_t index;
};

class ArchiveWriter {
public:
    ArchiveWriter(const ScanResult& scan, const PackOptions& options)
        : scan_(scan), options_(options), volumes_(options.volumes, scan.inputFiles) {}
    // Jobs still running use this writer's options: wait for them first.
    ~ArchiveWriter() { pool_.reset(); }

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
        StartParallelCompression();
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
        pool_.reset();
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

    // Whether a file's data goes through the compressor in one piece.
    bool CompressedWhole(const InputEntry& entry) const {
        return Compressing() && !entry.isFolder && entry.size > 0 && entry.size <= pieceBytes_;
    }

    // The compressed streams in entry order: each file of a non-solid archive, or the files
    // of a solid stream, which ends once it has taken options_.solidBytes of input (when
    // set) and before a file packed in pieces (that one is a stream of its own).
    std::vector<std::vector<const InputEntry*>> PlanStreams() const {
        std::vector<std::vector<const InputEntry*>> streams;
        bool open = false;  // the last stream takes more files
        uint64_t taken = 0;
        for (const InputEntry& entry : scan_.entries) {
            if (!CompressedWhole(entry)) {
                if (Compressing() && !entry.isFolder && entry.size > pieceBytes_) open = false;
                continue;
            }
            if (!options_.solid || !open ||
                (options_.solidBytes > 0 && taken >= options_.solidBytes)) {
                streams.emplace_back();
                taken = 0;
                open = options_.solid;
            }
            streams.back().push_back(&entry);
            taken += entry.size;
        }
        return streams;
    }

    // Streams do not depend on each other: compress them on all threads, a few ahead of
    // the writer, which takes them in entry order. The output is the same bytes whatever
    // the thread count (salts are drawn when writing). One solid stream is coded on the
    // writer's thread; so is everything when one thread is asked for, starting each
    // stream where the threads would.
    void StartParallelCompression() {
        const unsigned threads =
            options_.threads > 0 ? options_.threads : packer_platform::ProcessorCount();
        const std::vector<std::vector<const InputEntry*>> streams = PlanStreams();
        for (const std::vector<const InputEntry*>& stream : streams)
            streamStarts_.insert(stream.front());
        if ((options_.solid && options_.solidBytes == 0) || threads < 2 || streams.size() < 2)
            return;
        for (size_t k = 0; k < streams.size(); ++k)
            for (size_t j = 0; j < streams[k].size(); ++j) jobPlace_[streams[k][j]] = {k, j};
        jobProgress_.reset(new std::atomic<uint64_t>[streams.size()]);
        for (size_t k = 0; k < streams.size(); ++k) jobProgress_[k] = 0;
        pool_.reset(new OrderedPool<std::vector<PreparedFile>>(
            streams.size(), threads, threads, [this, streams](size_t k) {
                std::unique_ptr<StreamCoders> coders;
                if (options_.solid) coders.reset(new StreamCoders);
                std::vector<PreparedFile> files;
                uint64_t before = 0;  // bytes of the stream's earlier files
                for (const InputEntry* entry : streams[k]) {
                    FileReader reader(entry->diskPath);
                    files.push_back(Prepare(*entry, reader, JobProgress(k, before), coders.get()));
                    before += entry->size;
                }
                return files;
            }));
    }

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

        uint64_t packed = 0;
        uint64_t unpacked = 0;
        const auto job = jobPlace_.find(&entry);
        if (job != jobPlace_.end()) {
            const size_t k = job->second.job;
            if (!haveTaken_ || takenJob_ != k) {
                // The stream's first file: the writer waits for the whole stream.
                std::function<void()> show;
                if (options_.progress != nullptr)
                    show = [this, k] {
                        ReportProgress(jobProgress_[k].load(std::memory_order_relaxed));
                    };
                taken_ = pool_->Take(k, show);
                takenJob_ = k;
                haveTaken_ = true;
            }
            PreparedFile& file = taken_[job->second.index];
            WriteCompressed(fields, file, packed, unpacked);
            file = PreparedFile();  // its memory is not needed any more
            ++summary_.files;
            summary_.unpackedBytes += unpacked;
            summary_.packedBytes += packed;
            return;
        }
        FileReader reader(entry.diskPath);
        // Empty files are stored: an empty compressed stream would still cost a stream.
        if (CompressedWhole(entry)) {
            if (streamStarts_.count(&entry) != 0) solid_.Reset();
            WriteCompressed(
                fields,
                Prepare(entry, reader, WriterProgress(), options_.solid ? &solid_ : nullptr),
                packed, unpacked);
        } else if (Compressing() && entry.size > 0) {
            WritePieces(entry, fields, reader, packed, unpacked);
        } else {
            WriteStreamed(entry, fields, reader, packed, unpacked);
        }
        ++summary_.files;
        summary_.unpackedBytes += unpacked;
        summary_.packedBytes += packed;
    }

    // A warning when the file did not have its listed size; empty when it did.
    static std::string SizeChange(const InputEntry& entry, FileReader& reader, uint64_t done,
                                  uint8_t* scratch) {
        if (done < entry.size)
            return entry.diskPath + ": shrank while being read; stored " + std::to_string(done) +
                   " bytes";
        if (reader.Read(scratch, 1) != 0)
            return entry.diskPath + ": grew while being read; stored its first " +
                   std::to_string(done) + " bytes";
        return std::string();
    }

    void NoteSizeChange(const InputEntry& entry, FileReader& reader, uint64_t done,
                        uint8_t* scratch) {
        const std::string warning = SizeChange(entry, reader, done, scratch);
        if (!warning.empty()) summary_.warnings.push_back(warning);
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

    // A file too large to hold: read and LZ-coded piece by piece, the packed bytes
    // written as they come. It starts a stream of its own (in a solid archive, the next
    // file starts another); it is never stored instead, as that is decided too late.
    void WritePieces(const InputEntry& entry, EntryHeaderFields& fields, FileReader& reader,
                     uint64_t& packed, uint64_t& unpacked) {
        solid_.Reset();
        fields.method = static_cast<uint8_t>(kMethodStored + options_.level);
        fields.flags |= kWindowBits4M;
        const CipherKey* key = options_.password.empty() ? nullptr : &FileKey(fields);
        PartWriter part(*stream_);
        part.Begin(fields, true);
        std::unique_ptr<EncryptingSink> encryptor;
        ByteSink* head = &part;
        if (key != nullptr) {
            encryptor.reset(new EncryptingSink(*key, part));
            head = encryptor.get();
        }
        LzPieceEncoder encoder(options_.level);
        std::vector<uint8_t> piece(static_cast<size_t>(pieceBytes_));
        uint32_t crc = 0xFFFFFFFFu;
        uint64_t done = 0;
        for (;;) {
            const size_t want =
                static_cast<size_t>(std::min<uint64_t>(pieceBytes_, entry.size - done));
            size_t got = 0;
            while (got < want) {
                const size_t n =
                    reader.Read(piece.data() + got, std::min<size_t>(kReadChunk, want - got));
                if (n == 0) break;
                got += n;
            }
            crc = Crc32(crc, piece.data(), static_cast<uint32_t>(got));
            done += got;
            const bool last = got < want || done == entry.size;
            const std::vector<uint8_t> bytes = encoder.Encode(piece.data(), got, last);
            head->Put(bytes.data(), bytes.size());
            ReportProgress(done);
            if (last) break;
        }
        if (encryptor) encryptor->Finish();
        NoteSizeChange(entry, reader, done, piece.data());
        part.Finish(~crc, done);
        packed = part.PackedTotal();
        unpacked = done;
    }

    // What an encoder tells of its progress: on the writer's thread straight to the
    // progress line; from a job, into the job's counter, which the writer shows while it
    // waits for that job.
    using Progress = std::function<void(uint64_t)>;
    Progress WriterProgress() {
        if (options_.progress == nullptr) return nullptr;
        return [this](uint64_t done) { ReportProgress(done); };
    }
    Progress JobProgress(size_t k, uint64_t before) {
        if (options_.progress == nullptr) return nullptr;
        return [this, k, before](uint64_t done) {
            jobProgress_[k].store(before + done, std::memory_order_relaxed);
        };
    }

    // Reads a whole file and compresses it, continuing the solid stream of `coders` when
    // given (nullptr: a file on its own). Touches nothing shared, so streams may be
    // prepared on any thread.
    PreparedFile Prepare(const InputEntry& entry, FileReader& reader, const Progress& progress,
                         StreamCoders* coders) {
        PreparedFile file;
        file.data.resize(static_cast<size_t>(entry.size));
        size_t done = 0;
        while (done < file.data.size()) {
            size_t got = reader.Read(file.data.data() + done,
                                     std::min<size_t>(kReadChunk, file.data.size() - done));
            if (got == 0) break;
            done += got;
        }
        uint8_t scratch[1];
        file.warning = SizeChange(entry, reader, done, scratch);
        file.data.resize(done);
        file.crc = ~Crc32(0xFFFFFFFFu, file.data.data(), static_cast<uint32_t>(file.data.size()));
        file.continues = coders != nullptr && coders->ContinuesStream();
        file.encoded = Encode(file.data, file.ppmd, file.filtered, progress, coders);
        return file;
    }

    // Compressed data, then (encrypted) into parts.
    void WriteCompressed(EntryHeaderFields& fields, const PreparedFile& file, uint64_t& packed,
                         uint64_t& unpacked) {
        if (!file.warning.empty()) summary_.warnings.push_back(file.warning);
        const std::vector<uint8_t>* body = &file.encoded;
        if (!options_.solid && file.encoded.size() >= file.data.size()) {
            // Incompressible: stored costs less. (A solid stream cannot leave a file out.)
            body = &file.data;
        } else {
            fields.method = static_cast<uint8_t>(kMethodStored + options_.level);
            fields.flags |= kWindowBits4M;
            if (file.continues) fields.flags |= EntryFlag::Solid;
            if (file.filtered) summary_.filteredFiles++;
            if (file.ppmd) ++summary_.ppmdFiles;
        }
        packed = WriteBlockData(fields, *body, file.crc, file.data.size());
        unpacked = file.data.size();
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
    // easier to pack, and the module undoes it after decoding. `filtered` tells whether one was.
    std::vector<uint8_t> EncodeLzFiltered(const std::vector<uint8_t>& data, LzEncoderState* state,
                                          bool& filtered, const Progress& progress) {
        std::vector<uint8_t> transformed;
        std::vector<FilterBlock> blocks;
        const FilterChoice choice =
            ChooseFilter(data.data(), data.size(), options_.filterMode, options_.filterChannels);
        if (choice.kind != 0) {
            transformed = data;
            if (!ApplyFilter(transformed, choice, &blocks)) blocks.clear();
        }
        LzEncoderOptions lz;
        lz.level = options_.level;
        lz.filterBlocks = blocks.empty() ? nullptr : &blocks;
        lz.progress = progress;
        const std::vector<uint8_t>& input = blocks.empty() ? data : transformed;
        filtered = !blocks.empty();
        return EncodeLz(input.data(), input.size(), lz, state);
    }

    // One file through LZ or PPMd: PPMd when asked for; at level 5 whichever is smaller
    // (for a solid stream, decided on its first file and kept).
    std::vector<uint8_t> Encode(const std::vector<uint8_t>& data, bool& ppmd, bool& filtered,
                                const Progress& progress, StreamCoders* coders) {
        filtered = false;
        const PpmdSettings& settings = options_.ppmdSettings;
        if (coders != nullptr) {
            if (coders->ppmd.ContinuesStream()) {
                ppmd = true;
                return EncodePpmd(data.data(), data.size(), settings, &coders->ppmd);
            }
            if (coders->lz.ContinuesStream() || (!options_.ppmd && options_.level < 5))
                return EncodeLzFiltered(data, &coders->lz, filtered, progress);
            if (options_.ppmd) {
                ppmd = true;
                return EncodePpmd(data.data(), data.size(), settings, &coders->ppmd);
            }
            std::vector<uint8_t> lz = EncodeLzFiltered(data, &coders->lz, filtered, progress);
            std::vector<uint8_t> viaPpmd;
            try {
                viaPpmd = EncodePpmd(data.data(), data.size(), settings, &coders->ppmd);
            } catch (const PackError&) {
                coders->ppmd.Reset();
                return lz;
            }
            if (viaPpmd.size() < lz.size()) {
                coders->lz.Reset();
                ppmd = true;
                filtered = false;
                return viaPpmd;
            }
            coders->ppmd.Reset();
            return lz;
        }
        if (options_.ppmd) {
            ppmd = true;
            return EncodePpmd(data.data(), data.size(), settings, nullptr);
        }
        std::vector<uint8_t> lz = EncodeLzFiltered(data, nullptr, filtered, progress);
        if (options_.level < 5) return lz;
        try {
            std::vector<uint8_t> viaPpmd = EncodePpmd(data.data(), data.size(), settings, nullptr);
            if (viaPpmd.size() < lz.size()) {
                ppmd = true;
                filtered = false;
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
    StreamCoders solid_;  // the solid stream coded on the writer's thread
    const uint64_t pieceBytes_ = PieceBytes();
    std::set<const InputEntry*> streamStarts_;  // each stream's first file
    // Streams compressed ahead of the writer, where their files are, and the one taken.
    std::unique_ptr<std::atomic<uint64_t>[]> jobProgress_;  // bytes coded, per job
    std::unique_ptr<OrderedPool<std::vector<PreparedFile>>> pool_;
    std::map<const InputEntry*, JobPlace> jobPlace_;
    std::vector<PreparedFile> taken_;
    size_t takenJob_ = 0;
    bool haveTaken_ = false;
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
