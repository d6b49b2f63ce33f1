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

TEST(LogTest, PrintedFormIsOneLine) {
    EXPECT_EQ(Log::OneLine("a\nb\r\nc"), "a\\nb\\r\\nc");
    EXPECT_EQ(Log::OneLine(std::string_view("a\0b\0", 4)), "a\\0b\\0");
}

TEST(LogTest, DetachedSinkSeesNothingMore) {
    auto log = std::make_unique<CapturedLog>();
    Log::Info("kept");
    log.reset();
    CapturedLog other;
    Log::Info("later");
    EXPECT_EQ(other.Count("later"), 1u);
    EXPECT_EQ(other.Count("kept"), 0u);
}

}  // namespace
}  // namespace engine
