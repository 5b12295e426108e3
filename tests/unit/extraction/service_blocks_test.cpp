// "ACL" and "STM" service blocks after extracted items: what reaches the system, what is
// refused, and that nothing after them is disturbed. Streams are written through the
// real file system with stream support switched on (on Linux "name:stream" is then an
// ordinary file next to its base, which shows the name rule and the kept times), and
// security calls go to a recorder.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "extraction/service_blocks.hpp"
#include "extraction/settings.hpp"
#include "extraction_fixture.hpp"
#include "foundation/error_reporter.hpp"

namespace {

using archive_bytes::Block;
using archive_bytes::Bytes;
using archive_bytes::Entry;

// What the security calls saw.
struct SecurityCalls {
    // privilegeRequests counts calls to RecordPrivileges, and grantSecurity is the answer they
    // get. Setting refuse makes every RecordSecurity call report failure.
    int privilegeRequests = 0;
    bool grantSecurity = false;
    bool refuse = false;
    // One call to RecordSecurity: the item name, the information flags and a copy of the
    // descriptor bytes.
    struct Call {
        std::string name;
        uint32_t information;
        Bytes descriptor;
    };
    std::vector<Call> calls;
};
// The callbacks are plain functions with no context argument, so they reach the current calls
// through this pointer. SetUp sets it and TearDown clears it, so a callback reached outside a test
// would dereference null.
SecurityCalls* g_calls = nullptr;

bool RecordPrivileges() {
    ++g_calls->privilegeRequests;
    return g_calls->grantSecurity;
}

// The wide name is ignored. The descriptor is copied because only the pointer and size are handed
// over, and the return value false means the system refused it.
bool RecordSecurity(const char* name, const wchar16*, uint32_t information, const uint8_t* data,
                    uint32_t size) {
    g_calls->calls.push_back({name, information, Bytes(data, data + size)});
    return !g_calls->refuse;
}

// Owner "Everyone" (S-1-1-0), nothing else: the smallest complete descriptor.
Bytes Descriptor() {
    return Bytes{0x01, 0x00, 0x00, 0x80, 0x14, 0,    0, 0, 0, 0, 0, 0,    0, 0, 0, 0,
                 0,    0,    0,    0,    0x01, 0x01, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0};
}

// Encodes each UTF-16 unit low byte first, with no terminator added. For example, u":" (0x003A)
// becomes 0x3A, 0x00.
Bytes Utf16(const std::u16string& text) {
    Bytes out;
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

Block Stream(const std::u16string& name, const std::string& content) {
    // An "STM" service entry: the stream content is its data, and the stream name goes in
    // extraData as UTF-16LE.
    Entry e = archive_bytes::ServiceEntry("STM", Bytes(content.begin(), content.end()));
    e.extraData = Utf16(name);
    return archive_bytes::EntryBlock(e);
}

// An "ACL" service entry whose data is the descriptor bytes. By default this is the minimal
// descriptor above.
Block Security(const Bytes& descriptor = Descriptor()) {
    return archive_bytes::EntryBlock(archive_bytes::ServiceEntry("ACL", descriptor));
}

class ServiceBlocks : public ExtractionTest {
protected:
    void SetUp() override {
        ExtractionTest::SetUp();
        // Privilege state is reset before each test, because the privilege-request count below is
        // checked per run and must not carry over from an earlier test.
        ResetSecurityPrivilegeState();
        g_calls = &calls;
    }
    void TearDown() override {
        // The override is removed before the base teardown so later tests see the default system
        // again. The address of the member system must not outlive this fixture.
        OverrideNtfsSystem(nullptr);
        ResetSecurityPrivilegeState();
        g_calls = nullptr;
        ExtractionTest::TearDown();
    }
    void WithStreams(bool streams, bool security) {
        // The override takes the security flag before the stream flag, so the two arguments are
        // swapped here. The privilege and security calls go to the recorders above.
        system = {security, streams, RecordPrivileges, RecordSecurity};
        OverrideNtfsSystem(&system);
    }
    std::vector<std::string> Outputs() const {
        std::vector<std::string> out;
        for (const std::string& path : Everything())
            if (path.rfind("a/b/dest/", 0) == 0) out.push_back(path.substr(9));
        return out;
    }

    // Reset per test by the fixture's construction. The loop in
    // SecurityPartsDependOnThePrivilegeRequestedOnce reassigns it between cases.
    SecurityCalls calls;
    NtfsSystemOverride system{};
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(ServiceBlocks, StreamsAreWrittenNextToTheirFileWithTheOneLetterRule) {
    // Stream blocks attach to the file extracted just before them. Both streams after "ab" go to
    // "ab", and the ":$DATA" type is kept in the name. The one-letter base "a" is written through
    // a ".\" prefix so "a:info" is not read as drive a.
    WithStreams(true, false);
    Bytes archive = fixture::Archive({fixture::File("a", "A"), Stream(u":info", "one"),
                                      fixture::File("ab", "AB"), Stream(u":info", "two"),
                                      Stream(u":more:$DATA", "three")});
    EXPECT_EQ(0, Extract(archive)) << Recorder().Dump();
    EXPECT_EQ("one", DestRead("a:info"));
    EXPECT_EQ("two", DestRead("ab:info"));
    EXPECT_EQ("three", DestRead("ab:more:$DATA"));
    EXPECT_EQ("A", DestRead("a"));
    EXPECT_EQ("AB", DestRead("ab"));
}

TEST_F(ServiceBlocks, ReadOnlyFileKeepsItsBitAndTimes) {
    WithStreams(true, false);
    Entry file = archive_bytes::FileEntry("ro.txt", "locked");
    // The stream is still written after the base file was made read-only. Afterwards the read-only
    // bit and the file's own time must be back on the base.
    file.attributes = 0x21;  // read-only, archive
    Bytes archive = fixture::Archive({archive_bytes::EntryBlock(file), Stream(u":info", "note")});
    EXPECT_EQ(0, Extract(archive)) << Recorder().Dump();
    EXPECT_EQ("note", DestRead("ro.txt:info"));

    namespace fs = std::filesystem;
    fs::path ro = ToSystemPath(dir.Join(Dest("ro.txt")));
    struct stat st {};
    ASSERT_EQ(0, ::stat(ro.c_str(), &st));
    // 0222 is the write bit for owner, group and others; all three must be clear.
    EXPECT_EQ(0u, st.st_mode & 0222) << "read-only again";
    // The time the extraction gave it (2004-01-01 15:32:00 local), not the stream's.
    struct tm local {};
    // struct tm counts years from 1900 and months from zero. tm_isdst -1 lets mktime decide
    // whether daylight saving applies to that local time.
    local.tm_year = 104;
    local.tm_mon = 0;
    local.tm_mday = 1;
    local.tm_hour = 15;
    local.tm_min = 32;
    local.tm_isdst = -1;
    EXPECT_EQ(mktime(&local), st.st_mtime);
}

TEST_F(ServiceBlocks, HostileStreamNamesReachNothingElse) {
    WithStreams(true, false);
    const std::u16string names[] = {u":..\\..\\..\\evil",
                                    u":../x",
                                    u":x:..\\..\\evil",
                                    u"\\evil",
                                    u":CON",
                                    u":..",
                                    u":x:y:z",
                                    u"evil",
                                    u""};
    for (const std::u16string& name : names) {
        // The same destination is reused for every name, so the error state is reset and
        // overwriteAll is set. This lets "f" and "g" from the round before be replaced without a
        // prompt.
        errorReporter.Reset();
        sfxSettings.overwriteAll = true;
        Bytes archive = fixture::Archive(
            {fixture::File("f", "F"), Stream(name, "bad"), fixture::File("g", "G")});
        // Each name is refused as damage (code 3). The file after it is still extracted, and the
        // full listing shows no stray file anywhere under the test root.
        EXPECT_EQ(3, Extract(archive)) << Recorder().Dump();
        EXPECT_EQ((Names{"f", "g"}), Outputs());
        EXPECT_EQ((Names{"a", "a/b", "a/b/dest", "a/b/dest/f", "a/b/dest/g"}), Everything());
    }
}

TEST_F(ServiceBlocks, StreamPathTooLongIsDamage) {
    WithStreams(true, false);
    Bytes archive =
        fixture::Archive({fixture::File("f", "F"), Stream(u":" + std::u16string(1030, u's'), "x")});
    EXPECT_EQ(3, Extract(archive));
    EXPECT_EQ((Names{"f"}), Outputs());
}

TEST_F(ServiceBlocks, DamagedStreamIsRemovedAndTheNextFileExtracted) {
    WithStreams(true, false);
    Entry stream = archive_bytes::ServiceEntry("STM", Bytes{'b', 'a', 'd'});
    stream.extraData = Utf16(u":info");
    // The stored CRC does not match the data. The stream file must not remain, and the extraction
    // still goes on to "g".
    stream.dataCrc = 0x12345678;
    Bytes archive = fixture::Archive(
        {fixture::File("f", "F"), archive_bytes::EntryBlock(stream), fixture::File("g", "G")});
    EXPECT_EQ(3, Extract(archive));
    EXPECT_EQ((Names{"f", "g"}), Outputs());
    EXPECT_EQ("G", DestRead("g"));
}

TEST_F(ServiceBlocks, WithoutStreamSupportTheDataIsOnlyChecked) {
    // The module's own behaviour on Linux: nothing is written, damage is still found.
    Bytes good = fixture::Archive(
        {fixture::File("f", "F"), Stream(u":info", "data"), fixture::File("g", "G")});
    EXPECT_EQ(0, Extract(good)) << Recorder().Dump();
    EXPECT_EQ((Names{"f", "g"}), Outputs());

    // Second run in the same destination: the reset and overwriteAll keep the earlier "f" and "g"
    // from stopping it.
    errorReporter.Reset();
    sfxSettings.overwriteAll = true;
    Entry stream = archive_bytes::ServiceEntry("STM", Bytes{'d', 'a', 't', 'a'});
    stream.extraData = Utf16(u":info");
    stream.dataCrc = 1;
    Bytes damaged = fixture::Archive(
        {fixture::File("f", "F"), archive_bytes::EntryBlock(stream), fixture::File("g", "G")});
    EXPECT_EQ(3, Extract(damaged));
    EXPECT_EQ("G", DestRead("g"));
}

TEST_F(ServiceBlocks, NothingFollowsAFileThatFailed) {
    WithStreams(true, true);
    Entry e = archive_bytes::FileEntry("bad", "content");
    // A wrong CRC makes "bad" fail. Its stream and security blocks must then be skipped: no stream
    // file, no security call, and only "g" in the destination.
    e.dataCrc = 7;
    Bytes archive = fixture::Archive(
        {archive_bytes::EntryBlock(e), Stream(u":info", "s"), Security(), fixture::File("g", "G")});
    EXPECT_EQ(3, Extract(archive));
    EXPECT_EQ((Names{"g"}), Outputs());
    EXPECT_TRUE(calls.calls.empty());
}

TEST_F(ServiceBlocks, SecurityPartsDependOnThePrivilegeRequestedOnce) {
    struct Case {
        bool granted;
        uint32_t information;
    };
    // The privilege is asked for once per run even with two ACL blocks. The information passed
    // depends on the answer: the granted case adds the 0x08 bit to 0x07.
    for (const Case c : {Case{false, 0x07}, Case{true, 0x0F}}) {
        calls = SecurityCalls();
        calls.grantSecurity = c.granted;
        // Each case starts from a fresh privilege state and a freshly installed override, so the
        // count of one request applies to this case alone.
        ResetSecurityPrivilegeState();
        WithStreams(false, true);
        errorReporter.Reset();
        sfxSettings.overwriteAll = true;
        Bytes archive = fixture::Archive(
            {fixture::File("f", "F"), Security(), fixture::Folder("dir"), Security()});
        EXPECT_EQ(0, Extract(archive)) << Recorder().Dump();
        EXPECT_EQ(1, calls.privilegeRequests);
        ASSERT_EQ(2u, calls.calls.size());
        EXPECT_EQ("f", calls.calls[0].name);
        EXPECT_EQ("dir", calls.calls[1].name) << "a folder gets its descriptor too";
        for (const auto& call : calls.calls) {
            EXPECT_EQ(c.information, call.information);
            EXPECT_EQ(Descriptor(), call.descriptor);
        }
    }
}

TEST_F(ServiceBlocks, RefusedOrMalformedDescriptorIsAWarning) {
    WithStreams(false, true);
    // A refused descriptor gives a warning (code 1) and does not stop the next file. There is
    // exactly one call, for "f", since "g" has no ACL block.
    calls.refuse = true;
    EXPECT_EQ(
        1,
        Extract(fixture::Archive({fixture::File("f", "F"), Security(), fixture::File("g", "G")})));
    EXPECT_EQ(1u, calls.calls.size());
    EXPECT_EQ("G", DestRead("g"));
    // Message 996 has no text: the log shows nothing for it.
    EXPECT_TRUE(Recorder().ErrorLines().empty()) << Recorder().Dump();

    // Data that is no self-relative descriptor never reaches the system.
    calls = SecurityCalls();
    // Each entry below goes in its own archive after a good file. Every one must give a warning
    // without any call reaching the recorder.
    const Bytes malformed[] = {
        Bytes{}, Bytes(19, 0),
        Bytes{0x01, 0, 0x04, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        Bytes{0x01, 0, 0, 0x80, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        Bytes{0x01, 0, 0, 0x80, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        // owner SID claiming 2 parts where the data holds 1
        Bytes{0x01, 0, 0, 0x80, 0x14, 0,    0, 0, 0, 0, 0, 0,    0,    0, 0, 0,
              0,    0, 0, 0,    0x01, 0x02, 0, 0, 0, 0, 0, 0x05, 0x20, 0, 0, 0},
        // access list claiming 64 bytes in 8
        Bytes{0x01, 0, 0x04, 0x80, 0, 0, 0,    0, 0,    0, 0, 0, 0, 0,
              0,    0, 0x14, 0,    0, 0, 0x02, 0, 0x40, 0, 0, 0, 0, 0}};
    for (const Bytes& data : malformed) {
        errorReporter.Reset();
        sfxSettings.overwriteAll = true;
        EXPECT_EQ(1, Extract(fixture::Archive({fixture::File("f", "F"), Security(data)})));
    }
    EXPECT_TRUE(calls.calls.empty());
}

TEST_F(ServiceBlocks, NoSecurityWhereTheSystemHasNone) {
    // With neither streams nor security, the ACL block is passed over quietly: exit 0, no
    // privilege request and no call.
    WithStreams(false, false);
    EXPECT_EQ(0, Extract(fixture::Archive({fixture::File("f", "F"), Security()})));
    EXPECT_EQ(0, calls.privilegeRequests);
    EXPECT_TRUE(calls.calls.empty());
}

TEST_F(ServiceBlocks, OtherServiceNamesChangeNothing) {
    WithStreams(true, true);
    // An unknown service name, even with a stream-style name in extraData, and a "CMT" block are
    // both skipped. No file is made, no security call happens, and the run ends with 0.
    Entry other = archive_bytes::ServiceEntry("XYZ", Bytes{1, 2, 3});
    other.extraData = Utf16(u":info");
    EXPECT_EQ(0, Extract(fixture::Archive(
                     {fixture::File("f", "F"), archive_bytes::EntryBlock(other),
                      archive_bytes::EntryBlock(archive_bytes::ServiceEntry("CMT", Bytes{'x'})),
                      fixture::File("g", "G")})));
    EXPECT_EQ((Names{"f", "g"}), Outputs());
    EXPECT_TRUE(calls.calls.empty());
}
