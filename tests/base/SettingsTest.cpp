/*
 * Feeds Settings good, broken and missing input and checks both the answers and what reaches the
 * log. A CapturedLog is created before the parse or load, so entries written by that call are
 * caught as well. The getters take a default, and the tests pass values the input does not hold,
 * which shows where an answer came from. Several tests also check that values from the file stay
 * out of the log.
 */
#include "base/Settings.h"

#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace luagame {
namespace {

constexpr const char* kSecret = "s3cr3t-v4lue";

// Looks through entries of every level, so a value that leaks in a mere warning is found too.
bool AnyEntryHolds(const engine::CapturedLog& log, const std::string& text) {
    for (const auto& entry : log.Entries()) {
        if (entry.text.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(SettingsTest, MissingFileIsLoggedAndGivesDefaults) {
    engine::CapturedLog log;
    const auto file = std::filesystem::path(LUAGAME_BINARY_DIR) / "no-such-settings.json";
    const Settings settings = Settings::Load(file);
    EXPECT_FALSE(settings.Loaded());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, file.string()));
    // This is the system's own wording for a missing file, so the log has to carry the cause
    // besides the path.
    EXPECT_TRUE(log.Contains("No such file or directory"));
    EXPECT_EQ(settings.GetString("service.host", "fallback"), "fallback");
    EXPECT_EQ(settings.GetInt("app.socket_port", 9), 9);
}

TEST(SettingsTest, BadJsonIsLocatedWithoutQuotingTheFile) {
    engine::CapturedLog log;
    const std::string text =
        std::string("{\n  \"service\": {\n    \"key\": \"") + kSecret + "\" oops\n  }\n}\n";
    const Settings settings = Settings::Parse(text, "broken.json");
    EXPECT_FALSE(settings.Loaded());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "broken.json is not valid JSON (line 3"));
    EXPECT_FALSE(AnyEntryHolds(log, kSecret));
    EXPECT_FALSE(AnyEntryHolds(log, "oops"));
    EXPECT_EQ(settings.GetString("service.key", "d"), "d");

    log.Clear();
    // Valid JSON, but the top level is an array, which has no keys to look up.
    EXPECT_FALSE(Settings::Parse("[1, 2]", "list.json").Loaded());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "list.json does not hold a JSON object"));
    EXPECT_FALSE(Settings::Parse("", "empty.json").Loaded());

    // A number too large for a double is an error of the file, not an exception.
    log.Clear();
    // A double ends near 1.8E308, so an exponent of 4129 cannot be held.
    EXPECT_FALSE(Settings::Parse(R"({"a": -1E4129})", "huge.json").Loaded());
    EXPECT_FALSE(AnyEntryHolds(log, "4129"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "huge.json is not valid JSON (a number out of range)"));
}

TEST(SettingsTest, TypedGettersByDottedKey) {
    engine::CapturedLog log;
    const Settings settings = Settings::Parse(R"({
        "a": {"b": {"c": "deep"}},
        "text": "t", "yes": true, "count": 3, "ratio": 0.5, "big": 3000000000, "neg": -4
    })",
                                              "s.json");
    ASSERT_TRUE(settings.Loaded());
    EXPECT_EQ(settings.GetString("a.b.c", ""), "deep");
    EXPECT_EQ(settings.GetString("text", ""), "t");
    EXPECT_TRUE(settings.GetBool("yes", false));
    EXPECT_EQ(settings.GetInt("count", 0), 3);
    EXPECT_EQ(settings.GetInt("neg", 0), -4);
    EXPECT_DOUBLE_EQ(settings.GetDouble("ratio", 0.0), 0.5);
    // A whole number may be read as a double; the reverse, 1.5 read as an int, is refused in the
    // next test.
    EXPECT_DOUBLE_EQ(settings.GetDouble("count", 0.0), 3.0);

    // Missing keys, including paths through a non-object, answer the default silently.
    EXPECT_EQ(settings.GetString("a.b.x", "d"), "d");
    // "text" holds a string, so the path cannot go on to "more".
    EXPECT_EQ(settings.GetString("text.more", "d"), "d");
    EXPECT_EQ(settings.GetInt("nothing", 7), 7);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(SettingsTest, MistypedValueAnswersTheDefaultAndNamesOnlyTheKey) {
    engine::CapturedLog log;
    // The raw string is closed and reopened around the secret, which becomes the value of "key".
    const Settings settings = Settings::Parse(
        std::string(R"({"key": ")") + kSecret + R"(", "n": 1.5, "big": 3000000000, "o": {}})",
        "s.json");
    EXPECT_EQ(settings.GetInt("key", 1), 1);
    EXPECT_FALSE(settings.GetBool("key", false));
    EXPECT_DOUBLE_EQ(settings.GetDouble("key", 2.0), 2.0);
    EXPECT_EQ(settings.GetInt("n", 5), 5);
    // 3000000000 is above 2147483647, the largest 32-bit int, so the default comes back rather
    // than a wrapped number.
    EXPECT_EQ(settings.GetInt("big", 6), 6);
    EXPECT_EQ(settings.GetString("o", "x"), "x");
    // Six mistyped reads above, one entry for each.
    EXPECT_EQ(log.Entries().size(), 6u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "settings: key in s.json is not"));
    EXPECT_FALSE(AnyEntryHolds(log, kSecret));
    EXPECT_FALSE(AnyEntryHolds(log, "3000000000"));
}

TEST(SettingsTest, EmptySettingsAnswerDefaults) {
    const Settings settings;
    EXPECT_FALSE(settings.Loaded());
    EXPECT_EQ(settings.GetString("service.host", "h"), "h");
    EXPECT_TRUE(settings.GetBool("content.update_mode", true));
    EXPECT_DOUBLE_EQ(settings.GetDouble("x", 1.25), 1.25);
}

}  // namespace
}  // namespace luagame
