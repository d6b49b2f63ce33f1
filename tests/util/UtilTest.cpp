/*
 * Tests Util's helpers by calling them and comparing results: hashing, file reading, the id suffix
 * of a name, time, random draws, network state, logging, the runtime file check and scene object
 * lookup. Tests that touch the disk use a fixture which gives them an empty folder and removes it
 * afterwards. Random tests pass in their own seeded source, so a failing run repeats exactly.
 * Scene tests build a small object tree and look at it through Util, with destruction taking
 * effect when the scene processes it.
 */
#include "util/Util.h"

#include "engine/core/Random.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

namespace luagame {
namespace {

// Gives a test its own scratch folder, named after the test, so two tests of this fixture must not
// share a name.
class UtilFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test: ctest runs the tests of a binary in parallel processes.
        folder_ = std::filesystem::path(LUAGAME_BINARY_DIR) / "test-tmp" / "util" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // An aborted run skips TearDown and leaves files behind, and the runtime file check
        // depends on which files exist, so leftovers go first.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Creates missing parent folders and returns the full path. Binary mode keeps "\n" as one byte
    // on every platform, so the file's hash equals the hash of the same text in memory. The
    // temporary stream closes at the end of its statement, so the file is complete before the path
    // is returned.
    std::filesystem::path Write(const std::filesystem::path& relative, const std::string& text) {
        const auto path = folder_ / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path folder_;
};

TEST(UtilTest, Md5OfText) {
    EXPECT_EQ(Util::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Util::md5("更新"), "32ac152be1911e9360047dcb0898cf70");
}

TEST_F(UtilFileTest, Md5fileAndGetFileText) {
    const auto path = Write("files.txt", "lua/lua.unity3d|abc\n");
    EXPECT_EQ(Util::md5file(path), Util::md5("lua/lua.unity3d|abc\n"));
    EXPECT_EQ(Util::GetFileText(path), "lua/lua.unity3d|abc\n");
}

TEST_F(UtilFileTest, Md5fileFailureMessageCarriesTheCause) {
    // The folder exists and the file does not, so the operating system's cause is a missing file.
    const auto missing = folder_ / "missing.txt";
    try {
        Util::md5file(missing);
        // Without this line a call that throws nothing would let the test pass.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "md5file() fail, error:" + missing.string() + ": No such file or directory");
    }
    EXPECT_THROW(Util::GetFileText(missing), std::runtime_error);
}

TEST(UtilTest, UidIsTheTextAfterTheLastUnderscore) {
    // Covers several underscores, none (the whole text is the id), one at the end (an empty id),
    // one at the start, and empty input.
    const std::pair<const char*, const char*> cases[] = {
        {"role_12_345", "345"}, {"12345", "12345"}, {"abc_", ""}, {"_x", "x"}, {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(Util::Uid(in), out) << in;
    }
}

TEST(UtilTest, GetTimeIsUnixMilliseconds) {
    using namespace std::chrono;
    // Both bounds are cut to whole milliseconds like the tested value, so all three may be equal
    // when the calls fall within one millisecond.
    const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    const int64_t now = Util::GetTime();
    const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    EXPECT_GE(now, before.count());
    EXPECT_LE(now, after.count());
}

TEST(UtilTest, RandomIntegersExcludeTheMaximum) {
    engine::Random source(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The maximum is excluded, so the range 1 to 2 holds the single integer 1.
        EXPECT_EQ(Util::Random(source, 1, 2), 1);
        const int value = Util::Random(source, -2, 3);
        ASSERT_GE(value, -2);
        ASSERT_LT(value, 3);
        seen.insert(value);
    }
    // Two thousand draws over five values make a missing one practically impossible, so this shows
    // that both -2 and 2 are reachable.
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    // An empty range and a reversed one both give the minimum.
    EXPECT_EQ(Util::Random(source, 5, 5), 5);
    EXPECT_EQ(Util::Random(source, 5, 3), 5);
    // The span of the whole int range does not overflow.
    for (int i = 0; i < 100; ++i) {
        // INT_MAX - INT_MIN is 4294967295, which does not fit in an int.
        EXPECT_LT(Util::Random(source, INT_MIN, INT_MAX), INT_MAX);
    }
}

TEST(UtilTest, RandomFloatsStayWithinBothBounds) {
    engine::Random source(11);
    // Starts low at the top and high at the bottom of the range, so the first draw can move either
    // one.
    float low = 1.0f;
    float high = 0.0f;
    for (int i = 0; i < 5000; ++i) {
        const float value = Util::Random(source, 0.0f, 1.0f);
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    // The draws must spread to both ends; a generator stuck near the middle would pass the bounds
    // checks above.
    EXPECT_LT(low, 0.01f);
    EXPECT_GT(high, 0.99f);
    EXPECT_EQ(Util::Random(source, 2.5f, 2.5f), 2.5f);
}

TEST(UtilTest, SameSeedGivesTheSameDraws) {
    engine::Random first(42);
    // Starts from another seed, so equality below shows that Seed() replaces the state set by the
    // constructor.
    engine::Random second(1);
    second.Seed(42);
    for (int i = 0; i < 50; ++i) {
        // Both sources make the same mix of integer and float draws in the same order, which keeps
        // their sequences in step.
        EXPECT_EQ(first.RangeInt(0, 1000), second.RangeInt(0, 1000));
        EXPECT_EQ(first.RangeFloat(-1.0f, 1.0f), second.RangeFloat(-1.0f, 1.0f));
    }
}

TEST(UtilTest, NetworkStateFromReachability) {
    EXPECT_FALSE(Util::NetAvailable(engine::Reachability::NotReachable));
    EXPECT_TRUE(Util::NetAvailable(engine::Reachability::ViaCarrierDataNetwork));
    EXPECT_TRUE(Util::NetAvailable(engine::Reachability::ViaLocalAreaNetwork));
    EXPECT_FALSE(Util::IsWifi(engine::Reachability::NotReachable));
    EXPECT_FALSE(Util::IsWifi(engine::Reachability::ViaCarrierDataNetwork));
    EXPECT_TRUE(Util::IsWifi(engine::Reachability::ViaLocalAreaNetwork));
}

TEST(UtilTest, LogWritesAtEachLevel) {
    engine::CapturedLog log;
    Util::Log("one");
    Util::LogWarning("two");
    Util::LogError("三");
    const auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].level, engine::LogLevel::Info);
    EXPECT_EQ(entries[1].level, engine::LogLevel::Warning);
    EXPECT_EQ(entries[2].level, engine::LogLevel::Error);
    EXPECT_EQ(entries[2].text, "三");
}

// Builds up the folders one step at a time, so each result comes from the one thing still lacking:
// -1 for the content, -2 for the bindings, 0 when both are there.
TEST_F(UtilFileTest, CheckRuntimeFileInTheEditor) {
    PlatformFolders editor;
    editor.kind = PlatformKind::EditorWindows;
    editor.applicationDataFolder = (folder_ / "Assets").string();
    const auto bindings = folder_ / "bindings";

    // The bindings folder is missing here too, yet the result is -1: the content is checked first.
    EXPECT_EQ(Util::CheckRuntimeFile(editor, bindings), -1);  // no content folder
    std::filesystem::create_directories(folder_ / "Assets" / "StreamingAssets");
    EXPECT_EQ(Util::CheckRuntimeFile(editor, bindings), -1);  // empty
    Write("Assets/StreamingAssets/lua/lua.unity3d", "x");
    EXPECT_EQ(Util::CheckRuntimeFile(editor, bindings), -1);  // no files.txt
    // An empty files.txt is enough, since the check is for its presence and not its text.
    Write("Assets/StreamingAssets/files.txt", "");
    EXPECT_EQ(Util::CheckRuntimeFile(editor, bindings), -2);  // no bindings
    std::filesystem::create_directories(bindings);
    EXPECT_EQ(Util::CheckRuntimeFile(editor, bindings), -2);  // empty bindings
    Write("bindings/GameObjectLua.cpp", "");
    EXPECT_EQ(Util::CheckRuntimeFile(editor, bindings), 0);

    // The content is complete by now, so -2 shows that the macOS editor checks the bindings as
    // well.
    editor.kind = PlatformKind::EditorMacOS;
    EXPECT_EQ(Util::CheckRuntimeFile(editor, folder_ / "none"), -2);
}

TEST(UtilTest, CheckRuntimeFileOutsideTheEditorIsAlwaysZero) {
    for (PlatformKind kind : {PlatformKind::Android, PlatformKind::IOS, PlatformKind::LinuxDesktop,
                              PlatformKind::OtherDesktop}) {
        PlatformFolders folders;
        folders.kind = kind;
        // In the editor a missing folder gives -1, so 0 shows that these platforms skip the check.
        folders.applicationDataFolder = "/nonexistent";
        EXPECT_EQ(Util::CheckRuntimeFile(folders, "/nonexistent"), 0);
    }
    EXPECT_TRUE(Util::CheckEnvironment());
}

}  // namespace
}  // namespace luagame

namespace luagame {
namespace {

// The default of 0 tells a newly added component from the one that a test has set to 7.
struct Marker : engine::Component {
    int value = 0;
    const char* TypeName() const override { return "Marker"; }
};

TEST(UtilSceneTest, ChildPeerGetAndAdd) {
    engine::Scene scene;
    engine::GameObject& root = scene.CreateGameObject("Root");
    engine::GameObject& a = scene.CreateGameObject("A", &root);
    engine::GameObject& b = scene.CreateGameObject("B", &a);
    engine::GameObject& c = scene.CreateGameObject("C", &root);
    b.AddComponent<Marker>().value = 7;
    EXPECT_EQ(Util::Child(&root, "A/B"), &b);
    EXPECT_EQ(Util::Child(&root, "A/X"), nullptr);
    EXPECT_EQ(Util::Child(nullptr, "A"), nullptr);
    // Peer looks up the path from the parent: A's parent is Root, and C is a child of Root.
    EXPECT_EQ(Util::Peer(&a, "C"), &c);
    EXPECT_EQ(Util::Peer(&root, "C"), nullptr);  // a root has no parent
    ASSERT_NE((Util::Get<Marker>(&root, "A/B")), nullptr);
    EXPECT_EQ((Util::Get<Marker>(&root, "A/B"))->value, 7);
    // B below A has a Marker, but the lookup stops at the object named by the path.
    EXPECT_EQ((Util::Get<Marker>(&root, "A")), nullptr);

    // B already holds a Marker with value 7. Add replaces it, so the result has value 0 and the
    // count stays at one.
    Marker* fresh = Util::Add<Marker>(&b);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->value, 0);
    EXPECT_EQ(b.GetComponents<Marker>().size(), 1u);  // the old one is gone
    EXPECT_EQ(Util::Add<Marker>(nullptr), nullptr);
}

TEST(UtilSceneTest, ClearChildDestroysAtEndOfFrame) {
    engine::Scene scene;
    engine::GameObject& root = scene.CreateGameObject("Root");
    scene.CreateGameObject("A", &root);
    scene.CreateGameObject("B", &root);
    Util::ClearChild(&root);
    EXPECT_EQ(root.transform().childCount(), 2);  // still children until the frame ends
    scene.ProcessDestroys();
    EXPECT_EQ(root.transform().childCount(), 0);
    Util::ClearChild(nullptr);
}

}  // namespace
}  // namespace luagame
