/*
 * Feeds log lines with made-up times into a folder that appends to a string, and compares the text
 * that comes out. A line equal to the one before is held back and counted; the count comes out
 * when another line arrives, on a flush, or once a second while the run lasts. Lines added with
 * the extra flag are matched with their earlier copies even when other lines come between.
 */
#include "engine/log/RepeatFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace engine {
namespace {

// Both parts must match for a line to count as a repeat.
struct Line {
    const char* prefix;
    const char* text;
};

struct FoldCase {
    const char* name;
    std::vector<Line> lines;
    std::string printed;  // after a final flush
};

TEST(RepeatFolderTest, RunsOfOneLineFoldIntoTheLineAndACount) {
    const std::vector<FoldCase> cases = {
        {"distinct lines pass as they are",
         {{"[info] ", "a"}, {"[info] ", "b"}, {"[info] ", "a"}},
         "[info] a\n[info] b\n[info] a\n"},
        {"a run is counted where it ends, before the next line",
         {{"[info] ", "tick"}, {"[info] ", "tick"}, {"[info] ", "tick"}, {"[info] ", "done"}},
         "[info] tick\n[info] last line repeated 2 times\n[info] done\n"},
        {"one repeat",
         {{"[error] ", "x"}, {"[error] ", "x"}},
         "[error] x\n[error] last line repeated 1 time\n"},
        {"the same text at another level is another line",
         {{"[info] ", "x"}, {"[warning] ", "x"}, {"[warning] ", "x"}},
         "[info] x\n[warning] x\n[warning] last line repeated 1 time\n"},
        {"runs apart are counted apart",
         {{"[info] ", "x"}, {"[info] ", "x"}, {"[info] ", "y"}, {"[info] ", "x"}, {"[info] ", "x"}},
         "[info] x\n[info] last line repeated 1 time\n[info] y\n[info] x\n"
         "[info] last line repeated 1 time\n"},
        {"empty lines too",
         {{"[info] ", ""}, {"[info] ", ""}},
         "[info] \n[info] last line repeated 1 time\n"},
    };
    for (const FoldCase& c : cases) {
        RepeatFolder folder;
        std::string out;
        for (const Line& line : c.lines) {
            // Time stands still at 0.0, so the once-a-second count cannot come out and the counts
            // come from run ends alone.
            folder.Add(line.prefix, line.text, out, 0.0);
        }
        folder.Flush(out);
        EXPECT_EQ(out, c.printed) << c.name;
    }
}

TEST(RepeatFolderTest, AFlushEndsTheRunOnceAndTheLineStartsAnother) {
    RepeatFolder folder;
    std::string out;
    folder.Add("[info] ", "tick", out, 0.0);
    folder.Add("[info] ", "tick", out, 0.0);
    EXPECT_EQ(out, "[info] tick\n") << "the repeat waits for the run's end";
    folder.Flush(out);
    folder.Flush(out);
    EXPECT_EQ(out, "[info] tick\n[info] last line repeated 1 time\n");
    out.clear();
    folder.Add("[info] ", "tick", out, 0.0);
    folder.Add("[info] ", "tick", out, 0.0);
    folder.Flush(out);
    EXPECT_EQ(out, "[info] tick\n[info] last line repeated 1 time\n") << "a new run";
}

TEST(RepeatFolderTest, ARunThatGoesOnIsCountedEverySecond) {
    // An error in every frame of a 60-frame second, for two and a half seconds.
    RepeatFolder folder;
    std::string out;
    // Frame 0 is printed. Frames 1 to 60 make the first count at 1.0 s, 61 to 120 the second at
    // 2.0 s, and 121 to 150 leave 30 waiting.
    for (int frame = 0; frame <= 150; ++frame) {
        folder.Add("[error] ", "Lua error in Update: boom", out, frame / 60.0);
    }
    EXPECT_EQ(out,
              "[error] Lua error in Update: boom\n"
              "[error] ... 60 more in the last second\n"
              "[error] ... 60 more in the last second\n")
        << "counted while it goes on, not only when it ends";
    folder.Add("[info] ", "next", out, 2.6);
    // The 7 skips the six letters of "second" and the line break, so the comparison starts just
    // after the last periodic count.
    EXPECT_EQ(out.substr(out.rfind("second\n") + 7),
              "[error] last line repeated 30 times\n[info] next\n")
        << "what the last second held is counted where the run ends";
}

TEST(RepeatFolderTest, AnErrorFoldedApartIsOneLineAndACountASecondWhateverComesBetween) {
    // An error in a per-frame callback, with other lines between its repeats.
    RepeatFolder folder;
    std::string out;
    // The text has two lines, but the count lines name only the first, so the whole text turns up
    // just once in the output.
    const std::string error = "Lua callback: boom\n[error]   stack traceback:";
    for (int frame = 0; frame < 150; ++frame) {
        const double now = frame / 60.0;
        folder.Add("[error] ", error, out, now, true);
        // The text alternates between frame 0 and frame 1, so no two info lines in a row are equal
        // and plain folding leaves them alone.
        folder.Add("[info] ", "frame " + std::to_string(frame % 2), out, now);
        if (frame == 30) {
            folder.Add("[error] ", "another error", out, now, true);
        }
    }
    folder.FlushAll(out);
    EXPECT_EQ(out.find(error), out.rfind(error)) << "printed once\n" << out;
    EXPECT_NE(out.find("[error] ... 60 more in the last second: Lua callback: boom\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("another error\n"), std::string::npos) << "a new error is printed";
    EXPECT_NE(out.find("[error] ... 30 more: Lua callback: boom\n"), std::string::npos)
        << "what was left is counted at the end\n"
        << out;
    // Counts all lines, errors included: the 150 info lines alone give 150 breaks, and the printed
    // errors lift the number above that.
    const size_t infoLines = std::count(out.begin(), out.end(), '\n');
    EXPECT_GT(infoLines, 150u) << "lines that are not errors are not folded apart";

    // Past a second without a repeat, the error is printed again.
    RepeatFolder later;
    std::string again;
    later.Add("[error] ", "x", again, 0.0, true);
    later.Add("[info] ", "y", again, 0.5);
    // 1.5 s have passed since the first x and nothing was folded meanwhile, so the line comes out
    // whole with no count before it.
    later.Add("[error] ", "x", again, 1.5, true);
    EXPECT_EQ(again, "[error] x\n[info] y\n[error] x\n");
}

}  // namespace
}  // namespace engine
