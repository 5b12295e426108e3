// Archived names that try to reach outside the destination land inside it.
#include "extraction_fixture.hpp"

using namespace fixture;

// One archived name to try: the narrow name field, an optional wide form that takes its place, and
// the path under the destination where the payload must appear. Expected paths use backslashes, so
// a name that keeps folders, such as "/etc/x", is checked as "etc\x".
struct NameCase {
    const char* label;
    const char* narrow;    // the narrow name field
    const char* wide;      // a compact wide form, or null
    const char* expected;  // where the file lands, relative to the destination
};

class PathSafetyTest : public ExtractionTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PathSafetyTest, LandsInsideTheDestination) {
    const NameCase& c = GetParam();
    // The wide cases all carry the same harmless narrow name "plain.txt". They expect the file
    // under the wide name, so the wide form is what decides where the file lands.
    Block block = c.wide != nullptr ? FileWithWideName(c.narrow, c.wide, "payload")
                                    : File(c.narrow, "payload");
    // The return code is ignored here: only where the payload lands, and what else was created, is
    // checked.
    Extract(Archive({block}));
    EXPECT_EQ("payload", DestRead(c.expected)) << Recorder().Dump();
    for (const std::string& path : Everything()) {
        // Everything() lists paths with "/" from the test root. "a" and "a/b" are the parents of
        // the destination "a/b/dest", and every other path must start with that prefix.
        bool inside = path == "a" || path == "a/b" || path.rfind("a/b/dest", 0) == 0;
        EXPECT_TRUE(inside) << "created outside the destination: " << path;
    }
}

// Each case is named after its label, so a failure names the hostile form. For example,
// "ClimbInside" keeps only "b": the climbs past the top are dropped, not applied above the
// destination.
INSTANTIATE_TEST_SUITE_P(
    Names, PathSafetyTest,
    ::testing::Values(NameCase{"ParentParent", "..\\..\\x", nullptr, "x"},
                      NameCase{"Drive", "C:\\x", nullptr, "x"},
                      NameCase{"DriveRelative", "C:..\\x", nullptr, "x"},
                      NameCase{"Unc", "\\\\server\\share\\x", nullptr, "x"},
                      NameCase{"Absolute", "/etc/x", nullptr, "etc\\x"},
                      NameCase{"ClimbInside", "a\\..\\..\\b", nullptr, "b"},
                      NameCase{"DotSlash", "./x", nullptr, "x"},
                      NameCase{"DeepClimb", "d\\..\\..\\..\\..\\..\\..\\e\\f", nullptr, "e\\f"},
                      NameCase{"WideDrive", "plain.txt", "C:\\..\\..\\w1.txt", "w1.txt"},
                      NameCase{"WideUnc", "plain.txt", "\\\\srv\\sh\\w2.txt", "w2.txt"},
                      NameCase{"WideDevicePath", "plain.txt", "\\\\?\\C:\\w3.txt", "w3.txt"},
                      NameCase{"WideAbsolute", "plain.txt", "/root/w4.txt", "root\\w4.txt"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

TEST_F(ExtractionTest, FolderEntriesClimbingOutStayInside) {
    // A folder entry and a file inside it both start with "..\..\". The exact Everything() list
    // shows that only "up" and its file were created, and nothing above the destination.
    Extract(Archive({Folder("..\\..\\up"), File("..\\..\\up\\f.txt", "f")}));
    EXPECT_TRUE(dir.IsFolder(Dest("up")));
    EXPECT_EQ("f", DestRead("up\\f.txt"));
    EXPECT_EQ(
        (std::vector<std::string>{"a", "a/b", "a/b/dest", "a/b/dest/up", "a/b/dest/up/f.txt"}),
        Everything());
}
