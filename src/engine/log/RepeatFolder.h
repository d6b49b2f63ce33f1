#pragma once
// Folds runs of one repeated line in the printed log: the first line of a run is printed
// at once, its repeats are counted, and when the run ends (another line, or a flush) one
// line says how many there were, as syslog does. A run that goes on (an error in every
// frame) is counted aloud once a second: "... 60 more in the last second".
//
// A line added with `apart` (errors) is folded even when other lines come between its
// repeats: within a second of being printed it is only counted, and each second that
// held repeats ends with "... 59 more in the last second: <its first line>". So an error
// in a per-frame callback is one line and a count a second, whatever else is logged.
//
//   RepeatFolder folder;
//   std::string out;
//   folder.Add("[info] ", "tick", out, 0.0);   // out: "[info] tick\n"
//   folder.Add("[info] ", "tick", out, 0.5);   // nothing more
//   folder.Flush(out);                        // out += "[info] last line repeated 1 time\n"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RepeatFolder {
public:
    // `prefix` is the line's level tag ("[info] "), `text` the rest, without a final
    // newline; `now` is in seconds on a steady clock. Appends to `out` what is to be
    // printed now.
    void Add(std::string_view prefix, std::string_view text, std::string& out, double now,
             bool apart = false);
    // Ends the run: appends its count line, if it has repeats; the next line is printed.
    void Flush(std::string& out);
    // Flush, and the counts of the lines folded apart (at exit).
    void FlushAll(std::string& out);

    // How many lines folded apart are remembered at once.
    static constexpr size_t kApartLines = 8;

private:
    std::string prefix_;
    std::string text_;
    size_t repeats_ = 0;
    double counted_since_ = 0;  // when the repeats counted now began
    bool any_ = false;

    struct Apart {
        std::string prefix;
        std::string line;  // prefix and text
        double since = 0;  // when its counting second began
        size_t count = 0;
    };
    // Lines folded apart whose second is not over, oldest first.
    std::vector<Apart> apart_;
    void EndApartSeconds(std::string& out, double now);
    static void AppendApartCount(const Apart& a, std::string_view tail, std::string& out);
};

}  // namespace engine
