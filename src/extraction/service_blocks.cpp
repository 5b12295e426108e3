// The "ACL" and "STM" service blocks that follow an extracted file or folder. What the
// system can do with them comes from the platform half (ntfs_system.hpp); everything
// that is decided about names and data is decided here, the same on every system.
#include "extraction/service_blocks.hpp"

#include "archive/archive_file.hpp"
#include "extraction/comments.hpp"
#include "extraction/ntfs_system.hpp"
#include "extraction/settings.hpp"
#include "foundation/code_pages.hpp"
#include "foundation/disk_file.hpp"
#include "foundation/error_reporter.hpp"
#include "foundation/file_system.hpp"
#include "foundation/grow_array.hpp"
#include "foundation/message_text.hpp"
#include "foundation/ui_operations.hpp"

namespace {

const char kSecurityBlockName[] = "ACL";
const char kStreamBlockName[] = "STM";

// Requested once per process and never given back.
bool privilegesTried = false;
bool securityPrivilegeHeld = false;

const NtfsSystemOverride* systemOverride = nullptr;

bool HasSecurityData() {
    return systemOverride != nullptr ? systemOverride->hasSecurityData : SystemHasSecurityData();
}

bool HasStreams() {
    return systemOverride != nullptr ? systemOverride->hasStreams : SystemHasStreams();
}

bool EnablePrivileges() {
    return systemOverride != nullptr ? systemOverride->enablePrivileges()
                                     : EnableSecurityPrivileges();
}

bool SetSecurity(const char* name, const wchar16* wideName, uint32_t information,
                 const uint8_t* descriptor, uint32_t size) {
    if (systemOverride != nullptr)
        return systemOverride->setSecurity(name, wideName, information, descriptor, size);
    return SetSecurityOf(name, wideName, information, descriptor, size);
}

// A self-relative descriptor:
//   +0 u8 revision (1)  +1 u8 reserved  +2 u16 control (0x8000 self-relative)
//   +4 u32 owner  +8 u32 group  +12 u32 sacl  +16 u32 dacl   (offsets, 0: absent)
// Owner and group point at SIDs (+1 u8 count of 4-byte parts after 8 bytes), the two
// lists at ACLs (+2 u16 whole size, at least 8): each must lie inside the data, so that
// the system never reads past it.
const uint32_t kDescriptorSize = 20;
const uint16_t kSelfRelative = 0x8000;
const uint32_t kPartHeaderSize = 8;
const uint32_t kFirstListField = 12;

uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool IsPlausibleDescriptor(const uint8_t* data, uint32_t size) {
    if (size < kDescriptorSize || data[0] != 1) return false;
    if (((data[2] | (data[3] << 8)) & kSelfRelative) == 0) return false;
    for (uint32_t field = 4; field < kDescriptorSize; field += 4) {
        uint32_t offset = Le32(data + field);
        if (offset == 0) continue;
        if (offset < kDescriptorSize || offset > size || size - offset < kPartHeaderSize)
            return false;
        const uint8_t* part = data + offset;
        uint32_t partSize = field < kFirstListField
                                ? kPartHeaderSize + 4u * part[1]
                                : static_cast<uint32_t>(part[2] | (part[3] << 8));
        if (partSize < kPartHeaderSize || partSize > size - offset) return false;
    }
    return true;
}

bool IsSeparatorOrReserved(wchar16 c) {
    return c < 0x20 || c == '\\' || c == '/' || c == '<' || c == '>' || c == '"' || c == '|' ||
           c == '?' || c == '*';
}

wchar16 UpperAscii(wchar16 c) { return c >= 'a' && c <= 'z' ? static_cast<wchar16>(c - 32) : c; }

bool StartsWithAscii(const wchar16* units, int32_t count, const char* word) {
    int32_t i = 0;
    for (; word[i] != 0; ++i) {
        if (i >= count || UpperAscii(units[i]) != static_cast<wchar16>(word[i])) return false;
    }
    return true;
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$, alone or before a dot or spaces.
bool IsDeviceName(const wchar16* units, int32_t count) {
    static const char* const kDevices[] = {"CONIN$", "CONOUT$", "CON", "PRN", "AUX", "NUL"};
    int32_t length = 0;
    for (const char* device : kDevices) {
        if (StartsWithAscii(units, count, device)) {
            length = static_cast<int32_t>(StrLen(device));
            break;
        }
    }
    if (length == 0 && count >= 4 &&
        (StartsWithAscii(units, count, "COM") || StartsWithAscii(units, count, "LPT")) &&
        units[3] >= '0' && units[3] <= '9') {
        length = 4;
    }
    if (length == 0) return false;
    for (int32_t i = length; i < count; ++i) {
        if (units[i] == '.') return true;
        if (units[i] != ' ') return false;
    }
    return true;
}

bool IsDotName(const wchar16* units, int32_t count) {
    return (count == 1 && units[0] == '.') || (count == 2 && units[0] == '.' && units[1] == '.');
}

// The stream type after a second colon: '$' and letters ("$DATA").
bool IsStreamType(const wchar16* units, int32_t count) {
    if (count < 2 || units[0] != '$') return false;
    for (int32_t i = 1; i < count; ++i) {
        wchar16 c = UpperAscii(units[i]);
        if (c < 'A' || c > 'Z') return false;
    }
    return true;
}

// The stream name of the current block, units decoded from its extraData.
struct StreamName {
    wchar16 units[kNameBufferSize];
    int32_t count;
};

}  // namespace

bool IsSafeStreamName(const wchar16* units, int32_t count) {
    if (count < 2 || units[0] != ':') return false;
    int32_t secondColon = -1;
    for (int32_t i = 1; i < count; ++i) {
        if (IsSeparatorOrReserved(units[i])) return false;
        if (units[i] == ':') {
            if (secondColon >= 0) return false;
            secondColon = i;
        }
    }
    const wchar16* name = units + 1;
    int32_t nameLength = (secondColon >= 0 ? secondColon : count) - 1;
    if (nameLength == 0 || IsDotName(name, nameLength) || IsDeviceName(name, nameLength))
        return false;
    if (secondColon >= 0 && !IsStreamType(units + secondColon + 1, count - secondColon - 1))
        return false;
    return true;
}

StreamPathResult MakeStreamPath(const wchar16* base, const wchar16* streamName,
                                int32_t streamLength, wchar16* out, int32_t outSize) {
    int32_t baseLength = static_cast<int32_t>(WideLen(base));
    int32_t prefix = baseLength == 1 ? 2 : 0;
    if (baseLength == 0 || streamLength < 0 || prefix + baseLength + streamLength >= outSize)
        return StreamPathResult::TooLong;
    if (!IsSafeStreamName(streamName, streamLength)) return StreamPathResult::Refused;
    int32_t at = 0;
    if (prefix != 0) {
        out[at++] = '.';
        out[at++] = '\\';
    }
    for (int32_t i = 0; i < baseLength; ++i) out[at++] = base[i];
    for (int32_t i = 0; i < streamLength; ++i) out[at++] = streamName[i];
    out[at] = 0;
    return StreamPathResult::Made;
}

void ApplyServiceBlock(ExtractionOptions& options, ArchiveFile& archive, const char* name,
                       const wchar16* wideName) {
    const char* blockName = archive.serviceHeader.name;
    if (StrEqual(blockName, kSecurityBlockName)) {
        if (options.restoreSecurity) RestoreSecurity(archive, name, wideName);
    } else if (StrEqual(blockName, kStreamBlockName)) {
        RestoreStream(archive, name, wideName);
    }
}

void RestoreSecurity(ArchiveFile& archive, const char* name, const wchar16* wideName) {
    if (!HasSecurityData()) return;
    GrowArray<uint8_t> descriptor;
    if (!UnpackServiceData(archive, &descriptor, nullptr)) return;
    if (!privilegesTried) {
        privilegesTried = true;
        securityPrivilegeHeld = EnablePrivileges();
    }
    uint32_t information = kSecurityOwner | kSecurityGroup | kSecurityDacl;
    if (securityPrivilegeHeld) information |= kSecuritySacl;
    uint32_t size = static_cast<uint32_t>(descriptor.count);
    // Data that is no descriptor is never handed to the system; it fails like a refusal.
    if (!IsPlausibleDescriptor(descriptor.data, size) ||
        !SetSecurity(name, wideName, information, descriptor.data, size)) {
        ErrorMessage(MessageText(MsgCannotSetSecurity), name);
        errorReporter.SetExitCode(ExitCode::Warning);
    }
}

void RestoreStream(ArchiveFile& archive, const char* name, const wchar16* wideName) {
    const EntryHeader& header = archive.serviceHeader;
    StreamName* stream = MemNew<StreamName>();
    if (stream == nullptr) errorReporter.OutOfMemory();
    // A name longer than any path is cut here; MakeStreamPath then finds it too long.
    stream->count = header.extraDataSize / 2;
    if (stream->count > static_cast<int32_t>(kNameBufferSize)) stream->count = kNameBufferSize;
    LeBytesToWide(header.extraData, stream->units, static_cast<size_t>(stream->count));

    if (!HasStreams()) {
        // Nowhere to put it: the data is still read and checked, and a name that could
        // reach another file counts as damage as it would where streams exist.
        if (!IsSafeStreamName(stream->units, stream->count)) {
            errorReporter.SetExitCode(ExitCode::CrcError);
        } else {
            UnpackServiceData(archive, nullptr, nullptr);
        }
        MemDelete(stream);
        return;
    }

    wchar16 base[kNameBufferSize];
    if (wideName != nullptr && wideName[0] != 0) {
        WideCopyBounded(base, wideName, kNameBufferSize);
    } else if (!NarrowToWide(name, base, kNameBufferSize)) {
        base[0] = 0;
    }
    wchar16 path[kNameBufferSize];
    StreamPathResult made =
        MakeStreamPath(base, stream->units, stream->count, path, kNameBufferSize);
    MemDelete(stream);
    if (made != StreamPathResult::Made) {
        errorReporter.SetExitCode(ExitCode::CrcError);
        return;
    }

    // Writing a stream changes the file's times and needs it writable: both are put back.
    FoundEntry* found = MemNew<FoundEntry>();
    if (found == nullptr) errorReporter.OutOfMemory();
    bool exists = FindOne(name, wideName, found);
    bool madeWritable = exists && (found->attributes & kAttrReadOnly) != 0 &&
                        SetAttributesOf(name, wideName, found->attributes & ~kAttrReadOnly);

    char narrowPath[kNameBufferSize];
    if (!WideToNarrow(path, narrowPath, sizeof(narrowPath))) narrowPath[0] = 0;
    DiskFile streamFile;
    if (streamFile.CreateOrReport(narrowPath, path)) {
        // A stream whose data fails is removed before the times are put back.
        if (UnpackServiceData(archive, nullptr, &streamFile))
            streamFile.Close();
        else
            streamFile.CloseAndDelete();
    }

    DiskFile baseFile;
    if (exists && baseFile.Open(name, wideName, true, true))
        baseFile.SetTimes(&found->mtime, &found->ctime, &found->atime);
    baseFile.Close();
    if (madeWritable) SetAttributesOf(name, wideName, found->attributes);
    MemDelete(found);
}

void OverrideNtfsSystem(const NtfsSystemOverride* calls) { systemOverride = calls; }

void ResetSecurityPrivilegeState() {
    privilegesTried = false;
    securityPrivilegeHeld = false;
}
