#pragma once
// A small running game for the UI tests: the engine with its tweens, UI system and a
// recording audio back end; the scene roots (a UI root canvas, the UI camera, the tips
// layer, the world camera); the registry with the resource, panel, sound and tips
// managers; the built-in resources of the demo content; a Lua state bound as the game's;
// and a scratch folder for stored preferences and bundles. Frames are run by the test.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/FirstScene.h"
#include "audio/SoundManager.h"
#include "base/DefultObjectManager.h"
#include "content/ContentPacker.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Random.h"
#include "engine/io/ContentReader.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "luahost/LuaState.h"
#include "luahost/engine/EngineLua.h"
#include "luahost/registry/ManagerRegistry.h"
#include "luahost/registry/ManagerRegistryLua.h"
#include "resources/BuiltinResources.h"
#include "resources/ResourceManager.h"
#include "resources/lua/ResourceManagerLua.h"
#include "support/LuaSnippets.h"
#include "support/TempDir.h"
#include "ui/PanelManager.h"
#include "ui/TipsManager.h"
#include "ui/UiHosting.h"
#include "ui/lua/UiLua.h"
#include "util/PlatformFolders.h"

namespace luagame::testing {

// The demo's built-in resources as the build stages them: content-src/resources with the
// art drawn from content-src/art, so every sprite the panels name is there.
inline std::filesystem::path DemoResources() {
    return std::filesystem::path(LUAGAME_BINARY_DIR) / "content-stage" / "resources";
}

class UiWorld {
public:
    UiWorld() {
        engine::RegisterUiTypes();
        auto backend = std::make_unique<engine::NullAudioBackend>(engine.time());
        sounds = backend.get();
        audio = std::make_unique<engine::AudioSystem>(engine, std::move(backend));
        InstallUiHosting(engine.scene(), tweens, ui, builtins);
        folders.kind = PlatformKind::LinuxDesktop;
        folders.packagedContentFolder = (dir.Path() / "StreamingAssets").string();
        folders.dataFolderOverride = (dir.Path() / "data").string();
        engine.AddHook(engine::FramePhase::Events, [this] { reader.Poll(); });
        engine::Scene& scene = engine.scene();
        engine::GameObject& holder = scene.CreateGameObject("SceneRoots");
        roots = &holder.AddComponent<DefultObjectManager>(prefs, engine.input());
        uiRoot = &scene.CreateGameObject("UIRoot", &holder);
        uiRoot->AddComponent<engine::RectTransform>();
        uiRoot->AddComponent<engine::Canvas>();
        roots->UIRoot = uiRoot;
        guiCamera = &scene.CreateGameObject("GuiCamera", uiRoot);
        roots->GuiCameraGameObject = guiCamera;
        tipsRoot = &BuildTipsLayer(scene, *uiRoot);
        roots->TipsRoot = tipsRoot;
        roots->GoMainCamera = &scene.CreateGameObject("MainCamera", &holder);
        roots->GoMainCamera->transform().SetLocalPosition({0, 0, -10});
        engine::GameObject& host =
            scene.CreateGameObject(luahost::ManagerRegistry::kHostObjectName);
        host.AddComponent<engine::AudioSource>();
        registry = &luahost::ManagerRegistry::Of(scene);
        panels = &registry->AddManager<PanelManager>("PanelManager", tweens, random);
        sound = &registry->AddManager<SoundManager>("SoundManager", prefs);
        resources = &registry->AddManager<ResourceManager>("ResourceManager", reader, folders);
        tips = &registry->AddManager<TipsManager>("TipsManager", tweens);
    }
    ~UiWorld() {
        engine::Scene& scene = engine.scene();
        while (!scene.roots().empty()) {
            scene.DestroyImmediate(*scene.roots().back());
        }
        lua.reset();
    }

    // Packs the demo content as the packaged content and loads its bundle manifest, so
    // panels and sounds come from its bundles.
    void PackDemoContent() {
        content::PackOptions options;
        options.sourceDir = std::filesystem::path(LUAGAME_SOURCE_DIR) / "content-src";
        options.outDir = folders.packagedContentFolder;
        auto packed = content::PackContent(options);
        ASSERT_TRUE(packed.ok()) << packed.error();
        bool ready = false;
        resources->Initialize("StreamingAssets", [&] { ready = true; });
        Frames(3);
        ASSERT_TRUE(ready);
    }
    // Writes a bundle file of the packaged content.
    void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
        const auto path = std::filesystem::path(folders.packagedContentFolder) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Frame();
        }
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }

    // The game's Lua state with the engine's and the UI hosting's classes.
    luahost::LuaState& Lua() {
        if (!lua) {
            lua = std::make_unique<luahost::LuaState>();
            EXPECT_TRUE(lua->Start());
            luahost::BindEngine(lua->Raw(), engine, prefs);
            luahost::BindManagerRegistry(lua->Raw(), engine.scene());
            BindResourceManager(lua->Raw());
            BindUiClasses(lua->Raw());
        }
        return *lua;
    }
    ::testing::AssertionResult Run(std::string_view code) {
        return luahost::testing::RunLua(Lua(), log, code);
    }

    // Pointer input as the platform feeds it, one event a frame; screen pixels on the
    // 1080 x 1920 reference screen, where canvas-local (0, 0) is (540, 960).
    static engine::Vector2 At(float x, float y) { return {540 + x, 960 + y}; }
    void Pointer(engine::PointerEvent::Phase phase, engine::Vector2 at) {
        engine.input().QueuePointer({0, phase, at});
        engine.Frame();
    }
    void Press(engine::Vector2 at) { Pointer(engine::PointerEvent::Phase::Down, at); }
    void MoveTo(engine::Vector2 at) { Pointer(engine::PointerEvent::Phase::Move, at); }
    void Release(engine::Vector2 at) { Pointer(engine::PointerEvent::Phase::Up, at); }
    void Tap(engine::Vector2 at) {
        Press(at);
        Release(at);
    }

    engine::CapturedLog log;
    testsupport::TempDir dir;
    engine::Prefs prefs{(dir.Path() / "prefs.sqlite").string()};
    engine::Engine engine;
    engine::TweenManager tweens{engine};
    engine::UiSystem ui{engine};
    engine::NullAudioBackend* sounds = nullptr;
    std::unique_ptr<engine::AudioSystem> audio;
    BuiltinResources builtins{DemoResources()};
    engine::Random random{11};
    engine::ContentReader reader;
    PlatformFolders folders;
    DefultObjectManager* roots = nullptr;
    engine::GameObject* uiRoot = nullptr;
    engine::GameObject* guiCamera = nullptr;
    engine::GameObject* tipsRoot = nullptr;
    luahost::ManagerRegistry* registry = nullptr;
    PanelManager* panels = nullptr;
    SoundManager* sound = nullptr;
    ResourceManager* resources = nullptr;
    TipsManager* tips = nullptr;
    std::unique_ptr<luahost::LuaState> lua;
};

}  // namespace luagame::testing
