/*
 * Packs whole source trees and inspects the result the way the game would use it. The tests look
 * at the output both as plain files, through Snapshot, and as bundles, through the archive reader,
 * so listed digests, entry names, dependencies and the signature are checked against the bytes
 * really written. The demo content is also loaded into a Lua state and run. The last test covers
 * sources and output folders that the packer must refuse.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include "content/ContentFiles.h"
#include "content/ContentManifest.h"
#include "content/ContentPacker.h"
#include "content/ContentSignature.h"
#include "content/ContentTestSupport.h"
#include "content/ScriptBundleNames.h"
#include "engine/bundle/AssetBundleArchive.h"
#include "engine/bundle/BundleManifest.h"

namespace content {
namespace {

namespace fs = std::filesystem;
using testing::Snapshot;
using testing::TempDir;
using testing::WriteText;

std::string Text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The script text for `module`, found the way the script loader finds it.
// What Version.GetVersion() answers when Version.lua is run straight from the source tree.
lua_Integer SourceVersion(const fs::path& src) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    const std::string file = (src / "lua" / "Version.lua").string();
    lua_Integer version = -1;
    // The chain stops at the first step that fails, and luaL_dofile and luaL_dostring return 0 on
    // success. Either way the top of the stack holds what matters: the version, or the error
    // message that the else branch prints.
    if (luaL_dofile(L, file.c_str()) == 0 && luaL_dostring(L, "return Version.GetVersion()") == 0 &&
        lua_isnumber(L, -1)) {
        version = lua_tointeger(L, -1);
    } else {
        ADD_FAILURE() << file << ": " << (lua_isstring(L, -1) ? lua_tostring(L, -1) : "no number");
    }
    // Strings returned by lua_tostring belong to the state, so the message has to be printed
    // before this call.
    lua_close(L);
    return version;
}

// Goes by module name alone: Logic/Game is read from lua/lua_logic.unity3d under out, entry
// Game.lua.bytes. A packer that named bundles or entries differently from LocateScriptModule would
// fail here.
std::string ScriptSource(const fs::path& out, const std::string& module) {
    ScriptModuleLocation at = LocateScriptModule(module);
    auto bundle = engine::AssetBundleArchive::OpenFile(out / ScriptBundleFile(at.bundle));
    EXPECT_TRUE(bundle.ok()) << bundle.error();
    auto bytes = bundle.value().Read(at.entry);
    EXPECT_TRUE(bytes.ok()) << bytes.error();
    return Text(bytes.value());
}

TEST(ContentPackerTest, DemoContentPacksTheSameBytesAndItsScriptsRun) {
    TempDir dir;
    const fs::path src = fs::path(LUAGAME_SOURCE_DIR) / "content-src";
    PackOptions options{src, dir.Path() / "one", std::nullopt};
    ASSERT_TRUE(PackContent(options).ok());
    options.outDir = dir.Path() / "two";
    ASSERT_TRUE(PackContent(options).ok());
    ASSERT_TRUE(PackContent(options).ok()) << "an earlier output is replaced";
    // Folder one was packed once and folder two twice, so equality shows both that packing is
    // repeatable and that a second run leaves no stale files behind.
    const auto one = Snapshot(dir.Path() / "one");
    EXPECT_EQ(one, Snapshot(dir.Path() / "two"));

    auto listed = ContentManifest::Parse(one.at("files.txt"));
    ASSERT_TRUE(listed.ok());
    std::vector<std::string> paths;
    for (const auto& e : listed.value().entries) {
        paths.push_back(e.path);
        // at() throws when a listed file was not written, which fails the test just as a wrong
        // digest does.
        EXPECT_EQ(e.md5, Md5Hex(one.at(e.path))) << e.path;
    }
    // The demo content grows with the game; the manifest and the script bundles are always in.
    EXPECT_THAT(paths, ::testing::IsSupersetOf(
                           {"StreamingAssets", "lua/lua.unity3d", "lua/lua_logic.unity3d"}));
    // The built-in resources are packed as they are and never listed for extraction.
    EXPECT_EQ(one.at("Resources/bgm.wav"), Snapshot(src / "resources").at("bgm.wav"));
    for (const std::string& path : paths) {
        EXPECT_FALSE(path.starts_with("Resources/")) << path;
    }

    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // Every demo module is answered from its bundle, as `require` finds it in the product.
    lua_getglobal(L, "package");
    // require looks in package.preload before it searches for files, so modules registered there
    // cannot be picked up from the disk by accident. From here package is at -2 and preload at -1.
    lua_getfield(L, -1, "preload");
    for (const auto& file : fs::recursive_directory_iterator(src / "lua")) {
        if (file.path().extension() != ".lua") {
            continue;
        }
        // The key must equal the string given to require: lua/Logic/Game.lua becomes Logic/Game,
        // with the folder and without the extension.
        std::string module = fs::relative(file.path(), src / "lua").replace_extension().string();
        std::string source = ScriptSource(dir.Path() / "one", module);
        // This only compiles the script and pushes it as a function. That moves preload to -2,
        // where lua_setfield stores the function and pops it again, so the stack is level for the
        // next round.
        ASSERT_EQ(luaL_loadbuffer(L, source.data(), source.size(), module.c_str()), 0) << module;
        lua_setfield(L, -2, module.c_str());
    }
    // Removes preload and package.
    lua_pop(L, 2);
    for (const char* module : {"Main", "Version", "Logic/Game"}) {
        lua_getglobal(L, "require");
        lua_pushstring(L, module);
        // One argument and no results; if the call fails, the message is left on top of the stack
        // for the output here.
        ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0) << lua_tostring(L, -1);
    }
    // Game.OnInitOK needs the host's classes; the app tests run it.
    ASSERT_EQ(luaL_dostring(L, "Main(); return Version.GetVersion(), type(Game.OnInitOK)"), 0)
        << lua_tostring(L, -1);
    // The packed Version script answers what the source's does; a version the host would
    // read as 0 would force an extraction at every start.
    const lua_Integer expected = SourceVersion(src);
    EXPECT_GT(expected, 0);
    // The chunk returned two values, so the version is at -2 and the type name at -1.
    EXPECT_TRUE(lua_isnumber(L, -2));
    EXPECT_EQ(lua_tointeger(L, -2), expected);
    EXPECT_STREQ(lua_tostring(L, -1), "function");
    lua_close(L);
}

TEST(ContentPackerTest, AssetBundlesGetLowerCaseNamesDependenciesAndHashes) {
    TempDir dir;
    const fs::path src = dir.Path() / "src";
    WriteText(src / "bundles/UI/Main/MainPanel.json", "{\"panel\":1}");
    // A .deps file names the source folders its bundle depends on, one to a line. The carriage
    // return and the blank line must be dropped and the name lowered, so that Common becomes
    // common.unity3d.
    WriteText(src / "bundles/UI/Main/.deps", "Common\r\n\n");
    WriteText(src / "bundles/Common/Font.png", "png bytes");
    // Neither this file nor .deps may show up as a bundle entry, as the entry names below confirm.
    WriteText(src / "bundles/Common/.gitkeep", "");
    WriteText(src / "lua/a/B/c.lua", "return 1");
    WriteText(src / "lua/notes.txt", "ignored");
    const std::string pem = testing::NewPrivateKeyPem();
    const fs::path out = dir.Path() / "out";
    auto report = PackContent({src, out, pem});
    ASSERT_TRUE(report.ok()) << report.error();
    // Counts ui/main and common; the StreamingAssets bundle that holds the manifest is not
    // included.
    EXPECT_EQ(report.value().assetBundles, 2u);
    // Only folders with .lua files give a script bundle: notes.txt is skipped, so lua/ itself
    // yields none and lua/a/B is the single one.
    EXPECT_EQ(report.value().scriptBundles, 1u);

    const auto files = Snapshot(out);
    auto lua = engine::AssetBundleArchive::OpenBytes(std::vector<uint8_t>(
        files.at("lua/lua_a_b.unity3d").begin(), files.at("lua/lua_a_b.unity3d").end()));
    EXPECT_EQ(lua.value().EntryNames(), std::vector<std::string>{"c.lua.bytes"});
    auto ui = engine::AssetBundleArchive::OpenFile(out / "ui/main.unity3d");
    ASSERT_TRUE(ui.ok());
    EXPECT_EQ(ui.value().EntryNames(), std::vector<std::string>{"MainPanel.json"});
    auto common = engine::AssetBundleArchive::OpenFile(out / "common.unity3d");
    EXPECT_EQ(common.value().EntryNames(), std::vector<std::string>{"Font.png"});

    auto manifestBundle = engine::AssetBundleArchive::OpenFile(out / "StreamingAssets");
    auto manifest = engine::BundleManifest::Parse(
        Text(manifestBundle.value().Read("AssetBundleManifest").value()));
    ASSERT_TRUE(manifest.ok()) << manifest.error();
    EXPECT_EQ(manifest.value().GetAllDependencies("ui/main.unity3d"),
              std::vector<std::string>{"common.unity3d"});
    // The hash recorded for a bundle is the MD5 of its finished file, so it changes whenever the
    // packed bytes do.
    EXPECT_EQ(manifest.value().GetAssetBundleHash("ui/main.unity3d")->ToHex(),
              Md5Hex(files.at("ui/main.unity3d")));

    const std::string& filesTxt = files.at("files.txt");
    const std::string& sig = files.at("files.txt.sig");
    // The signature covers the exact bytes of files.txt, and the public key in the report belongs
    // to the private key passed in. Changing as much as a line ending after signing would make
    // this fail.
    EXPECT_EQ(VerifyManifestSignature(std::vector<uint8_t>(filesTxt.begin(), filesTxt.end()),
                                      std::vector<uint8_t>(sig.begin(), sig.end()),
                                      report.value().publicKeyBase64),
              SignatureCheck::Valid);
}

TEST(ContentPackerTest, BadSourcesAndUnrelatedOutputFoldersAreRefused) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
        const char* expected;
    };
    // Names are lowered on packing, so folders differing only in case meet in one bundle. For ui
    // and UI that is refused outright; for Logic and logic it is refused because both hold x.lua,
    // which would be the same entry. These two rows need a file system that tells upper and lower
    // case apart.
    const Case cases[] = {
        {"unknown dependency",
         {{"bundles/ui/a.json", "{}"}, {"bundles/ui/.deps", "nope"}},
         "depends on unknown bundle nope.unity3d"},
        {"case collision",
         {{"bundles/UI/a.json", "{}"}, {"bundles/ui/b.json", "{}"}},
         "both become ui.unity3d"},
        {"loose asset", {{"bundles/a.json", "{}"}}, "lies directly in bundles/"},
        {"script collision",
         {{"lua/Logic/x.lua", "1"}, {"lua/logic/x.lua", "2"}},
         "both become x.lua.bytes"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh folder, so files of one row cannot cause the error expected of
        // another.
        TempDir dir;
        for (const auto& [path, text] : c.files) {
            WriteText(dir.Path() / "src" / path, text);
        }
        auto report = PackContent({dir.Path() / "src", dir.Path() / "out", std::nullopt});
        ASSERT_FALSE(report.ok()) << c.name;
        EXPECT_NE(report.error().find(c.expected), std::string::npos)
            << c.name << ": " << report.error();
    }
    TempDir dir;
    WriteText(dir.Path() / "src/lua/Main.lua", "");
    // An output folder holding something other than an earlier pack must be refused before
    // anything in it is removed.
    WriteText(dir.Path() / "home/precious.txt", "keep me");
    auto report = PackContent({dir.Path() / "src", dir.Path() / "home", std::nullopt});
    ASSERT_FALSE(report.ok());
    EXPECT_EQ(Snapshot(dir.Path() / "home").at("precious.txt"), "keep me");
}

}  // namespace
}  // namespace content
