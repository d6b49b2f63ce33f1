#include "app/LaunchOptions.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/core/CharConv.h"

namespace luagame {
namespace {

// Larger than any screen; keeps a typo from asking SDL for a gigapixel window.
constexpr int kMaxWindowSide = 16384;

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = engine::FromChars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

const char* LaunchUsage() {
    return "usage: luagame [OPTION]...\n"
           "  --headless              run without a window (also when no display is found)\n"
           "  --frames N              stop after N frames\n"
           "  --seconds S             stop after S seconds of game time\n"
           "  --data-dir DIR          the writable content folder (default: the platform's)\n"
           "  --prefs FILE            the stored preferences file\n"
           "  --settings FILE         the settings file (default: config/settings.json)\n"
           "  --autoplay              let the game tap by itself\n"
           "  --script FILE           run a Lua file as a coroutine after start-up\n"
           "  --screenshot FILE@FRAME write a PNG of that frame (repeatable)\n"
           "  --window WxH            the window's size (default 540x960)\n"
           "  --fullscreen            fill the screen\n"
           "  --record FILE           write the run's seed and every input event to FILE\n"
           "  --replay FILE           replay a recorded run headless\n"
           "  --dump-lua-api          print the Lua API listing and exit\n"
           "  --help                  print this help and exit\n";
}

ParsedLaunchOptions ParseLaunchOptions(const std::vector<std::string>& args) {
    ParsedLaunchOptions parsed;
    LaunchOptions& o = parsed.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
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
        } else if (arg == "--autoplay") {
            o.autoplay = true;
        } else if (arg == "--dump-lua-api") {
            o.dumpLuaApi = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--frames") {
            int64_t n = 0;
            if (!value(text)) {
                break;
            }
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
            o.screenshots.push_back({text.substr(0, at), frame});
        } else if (arg == "--window") {
            if (!value(text)) {
                break;
            }
            size_t x = text.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(text.substr(0, x), w) ||
                !ParseNumber(text.substr(x + 1), h) || w <= 0 || h <= 0 || w > kMaxWindowSide ||
                h > kMaxWindowSide) {
                parsed.error = "--window takes WIDTHxHEIGHT, not '" + text + "'";
                break;
            }
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (arg == "--fullscreen") {
            o.fullscreen = true;
        } else {
            parsed.error = "unknown option '" + arg + "'";
            break;
        }
    }
    return parsed;
}

std::string CheckLaunchFiles(const LaunchOptions& o) {
    namespace fs = std::filesystem;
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
    for (std::string error :
         {needFile("--script", o.script), needFile("--replay", o.replayFile),
          needFile("--settings", o.settingsFile), writable("--prefs", o.prefsFile),
          writable("--record", o.recordFile)}) {
        if (!error.empty()) {
            return error;
        }
    }
    for (const auto& shot : o.screenshots) {
        if (std::string error = writable("--screenshot", shot.file); !error.empty()) {
            return error;
        }
    }
    if (!o.dataDir.empty()) {
        fs::file_type type = kind(o.dataDir);
        if (type != fs::file_type::not_found && type != fs::file_type::directory) {
            return "--data-dir " + o.dataDir + ": not a folder";
        }
    }
    return {};
}

}  // namespace luagame
