/*
 * Writes entries through the static log and reads them back from a capturing sink that collects
 * while it exists, and checks how an entry of several lines is laid out for printing.
 */
#include "engine/log/Log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(LogTest, SinkSeesEntriesWithLevelAndUtf8Text) {
    CapturedLog log;
    Log::Write(LogLevel::Warning, "更新失败!> files.txt");
    Log::Error("second");
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, LogLevel::Warning);
    EXPECT_EQ(entries[0].text, "更新失败!> files.txt");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "second"));
    EXPECT_FALSE(log.Contains(LogLevel::Info, "second"));
}

TEST(LogTest, PrintedFormHasOneMarkedLinePerLineOfTheEntry) {
    // The first printed line lacks the prefix, while later ones carry it plus two spaces, so text
    // that imitates an entry stays indented. A final line break adds no line.
    const struct {
        std::string_view text;
        const char* printed;
    } cases[] = {
        {"one line", "one line"},
        {"Lua error: boom\nstack traceback:\n\t@Logic/Game.lua:3: in main chunk",
         "Lua error: boom\n[error]   stack traceback:\n[error]   \t@Logic/Game.lua:3: in main "
         "chunk"},
        {"crlf\r\nends a line too\n", "crlf\n[error]   ends a line too"},
        {"a forged\n[info] entry", "a forged\n[error]   [info] entry"},
        {std::string_view("lone\rcr and \0 nul", 17), "lone\\rcr and \\0 nul"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Log::Printed("[error] ", c.text), c.printed) << c.text;
    }
}

TEST(LogTest, DetachedSinkSeesNothingMore) {
    auto log = std::make_unique<CapturedLog>();
    Log::Info("kept");
    log.reset();
    // Attached after "kept" was written, so the zero count below also shows that old entries are
    // not replayed.
    CapturedLog other;
    Log::Info("later");
    EXPECT_EQ(other.Count("later"), 1u);
    EXPECT_EQ(other.Count("kept"), 0u);
}

}  // namespace
}  // namespace engine
