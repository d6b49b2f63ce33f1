#include "app/LaunchOptions.h"

#include <charconv>

namespace luagame {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

const char* LaunchUsage() {
    return "usage: luagame [--headless] [--frames N] [--seconds S] [--data-dir DIR]\n"
           "               [--prefs FILE] [--settings FILE] [--autoplay] [--script FILE]\n"
           "               [--screenshot FILE@FRAME] [--record FILE] [--replay FILE]\n"
           "               [--dump-lua-api] [--help]\n";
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
            if (!ParseNumber(text, s) || s < 0) {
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
            o.screenshotFile = text.substr(0, at);
            o.screenshotFrame = frame;
        } else {
            parsed.error = "unknown option '" + arg + "'";
            break;
        }
    }
    return parsed;
}

}  // namespace luagame
