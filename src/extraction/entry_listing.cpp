/*
 * Writes an archive listing through the log. StartListing runs the common extraction loop in list
 * mode with ListEntryBlock as the step for each file block; that step logs one line per matched
 * entry and adds it to g_extractionTotals. The totals line follows only when the loop reports
 * processed archives. An entry split over volumes collects the packed sizes of its earlier parts
 * in the extractor and is logged once, at its final part.
 */
#include "extraction/entry_listing.hpp"

#include "archive/archive_file.hpp"
#include "extraction/extractor.hpp"
#include "extraction/settings.hpp"
#include "foundation/console_texts.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/memory.hpp"
#include "foundation/strings.hpp"
#include "foundation/ui_operations.hpp"

namespace {

// "DRHSA" letters of the attributes that are set, '.' for the others.
void AttributeLetters(uint32_t attributes, bool folder, char* out) {
    // Letters and bits pair by index; the D letter comes from the folder flag rather than from bit
    // 0x10.
    const char letters[] = "DRHSA";
    const uint32_t bits[] = {0x10, 0x01, 0x02, 0x04, 0x20};
    for (int i = 0; i < 5; ++i)
        out[i] = (i == 0 ? folder : (attributes & bits[i]) != 0) ? letters[i] : '.';
    out[5] = 0;
}

// "stored", "m1" .. "m5", or the method byte in hex.
void MethodText(uint8_t method, char* out, size_t size) {
    if (method == kMethodStored)
        StrCopyBounded(out, "stored", size);
    else if (method >= kMethodFastest && method <= kMethodBest)
        FormatN(out, size, "m%d", method - kMethodStored);
    else
        FormatN(out, size, "0x%02x", method);
}

}  // namespace

void LogListingHeading() { LogText(ConsoleText(ConsoleListingHeading)); }

void LogListedEntry(const EntryHeader& header, bool folder, uint64_t packedParts) {
    char attributes[8];
    AttributeLetters(header.attributes, folder, attributes);
    char method[16];
    MethodText(header.method, method, sizeof(method));
    const DateTime& t = header.modificationTime;
    char when[32];
    // An empty time prints as "-".
    if (t.IsEmpty())
        StrCopyBounded(when, "-", sizeof(when));
    else
        FormatN(when, sizeof(when), "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
    const bool encrypted = (header.blockFlags & EntryFlag::Encrypted) != 0;
    char line[FormatLimit];
    // Folders show an unpacked size of 0 and no method; the packed column includes earlier volume
    // parts, and '*' marks an encrypted entry.
    FormatN(line, sizeof(line), "%12I64u %12I64u  %-19s  %s  %-7s %c %s",
            folder ? 0 : header.totalUnpackedSize, header.totalPackedSize + packedParts, when,
            attributes, folder ? "" : method, encrypted ? '*' : ' ', header.name);
    LogText(line);
}

void LogListingTotals() {
    char line[FormatLimit];
    // The returned length places the totals text right after the sizes; a negative result logs
    // nothing.
    int length = FormatN(line, sizeof(line), "%12I64u %12I64u  ", g_extractionTotals.bytes,
                         g_extractionTotals.packedBytes);
    if (length < 0) return;
    FormatN(line + length, sizeof(line) - static_cast<size_t>(length),
            ConsoleText(ConsoleListingTotals), g_extractionTotals.files,
            g_extractionTotals.folders);
    LogText(line);
}

void StartListing(const char* archiveName) {
    ExtractionOptions* options = MemNew<ExtractionOptions>();
    if (options == nullptr) errorReporter.OutOfMemory();
    options->mode = ExtractionMode::List;
    options->listEntry = ListEntryBlock;
    // Totals are logged only when ExtractArchives returns a count above zero.
    if (ExtractArchives(archiveName, *options) > 0) LogListingTotals();
    MemDelete(options);
}

// A listing reads no data: the entry is logged once, at its last volume part, with the
// packed sizes of all its parts.
bool ListEntryBlock(Extractor& extractor, ArchiveFile& archive, bool matched) {
    const EntryHeader& header = archive.fileHeader;
    if (matched) {
        // A part that continues in the next volume is not logged; its packed size waits for the
        // final part.
        if ((header.blockFlags & EntryFlag::ContinuesInNext) != 0) {
            extractor.listedPackedParts += header.totalPackedSize;
        } else {
            const bool folder = archive.IsFolder();
            // extractedCount counts logged entries, so the heading comes once, before the first.
            if (extractor.extractedCount == 0) LogListingHeading();
            LogListedEntry(header, folder, extractor.listedPackedParts);
            ++extractor.extractedCount;
            if (folder) {
                ++g_extractionTotals.folders;
            } else {
                ++g_extractionTotals.files;
                g_extractionTotals.bytes += header.totalUnpackedSize;
            }
            g_extractionTotals.packedBytes += header.totalPackedSize + extractor.listedPackedParts;
            // Reset so that the next split entry starts from zero.
            extractor.listedPackedParts = 0;
        }
    }
    // Every block is skipped, matched or not, since a listing reads no data; returning true keeps
    // the loop going.
    archive.SkipToNextBlock();
    return true;
}
