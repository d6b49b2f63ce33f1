/*
 * Turns a level's wave text into entries and error lines, and serves the fixed table of group
 * templates that those entries refer to. Parsing splits at commas, then at bars, and checks each
 * number strictly, so one bad entry costs only itself. The templates are stored as text and
 * converted to number rows once, on first use.
 */
#include "combat/monsters/WaveString.h"

#include <charconv>
#include <cmath>

namespace combat {
namespace {

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// A decimal number with a point as separator; no hex, no inf or nan.
bool ParseNumber(std::string_view text, float& out) {
    text = Trim(text);
    if (text.empty()) {
        return false;
    }
    // from_chars would accept "inf" and "nan", so the characters are checked first.
    for (char c : text) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed) {
            return false;
        }
    }
    // from_chars does not take a leading plus sign.
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::general);
    // Requiring ptr at the end refuses leftovers: "1.5.2" stops after 1.5 and fails.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// A bad entry as the message quotes it: long ones cut, so a garbage wave cannot flood
// the log.
std::string Shown(std::string_view text) {
    constexpr size_t kMax = 40;
    return text.size() <= kMax ? std::string(text) : std::string(text.substr(0, kMax)) + "...";
}

std::string NotANumber(std::string_view part) {
    std::string shown = Shown(part);
    std::string text;
    // The quotes and message add 18 characters, so 20 is enough.
    text.reserve(shown.size() + 20);
    text.push_back('\'');
    text.append(shown);
    text.append("' is not a number");
    return text;
}

// Each character other than a comma becomes a kind of its own, so kinds must be single digits:
// "1,1,2" gives 1, 1, 2.
std::vector<std::vector<int>> MakeTemplates() {
    std::vector<std::vector<int>> kinds;
    for (const std::string& text : TemplateStrings()) {
        std::vector<int> row;
        for (char c : text) {
            if (c != ',') {
                row.push_back(c - '0');
            }
        }
        kinds.push_back(std::move(row));
    }
    return kinds;
}

}  // namespace

const std::vector<std::string>& TemplateStrings() {
    // Must hold kTemplateCount strings, since TemplateKinds checks its index against that constant
    // and not against this list.
    static const std::vector<std::string> strings = {
        "1,1",     "1,1,1", "1,1,1,1", "1,1,1,1,1", "1,1,1,1,1,1", "2",     "2,2",     "1,1,2",
        "1,1,1,2", "2,2,2", "3",       "1,1,3",     "1,1,1,3",     "1,2,3", "1,1,2,3",
    };
    return strings;
}

// Number 12 reads index 11, "1,1,3". The rows are static, so the returned reference stays valid.
const std::vector<int>& TemplateKinds(int number) {
    static const std::vector<std::vector<int>> templates = MakeTemplates();
    static const std::vector<int> none;
    if (number < 1 || number > kTemplateCount) {
        return none;
    }
    return templates[static_cast<size_t>(number - 1)];
}

float SpawnDistance(int number) {
    // Number 3 gives 2 and spawns at 23; number 4 gives 3 and spawns at 18.
    return number - 1 < 3 ? 23.0f : 18.0f;
}

WaveParse ParseWaveString(std::string_view wave) {
    WaveParse result;
    size_t index = 0;
    size_t start = 0;
    // The bound is inclusive so that an empty wave, or the nothing after a trailing comma, is
    // still examined and reported as a bad entry.
    while (start <= wave.size()) {
        size_t comma = wave.find(',', start);
        if (comma == std::string_view::npos) {
            comma = wave.size();
        }
        const std::string_view text = wave.substr(start, comma - start);
        // Counts from 1 and includes refused entries, so messages give the position in the text.
        ++index;
        start = comma + 1;

        WaveEntry entry;
        std::string problem;
        size_t partStart = 0;
        // Stops at the first bad part. A trailing bar, as in "1|", yields an empty part and is
        // refused.
        while (problem.empty() && partStart <= text.size()) {
            size_t bar = text.find('|', partStart);
            if (bar == std::string_view::npos) {
                bar = text.size();
            }
            float number = 0;
            if (!ParseNumber(text.substr(partStart, bar - partStart), number)) {
                problem = NotANumber(Trim(text.substr(partStart, bar - partStart)));
            } else {
                entry.values.push_back(number);
            }
            partStart = bar + 1;
        }
        if (problem.empty() && entry.values.size() < 2) {
            problem = "needs a template number and a delay";
        }
        // Tested before the fraction is cut off: 15.9 passes and becomes template 15, while 0.9
        // and 16 are refused.
        if (problem.empty() && (entry.values[0] < 1 || entry.values[0] >= kTemplateCount + 1)) {
            problem = "template number outside 1 to 15";
        }
        if (problem.empty()) {
            result.entries.push_back(std::move(entry));
        } else {
            result.errors.push_back("wave entry " + std::to_string(index) + " '" + Shown(text) +
                                    "': " + problem);
        }
        if (comma == wave.size()) {
            break;
        }
    }
    return result;
}

}  // namespace combat
