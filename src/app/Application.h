#pragma once
// The running application: settings, folders, the engine and its frame loop, and the
// hooks that later subsystems fill (the Lua host, the start-up chain, the summary).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/ErrorScreen.h"
#include "app/LaunchOptions.h"
#include "base/Settings.h"
#include "combat/CombatHost.h"
#include "content/DataPathLock.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/io/ContentReader.h"
#include "engine/loop/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"
#include "luahost/managers/LuaManager.h"
#include "resources/BuiltinResources.h"
#include "services/PlayerServices.h"
#include "services/SocialSdk.h"
#include "util/PlatformFolders.h"

namespace luagame {

// What a headless run reports at exit.
struct RunSummary {
    int64_t frames = 0;
    int level = 0;
    int kills = 0;
    double heroHP = 0;
    bool died = false;
    std::string skills;  // the skill ids the hero holds at the end, "7,10,"
    std::vector<std::pair<std::string, int>> skillUses;  // left out of the line when empty
};

std::string SummaryLine(const RunSummary& summary);

class Application {
public:
    explicit Application(LaunchOptions options);
    ~Application();

    const LaunchOptions& options() const { return options_; }
    const Settings& settings() const { return settings_; }
    const PlatformFolders& folders() const { return folders_; }
    engine::Engine& engine() { return *engine_; }
    // The one HTTP client of the game; its callbacks run in the Events phase.
    engine::HttpClient& http() { return *http_; }
    // The one tween manager of the game, advanced in the Tweens phase.
    engine::TweenManager& tweens() { return *tweens_; }
    // The scene's trigger world, stepped after each fixed update.
    engine::PhysicsWorld& physics() { return *physics_; }
    // The scene's skeletal animation, advanced in the Animation phase; skeleton data is
    // added to it by name.
    engine::AnimationSystem& animation() { return *animation_; }
    // The canvases, their pass and the pointer events of the game (Events and Render phases).
    engine::UiSystem& ui() { return *ui_; }
    // Sources, listeners and the audio back end (null until the front end sets its own).
    engine::AudioSystem& audio() { return *audio_; }
    // The stored preferences, opened at prefsFile().
    engine::Prefs& prefs() { return *prefs_; }
    // The game's random source (Util.Random draws from it).
    engine::Random& random() { return random_; }
    // The stored preferences file: --prefs, else $XDG_CONFIG_HOME/luagame/prefs.sqlite.
    const std::string& prefsFile() const { return prefs_file_; }
    // Reads packaged content (and bundle files) by requests completed in the Events phase.
    engine::ContentReader& contentReader() { return content_reader_; }
    // What the start-up components are handed.
    AppServices& services() { return *services_; }
    // The game service client, the analytics file, the ads and the device identifier.
    services::PlayerServices& playerServices() { return *player_services_; }
    combat::CombatHost& combat() { return *combat_; }
    // The screen over the window that shows what stopped the game; null before StartGame.
    ErrorScreen* errorScreen() { return error_screen_.Get(); }
    // The start failed (`report`: the error, with its traceback when the scripts raised):
    // the error screen shows it, and a headless run ends with exit code 1 (after the
    // screenshots asked for, so the error screen can be pictured); with --watch the run
    // goes on, for the next good save.
    void OnStartFailed(const std::string& report);

    // Takes the data path for this run (one start per data path); the error to print
    // when another start holds it, else empty. Call before StartGame.
    std::string LockDataPath();

    // Builds the first scene; its start object starts the registry on the first frame.
    void StartGame();

    // Installs the packaged content under `applicationFolder` (its "StreamingAssets"
    // folder, laid out as beside the binary) into the data path and, once the game has
    // started, starts it again on that content: its scene and Lua state end and a new
    // first scene starts in the same engine, so the window, the audio device and the
    // preferences stay. Later starts and installs read from this folder. Call between
    // frames (see AddBetweenFrames). Returns the error, already logged, when the content
    // could not be installed: the data path then keeps the content it had, and the game
    // starts again on that.
    std::string RestartWithContent(const std::string& applicationFolder);
    // How many times RestartWithContent started the game again.
    int restarts() const { return restarts_; }
    // Work run on the main thread before each frame of Run, in the order added.
    void AddBetweenFrames(std::function<void()> work) {
        between_frames_.push_back(std::move(work));
    }

    // A binder for the game's Lua state, run after the engine, Util and AppConst ones;
    // add it before the game starts (what it captures must outlive the Lua state).
    void AddLuaBinder(luahost::LuaManager::Binder binder) {
        lua_binders_.push_back(std::move(binder));
    }
    // Registers the binders above on a LuaManager; the registry's start-up does this for
    // the game's LuaManager.
    void ConfigureLuaHost(luahost::LuaManager& lua);
    // The LuaManager of the registry, or null before the start-up made it.
    luahost::LuaManager* luaManager();
    // Markdown listing of everything bound into the game's Lua state (--dump-lua-api),
    // from a state of its own in which no script runs.
    std::string LuaApiListing();

    // Runs frames until --frames / --seconds is reached, Quit is called, or (without
    // either limit) for ever. Returns the process exit code.
    int Run();
    // One frame of Run(), for hosts whose platform owns the loop (the browser's animation
    // frame). False, and no frame run, once the run is over; then call Finished().
    bool RunFrame();
    // What Run() does after its last frame: the late-script warning; returns the exit code.
    int Finished();
    // Asks the loop to stop after the current frame with this exit code.
    void Quit(int exitCode);
    // Quit from a signal handler: also makes the current frame skip the rest of its work.
    void Interrupt(int exitCode);

    // The summary now (main thread), and the one recorded after the last finished frame
    // (any thread: what a watchdog prints when a frame never finishes).
    RunSummary Summary();
    RunSummary LastFrameSummary() const;

    // Filled by the game: the level, kills and hero state for the summary line, into a
    // summary that may hold an earlier frame's (every field is set).
    std::function<void(RunSummary&)> fillSummary;

private:
    void OpenPrefs();
    void InstallPlayerServices();
    void MakeCombatHost();
    // The install of RestartWithContent; the error, or empty.
    std::string InstallPackagedContent(const std::string& applicationFolder);
    // The error screen on an object of its own; each new game gets a new, empty one.
    void MakeErrorScreen();
    // Destroys every object of the scene, the one holding the Lua state last.
    void DestroyScene();
    // --script: runs the file once the Lua game scripts have been started.
    void StartScript();

    LaunchOptions options_;
    Settings settings_;
    PlatformFolders folders_;
    std::string prefs_file_;
    std::unique_ptr<engine::Engine> engine_;
    // Declared after the engine: they hook into its frame loop and go first.
    std::unique_ptr<engine::HttpClient> http_;
    engine::Engine::HookId http_hook_ = 0;
    std::unique_ptr<engine::TweenManager> tweens_;
    std::unique_ptr<engine::PhysicsWorld> physics_;
    std::unique_ptr<engine::AnimationSystem> animation_;
    std::unique_ptr<engine::UiSystem> ui_;
    std::unique_ptr<engine::AudioSystem> audio_;
    std::unique_ptr<BuiltinResources> builtins_;
    std::unique_ptr<engine::Prefs> prefs_;
    engine::ContentReader content_reader_;
    engine::Engine::HookId content_hook_ = 0;
    engine::Engine::HookId prefs_hook_ = 0;
    DesktopSocialSdk social_;
    std::unique_ptr<AppServices> services_;
    engine::Random random_;
    std::vector<luahost::LuaManager::Binder> lua_binders_;
    std::optional<content::DataPathLock> data_lock_;
    bool script_started_ = false;
    bool game_started_ = false;
    int restarts_ = 0;
    std::vector<std::function<void()>> between_frames_;
    engine::Ref<ErrorScreen> error_screen_;
    std::optional<int64_t> fail_after_frame_;
    std::atomic<bool> quit_requested_{false};
    std::atomic<int> exit_code_{0};
    mutable std::mutex summary_mutex_;
    RunSummary last_summary_;
    RunSummary frame_summary_;  // main thread: filled after each frame, then copied over
    // Last: it uses the engine, the HTTP client and the prefs, and goes before them.
    std::unique_ptr<services::PlayerServices> player_services_;
    // The fight: its services to the scene, its bindings and the summary.
    std::unique_ptr<combat::CombatHost> combat_;
};

}  // namespace luagame
