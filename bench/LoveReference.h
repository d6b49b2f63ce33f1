#pragma once
// Runs the LÖVE 11 reference scene (bench/love_fight_frame) on a virtual display of its
// own and reads back its time per frame. LÖVE draws with OpenGL; on a machine without a
// GPU that is Mesa's software rasteriser, which uses several threads, so its CPU time
// per frame can exceed its wall time.

#include <cstdio>
#include <string>

#include "support/XvfbDisplay.h"

namespace bench {

struct SceneCounts {
    int figures = 10;         // hero and monsters
    int partsPerFigure = 10;  // textured parts each
    int floatingTexts = 10;
    int hudImages = 4;
    int hudTexts = 3;
    int textSize = 60;  // design pixels
    int hudTextSize = 48;
    int panels = 3;  // full-screen ground images
};

struct LoveFrame {
    bool ok = false;
    double wallMs = 0;   // per frame
    double cpuMs = 0;    // per frame, the whole process
    std::string output;  // what LÖVE printed, for a failed run
};

inline LoveFrame RunLoveScene(const SceneCounts& c, int frames, const std::string& font) {
    LoveFrame result;
    if (std::system("command -v love >/dev/null 2>&1") != 0) {
        result.output = "love is not installed (scripts/setup installs it)";
        return result;
    }
    testsupport::XvfbDisplay display;
    if (!display.available()) {
        result.output = "Xvfb is not installed (scripts/setup installs it)";
        return result;
    }
    std::string command = "DISPLAY=" + display.display() +
                          " love '" LUAGAME_SOURCE_DIR "/bench/love_fight_frame' " +
                          std::to_string(frames) + " " + std::to_string(c.figures) + " " +
                          std::to_string(c.partsPerFigure) + " " + std::to_string(c.floatingTexts) +
                          " " + std::to_string(c.hudImages) + " " + std::to_string(c.hudTexts) +
                          " " + std::to_string(c.textSize) + " " + std::to_string(c.hudTextSize) +
                          " '" + font + "' " + std::to_string(c.panels) + " 2>&1";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            result.output.append(buffer, n);
        }
        ::pclose(pipe);
    }
    size_t at = result.output.find("love-frame ");
    if (at != std::string::npos &&
        std::sscanf(result.output.c_str() + at,
                    "love-frame {\"frames\":%*d,\"wall_ms\":%lf,\"cpu_ms\":%lf}", &result.wallMs,
                    &result.cpuMs) == 2) {
        result.ok = true;
    }
    return result;
}

}  // namespace bench
