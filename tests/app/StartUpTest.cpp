// The start-up chain in the test process: first start extracts, second does not, the
// managers come in their order, and the scripts start once per completed initialisation.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "StartupWorld.h"
#include "app/StartUp.h"
#include "base/DefultObjectManager.h"
#include "content/ContentFiles.h"
#include "content/ContentManifest.h"
#include "engine/bundle/AssetBundleWriter.h"
#include "engine/log/Log.h"
#include "engine/ui/Text.h"
#include "resources/ResourceManager.h"
#include "support/LuaSnippets.h"
#include "util/Util.h"

namespace luagame::testing {
namespace {

// Drives a complete application start inside the test process and checks what it leaves in the
// log, the data path, the preferences and the scene. Set-up packs the demo content into a
// temporary folder and counts its listed files; a test then builds a StartupWorld over that folder
// and runs frames until the start reports success or failure. The installed content and
// preferences live in the folder, not in the world, so a second world over the same root acts as
// the next start. GameManager::initialize is shared by the whole process; the StartupWorld
// constructor clears it, which is why a wait on it cannot end on an earlier start's result.
class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        PackInto(DemoContentSource(), root.Path() / "app" / "StreamingAssets");
        // The total is read from the packed list and not written down here, so demo content can
        // gain or lose files without breaking the tests. With 12 entries, Unpacking("1") gives
        // "Unpacking: 1/12".
        auto manifest = content::ContentManifest::Parse(
            Util::GetFileText(root.Path() / "app" / "StreamingAssets" / "files.txt"));
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // with an empty total.
        ASSERT_TRUE(manifest.ok());
        files = std::to_string(manifest.value().entries.size());
    }
    // The progress line of the n-th of the packed files.
    std::string Unpacking(const std::string& n) const { return "Unpacking: " + n + "/" + files; }
    // Holds app (the package), data (the installed content) and prefs.sqlite, and must outlive the
    // worlds a test builds over it.
    testsupport::TempDir root;
    // The entry count as text: the total in a progress line, and also the number of the last one,
    // so Unpacking(files) is the line that ends a full extraction.
    std::string files;
};

TEST_F(StartUpTest, FirstStartExtractsThenScriptsStartAndSecondStartDoesNotExtract) {
    {
        // The inner block ends both this capture and the first world before the second start
        // begins, so the checks further down see the second start's messages alone.
        engine::CapturedLog log;
        StartupWorld world(root.Path());
        world.Build();
        ASSERT_TRUE(world.RunUntil([&] { return GameManager::initialize; }));
        EXPECT_TRUE(log.Contains(Unpacking("1")));
        EXPECT_TRUE(log.Contains(Unpacking(files)));
        EXPECT_TRUE(log.Contains("UpdateMessage: 解包完成!!!"));
        EXPECT_EQ(log.Count("Initialize OK!!!"), 1u);
        EXPECT_EQ(world.scriptsStarted, 1);
        EXPECT_EQ(world.prefs().GetInt("UnPackCode"), 1);
        EXPECT_EQ(world.Game()->luaStarts(), 1);
        // Every listed file is in the data path with its MD5.
        auto manifest =
            content::ContentManifest::Parse(Util::GetFileText(world.DataPath() / "files.txt"));
        ASSERT_TRUE(manifest.ok());
        // The list checked is the installed files.txt, so this proves that the data path agrees
        // with itself, not just that the package was well formed.
        for (const auto& entry : manifest.value().entries) {
            EXPECT_EQ(Util::md5file(world.DataPath() / entry.path), entry.md5) << entry.path;
        }
        // The managers sit on "GameManager" in their order.
        std::vector<std::string> order;
        // Compared as a sequence: a manager that is present but added too early or too late fails
        // as well.
        for (const auto& c : world.Registry()->gameObject().components()) {
            order.push_back(c->TypeName());
        }
        const std::vector<std::string> expected = {
            "Transform",     "AudioSource",       "ManagerRegistry", "LuaManager",
            "PanelManager",  "SoundManager",      "TimerManager",    "ResourceManager",
            "ThreadManager", "ObjectPoolManager", "TipsManager",     "GameManager"};
        EXPECT_EQ(order, expected);
        EXPECT_TRUE(world.Registry()->HasCommand("DispatchMessage"));
    }
    engine::CapturedLog log;
    StartupWorld again(root.Path());
    again.Build();
    ASSERT_TRUE(again.RunUntil([&] { return GameManager::initialize; }));
    EXPECT_FALSE(log.Contains("Unpacking:"));
    EXPECT_EQ(log.Count("Initialize OK!!!"), 1u);
    EXPECT_EQ(again.Game()->luaStarts(), 1);
}

TEST_F(StartUpTest, APackageReadByRequestsIsComparedWithTheInstalledContentToo) {
    {
        StartupWorld world(root.Path());
        world.ReadPackageByRequests();
        world.Build();
        ASSERT_TRUE(world.RunUntil([&] { return GameManager::initialize; }));
    }
    // The game rebuilt with another Main.lua.
    const fs::path source = root.Path() / "src";
    // The edit is made on a copy, so the demo source that other tests pack stays as it was.
    fs::copy(DemoContentSource(), source, fs::copy_options::recursive);
    // The temporary stream is closed at the end of this statement, so the packer below reads the
    // finished script. The new Main only prints, and that line is the evidence that the rebuilt
    // script ran.
    std::ofstream(source / "lua" / "Main.lua", std::ios::trunc)
        << "function Main() print(\"the rebuilt Main\") end\n";
    // The old package goes first, so no file of it can remain among the new ones.
    fs::remove_all(root.Path() / "app" / "StreamingAssets");
    PackInto(source, root.Path() / "app" / "StreamingAssets");
    engine::CapturedLog log;
    StartupWorld again(root.Path());
    again.ReadPackageByRequests();
    again.Build();
    ASSERT_TRUE(again.RunUntil([&] { return GameManager::initialize; }));
    EXPECT_TRUE(log.Contains("file://" + (root.Path() / "app" / "StreamingAssets").string()));
    EXPECT_TRUE(log.Contains("installing the packaged content"));
    EXPECT_TRUE(log.Contains(Unpacking("1")));
    EXPECT_TRUE(log.Contains("the rebuilt Main"));
}

// With the script bundle of "Logic/Game" gone, no loose file may stand in for it: not in
// the data path's script folder, not in the working folder, not as a native library.
TEST_F(StartUpTest, AModuleMissingFromTheScriptBundlesIsFoundNowhereElse) {
    {
        StartupWorld world(root.Path());
        world.Build();
        ASSERT_TRUE(world.RunUntil([&] { return GameManager::initialize; }));
    }
    const fs::path data = root.Path() / "data";
    // Only the bundle is removed; the installed files.txt stays unchanged. The cases below depend
    // on later starts not putting the bundle back.
    ASSERT_TRUE(fs::remove(data / "lua" / "lua_logic.unity3d"));
    const fs::path work = root.Path() / "work";
    fs::create_directories(work);
    const fs::path previous = fs::current_path();
    // Relative search paths resolve against the working folder, so the process has to stand in the
    // folder where the loose files are planted.
    ASSERT_EQ(::chdir(work.c_str()), 0);
    // Both messages contain the word "loose", so one search of the log catches the chunk being
    // loaded as well as its OnInitOK being called.
    const std::string looseGame =
        "Util.Log('loose chunk ran')\nGame = {}\n"
        "function Game.OnInitOK() Util.Log('loose Game.OnInitOK ran') end\n";
    const struct {
        fs::path file;
        std::string text;
    } cases[] = {
        {data / "lua" / "Logic" / "Game.lua", looseGame},
        {work / "Logic" / "Game.lua", looseGame},
        {work / "Logic" / "Game.so", "not a shared library"},
    };
    // One file is planted at a time and removed at the end of its pass, so a failure points at a
    // single place.
    for (const auto& loose : cases) {
        SCOPED_TRACE(loose.file.string());
        fs::create_directories(loose.file.parent_path());
        std::ofstream(loose.file) << loose.text;
        engine::CapturedLog log;
        {
            StartupWorld world(root.Path());
            world.Build();
            // Success never comes here, so the wait is for the failure callback that StartupWorld
            // records in startFailures.
            ASSERT_TRUE(world.RunUntil([&] { return !world.startFailures.empty(); }));
            EXPECT_FALSE(GameManager::initialize) << "the start stops at the module";
        }
        EXPECT_FALSE(log.Contains("loose"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "module 'Logic/Game' not found"));
        const fs::path relative = loose.file.parent_path().filename() / loose.file.filename();
        // For the first case this is "Logic/Game.lua". Lua's own require lists the paths it tried
        // in its not-found message, so the absence of the name shows that no search of the file
        // system took place. The module name alone, 'Logic/Game', does not match.
        EXPECT_FALSE(log.Contains(relative.string())) << "no file was looked at";
        fs::remove(loose.file);
    }
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    ASSERT_EQ(::chdir(previous.c_str()), 0);
}

TEST_F(StartUpTest, OlderContentInTheDataPathIsExtractedAgain) {
    {
        StartupWorld world(root.Path());
        world.Build();
        ASSERT_TRUE(world.RunUntil([&] { return GameManager::initialize; }));
    }
    // This world starts over content that is already installed; the log capture begins only after
    // it is up, so the extraction seen below can only come from the repeated check.
    StartupWorld newer(root.Path());
    newer.Build();
    ASSERT_TRUE(newer.RunUntil([&] { return GameManager::initialize; }));
    // A package one version ahead of the content: its decision extracts again.
    engine::CapturedLog log;
    GameManager& game = *newer.Game();
    // No new world is constructed for the repeated check, so the flag is cleared by hand; left
    // true, it would end the next wait before a single frame ran.
    GameManager::initialize = false;
    // The demo's Version.lua returns 6, so 7 puts the package one version ahead.
    game.gameVersion = 7;
    game.CheckExtractResource();
    ASSERT_TRUE(newer.RunUntil([&] { return GameManager::initialize; }));
    EXPECT_TRUE(log.Contains(Unpacking(files)));
    // The host started by the version check is not started again.
    EXPECT_EQ(game.luaStarts(), 1);
}

TEST_F(StartUpTest, SecondResourceInitialisationStartsTheHostOnce) {
    StartupWorld world(root.Path());
    world.Build();
    ASSERT_TRUE(world.RunUntil([&] { return GameManager::initialize; }));
    GameManager& game = *world.Game();
    // The manifest bundle is loaded by now; its callback still waits for a later frame.
    game.ExcOnResourceInited();
    // Still 1 straight after the call: the completion is delivered in a later frame, never from
    // inside the call.
    EXPECT_EQ(world.scriptsStarted, 1);
    game.OnResourceInited();
    EXPECT_EQ(world.scriptsStarted, 1);
    // Two further initialisations are pending, and each completion counts once: 1 + 2 = 3. The
    // host count checked next stays at 1, because completing again must not start the Lua host
    // again.
    ASSERT_TRUE(world.RunUntil([&] { return world.scriptsStarted == 3; }));
    EXPECT_EQ(game.luaStarts(), 1);
    EXPECT_TRUE(game.IsExcUnpacking);
}

TEST_F(StartUpTest, MessageViewOnGlobalGeneratorHearsUpdateMessages) {
    StartupWorld world(root.Path());
    // Made before Build so that the start can find it. The test adds no MessageView itself;
    // finding one later shows that the start attached it.
    world.engine().scene().CreateGameObject("GlobalGenerator");
    world.Build();
    ASSERT_TRUE(world.RunUntil([&] { return GameManager::initialize; }));
    auto* generator = world.engine().scene().Find("GlobalGenerator");
    ASSERT_NE(generator, nullptr);
    auto* view = generator->GetComponent<MessageView>();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->lines().empty());
    EXPECT_EQ(view->lines().back(), "解包完成!!!");
}

// Damaged packaged content: nothing is installed, the loading screen says what is wrong
// and what to do, the log names the file, and the application hears the start failed.
TEST_F(StartUpTest, DamagedPackagedContentIsShownAndNothingIsInstalled) {
    const fs::path packaged = root.Path() / "app" / "StreamingAssets";
    const std::string manifest = Util::GetFileText(packaged / "files.txt");
    // A well-formed digest of unrelated text, so that an added line is refused for its path and
    // not for the shape of its MD5.
    const std::string anyMd5 = content::Md5Hex(std::string("x"));
    auto write = [&](const std::string& text) {
        std::ofstream(packaged / "files.txt", std::ios::binary | std::ios::trunc) << text;
    };
    std::string withoutScripts;
    // Copies the list line by line, leaving out paths under lua/. The index end is just past the
    // line feed, so a line at 0 to 39 gives end 40, which is the next start. The walk relies on
    // the last line ending in a line feed too.
    for (size_t start = 0; start < manifest.size();) {
        const size_t end = manifest.find('\n', start) + 1;
        if (manifest.compare(start, 4, "lua/") != 0) {
            withoutScripts += manifest.substr(start, end - start);
        }
        start = end;
    }
    const struct {
        const char* name;
        // Runs after the package has been packed afresh for its case, so it finds intact files to
        // damage.
        std::function<void()> damage;
        std::string named;       // what the message names
        bool installed = false;  // the damage shows only once the content is in place
    } cases[] = {
        {"a listed file missing", [&] { fs::remove(packaged / "StreamingAssets"); },
         "StreamingAssets"},
        {"one stale MD5",
         [&] {
             // The MD5 of lua/lua_logic.unity3d, one digit off.
             std::string text = manifest;
             // Lines have the form path|md5; with the bar in the search text, the digest begins
             // right after the match.
             const size_t line = text.find("lua/lua_logic.unity3d|");
             ASSERT_NE(line, std::string::npos);
             char& digit = text[line + std::string("lua/lua_logic.unity3d|").size()];
             // The digit always changes and stays valid hexadecimal: '0' becomes '1', and 'a' or
             // '7' becomes '0'. The line still parses, and only the comparison with the file can
             // fail.
             digit = digit == '0' ? '1' : '0';
             std::ofstream(packaged / "files.txt", std::ios::binary | std::ios::trunc) << text;
         },
         "lua/lua_logic.unity3d"},
        {"files.txt unreadable", [&] { fs::remove(packaged / "files.txt"); }, "files.txt"},
        // Each of these once aborted the process or wiped the content for good.
        {"a line naming a folder", [&] { write(manifest + "lua|" + anyMd5 + "\n"); },
         "lua: not a regular file"},
        {"a line ending in /", [&] { write(manifest + "lua/|" + anyMd5 + "\n"); }, "lua/"},
        {"files.txt empty", [&] { write(""); }, "files.txt lists no files"},
        {"files.txt of blank lines", [&] { write("\n \r\n\n"); }, "files.txt lists no files"},
        {"a path listed twice",
         [&] { write(manifest + manifest.substr(0, manifest.find('\n') + 1)); }, "duplicate path"},
        {"no script bundles", [&] { write(withoutScripts); }, "lua/lua.unity3d"},
        {"a manifest bundle without its manifest",
         [&] {
             // A well-formed bundle whose one asset has the wrong name. Its digest is corrected in
             // files.txt below, so the install finds nothing wrong and the failure comes only when
             // the manifest is looked up in the bundle.
             engine::AssetBundleWriter writer;
             writer.Add("NotTheManifest", std::string("{}"));
             const std::vector<uint8_t> bundle = writer.Build().value();
             std::ofstream(packaged / "StreamingAssets", std::ios::binary | std::ios::trunc)
                 .write(reinterpret_cast<const char*>(bundle.data()),
                        static_cast<std::streamsize>(bundle.size()));
             std::string text = manifest;
             const size_t line =
                 text.find("StreamingAssets|") + std::string("StreamingAssets|").size();
             // Overwrites the 32 hexadecimal digits of the old digest in place. If the entry
             // begins at 100, its 16 characters "StreamingAssets|" put the digits at 116 to 147.
             text.replace(line, 32, content::Md5Hex(bundle));
             write(text);
         },
         "AssetBundleManifest", /*installed=*/true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Packing anew keeps one case's damage out of the next. The cases that extend the saved
        // manifest text count on the same source giving the same list again.
        fs::remove_all(packaged);
        PackInto(DemoContentSource(), packaged);
        c.damage();
        engine::CapturedLog log;
        StartupWorld world(root.Path());
        world.Build();
        // The condition is never true, so exactly 120 frames run and the false result is expected.
        // The frames after the failure give a wrongly continuing start the chance to show itself.
        world.RunUntil([] { return false; }, 120);
        EXPECT_FALSE(GameManager::initialize);
        EXPECT_EQ(world.scriptsStarted, 0);
        // The installed files.txt serves as the mark of a finished install; it must be checked
        // before the data path is removed on the next line.
        EXPECT_EQ(fs::exists(world.DataPath() / "files.txt"), c.installed);
        // Without this, content installed by one case would turn the next into a start over
        // existing content.
        fs::remove_all(world.DataPath());
        // Exactly one report, although frames went on running after the failure. The check is
        // fatal because the next one reads the first element.
        ASSERT_EQ(world.startFailures.size(), 1u);
        EXPECT_NE(world.startFailures[0].find(c.named), std::string::npos)
            << world.startFailures[0];
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.named));
        auto* loading = world.Game()->GetLoading();
        ASSERT_NE(loading, nullptr);
        EXPECT_TRUE(loading->gameObject().activeSelf());
        auto* text = Util::Get<engine::Text>(&loading->gameObject(), "TextProgress");
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text->text().find("damaged"), std::string::npos) << text->text();
        EXPECT_NE(text->text().find("reinstall"), std::string::npos) << text->text();
        EXPECT_NE(text->text().find(c.named), std::string::npos) << text->text();
    }
}

TEST_F(StartUpTest, ShutDownBeforeTheScriptsStartedIsLogged) {
    // Declared outside the block because the messages of interest are written while the world is
    // destroyed.
    engine::CapturedLog log;
    {
        StartupWorld world(root.Path());
        world.Build();
        // A single frame is enough for the GameManager to exist but not for the start to finish,
        // which is the state this test shuts down in.
        world.engine().Frame();
        ASSERT_NE(world.Game(), nullptr);
        EXPECT_FALSE(GameManager::initialize);
    }
    EXPECT_TRUE(log.Contains("~GameManager was destroyed"));
    // The shut-down finds the managers on their own object; it makes no new one.
    EXPECT_FALSE(log.Contains("creating one")) << luahost::testing::LogText(log);
}

TEST_F(StartUpTest, ScenePrefsAndRootsAreSetWhenTheHolderIsCreated) {
    StartupWorld world(root.Path());
    world.Build();
    // No frame is run in this test, so everything checked from here on was set by Build itself.
    auto* roots = DefultObjectManager::getInstance();
    ASSERT_NE(roots, nullptr);
    EXPECT_FALSE(world.engine().input().multiTouchEnabled);
    const std::string stamp = world.prefs().GetString("StartPageTime");
    // Fatal, because std::stoll throws on an empty string.
    ASSERT_FALSE(stamp.empty());
    // The stamp is in seconds, so GetTime is divided by 1000 to match. A stamp of 1700000000
    // against a time of 1700000003500 compares with 1700000003 and passes, being 3 apart with 5
    // allowed for a slow machine.
    EXPECT_NEAR(std::stoll(stamp), Util::GetTime() / 1000, 5);
    for (auto* root :
         {roots->GameRoot.Get(), roots->UIRoot.Get(), roots->GuiCameraGameObject.Get(),
          roots->MapContainer.Get(), roots->MainGameParent.Get(), roots->GoMainCamera.Get(),
          roots->TipsRoot.Get(), roots->LoadingRoot.Get()}) {
        EXPECT_NE(root, nullptr);
    }
    EXPECT_TRUE(roots->GuideUI && roots->GuideGame);
    EXPECT_EQ(roots->width, 1080);
    EXPECT_EQ(roots->height, 1920);
}

}  // namespace
}  // namespace luagame::testing
