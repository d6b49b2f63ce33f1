/*
 * Turns the argument list into a LaunchOptions, checks the paths it names against the file system,
 * and works out when a run ends. ParseLaunchOptions looks at the text alone, while
 * CheckLaunchFiles looks at the disk without creating or changing anything. Both report the first
 * problem they meet as a sentence for the user, with an empty string for none. FixedFrameLimit and
 * PacedHeadless answer from the finished options, so the parser's error has to be looked at first:
 * after one, the options may be only partly filled.
 */
#include "app/LaunchOptions.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "engine/core/CharConv.h"
#include "engine/time/Time.h"

namespace luagame {
namespace {

// Larger than any screen; keeps a typo from asking SDL for a gigapixel window.
constexpr int kMaxWindowSide = 16384;

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    // Text left over after the number makes it fail, so 10s is refused rather than read as 10.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = engine::FromChars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// A file the run writes goes into a folder that is there and takes it: nothing is made
// for it, and a run is not played through only to lose what it wrote. Empty when it can.
std::string CheckFolderOf(const char* flag, const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        return {};
    }
    // For out/a.txt the folder is out. A bare a.txt has an empty parent, which means the working
    // folder and has to be spelled as a dot for the calls below.
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::error_code ec;
    // With an error_code, status() returns a file type instead of throwing, so a path it cannot
    // look up ends in a message to the user.
    const fs::file_type type = fs::status(folder, ec).type();
    const std::string start = std::string(flag) + " " + path + ": ";
    if (type == fs::file_type::not_found) {
        return start + "no such folder " + folder.string();
    }
    if (type != fs::file_type::directory) {
        return start + folder.string() + " is not a folder";
    }
    // access() also sees a read-only file system, which permissions alone do not show.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return start + "cannot write in " + folder.string() + ": " + std::strerror(errno);
    }
    // Writing to a file that exists depends on its own permission and not on the folder's, so a
    // read-only file in a writable folder is refused here.
    if (fs::exists(fs::status(path, ec)) && ::access(path.c_str(), W_OK) != 0) {
        return start + "cannot write: " + std::strerror(errno);
    }
    return {};
}

// A window side: false when it is not a whole number; one too large for int64 reads as
// the largest, so it is reported as out of range rather than as the wrong form.
bool ParseSide(const std::string& text, int64_t& out) {
    const char* end = text.data() + text.size();
    // from_chars consumes all the digits even when the number does not fit, so ptr == end tells
    // 99999999999999999999 from a text with other characters behind the digits.
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    if (ec == std::errc::result_out_of_range && ptr == end) {
        out = INT64_MAX;
        return true;
    }
    return ec == std::errc() && ptr == end;
}

}  // namespace

// The flags, the limit of 16384 and the default of 540x960 are written out by hand, so a change to
// the parser, to kMaxWindowSide or to the defaults in LaunchOptions has to be made here as well.
const char* LaunchUsage() {
    return "usage: luagame [OPTION]...\n"
           "  --headless              run without a window (also when no display is found)\n"
           "  --frames N              stop after N frames\n"
           "  --seconds S             stop after S seconds of game time\n"
           "  --fast                  headless with no --frames or --seconds: run as fast\n"
           "                          as it can (else it keeps the game's 60 frames a second)\n"
           "  --data-dir DIR          the writable content folder (default: the platform's)\n"
           "  --prefs FILE            the stored preferences file\n"
           "  --settings FILE         the settings file (default: config/settings.json)\n"
           "  --autoplay              let the game tap by itself\n"
           "  --script FILE           run a Lua file as a coroutine after start-up\n"
           "  --screenshot FILE@FRAME write a PNG of that frame, counted from 1 (repeatable)\n"
           "  --window WxH            the window's size, 1 to 16384 a side (default 540x960)\n"
           "  --fullscreen            fill the screen\n"
           "  --record FILE           write the run's seed and every input event to FILE\n"
           "  --replay FILE           replay a recorded run headless\n"
           "  --watch [DIR]           live loop: when DIR changes (default: content-src of\n"
           "                          the source tree the binary was built from), rebuild\n"
           "                          its content and start the game's scripts again on it\n"
           "                          in the same window; a build error goes to the log\n"
           "                          and the error screen, and the next good save brings\n"
           "                          the game back\n"
           "  --console               run Lua lines read from standard input in the game's\n"
           "                          state between frames; prints results (=EXPR prints\n"
           "                          EXPR) and errors with their traceback\n"
           "  --dump-lua-api          print the Lua API listing and exit\n"
           "  --help                  print this help and exit\n";
}

ParsedLaunchOptions ParseLaunchOptions(const std::vector<std::string>& args) {
    ParsedLaunchOptions parsed;
    LaunchOptions& o = parsed.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the flag's value and moves i past it, so the loop does not
        // read it again as a flag. It is taken whatever it begins with: in --frames -5 the -5 gets
        // as far as the number check and its message. When this returns false, the error is
        // already set.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                parsed.error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            if (out.empty()) {
                parsed.error = arg + " needs a value, not an empty one";
                return false;
            }
            return true;
        };
        std::string text;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--fast") {
            o.fast = true;
        } else if (arg == "--autoplay") {
            o.autoplay = true;
        } else if (arg == "--dump-lua-api") {
            o.dumpLuaApi = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--frames") {
            int64_t n = 0;
            if (!value(text)) {
                // This break leaves the loop over the arguments, so the first error stands and
                // nothing after it is read.
                break;
            }
            // Zero is a valid count and differs from leaving the flag out, which keeps frames
            // without a value.
            if (!ParseNumber(text, n) || n < 0) {
                parsed.error = "--frames takes a whole number of frames, not '" + text + "'";
                break;
            }
            o.frames = n;
        } else if (arg == "--seconds") {
            double s = 0;
            if (!value(text)) {
                break;
            }
            // Neither infinity nor NaN compares as less than 0, so the isfinite test is needed to
            // keep them out of the frame count that FixedFrameLimit works out.
            if (!ParseNumber(text, s) || !std::isfinite(s) || s < 0) {
                parsed.error = "--seconds takes a number of seconds, not '" + text + "'";
                break;
            }
            o.seconds = s;
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir))
                break;
        } else if (arg == "--prefs") {
            if (!value(o.prefsFile))
                break;
        } else if (arg == "--settings") {
            if (!value(o.settingsFile))
                break;
        } else if (arg == "--script") {
            if (!value(o.script))
                break;
        } else if (arg == "--record") {
            if (!value(o.recordFile))
                break;
        } else if (arg == "--replay") {
            if (!value(o.replayFile))
                break;
        } else if (arg == "--screenshot") {
            if (!value(text)) {
                break;
            }
            size_t at = text.rfind('@');
            int64_t frame = 0;
            if (at == std::string::npos || at == 0 || !ParseNumber(text.substr(at + 1), frame) ||
                frame < 0) {
                parsed.error = "--screenshot takes FILE@FRAME, not '" + text + "'";
                break;
            }
            // Frame N is the picture after N frames, as --frames N ends; before the first
            // frame nothing has been drawn.
            if (frame == 0) {
                parsed.error =
                    "--screenshot frames count from 1 (the first frame), not '" + text + "'";
                break;
            }
            o.screenshots.push_back({text.substr(0, at), frame});
        } else if (arg == "--window") {
            if (!value(text)) {
                break;
            }
            // The first x divides the sides: 800x600 gives 800 and 600, while 800x600x2 leaves
            // 600x2 as the height, which ParseSide refuses.
            size_t x = text.find('x');
            int64_t w = 0, h = 0;
            if (x == std::string::npos || !ParseSide(text.substr(0, x), w) ||
                !ParseSide(text.substr(x + 1), h)) {
                parsed.error = "--window takes WIDTHxHEIGHT, not '" + text + "'";
                break;
            }
            // Tested while the sides are still int64, so a huge one cannot wrap into the range
            // when it is cast to int below.
            if (w < 1 || h < 1 || w > kMaxWindowSide || h > kMaxWindowSide) {
                parsed.error = "--window sides are 1 to " + std::to_string(kMaxWindowSide) +
                               " points, not '" + text + "'";
                break;
            }
            o.windowWidth = static_cast<int>(w);
            o.windowHeight = static_cast<int>(h);
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else if (arg == "--watch") {
            // The flag is kept apart from watchDir because an empty watchDir is valid: --watch
            // --console leaves it empty and then reads --console as an option. A folder whose name
            // starts with a dash has to be given as ./-name.
            o.watch = true;
            // The folder is optional: a following option is not taken for it.
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') {
                o.watchDir = args[++i];
            }
        } else if (arg == "--console") {
            o.console = true;
        } else {
            parsed.error = "unknown option '" + arg + "'";
            break;
        }
    }
    // Checked after the loop because the two flags can come in either order, and only without an
    // earlier error, so that the first message is kept.
    if (parsed.error.empty() && o.watch && !o.replayFile.empty()) {
        // A replay repeats a recorded run frame for frame; a rebuild on a save cannot.
        parsed.error = "--watch and --replay do not go together";
    }
    return parsed;
}

std::string CheckLaunchFiles(const LaunchOptions& o) {
    namespace fs = std::filesystem;
    // status() follows symbolic links, so a link to a regular file passes as one, and a link that
    // leads nowhere counts as not found.
    auto kind = [](const std::string& path) {
        std::error_code ec;
        return fs::status(path, ec).type();
    };
    auto needFile = [&](const char* flag, const std::string& path) -> std::string {
        if (path.empty()) {
            return {};
        }
        fs::file_type type = kind(path);
        if (type == fs::file_type::not_found) {
            return std::string(flag) + " " + path + ": cannot open: no such file";
        }
        if (type != fs::file_type::regular) {
            return std::string(flag) + " " + path + ": not a regular file";
        }
        return {};
    };
    // Written by the run: may be missing, but never a folder or a device.
    auto writable = [&](const char* flag, const std::string& path) -> std::string {
        if (path.empty()) {
            return {};
        }
        fs::file_type type = kind(path);
        if (type != fs::file_type::not_found && type != fs::file_type::regular) {
            return std::string(flag) + " " + path + ": not a regular file";
        }
        return {};
    };
    // The list is built in full before the loop looks at it, so its order decides which message
    // the user gets when several paths are bad. An option that was not given has an empty path and
    // passes.
    for (std::string error :
         {needFile("--script", o.script), needFile("--replay", o.replayFile),
          needFile("--settings", o.settingsFile), writable("--prefs", o.prefsFile),
          writable("--record", o.recordFile)}) {
        if (!error.empty()) {
            return error;
        }
    }
    // Comes after writable(), so only a path that is missing or a regular file gets this far. The
    // preferences file has no such check, and a missing folder for it passes here.
    if (std::string error = CheckFolderOf("--record", o.recordFile); !error.empty()) {
        return error;
    }
    for (const auto& shot : o.screenshots) {
        if (std::string error = writable("--screenshot", shot.file); !error.empty()) {
            return error;
        }
        // None of its folders is made, so a typo cannot plant folders anywhere (as root,
        // at the top of the disk).
        if (std::string error = CheckFolderOf("--screenshot", shot.file); !error.empty()) {
            return error;
        }
    }
    // An empty watchDir is not checked, as it means the default folder or no --watch at all.
    // Unlike the data folder below, a folder named here must already exist.
    if (!o.watchDir.empty() && kind(o.watchDir) != fs::file_type::directory) {
        return "--watch " + o.watchDir + ": not a folder";
    }
    if (!o.dataDir.empty()) {
        fs::file_type type = kind(o.dataDir);
        if (type != fs::file_type::not_found && type != fs::file_type::directory) {
            return "--data-dir " + o.dataDir + ": not a folder";
        }
    }
    return {};
}

std::optional<int64_t> FixedFrameLimit(const LaunchOptions& o) {
    std::optional<int64_t> limit = o.frames;
    // Part of a frame counts as a whole one: 0.01 s is 0.6 frames and gives 1, while 0 s gives 0.
    if (o.seconds) {
        // Counted in frames, not by summing the frame's float length: that sum drifts and
        // a long run would end a frame early. The small margin keeps 2.5 s at 150 frames
        // when S * 60 rounds a hair above a whole number.
        double frames = std::ceil(*o.seconds * engine::FixedClock::kFramesPerSecond - 1e-6);
        // INT64_MAX turns into 2^63 as a double, one more than int64 can hold, so the comparison
        // has to be >= and not >: casting that value would be undefined behaviour.
        int64_t n =
            frames >= static_cast<double>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(frames);
        // With --frames 100 and --seconds 2.5 this picks 100 over 150; with --seconds alone the
        // 150 stands.
        limit = limit ? std::min(*limit, n) : n;
    }
    return limit;
}

bool PacedHeadless(const LaunchOptions& o) {
    // Only the presence of frames and seconds is tested, so even --frames 0 counts as an end and
    // the run is not paced.
    return o.headless && !o.fast && !o.frames && !o.seconds && o.replayFile.empty();
}

}  // namespace luagame
