/*
 * Turns a level's wave text into entries of numbers and serves the fixed group templates those
 * entries name. ParseWaveString cuts the text at commas and each entry at bars, reads every piece
 * through ParseNumber, and either keeps the whole entry or adds one error line for it.
 * TemplateStrings holds the list of templates, from which MakeTemplates builds the rows of kinds
 * once, on the first call of TemplateKinds.
 */
#include "combat/monsters/WaveString.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/CharConv.h"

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

enum class NumberRead { Ok, NotANumber, TooLarge, TooSmall };

// A decimal number with a point as separator; no hex, no inf or nan.
NumberRead ParseNumber(std::string_view text, float& out) {
    text = Trim(text);
    if (text.empty()) {
        return NumberRead::NotANumber;
    }
    // Checking the characters first keeps out words such as inf and nan, which a from_chars style
    // reader would accept. The letter e stays for exponents, as in 1e3.
    for (char c : text) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed) {
            return NumberRead::NotANumber;
        }
    }
    // from_chars takes no leading plus, so it is dropped and "+2" reads as 2.
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    const char* end = text.data() + text.size();
    auto [ptr, ec] = engine::FromChars(text.data(), end, out);
    // A read that stops early, as at the second point of "1.5.2", is no number. Testing this
    // before the range keeps malformed text from being reported as out of range.
    if (ptr != end) {
        return NumberRead::NotANumber;
    }
    if (ec == std::errc::result_out_of_range) {
        // A well-formed number past what a float holds, one way or the other. A wider
        // read tells which; past even that, the exponent's sign does.
        long double wide = 0;
        auto [wideEnd, wideError] = engine::FromChars(text.data(), end, wide);
        if (wideError == std::errc()) {
            // For example 1e-50 is below 1 and so too small, while 1e39 is too large.
            return std::fabs(wide) < 1 ? NumberRead::TooSmall : NumberRead::TooLarge;
        }
        // Reached by a text such as 1e-99999: the minus after the e makes it too small, and
        // without one it is too large.
        const size_t e = text.find_first_of("eE");
        const bool negativeExponent =
            e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
        return negativeExponent ? NumberRead::TooSmall : NumberRead::TooLarge;
    }
    return ec == std::errc() && std::isfinite(out) ? NumberRead::Ok : NumberRead::NotANumber;
}

// A bad entry as the message quotes it: long ones cut, so a garbage wave cannot flood
// the log.
std::string Shown(std::string_view text) {
    constexpr size_t kMax = 40;
    return text.size() <= kMax ? std::string(text) : std::string(text.substr(0, kMax)) + "...";
}

// Built by appending: gcc 12 warns wrongly about operator+ on these strings.
std::string Problem(NumberRead read, std::string_view part) {
    const char* what = " is not a number";
    if (read == NumberRead::TooLarge) {
        what = " is out of range (numbers from -3.4e38 to 3.4e38)";
    } else if (read == NumberRead::TooSmall) {
        what = " is out of range (nearer zero than 1.4e-45; write 0)";
    }
    std::string shown = Shown(part);
    std::string text;
    text.reserve(shown.size() + 60);
    text.push_back('\'');
    text.append(shown);
    text.push_back('\'');
    text.append(what);
    return text;
}

// Each character other than a comma becomes one kind, so a kind must be a single digit: "1,1,2"
// gives 1, 1 and 2.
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
    // The position gives the template number, counted from 1, so template 8 is "1,1,2". The list
    // must keep kTemplateCount strings, because TemplateKinds checks its index against that
    // constant alone.
    static const std::vector<std::string> strings = {
        "1,1",     "1,1,1", "1,1,1,1", "1,1,1,1,1", "1,1,1,1,1,1", "2",     "2,2",     "1,1,2",
        "1,1,1,2", "2,2,2", "3",       "1,1,3",     "1,1,1,3",     "1,2,3", "1,1,2,3",
    };
    return strings;
}

const std::vector<int>& TemplateKinds(int number) {
    static const std::vector<std::vector<int>> templates = MakeTemplates();
    static const std::vector<int> none;
    if (number < 1 || number > kTemplateCount) {
        return none;
    }
    return templates[static_cast<size_t>(number - 1)];
}

// Templates 1 to 3 give 23, those from 4 up give 18.
float SpawnDistance(int number) {
    return number - 1 < 3 ? 23.0f : 18.0f;
}

WaveParse ParseWaveString(std::string_view wave) {
    WaveParse result;
    // One list for the entries and one for each entry's numbers, sized once.
    result.entries.reserve(static_cast<size_t>(std::count(wave.begin(), wave.end(), ',')) + 1);
    size_t index = 0;
    size_t start = 0;
    // An empty piece still counts as an entry, so an empty wave or a trailing comma yields an
    // error line rather than being passed over.
    while (start <= wave.size()) {
        size_t comma = wave.find(',', start);
        if (comma == std::string_view::npos) {
            comma = wave.size();
        }
        const std::string_view text = wave.substr(start, comma - start);
        ++index;
        start = comma + 1;

        WaveEntry entry;
        entry.values.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '|')) + 1);
        std::string problem;
        size_t partStart = 0;
        // The first bad piece ends the entry. The bound includes the end of the text, so "3|"
        // reads 3 and then fails on the empty piece after the bar.
        while (problem.empty() && partStart <= text.size()) {
            size_t bar = text.find('|', partStart);
            if (bar == std::string_view::npos) {
                bar = text.size();
            }
            float number = 0;
            const std::string_view part = text.substr(partStart, bar - partStart);
            const NumberRead read = ParseNumber(part, number);
            if (read != NumberRead::Ok) {
                problem = Problem(read, Trim(part));
            } else {
                entry.values.push_back(number);
            }
            partStart = bar + 1;
        }
        if (problem.empty() && entry.values.size() < 2) {
            problem = "needs a template number and a delay";
        }
        // TemplateNumber cuts off the fraction, so 15.9 passes as template 15 while 0.9 and 16 are
        // refused.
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
