#pragma once
// The command line of the luagame binary.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace luagame {

struct LaunchOptions {
    bool headless = false;
    std::optional<int64_t> frames;  // stop after this many frames
    std::optional<double> seconds;  // stop after this much simulated time
    std::string dataDir;            // overrides the platform's data path
    std::string prefsFile;          // overrides where the stored preferences live
    std::string settingsFile;       // overrides the packaged settings file
    bool autoplay = false;
    std::string script;          // a Lua file run as a coroutine after start-up
    std::string screenshotFile;  // with screenshotFrame
    int64_t screenshotFrame = -1;
    std::string recordFile;
    std::string replayFile;
    bool dumpLuaApi = false;
    bool help = false;
};

struct ParsedLaunchOptions {
    LaunchOptions options;
    std::string error;  // empty when the command line was good
};

ParsedLaunchOptions ParseLaunchOptions(const std::vector<std::string>& args);
const char* LaunchUsage();

}  // namespace luagame
