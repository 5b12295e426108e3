/*
 * Lists the contents of a QUZ archive, which may sit behind a self-extractor stub, without
 * extracting anything. ReadArchiveListing uses FindSignature to locate the archive in the first
 * kSearchLimit bytes and checks the main header. It then walks the block headers one after another
 * through ArchiveInput's offset reads, decrypting each with the given HeaderDecryptor when the
 * main flags mark the headers as encrypted. Entries, the comment, end-block details and problems
 * are gathered into an ArchiveListing, which PrintListing formats as a table with AttributeLetters
 * and MethodName. Most damage found after the main header is recorded as a problem and ends the
 * walk rather than throwing.
 */
#include "archive_lister.hpp"

#include <cstdio>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "header_builder.hpp"
#include "foundation/crc32.hpp"
#include "name_encoding.hpp"
#include "pack_error.hpp"
#include "packer_platform.hpp"

namespace {

const size_t kSearchLimit = kSfxSearchSpan;

class ArchiveInput {
public:
    // Failing to open or to size the file throws PackError naming the path, so a constructed
    // object always knows its length.
    explicit ArchiveInput(const std::string& path) : path_(path) {
        std::string error;
        if (!file_.OpenForReading(path, error) || !file_.Length(length_, error))
            throw PackError("cannot read " + path + ": " + error);
    }
    uint64_t Length() const { return length_; }
    // Reads up to size bytes at offset; returns the count read.
    size_t ReadAt(uint64_t offset, uint8_t* data, size_t size) {
        // Offsets at or past the end read nothing, and a read of 0 bytes stops the loop, so a
        // short count marks the end of the file; only read errors throw.
        if (offset >= length_) return 0;
        std::string error;
        if (!file_.Seek(offset, error)) throw PackError("cannot read " + path_ + ": " + error);
        size_t done = 0;
        while (done < size) {
            int64_t n = file_.Read(data + done, size - done, error);
            if (n < 0) throw PackError("cannot read " + path_ + ": " + error);
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        return done;
    }

private:
    packer_platform::SystemFile file_;
    std::string path_;
    uint64_t length_ = 0;
};

// Maps each byte to one UTF-16 unit through the OEM table, stopping at the first zero byte or at
// n, then converts the result to UTF-8.
std::string NarrowOemToUtf8(const uint8_t* p, size_t n) {
    std::u16string wide;
    for (size_t i = 0; i < n && p[i] != 0; ++i) wide.push_back(OemToUnicode(p[i]));
    return Utf16ToUtf8(wide);
}

// Name of a file block: the Unicode form when flagged, else the OEM narrow name.
std::string DecodeName(const uint8_t* field, size_t size, bool unicode) {
    // narrowLength runs up to the first zero byte, or covers the whole field if it has none.
    size_t narrowLength = 0;
    while (narrowLength < size && field[narrowLength] != 0) ++narrowLength;
    if (unicode) {
        // With no zero byte the whole field is UTF-8, and the round trip through UTF-16 rejects
        // invalid bytes. A zero byte means the compact Unicode form follows it. A failed or empty
        // decode in either case falls back to the OEM reading.
        if (narrowLength == size) {
            std::u16string wide;
            if (Utf8ToUtf16(std::string(field, field + size), wide)) return Utf16ToUtf8(wide);
        } else {
            std::u16string wide = DecodeCompactName(field, size, narrowLength);
            if (!wide.empty()) return Utf16ToUtf8(wide);
        }
    }
    return NarrowOemToUtf8(field, narrowLength);
}

}  // namespace

// The signature must lie wholly within both size and the first kSearchLimit bytes; the first match
// wins and -1 means none.
int64_t FindSignature(const uint8_t* data, size_t size) {
    for (size_t i = 0; i + sizeof kSignature <= size && i <= kSearchLimit - sizeof kSignature; ++i)
        if (std::memcmp(data + i, kSignature, sizeof kSignature) == 0)
            return static_cast<int64_t>(i);
    return -1;
}

ArchiveListing ReadArchiveListing(const std::string& path, const HeaderDecryptor* decryptor) {
    ArchiveInput input(path);
    ArchiveListing listing;
    // Reads at most kSearchLimit bytes and shrinks the buffer to what the file gave, so a short
    // file is searched only over its real bytes.
    Bytes head(kSearchLimit);
    head.resize(input.ReadAt(0, head.data(), head.size()));
    int64_t at = FindSignature(head.data(), head.size());
    if (at < 0) throw PackError(path + " is not a QUZ archive");
    listing.sfxOffset = static_cast<uint64_t>(at);

    uint8_t common[14];
    uint64_t pos = listing.sfxOffset + sizeof kSignature;
    // The 13 bytes after the signature hold the common block fields: the check value at 0, the
    // type at 2, the flags at 3 and the size at 5. The type must be Main.
    if (input.ReadAt(pos, common, 13) < 13 || common[2] != BlockType::Main)
        throw PackError(path + ": the archive header is missing");
    listing.mainFlags = GetU16(common + 3);
    const uint16_t mainSize = GetU16(common + 5);
    if (mainSize < 13) throw PackError(path + ": the archive header is corrupt");
    Bytes mainHeader(mainSize);
    // The main header is read again at its full size, and its 16-bit check over everything after
    // the first two bytes must equal the value stored in those two bytes.
    if (input.ReadAt(pos, mainHeader.data(), mainSize) < mainSize ||
        HeaderCheck16(mainHeader.data() + 2, mainSize - 2) != GetU16(mainHeader.data()))
        throw PackError(path + ": the archive header is corrupt");
    // The encryption version byte is read only when flagged and when the header reaches offset 13.
    if ((listing.mainFlags & MainFlag::HasEncryptionVersion) && mainSize >= 14)
        listing.encryptionVersion = mainHeader[13];
    pos += mainSize;

    const bool encrypted = (listing.mainFlags & MainFlag::EncryptedHeaders) != 0;
    if (encrypted && decryptor == nullptr)
        throw PackError(path +
                        ": the headers are encrypted; give the password (-p or --password-env)");

    bool leading = true;        // still among the blocks right after the main header
    bool streamIsPpmd = false;  // the coding of the current solid stream
    // A wrong password shows as garbage in the first encrypted header.
    auto damaged = [&](const std::string& problem) {
        // Until the first entry has been read from encrypted headers, damage throws as a password
        // error; after that it is only recorded.
        if (encrypted && listing.entries.empty())
            throw PackError(path + ": wrong password, or the archive is damaged");
        listing.problems.push_back(problem);
    };
    while (pos < input.Length()) {
        uint8_t salt[8];
        uint64_t headerPos = pos;
        Bytes header;
        size_t stored = 0;  // bytes the header occupies in the file
        // An encrypted header is an 8-byte salt followed by the header padded to 16-byte units;
        // the first unit is decrypted alone to learn the size.
        if (encrypted) {
            if (input.ReadAt(pos, salt, 8) < 8) break;
            headerPos = pos + 8;
            header.resize(16);
            if (input.ReadAt(headerPos, header.data(), 16) < 16) break;
            decryptor->Decrypt(salt, header.data(), 16);
            uint16_t size = GetU16(header.data() + 5);
            // For example, a size of 45 rounds up to 48, so the header takes 8 + 48 = 56 bytes in
            // the file.
            size_t units = (size + 15u) / 16u * 16u;
            if (size < 7) {
                damaged("a damaged header (wrong password?)");
                break;
            }
            header.resize(units);
            // The whole span is read again from the file and decrypted from its start, so the
            // first unit is decrypted once from raw bytes rather than twice; the padding is then
            // cut off.
            if (input.ReadAt(headerPos, header.data(), units) < units) {
                damaged("the archive ends inside a header");
                break;
            }
            decryptor->Decrypt(salt, header.data(), units);
            header.resize(size);
            stored = 8 + units;
        } else {
            // A plain header is read as its 7 common bytes to learn the size, then read whole from
            // the same position.
            header.resize(7);
            if (input.ReadAt(pos, header.data(), 7) < 7) break;
            uint16_t size = GetU16(header.data() + 5);
            if (size < 7) {
                listing.problems.push_back("a damaged header");
                break;
            }
            header.resize(size);
            if (input.ReadAt(pos, header.data(), size) < size) {
                listing.problems.push_back("the archive ends inside a header");
                break;
            }
            stored = size;
        }
        const uint8_t type = header[2];
        const uint16_t flags = GetU16(header.data() + 3);
        const bool checkOk =
            HeaderCheck16(header.data() + 2, static_cast<uint32_t>(header.size() - 2)) ==
            GetU16(header.data());
        // A failed check ends the walk only for encrypted headers; a plain header is just marked
        // on its entry below.
        if (encrypted && !checkOk) {
            damaged("a header failed its check (wrong password?)");
            break;
        }
        uint64_t next = pos + stored;

        if (type == BlockType::End) {
            listing.endFound = true;
            listing.continuesInNext = (flags & EndFlag::NextVolume) != 0;
            size_t at = 7;
            // When flag bit 0x0002 is set, four more bytes precede the volume number, which is
            // read only if the header holds it.
            if (flags & 0x0002) at += 4;
            if ((flags & EndFlag::HasVolumeNumber) && header.size() >= at + 2)
                listing.volumeNumber = GetU16(header.data() + at);
            break;
        }
        // Only file and service blocks of at least 32 bytes become entries, with their fixed
        // fields read at set offsets from the header start.
        if ((type == BlockType::File || type == BlockType::Service) && header.size() >= 32) {
            ListedEntry entry;
            entry.service = type == BlockType::Service;
            entry.flags = flags;
            entry.headerCheckFailed = !checkOk;
            const uint8_t* h = header.data();
            uint64_t packed = GetU32(h + 7);
            uint64_t unpacked = GetU32(h + 11);
            entry.hostSystem = h[15];
            entry.dataCrc = GetU32(h + 16);
            uint32_t dosTime = GetU32(h + 20);
            entry.unpackVersion = h[24];
            entry.method = h[25];
            uint16_t nameLength = GetU16(h + 26);
            entry.attributes = GetU32(h + 28);
            size_t at = 32;
            // With large sizes the high 32 bits of the packed and unpacked sizes follow at 32 and
            // 36, which moves the name to offset 40.
            if (flags & EntryFlag::LargeSizes) {
                if (header.size() < 40) break;
                packed |= static_cast<uint64_t>(GetU32(h + 32)) << 32;
                unpacked |= static_cast<uint64_t>(GetU32(h + 36)) << 32;
                at = 40;
            }
            if (at + nameLength > header.size()) {
                listing.problems.push_back("a damaged header");
                break;
            }
            entry.packed = packed;
            entry.size = unpacked;
            // Service block names are kept as raw bytes, while file names go through DecodeName.
            entry.name = entry.service ? std::string(h + at, h + at + nameLength)
                                       : DecodeName(h + at, nameLength,
                                                    (flags & EntryFlag::UnicodeName) != 0);
            at += nameLength;
            // An 8-byte salt after the name is skipped. When a time extension is flagged, whatever
            // remains of the header is passed to DecodeModificationTime.
            if (flags & EntryFlag::HasSalt) at += 8;
            const uint8_t* extension = nullptr;
            size_t extensionSize = 0;
            if ((flags & EntryFlag::TimeExtension) && !entry.service && at < header.size()) {
                extension = h + at;
                extensionSize = header.size() - at;
            }
            entry.time = DecodeModificationTime(dosTime, extension, extensionSize);
            // An entry is a folder only when every bit of FolderMask is set.
            entry.folder =
                !entry.service && (flags & EntryFlag::FolderMask) == EntryFlag::FolderMask;
            entry.dataOffset = pos + stored;
            // A stream that starts with a PPMd block header (its first byte has the top bit
            // set) is PPMd; a solid file goes on in the coding of its stream.
            if (!entry.service && !entry.folder && entry.method != kMethodStored &&
                !(flags & EntryFlag::Encrypted) && !(flags & EntryFlag::ContinuedFromPrevious)) {
                // A solid file takes the coding of the last non-solid file's stream. That coding
                // is decided by the first data byte, and an empty packed size counts as not PPMd.
                if (flags & EntryFlag::Solid) {
                    entry.ppmd = streamIsPpmd;
                } else {
                    uint8_t first = 0;
                    streamIsPpmd =
                        packed > 0 && input.ReadAt(pos + stored, &first, 1) == 1 && (first & 0x80);
                    entry.ppmd = streamIsPpmd;
                }
            }
            // The file's packed data follows its header, so the next block starts after both.
            next += packed;
            // Only a CMT block among the leading service blocks is the archive comment. Its text
            // is read only when it is stored, unencrypted and at most 16 << 20 bytes; otherwise
            // hasComment is set but the text stays empty.
            if (entry.service && entry.name == "CMT" && leading) {
                listing.hasComment = true;
                listing.commentUtf16 = (entry.attributes & 1) != 0;
                if (entry.method == kMethodStored && !(flags & EntryFlag::Encrypted) &&
                    packed <= (16u << 20)) {
                    // Resizing to the count actually read trims a comment that the end of the file
                    // cuts short.
                    listing.comment.resize(static_cast<size_t>(packed));
                    listing.comment.resize(
                        input.ReadAt(pos + stored, listing.comment.data(), listing.comment.size()));
                }
            }
            if (!entry.service) leading = false;
            listing.entries.push_back(entry);
        } else {
            // Any non-service block ends the leading run. Its data size is added only when
            // kBlockHasDataSize is set and the header reaches offset 11.
            leading = leading && type == BlockType::Service;
            if ((flags & kBlockHasDataSize) && header.size() >= 11)
                next += GetU32(header.data() + 7);
        }
        // A block whose data runs past the end of the file is recorded and stops the walk.
        if (next > input.Length()) {
            listing.problems.push_back("the archive ends inside the data of a block");
            break;
        }
        pos = next;
    }
    // A missing end block is reported only when nothing else was, since an earlier problem already
    // explains why the walk stopped.
    if (!listing.endFound && listing.problems.empty())
        listing.problems.push_back("the archive has no end block");
    return listing;
}

// The five positions are folder, read-only, hidden, system and archive, each a letter or a dot;
// for example, attributes 0x21 give ".R..A".
std::string AttributeLetters(uint32_t attributes, bool folder) {
    std::string s = ".....";
    if (folder || (attributes & 0x10)) s[0] = 'D';
    if (attributes & 0x01) s[1] = 'R';
    if (attributes & 0x02) s[2] = 'H';
    if (attributes & 0x04) s[3] = 'S';
    if (attributes & 0x20) s[4] = 'A';
    return s;
}

std::string MethodName(uint8_t method) {
    if (method == kMethodStored) return "stored";
    // Values above 0x30 up to 0x35 print as m1 to m5; for example, 0x33 gives "m3".
    if (method > 0x30 && method <= 0x35) return "m" + std::to_string(method - 0x30);
    return "0x" + std::to_string(method);
}

void PrintListing(const std::string& path, const ArchiveListing& listing, std::ostream& out) {
    out << "Archive: " << path;
    // A nonzero signature offset means bytes precede the archive, so the file is reported as a
    // self-extractor.
    if (listing.sfxOffset > 0)
        out << " (self-extractor, archive at offset " << listing.sfxOffset << ")";
    // The stored volume number counts from zero and prints counting from one; a negative value
    // prints nothing.
    if (listing.volumeNumber >= 0) out << " (volume " << listing.volumeNumber + 1 << ")";
    out << "\n";
    std::string traits;
    if (listing.mainFlags & MainFlag::Solid) traits += " solid";
    if (listing.mainFlags & MainFlag::EncryptedHeaders) traits += " encrypted-headers";
    if (!traits.empty()) out << "Traits:" << traits << "\n";
    if (listing.hasComment)
        out << "Comment: " << listing.comment.size() << " bytes"
            << (listing.commentUtf16 ? " (UTF-16)" : "") << "\n";
    out << "      Size     Packed  Modified                     Attr   Method  Flags  Name\n";
    out << "----------  ---------  ---------------------------  -----  ------  -----  ----\n";
    uint64_t totalSize = 0, totalPacked = 0, files = 0, folders = 0;
    for (const ListedEntry& e : listing.entries) {
        // Service entries appear in neither the table nor the totals.
        if (e.service) continue;
        char when[64];
        std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d.%07u", e.time.year,
                      e.time.month, e.time.day, e.time.hour, e.time.minute, e.time.second,
                      e.time.remainder);
        std::string flags;
        flags += (e.flags & EntryFlag::Encrypted) ? 'E' : '.';
        flags += (!e.folder && (e.flags & EntryFlag::Solid)) ? 'S' : '.';
        flags += (e.flags & EntryFlag::ContinuedFromPrevious) ? '<' : '.';
        flags += (e.flags & EntryFlag::ContinuesInNext) ? '>' : '.';
        flags += e.headerCheckFailed ? '!' : '.';
        out << std::setw(10) << e.size << "  " << std::setw(9) << e.packed << "  " << when << "  "
            << AttributeLetters(e.attributes, e.folder) << "  " << std::left << std::setw(6)
            << (e.folder ? std::string("folder") : MethodName(e.method) + (e.ppmd ? ":ppm" : ""))
            << std::right << "  " << flags << "  " << e.name << "\n";
        if (e.folder) {
            ++folders;
        } else {
            ++files;
            // A file continued from a previous volume adds no size, so a split file is counted
            // once; its packed bytes still count, as do those of folders.
            if (!(e.flags & EntryFlag::ContinuedFromPrevious)) totalSize += e.size;
        }
        totalPacked += e.packed;
    }
    out << "----------  ---------\n";
    out << std::setw(10) << totalSize << "  " << std::setw(9) << totalPacked << "  " << files
        << " file" << (files == 1 ? "" : "s") << ", " << folders << " folder"
        << (folders == 1 ? "" : "s") << "\n";
    if (listing.continuesInNext) out << "The archive continues in the next volume.\n";
    for (const std::string& problem : listing.problems) out << "warning: " << problem << "\n";
}
