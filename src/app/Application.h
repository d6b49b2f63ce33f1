#pragma once
// The running application: settings, folders, the engine and its frame loop, and the
// hooks that later subsystems fill (the Lua host, the start-up chain, the summary).

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "app/LaunchOptions.h"
#include "app/Settings.h"
#include "engine/loop/Engine.h"
#include "util/PlatformFolders.h"

namespace luagame {

// What a headless run reports at exit.
struct RunSummary {
    int64_t frames = 0;
    int level = 0;
    int kills = 0;
    double heroHP = 0;
    bool died = false;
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
    // The stored preferences file: --prefs, else $XDG_CONFIG_HOME/luagame/prefs.sqlite.
    const std::string& prefsFile() const { return prefs_file_; }

    // Runs frames until --frames / --seconds is reached, Quit is called, or (without
    // either limit) for ever. Returns the process exit code.
    int Run();
    // Asks the loop to stop after the current frame with this exit code.
    void Quit(int exitCode);
    bool quitting() const { return quit_requested_; }

    // Filled by the game: the level, kills and hero state for the summary line.
    std::function<void(RunSummary&)> fillSummary;

private:
    LaunchOptions options_;
    Settings settings_;
    PlatformFolders folders_;
    std::string prefs_file_;
    std::unique_ptr<engine::Engine> engine_;
    std::atomic<bool> quit_requested_{false};
    int exit_code_ = 0;
};

}  // namespace luagame
