#pragma once
// The wave of a level as the Lua game scripts hand it over: entries separated by ",",
// each entry decimal numbers separated by "|": the group template number (its whole
// part, 1 to 15), then the delay in seconds before the group spawns; further numbers
// are kept but unused. A bad entry is refused with a message naming it; the others stay.

#include <string>
#include <string_view>
#include <vector>

namespace combat {

// One group of a wave, as parsed: at least two numbers.
struct WaveEntry {
    std::vector<float> values;

    int TemplateNumber() const { return static_cast<int>(values[0]); }
    float Delay() const { return values[1]; }
};

struct WaveParse {
    std::vector<WaveEntry> entries;   // the good entries, in order
    std::vector<std::string> errors;  // one line per refused entry
};

WaveParse ParseWaveString(std::string_view wave);

// The wave group templates: kind numbers (1 fox, 2 monkey, anything else a bird)
// of template `number`, 1 to 15; empty for any other number.
const std::vector<int>& TemplateKinds(int number);
constexpr int kTemplateCount = 15;
// How far from the hero the first monster of template `number` spawns.
float SpawnDistance(int number);
// The template strings, as the scripts may read them ("1,1", ..., "1,1,2,3").
const std::vector<std::string>& TemplateStrings();

}  // namespace combat
