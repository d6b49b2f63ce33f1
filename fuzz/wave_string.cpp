// Wave strings as the scripts hand them to the monster manager: every entry is either
// kept with a template the manager can spawn and a delay, or refused with a message that
// names it; nothing is lost or invented.
#include <algorithm>
#include <cmath>

#include "FuzzSupport.h"
#include "combat/monsters/WaveString.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view wave = fuzz::Text(data, size);
    const combat::WaveParse parsed = combat::ParseWaveString(wave);
    const size_t entries = static_cast<size_t>(std::count(wave.begin(), wave.end(), ',')) + 1;
    if (parsed.entries.size() + parsed.errors.size() != entries) {
        __builtin_trap();  // each entry is kept or refused, once
    }
    for (const combat::WaveEntry& entry : parsed.entries) {
        if (entry.values.size() < 2 || !std::isfinite(entry.Delay()) ||
            combat::TemplateKinds(entry.TemplateNumber()).empty()) {
            __builtin_trap();
        }
    }
    for (const std::string& error : parsed.errors) {
        // Named by its place, and short whatever the entry's length.
        if (error.rfind("wave entry ", 0) != 0 || error.size() > 160) {
            __builtin_trap();
        }
    }
    return 0;
}
