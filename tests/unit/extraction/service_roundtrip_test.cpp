// Streams and security data written by the packer (stored, compressed, encrypted) and
// applied by the module's extraction loop.
#include <filesystem>

#include "extraction/extractor.hpp"
#include "extraction/service_blocks.hpp"
#include "extraction_fixture.hpp"
#include "foundation/error_reporter.hpp"
#include "quzpack/archive_writer.hpp"
#include "quzpack/input_scanner.hpp"
#include "quzpack/pack_error.hpp"

namespace {

// Filled by KeepDescriptor in call order. They are cleared in SetUp and again before each case of
// the loop.
std::vector<std::vector<uint8_t>> g_descriptors;
std::vector<std::string> g_securedNames;

// Refuses the privilege, so extraction goes on with the narrower set of security information.
bool GrantNothing() { return false; }
// Records the item name and a copy of the descriptor, and always reports success.
bool KeepDescriptor(const char* name, const wchar16*, uint32_t, const uint8_t* data,
                    uint32_t size) {
    g_securedNames.push_back(name);
    g_descriptors.emplace_back(data, data + size);
    return true;
}

// The same minimal descriptor bytes as Descriptor() in service_blocks_test.cpp, so what the packer
// stores can be compared byte for byte.
const std::vector<uint8_t> kDescriptor{0x01, 0x00, 0x00, 0x80, 0x14, 0,    0, 0, 0, 0,    0,
                                       0,    0,    0,    0,    0,    0,    0, 0, 0, 0x01, 0x01,
                                       0,    0,    0,    0,    0,    0x01, 0, 0, 0, 0};

class ServiceRoundTrip : public ExtractionTest {
protected:
    void SetUp() override {
        ExtractionTest::SetUp();
        // Source tree packed by Pack: a folder "docs" with "readme.txt" in it, and a file "x".
        ASSERT_TRUE(dir.MakeFolder("src\\docs"));
        ASSERT_TRUE(dir.WriteFile("src\\docs\\readme.txt", "read me"));
        ASSERT_TRUE(dir.WriteFile("src\\x", "x"));
        g_descriptors.clear();
        g_securedNames.clear();
        ResetSecurityPrivilegeState();
        // Streams and security are both switched on. The privilege is never granted, and every
        // descriptor is kept for checking.
        system = {true, true, GrantNothing, KeepDescriptor};
        OverrideNtfsSystem(&system);
    }
    void TearDown() override {
        OverrideNtfsSystem(nullptr);
        ResetSecurityPrivilegeState();
        ExtractionTest::TearDown();
    }

    std::string Pack(PackOptions options) {
        std::string archive = dir.Join("in\\setup.quz");
        options.volumes.firstName = ToSystemPath(archive);
        options.volumes.overwrite = true;
        // The trailing "/." packs the contents of "src". Entries are named "docs",
        // "docs\readme.txt" and "x", which are the names the attachments and expected paths use.
        ScanResult scan = ScanInputs({ToSystemPath(dir.Join("src")) + "/."}, {});
        WriteArchive(scan, options);
        // The fixture-style path is returned, not the system one, because StartExtraction is
        // called with it directly.
        return archive;
    }

    // Attaches stream `name` with `content` to the archived entry `entry`.
    static ServiceAttachment StreamOf(const std::u16string& entry, const std::u16string& name,
                                      const std::string& content) {
        ServiceAttachment a;
        a.entryName = entry;
        a.streamName = name;
        a.data.assign(content.begin(), content.end());
        return a;
    }
    // Attaches the fixed descriptor to `entry` as security data.
    static ServiceAttachment SecurityOf(const std::u16string& entry) {
        ServiceAttachment a;
        a.security = true;
        a.entryName = entry;
        a.data = kDescriptor;
        return a;
    }

    NtfsSystemOverride system{};
};

}  // namespace

TEST_F(ServiceRoundTrip, StoredCompressedAndEncrypted) {
    std::string big;
    // 2000 lines cycle through 37 numbers, giving data that is long and repetitive enough for
    // level 3 to compress.
    for (int i = 0; i < 2000; ++i) big += "stream line " + std::to_string(i % 37) + "\n";
    struct Case {
        int level;
        const char* password;
    };
    // Every pairing of stored and compressed data with plain and encrypted data. The password is
    // answered through the recorder only when one is set.
    for (const Case c : {Case{0, ""}, Case{3, ""}, Case{3, "secret"}, Case{0, "secret"}}) {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.password);
        // The destination is the current folder: only what is inside it goes.
        for (const auto& item :
             std::filesystem::directory_iterator(ToSystemPath(dir.Join("a\\b\\dest"))))
            std::filesystem::remove_all(item.path());
        Recorder().Reset();
        errorReporter.Reset();
        g_descriptors.clear();
        g_securedNames.clear();
        if (c.password[0] != 0) Recorder().AddPassword(c.password);

        PackOptions options;
        options.level = c.level;
        options.password = c.password;
        options.attachments = {StreamOf(u"docs\\readme.txt", u":big", big),
                               StreamOf(u"x", u":tiny", "t"), SecurityOf(u"docs"),
                               SecurityOf(u"x")};
        StartExtraction(Pack(options).c_str());
        EXPECT_EQ(0, errorReporter.exitCode) << Recorder().Dump();
        EXPECT_EQ("read me", DestRead("docs\\readme.txt"));
        EXPECT_TRUE(big == DestRead("docs\\readme.txt:big"));
        EXPECT_EQ("t", DestRead("x:tiny"));
        // Security is applied to the folder "docs" and the file "x" in that order, and only to
        // those two.
        EXPECT_EQ((std::vector<std::string>{"docs", "x"}), g_securedNames);
        for (const auto& d : g_descriptors) EXPECT_EQ(kDescriptor, d);
    }
}

TEST_F(ServiceRoundTrip, AttachmentWithoutItsEntryIsAnError) {
    PackOptions options;
    // A stream for an entry that is not among the scanned inputs makes WriteArchive throw
    // PackError.
    options.attachments = {StreamOf(u"missing.txt", u":s", "s")};
    EXPECT_THROW(Pack(options), PackError);
}
