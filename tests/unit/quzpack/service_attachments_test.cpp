// quzpack's --stream and --acl options: how their values split, and what a service block
// header carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../support/temp_dir.hpp"
#include "quzpack/command_line.hpp"
#include "quzpack/service_attachments.hpp"

namespace {

// Each --stream and --acl value is kept whole and in command-line order, whether it follows as its
// own argument or after "=", and the options can be mixed; splitting them is left to
// LoadAttachments.
TEST(PackerServiceOptions, Parsed) {
    CommandLine line =
        ParseCommandLine({"a", "--stream", "docs/a.txt:info=note.txt", "--stream=b:s=f", "--acl",
                          "docs=sd.bin", "--acl=b=sd2.bin", "out.quz", "docs"});
    EXPECT_EQ((std::vector<std::string>{"docs/a.txt:info=note.txt", "b:s=f"}), line.streams);
    EXPECT_EQ((std::vector<std::string>{"docs=sd.bin", "b=sd2.bin"}), line.securityFiles);
}

TEST(PackerServiceOptions, ValuesSplitIntoEntryNameAndFile) {
    TempDir dir;
    ASSERT_TRUE(dir.WriteFile("note.txt", "hello"));
    ASSERT_TRUE(dir.WriteFile("sd.bin", std::string("\x01\x00\x00\x80", 4)));
    std::string note = ToSystemPath(dir.Join("note.txt"));
    std::string sd = ToSystemPath(dir.Join("sd.bin"));
    // A stream value splits at its first colon into the entry name and a stream name that keeps
    // its leading colon and any ":$DATA"; the entry's slashes become backslashes and the file
    // after "=" is read into the data.
    std::vector<ServiceAttachment> got =
        LoadAttachments({"docs/a.txt:info=" + note, "b:info:$DATA=" + note}, {"docs=" + sd});
    // Stream values come out first, then the --acl values, which carry no stream name and are
    // marked security.
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ(u"docs\\a.txt", got[0].entryName);
    EXPECT_EQ(u":info", got[0].streamName);
    EXPECT_EQ(Bytes({'h', 'e', 'l', 'l', 'o'}), got[0].data);
    EXPECT_EQ(u":info:$DATA", got[1].streamName);
    EXPECT_TRUE(got[2].security);
    EXPECT_EQ(u"docs", got[2].entryName);
    EXPECT_EQ(4u, got[2].data.size());
    // Each UTF-16 unit becomes two little-endian bytes, with no terminator: ":a" gives four bytes.
    EXPECT_EQ(Bytes({':', 0, 'a', 0}), StreamNameBytes(u":a"));

    // No colon, an empty entry or stream name, an empty file or no "=" is each a usage error.
    for (const char* bad : {"noname", ":info=f", "e:=f", "e:info=", "e:info"})
        EXPECT_THROW(LoadAttachments({bad}, {}), UsageError) << bad;
    for (const char* bad : {"=f", "e=", "e"})
        EXPECT_THROW(LoadAttachments({}, {bad}), UsageError) << bad;
    // A well-formed value whose file does not exist raises PackError, not UsageError.
    EXPECT_THROW(LoadAttachments({"e:s=" + ToSystemPath(dir.Join("missing"))}, {}), PackError);
}

}  // namespace
