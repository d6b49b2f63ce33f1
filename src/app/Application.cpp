#include "app/Application.h"

#include <spawn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/FirstScene.h"
#include "app/GameManager.h"
#include "app/LuaApiGuide.h"
#include "app/ScriptRunner.h"
#include "app/ServiceSettings.h"
#include "app/lua/AppConstLua.h"
#include "app/lua/StartupLua.h"
#include "audio/SoundManager.h"
#include "base/AppConst.h"
#include "combat/CombatManager.h"
#include "combat/monsters/MonsterManager.h"
#include "content/ContentInstaller.h"
#include "content/ScriptBundleNames.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/audio/AudioTypes.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/DrawList.h"
#include "engine/ui/UiTypes.h"
#include "luahost/engine/EngineLua.h"
#include "luahost/registry/ManagerRegistry.h"
#include "ui/UiHosting.h"
#include "ui/lua/UiLua.h"
#include "util/Util.h"
#include "util/lua/UtilLua.h"

// Not declared by every C library without _GNU_SOURCE.
extern char** environ;

namespace luagame {
namespace {

// The game's static flags back at their values of a new process, for a new game.
void ResetGameStatics() {
    GameManager::initialize = false;
    combat::CombatManager::IsGameSuspend = false;
    combat::CombatManager::IsGuideIng = false;
    combat::CombatManager::IsUseVibrate = true;
    combat::MonsterManager::curMonstersTotNum = 0;
    SoundManager::IsUseSound = true;
    SoundManager::IsUseMusic = true;
}

std::string DefaultPrefsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    // A relative or empty XDG_CONFIG_HOME is passed over and HOME decides: with HOME=/home/u the
    // file is /home/u/.config/luagame/prefs.sqlite.
    if (config && config[0] == '/') {
        base = config;
    } else if (const char* home = std::getenv("HOME")) {
        base = std::filesystem::path(home) / ".config";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return (base / "luagame" / "prefs.sqlite").string();
}

std::string DefaultSettingsFile() {
    std::error_code ec;
    // The link names the running binary, so the settings are found beside the program whatever the
    // working directory. If it cannot be read, the plain default path is used.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        return (exe.parent_path() / Settings::kDefaultFile).string();
    }
    return std::string(Settings::kDefaultFile);
}

// Opens a web address with the desktop's opener, directly, never through a shell.
void OpenInBrowser(const std::string& url, bool headless) {
    engine::Log::Info("open in browser: " + url);
    if (headless) {
        return;
    }
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so nonzero means that nothing was started. The
    // cast is there because its signature takes non-const strings.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0) {
        engine::Log::Warning("cannot start xdg-open");
    }
}

}  // namespace

// An ordered_json keeps keys as inserted, where the plain type would sort them, and dump without
// an indent stays on one line:
// {"summary":{"frames":120,"level":2,"kills":5,"heroHP":80.0,"died":false}}.
std::string SummaryLine(const RunSummary& s) {
    nlohmann::ordered_json summary;
    summary["frames"] = s.frames;
    summary["level"] = s.level;
    summary["kills"] = s.kills;
    summary["heroHP"] = s.heroHP;
    summary["died"] = s.died;
    // Both skill keys hang on skillUses: a hero who holds skills but has no recorded use gets
    // neither.
    if (!s.skillUses.empty()) {
        summary["skills"] = s.skills;
        nlohmann::ordered_json uses = nlohmann::ordered_json::object();
        for (const auto& [name, count] : s.skillUses) {
            uses[name] = count;
        }
        summary["skillUses"] = uses;
    }
    nlohmann::ordered_json line;
    line["summary"] = summary;
    return line.dump();
}

Application::Application(LaunchOptions options)
    : options_(std::move(options)),
      settings_(Settings::Load(options_.settingsFile.empty() ? DefaultSettingsFile()
                                                             : options_.settingsFile)) {
    AppConst::ApplySettings(settings_);
    std::optional<std::string> data_override;
    if (!options_.dataDir.empty()) {
        data_override = options_.dataDir;
    }
    folders_ = CurrentLinuxDesktopFolders(data_override);
    prefs_file_ = options_.prefsFile.empty() ? DefaultPrefsFile() : options_.prefsFile;
    std::unique_ptr<engine::Clock> clock;
    if (options_.headless || options_.fixedFrameTime) {
        clock = std::make_unique<engine::FixedClock>();
    } else {
        clock = std::make_unique<engine::SteadyClock>();
    }
    engine_ = std::make_unique<engine::Engine>(std::move(clock));
    http_ = std::make_unique<engine::HttpClient>();
    http_hook_ = engine_->AddHook(engine::FramePhase::Events, [this] { http_->Poll(); });
    tweens_ = std::make_unique<engine::TweenManager>(*engine_);
    engine::RegisterUiTypes();
    engine::RegisterAudioTypes();
    ui_ = std::make_unique<engine::UiSystem>(*engine_);
    audio_ = std::make_unique<engine::AudioSystem>(*engine_);
    engine::RegisterPhysicsTypes();
    engine::RegisterAnimationTypes();
    engine::RegisterRenderTypes();
    physics_ = std::make_unique<engine::PhysicsWorld>(*engine_);
    animation_ = std::make_unique<engine::AnimationSystem>(*engine_);
    builtins_ = std::make_unique<BuiltinResources>(
        std::filesystem::path(folders_.packagedContentFolder) / BuiltinResources::kFolderName);
    InstallUiHosting(engine_->scene(), *tweens_, *ui_, *builtins_);
    OpenPrefs();
    // Changes kept while another process held the store's lock go in once it is free.
    prefs_hook_ = engine_->AddHook(engine::FramePhase::Events, [this] { prefs_->RetryPending(); });
    content_reader_ = engine::ContentReader(http_.get());
    content_hook_ =
        engine_->AddHook(engine::FramePhase::Events, [this] { content_reader_.Poll(); });
    services_ = std::unique_ptr<AppServices>(new AppServices{
        *engine_,
        *prefs_,
        *http_,
        content_reader_,
        folders_,
        settings_,
        [headless = options_.headless](const std::string& url) { OpenInBrowser(url, headless); },
        options_.headless,
        {},
        [this](luahost::LuaManager& lua) { ConfigureLuaHost(lua); },
        {},
        &random_,
        tweens_.get(),
        [this](const std::string& report) { OnStartFailed(report); }});
    services_->fixedFrames = options_.headless || options_.fixedFrameTime;
    InstallPlayerServices();
    MakeCombatHost();
    AddLuaBinder(&combat::CombatHost::BindLua);
    // Filled through a kept fight summary and copied by assignment: both reuse their
    // storage, so the summary kept after every frame allocates nothing once warm.
    fillSummary = [this, fight = combat::FightSummary{}](RunSummary& summary) mutable {
        combat_->FillSummary(fight);
        summary.level = fight.level;
        summary.kills = fight.kills;
        summary.heroHP = fight.heroHP;
        summary.died = fight.died;
        summary.skills = fight.skills;
        summary.skillUses = fight.skillUses;
    };
}

void Application::MakeCombatHost() {
    combat::CombatHost::Parts fight;
    fight.engine = engine_.get();
    fight.prefs = prefs_.get();
    fight.tweens = tweens_.get();
    fight.random = &random_;
    fight.animation = animation_.get();
    fight.folders = &folders_;
    combat_ = std::make_unique<combat::CombatHost>(fight);
}

void Application::InstallPlayerServices() {
    services::ServiceParts parts;
    parts.settings = ServiceSettingsFrom(settings_);
    parts.engine = engine_.get();
    parts.http = http_.get();
    parts.prefs = prefs_.get();
    // Beside the stored preferences: the content data path is wiped by extraction.
    parts.persistentFolder = std::filesystem::path(prefs_file_).parent_path();
    // The version GameManager holds; 0 until the registry has made it.
    engine::Scene* scene = &engine_->scene();
    // Looks the manager up anew on each call, because the registry comes only with the start-up,
    // after this is set.
    parts.getVersion = [scene] {
        luahost::ManagerRegistry* registry = luahost::ManagerRegistry::Find(*scene);
        auto* game = registry ? registry->GetManager<GameManager>("GameManager") : nullptr;
        return game ? game->GetGameVersion() : 0;
    };
    player_services_ = std::make_unique<services::PlayerServices>(std::move(parts));
    // The bindings themselves stop working once the services are gone.
    AddLuaBinder([raw = player_services_.get()](lua_State* L) { raw->BindLua(L); });
}

Application::~Application() {
    DestroyScene();
    engine_->RemoveHook(prefs_hook_);
    engine_->RemoveHook(content_hook_);
    engine_->RemoveHook(http_hook_);
}

void Application::DestroyScene() {
    // A script still running when the run ends is not stopped by an accident.
    if (luahost::LuaManager* lua = luaManager()) {
        if (auto* runner = lua->gameObject().GetComponent<ScriptRunner>()) {
            runner->Abandon();
        }
    }
    // The scene's components (GameManager's shut-down above all) still see every service.
    // The object holding the Lua state goes last: what the scripts made (listeners,
    // callbacks) then releases its references into a state still open.
    engine::Scene& scene = engine_->scene();
    engine::Ref<engine::GameObject> host;
    if (luahost::LuaManager* lua = luaManager()) {
        engine::GameObject* root = &lua->gameObject();
        while (root->parent()) {
            root = root->parent();
        }
        host = engine::Ref<engine::GameObject>(root);
    }
    while (!scene.roots().empty()) {
        const auto& roots = scene.roots();
        auto next = std::find_if(roots.rbegin(), roots.rend(),
                                 [&host](engine::GameObject* o) { return o != host.Get(); });
        scene.DestroyImmediate(next != roots.rend() ? **next : *roots.back());
    }
}

std::string Application::LockDataPath() {
    auto lock = content::DataPathLock::Acquire(Util::DataPath(folders_));
    if (!lock) {
        return lock.error();
    }
    data_lock_.emplace(std::move(lock.value()));
    if (data_lock_->readOnly()) {
        services_->readOnlyData = true;
        engine::Log::Warning("the data path " + Util::DataPath(folders_) + " is read-only (" +
                             data_lock_->readOnlyReason() +
                             "): running on the content installed there; nothing is extracted "
                             "or updated");
    }
    return {};
}

void Application::OnStartFailed(const std::string& report) {
    if (ErrorScreen* screen = errorScreen()) {
        screen->Show(report);
    }
    if (options_.watch) {
        // The live loop: the next good save starts the game again.
        engine::Log::Error("--watch: the game did not start; the next good save starts it again");
        return;
    }
    if (!options_.headless) {
        return;
    }
    // Nothing would ever change on a screen no one sees.
    int64_t lastShot = 0;
    for (const LaunchOptions::Screenshot& shot : options_.screenshots) {
        lastShot = std::max(lastShot, shot.frame);
    }
    engine::Log::Error("the start failed: the run ends with exit code 1");
    if (lastShot > engine_->time().frameCount) {
        fail_after_frame_ = lastShot;
    } else {
        Quit(1);
    }
}

void Application::StartGame() {
    if (!options_.script.empty()) {
        services_->onScriptsStarted = [this, previous = services_->onScriptsStarted] {
            if (previous) {
                previous();
            }
            StartScript();
        };
    }
    BuildFirstScene(engine_->scene(), *services_, social_);
    MakeErrorScreen();
    game_started_ = true;
}

void Application::MakeErrorScreen() {
    engine::GameObject& screen = engine_->scene().CreateGameObject("ErrorScreen");
    engine_->scene().MarkPersistent(screen);
    std::string data = Util::DataPath(folders_);
    while (data.size() > 1 && data.back() == '/') {
        data.pop_back();
    }
    // Beside the data path, as its lock is: an install replaces what is inside it.
    error_screen_ = screen.AddComponent<ErrorScreen>(data + ".error.txt");
}

std::string Application::RestartWithContent(const std::string& applicationFolder) {
    // The old game ends first: an extraction of its own still under way must not write
    // the data path beside this install.
    if (game_started_) {
        DestroyScene();
    }
    std::string error = InstallPackagedContent(applicationFolder);
    if (!game_started_) {
        return error;
    }
    ResetGameStatics();
    tweens_->KillAll();
    // What caches content goes with it: the skeletons read from the data path.
    combat_.reset();
    animation_.reset();
    animation_ = std::make_unique<engine::AnimationSystem>(*engine_);
    MakeCombatHost();
    script_started_ = false;
    fail_after_frame_.reset();
    ++restarts_;
    BuildFirstScene(engine_->scene(), *services_, social_);
    MakeErrorScreen();
    return error;
}

std::string Application::InstallPackagedContent(const std::string& applicationFolder) {
    const std::filesystem::path packaged =
        std::filesystem::path(applicationFolder) / AppConst::AssetDir;
    const std::string dataPath = Util::DataPath(folders_);
    if (auto usable = content::CheckReplaceable(dataPath); !usable) {
        const std::string error =
            "cannot install the content of " + packaged.string() + ": " + usable.error();
        engine::Log::Error(error);
        return error;
    }
    content::DirectoryContentSource source(packaged);
    content::InstallOptions install;
    install.requiredFiles = content::StartScriptBundleFiles();
    content::ContentInstaller installer(dataPath, source, {}, install);
    if (installer.RunToEnd() != content::ContentInstaller::State::Succeeded) {
        return "cannot install the content of " + packaged.string() + ": " + installer.error();
    }
    // Installed whole: the start goes on from it instead of unpacking it again.
    prefs_->SetInt("UnPackCode", 1);
    folders_.applicationDataFolder = applicationFolder;
    folders_.packagedContentFolder = packaged.string();
    *builtins_ = BuiltinResources(packaged / BuiltinResources::kFolderName);
    ui_->InvalidateSprites();
    return {};
}

void Application::ConfigureLuaHost(luahost::LuaManager& lua) {
    // The game never reads the listing of what is bound: --dump-lua-api makes its own.
    lua.state().KeepApiListing(false);
    lua.AddBinder([this](lua_State* L) {
        luahost::BindEngine(L, *engine_, *prefs_);
        BindUtil(L, UtilLuaContext{folders_, &random_, &engine_->scene(), nullptr});
        BindAppConst(L, folders_);
        BindStartupClasses(L, engine_->scene());
        BindUiClasses(L);
    });
    for (const luahost::LuaManager::Binder& binder : lua_binders_) {
        lua.AddBinder(binder);
    }
}

luahost::LuaManager* Application::luaManager() {
    luahost::ManagerRegistry* registry = luahost::ManagerRegistry::Find(engine_->scene());
    return registry ? registry->GetManager<luahost::LuaManager>(luahost::LuaManager::kRegistryName)
                    : nullptr;
}

void Application::StartScript() {
    luahost::LuaManager* lua = luaManager();
    if (script_started_ || !lua) {
        return;  // a second initialisation does not run the script again
    }
    // The runner sits on the LuaManager's own object, so it goes down with the scene. A finished
    // script ends the run by passing its exit code to Quit.
    auto& runner = lua->gameObject().AddComponent<ScriptRunner>(*lua, options_.script,
                                                                [this](int code) { Quit(code); });
    // Set before Begin, so a repeated start of the scripts from within it cannot add a second
    // runner.
    script_started_ = true;
    runner.Begin();
}

std::string Application::LuaApiListing() {
    luahost::LuaManager lua;
    ConfigureLuaHost(lua);
    lua.state().KeepApiListing(true);
    lua.OpenState();
    return lua.DumpLuaApi(LuaApiGuide());
}

void Application::OpenPrefs() {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(prefs_file_).parent_path();
    // A bare file name such as prefs.sqlite has an empty parent, and there is nothing to create.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
    }
    if (ec) {
        engine::Log::Error("cannot create the folder of the stored preferences " + folder.string() +
                           ": " + ec.message());
    }
    // Prefs itself falls back to memory, logged, when the file cannot be opened.
    prefs_ = std::make_unique<engine::Prefs>(prefs_file_);
}

// The code is stored before the flag, so a loop that sees the flag finds the code. The last call
// wins.
void Application::Quit(int exitCode) {
    exit_code_ = exitCode;
    quit_requested_ = true;
}

// A signal can cut in while the main thread holds a mutex or allocates, so this body itself takes
// no lock and writes no log.
void Application::Interrupt(int exitCode) {
    exit_code_.store(exitCode, std::memory_order_relaxed);
    quit_requested_.store(true, std::memory_order_relaxed);
    engine_->Interrupt();
}

RunSummary Application::Summary() {
    RunSummary summary;
    summary.frames = engine_->time().frameCount;
    if (fillSummary) {
        fillSummary(summary);
    }
    return summary;
}

RunSummary Application::LastFrameSummary() const {
    // Run holds this mutex only between frames, so a caller gets its copy even while a frame
    // hangs. Before the first frame has finished, the summary holds its defaults.
    std::lock_guard<std::mutex> lock(summary_mutex_);
    return last_summary_;
}

bool Application::RunFrame() {
    engine::Engine& e = *engine_;
    // Between frames: the live loop's restart and the console's lines.
    for (size_t i = 0; i < between_frames_.size() && !quit_requested_; ++i) {
        between_frames_[i]();
    }
    if (quit_requested_) {
        return false;
    }
    // With the fixed frame, --seconds is a number of frames; a wall clock is compared.
    const bool fixed = services_->fixedFrames;
    const std::optional<int64_t> lastFrame = fixed ? FixedFrameLimit(options_) : options_.frames;
    if (lastFrame && e.time().frameCount >= *lastFrame) {
        return false;
    }
    if (!fixed && options_.seconds && e.time().unscaledTime >= *options_.seconds - 1e-9) {
        return false;
    }
    e.Frame();
    if (fail_after_frame_ && e.time().frameCount >= *fail_after_frame_) {
        Quit(1);
    }
    // Kept up in place (a watchdog prints it when a later frame never ends), filled
    // outside the lock so the watchdog never waits on the game.
    frame_summary_.frames = e.time().frameCount;
    if (fillSummary) {
        fillSummary(frame_summary_);
    }
    std::lock_guard<std::mutex> lock(summary_mutex_);
    last_summary_ = frame_summary_;
    return true;
}

int Application::Run() {
    while (RunFrame()) {
    }
    return Finished();
}

int Application::Finished() {
    engine::Engine& e = *engine_;
    if (!options_.script.empty() && !quit_requested_) {
        engine::Log::Warning("--script " + options_.script +
                             (script_started_
                                  ? " had not finished after "
                                  : " never ran (the Lua game scripts did not start) in ") +
                             std::to_string(e.time().frameCount) + " frames");
    }
    // A change that could not be stored is a failed run, not a quiet loss.
    if (!prefs_->Flush(engine::Prefs::kLockWait) && exit_code_ == 0) {
        exit_code_ = 1;
    }
    return exit_code_;
}

}  // namespace luagame
