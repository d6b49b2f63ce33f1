/*
 * Checks the building blocks that installing and updating content rest on: path safety, parsing of
 * files.txt, MD5 and file helpers, the plan of what still has to be fetched, and the mapping from
 * script modules to bundles. Most tests run a table of inputs through one function and compare the
 * result or the exact error text. The path rule comes first because the manifest parser reports
 * the same refusal, with the line number put in front. Tests that expect a refusal also capture
 * the log, since a refusal has to be logged as well as returned. Tests that touch the disk work in
 * a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include "content/ContentFiles.h"
#include "content/ContentManifest.h"
#include "content/ContentPath.h"
#include "content/ContentPlanner.h"
#include "content/ContentTestSupport.h"
#include "content/ScriptBundleNames.h"
#include "engine/log/Log.h"

namespace content {
namespace {

using testing::TempDir;
using testing::WriteText;

// Reserved names count only at the top of the data path: .content-old is refused there, but
// a/.content-old/x passes, and files.txt.origin is refused while lua/files.txt.origin passes. Dots
// inside a name are harmless, so a..b/c...txt passes, whereas a whole segment of . or .. is
// refused even where the path would stay inside, as in lua/.. above.
TEST(ContentPathTest, OnlyPlainRelativePathsAreSafe) {
    struct Case {
        const char* path;
        bool safe;
    };
    const Case cases[] = {
        {"files.txt", true},
        {"lua/lua_logic.unity3d", true},
        {"a..b/c...txt", true},
        {".hidden/x", true},
        {"a/.content-old/x", true},
        // A content switch's own folders inside a data path that is a mount point.
        {".content-staging/x", false},
        {".content-old", false},
        {".content-old-partial/files.txt", false},
        // The marker of where the installed content came from.
        {"files.txt.origin", false},
        {"lua/files.txt.origin", true},
        {"", false},
        {"/etc/passwd", false},
        {"..", false},
        {"../x", false},
        {"lua/../../x", false},
        {"lua/..", false},
        {"lua/", false},
        {"a//b", false},
        {"./a", false},
        {"a/./b", false},
        {"lua\\x.unity3d", false},
        {"C:/x", false},
        {"c:x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeContentPath(c.path), c.safe) << c.path;
    }
    engine::CapturedLog log;
    // The joining function applies the same rule itself: a refused path gives no value and one can
    // find the reason in the log, so callers must test the result before using it.
    EXPECT_FALSE(ContentFilePath("/data", "../x").has_value());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "unsafe content path refused: ../x"));
    EXPECT_EQ(*ContentFilePath("/data", "lua/a.unity3d"), "/data/lua/a.unity3d");
}

TEST(ContentManifestTest, ParsesLinesToleratingCarriageReturnsExtraFieldsAndBlankLines) {
    // The four lines cover a CRLF ending, a blank line, spaces around both fields with two surplus
    // fields behind them, and a last line without a newline. Three entries must remain, in file
    // order.
    auto parsed = ContentManifest::Parse(
        "lua/lua.unity3d|0123456789abcdef0123456789abcdef\r\n"
        "\n"
        " StreamingAssets | ABCDEF0123456789ABCDEF0123456789 |extra|more\n"
        "last|ffffffffffffffffffffffffffffffff");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const auto& entries = parsed.value().entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, "lua/lua.unity3d");
    EXPECT_EQ(entries[0].md5, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(entries[1].path, "StreamingAssets");
    EXPECT_EQ(entries[1].md5, "ABCDEF0123456789ABCDEF0123456789") << "case is kept";
    EXPECT_EQ(entries[2].path, "last");
    // Writing the entries out and parsing them again must keep all three; only the count is
    // compared here.
    EXPECT_EQ(ContentManifest::Parse(parsed.value().ToText()).value().entries.size(), 3u);
}

TEST(ContentManifestTest, UnsafeIncompleteDuplicateOrEmptyListsAreRefusedWithALoggedError) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"ok|00\n../../etc/x|00\n", "files.txt line 2: unsafe content path refused: ../../etc/x"},
        {"ok|00\n/abs|00\n", "files.txt line 2: unsafe content path refused: /abs"},
        {"lua\\a|00\n", "files.txt line 1: unsafe content path refused: lua\\a"},
        {"D:/a|00\n", "files.txt line 1: unsafe content path refused: D:/a"},
        {"lua/|00\n", "files.txt line 1: unsafe content path refused: lua/"},
        {"nomd5\n", "files.txt line 1 has no MD5"},
        {"empty|  \n", "files.txt line 1 has no MD5"},
        {"a|00\nb|01\na|02\n", "files.txt line 3: duplicate path a (first on line 1)"},
        {"a/b|00\n a/b |01\n", "files.txt line 2: duplicate path a/b (first on line 1)"},
        {"", "files.txt lists no files"},
        {"\n \r\n\n", "files.txt lists no files"},
    };
    for (const Case& c : cases) {
        engine::CapturedLog log;
        auto parsed = ContentManifest::Parse(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error(), c.error);
        // One refusal gives one log entry, with the same text as the returned error; a second
        // report from another layer would fail here.
        EXPECT_EQ(log.Entries().size(), 1u) << c.text;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error)) << c.text;
    }
}

TEST(ContentFilesTest, Md5AndCheckedWrites) {
    EXPECT_EQ(Md5Hex(std::string()), "d41d8cd98f00b204e9800998ecf8427e");
    TempDir dir;
    WriteText(dir.Path() / "a.txt", "abc");
    EXPECT_EQ(Md5File(dir.Path() / "a.txt").value(), "900150983cd24fb0d6963f7d28e17f72");
    auto missing = Md5File(dir.Path() / "missing");
    ASSERT_FALSE(missing.ok());
    // rfind with position 0 matches only at the start, so this is a prefix test that leaves the
    // system's own reason open.
    EXPECT_EQ(missing.error().rfind("md5file() fail, error:", 0), 0u) << missing.error();
    // This comparison ignores case and surrounding white space, including a stray carriage return.
    EXPECT_TRUE(Md5Matches(" 900150983CD24FB0D6963F7D28E17F72\r", Md5Hex(std::string("abc"))));
    // A full disk fails the write instead of leaving a short file taken as written.
    auto full = WriteFileText("/dev/full", std::string(100000, 'x'));
    // On Linux each write to /dev/full fails for lack of space. With buffered output that may show
    // only at the flush, so the result has to cover the flush too.
    ASSERT_FALSE(full.ok());
    EXPECT_NE(full.error().find("/dev/full"), std::string::npos);
    // Missing parent folders are an error here; the WriteText helper creates them before it calls
    // this function.
    EXPECT_FALSE(WriteFileText(dir.Path() / "no/such/folder/x", "x").ok());
}

TEST(ContentPlannerTest, OnlyFilesWithTheListedMd5CountAsPresent) {
    TempDir dir;
    // The same 10000 bytes serve as the full file everywhere; partial.txt gets the first 4000, so
    // it exists under the right name with the wrong digest.
    const std::string full(10000, 'q');
    WriteText(dir.Path() / "same.txt", full);
    WriteText(dir.Path() / "partial.txt", full.substr(0, 4000));
    WriteText(dir.Path() / "upper.txt", full);
    ContentManifest manifest;
    manifest.entries = {{"same.txt", Md5Hex(full)},
                        {"partial.txt", Md5Hex(full)},
                        {"missing.txt", Md5Hex(full)},
                        {"upper.txt", "ABC"}};
    // The assignment in the loop header replaces the "ABC" placeholder with the real digest and
    // yields a reference to it, so the loop turns the stored string into upper case in place. The
    // cast to unsigned char is needed because toupper is undefined for negative values.
    for (char& c : manifest.entries[3].md5 = Md5Hex(full)) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The planner compares digests exactly, unlike Md5Matches: upper.txt holds the right bytes,
    // yet its upper-case digest puts it among the needed files.
    ContentPlan plan = PlanContent(manifest, dir.Path());
    ASSERT_EQ(plan.present.size(), 1u);
    EXPECT_EQ(plan.present[0].path, "same.txt");
    std::vector<std::string> needed;
    for (const auto& e : plan.needed) {
        needed.push_back(e.path);
    }
    // Needed entries keep the order of the manifest.
    EXPECT_EQ(needed, (std::vector<std::string>{"partial.txt", "missing.txt", "upper.txt"}));
}

TEST(ScriptBundleNamesTest, ModulesMapToBundlesAndEntries) {
    struct Case {
        const char* module;
        const char* bundle;
        const char* entry;
    };
    // The last slash splits folder from script. For a/b/c the folder a/b becomes lua_a_b and the
    // entry is c.lua.bytes; folder names are lowered, so Logic and logic share a bundle. A .lua
    // ending is not doubled, and a slash in first position does not count as a folder, so /x stays
    // whole.
    const Case cases[] = {
        {"Main.lua", "lua", "Main.lua.bytes"},
        {"Version", "lua", "Version.lua.bytes"},
        {"Logic/Game", "lua_logic", "Game.lua.bytes"},
        {"logic/Game", "lua_logic", "Game.lua.bytes"},
        {"a/b/c", "lua_a_b", "c.lua.bytes"},
        {"/x", "lua", "/x.lua.bytes"},
    };
    for (const auto& c : cases) {
        ScriptModuleLocation at = LocateScriptModule(c.module);
        EXPECT_EQ(at.bundle, c.bundle) << c.module;
        EXPECT_EQ(at.entry, c.entry) << c.module;
    }
    EXPECT_EQ(ScriptBundleFile(ScriptBundleForFolder("Logic")), "lua/lua_logic.unity3d");
}

}  // namespace
}  // namespace content
