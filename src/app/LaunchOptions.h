#pragma once
// The command line of the luagame binary.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace luagame {

struct LaunchOptions {
    bool headless = false;
    // Headless without --frames or --seconds: as fast as it can, not at the game's pace.
    bool fast = false;
    std::optional<int64_t> frames;  // stop after this many frames
    std::optional<double> seconds;  // stop after this much simulated time
    std::string dataDir;            // overrides the platform's data path
    std::string prefsFile;          // overrides where the stored preferences live
    std::string settingsFile;       // overrides the packaged settings file
    bool autoplay = false;
    std::string script;  // a Lua file run as a coroutine after start-up
    struct Screenshot {
        std::string file;
        int64_t frame = 1;  // counts from 1, as --frames does
    };
    std::vector<Screenshot> screenshots;  // PNGs of these frames at the design size
    int windowWidth = 540;                // the window's size in screen points
    int windowHeight = 960;
    bool fullscreen = false;
    // The fixed 1/60 s frame even with a window: a recorded window run then replays
    // exactly (the front end sets it with --record).
    bool fixedFrameTime = false;
    std::string recordFile;
    std::string replayFile;
    bool dumpLuaApi = false;
    // --watch [DIR]: rebuild the content when DIR (empty: the source tree's content-src)
    // changes and start the game again on it.
    bool watch = false;
    std::string watchDir;
    // Lua lines from standard input, run in the game's state between frames.
    bool console = false;
    bool help = false;
};

struct ParsedLaunchOptions {
    LaunchOptions options;
    std::string error;  // empty when the command line was good
};

// Only the text of the arguments: numbers, forms, unknown flags.
ParsedLaunchOptions ParseLaunchOptions(const std::vector<std::string>& args);
// The files the options name: what must be read is a regular file, what is written is
// not a folder (the recording also goes into a folder that is there and writable), the
// data folder is a folder when it exists. Empty when all is well.
std::string CheckLaunchFiles(const LaunchOptions& options);
const char* LaunchUsage();

// The frame a run with the fixed 1/60 s frame ends on: --frames, or the first frame whose
// game time reaches --seconds, whichever comes first; none without either.
std::optional<int64_t> FixedFrameLimit(const LaunchOptions& options);
// A headless run with no end (no --frames, --seconds or --replay) that was not asked to
// go --fast: it runs at the game's own pace until stopped.
bool PacedHeadless(const LaunchOptions& options);

}  // namespace luagame
