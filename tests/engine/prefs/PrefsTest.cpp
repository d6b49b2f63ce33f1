/*
 * Checks a store of typed values that answers from memory and writes each change to a file. Most
 * tests set values through one Prefs, then open another on the same path, because only the second
 * shows what reached the file. Changes must be in the file when the setter returns, so a killed
 * process loses none of them. When the file cannot be opened or written, the store logs an error,
 * reports that it is not persistent and carries on in memory.
 */
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <limits>
#include <filesystem>
#include <fstream>

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

using testsupport::TempDir;

class PrefsTest : public ::testing::Test {
protected:
    // Must come before path_, whose initializer uses it. Each test gets its own folder, so no
    // values carry over.
    TempDir dir_;
    std::string path_ = dir_.File("prefs.db");
};

TEST_F(PrefsTest, EachTypeRoundTripsAndSurvivesReopen) {
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"zero", 0}, {"minus", -1}, {"min", INT32_MIN}, {"max", INT32_MAX}};
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f}, {"big", -3.5e10f}, {"tiny", 1e-30f}};
    // The explicit length 3 keeps the zero byte in the middle; without it the string would end
    // after "a".
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""},
        {"utf8", "更新失败!"},
        {"nul", std::string("a\0b", 3)},
        {"long", std::string(20000, 'x')}};
    // The defaults 42, 42.0f and "default" are not among the stored values, so a lost key cannot
    // pass for a found one.
    auto check = [&](const Prefs& prefs) {
        for (const auto& [key, value] : ints) {
            EXPECT_EQ(prefs.GetInt(key, 42), value) << key;
        }
        for (const auto& [key, value] : floats) {
            EXPECT_EQ(prefs.GetFloat(key, 42.0f), value) << key;
        }
        for (const auto& [key, value] : strings) {
            EXPECT_EQ(prefs.GetString(key, "default"), value) << key;
        }
    };
    {
        Prefs prefs(path_);
        ASSERT_TRUE(prefs.IsPersistent());
        for (const auto& [key, value] : ints) {
            prefs.SetInt(key, value);
        }
        for (const auto& [key, value] : floats) {
            prefs.SetFloat(key, value);
        }
        for (const auto& [key, value] : strings) {
            prefs.SetString(key, value);
        }
        // Checked once on the live store and again after the block has closed it, to tell a setter
        // that fails from a value that is not written.
        check(prefs);
    }
    Prefs reopened(path_);
    check(reopened);
}

TEST_F(PrefsTest, NanFloatIsStoredAndTheStoreStaysPersistent) {
    {
        Prefs prefs(path_);
        prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        // Written after the NaN to show that storing it did not stop later writes.
        prefs.SetInt("after", 5);
        EXPECT_TRUE(prefs.IsPersistent());
    }
    Prefs reopened(path_);
    // NaN is unequal to itself, so a comparison with EXPECT_EQ could not succeed.
    EXPECT_TRUE(std::isnan(reopened.GetFloat("nan", 1.0f)));
    EXPECT_EQ(reopened.GetInt("after", 0), 5);
}

TEST_F(PrefsTest, WritesSurviveAProcessKilledRightAfter) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Prefs prefs(path_);
        prefs.SetInt("level", 8);
        prefs.SetString("name", "英雄");
        prefs.DeleteKey("level");
        prefs.SetFloat("volume", 0.25f);
        // SIGKILL cannot be caught, so no destructor runs and no buffer is flushed; what the
        // parent finds was written by the calls above.
        kill(getpid(), SIGKILL);
        // Reached only if the kill fails. It keeps the child from going on to run the rest of the
        // tests, and the parent then notices the normal exit.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    Prefs prefs(path_);
    EXPECT_FALSE(prefs.HasKey("level"));
    EXPECT_EQ(prefs.GetString("name"), "英雄");
    EXPECT_EQ(prefs.GetFloat("volume"), 0.25f);
}

TEST_F(PrefsTest, MissingKeyOrOtherTypeAnswersTheDefault) {
    {
        Prefs prefs(path_);
        EXPECT_EQ(prefs.GetInt("missing", 5), 5);
        EXPECT_EQ(prefs.GetInt("missing"), 0);
        EXPECT_EQ(prefs.GetFloat("missing"), 0.0f);
        EXPECT_EQ(prefs.GetString("missing"), "");
        prefs.SetInt("n", 3);
        prefs.SetString("s", "7");
        prefs.SetFloat("f", 2.0f);
        prefs.SetInt("retyped", 1);
        // A key holds one value of one type: the text replaces the number, and GetInt below gets
        // its default 9 instead of the old 1.
        prefs.SetString("retyped", "now text");
    }
    Prefs prefs(path_);
    EXPECT_EQ(prefs.GetFloat("n", 7.5f), 7.5f);
    EXPECT_EQ(prefs.GetString("n", "d"), "d");
    // Types are not converted: the text "7" is not read as 7.
    EXPECT_EQ(prefs.GetInt("s", -2), -2);
    EXPECT_EQ(prefs.GetInt("f", -3), -3);
    EXPECT_EQ(prefs.GetInt("retyped", 9), 9);
    EXPECT_EQ(prefs.GetString("retyped"), "now text");
    EXPECT_TRUE(prefs.HasKey("retyped"));
}

TEST_F(PrefsTest, DeletesAreStoredToo) {
    {
        Prefs prefs(path_);
        prefs.SetInt("a", 1);
        prefs.SetInt("b", 2);
        prefs.DeleteKey("a");
        // Deleting a key that does not exist must do nothing.
        prefs.DeleteKey("never there");
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_TRUE(prefs.HasKey("b"));
    }
    {
        Prefs prefs(path_);
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_EQ(prefs.GetInt("b"), 2);
        prefs.DeleteAll();
        EXPECT_FALSE(prefs.HasKey("b"));
        // Shows that the store still takes and saves values after being emptied.
        prefs.SetString("after", "x");
    }
    Prefs prefs(path_);
    EXPECT_FALSE(prefs.HasKey("b"));
    EXPECT_EQ(prefs.GetString("after"), "x");
}

TEST_F(PrefsTest, QuotesAndSqlInKeysAndValuesAreJustText) {
    const std::vector<std::string> texts = {"'); DROP TABLE prefs; --", "a'b\"c", "?1 %_ \\",
                                            "x' OR '1'='1", "key\nwith newline"};
    {
        Prefs prefs(path_);
        prefs.SetInt("plain", 11);
        for (const auto& text : texts) {
            prefs.SetString(text, text + " value");
        }
        // If this key were pasted into a statement, its OR '1'='1' would match every row and take
        // the other keys along. Only this one may go.
        prefs.DeleteKey("x' OR '1'='1");
    }
    Prefs prefs(path_);
    EXPECT_EQ(prefs.GetInt("plain"), 11);
    for (const auto& text : texts) {
        if (text == "x' OR '1'='1") {
            EXPECT_FALSE(prefs.HasKey(text));
        } else {
            EXPECT_EQ(prefs.GetString(text), text + " value") << text;
        }
    }
}

TEST_F(PrefsTest, MovedStoreKeepsWritingTheFile) {
    Prefs first(path_);
    first.SetInt("before", 1);
    Prefs moved(std::move(first));
    moved.SetInt("after", 2);
    Prefs assigned(dir_.File("other.db"));
    // The target already had other.db open; from here on it must write to the file of the store it
    // took over.
    assigned = std::move(moved);
    assigned.SetInt("assigned", 3);
    // Opened while `assigned` is still alive, so its writes must be visible without closing it
    // first.
    Prefs reopened(path_);
    EXPECT_EQ(reopened.GetInt("before"), 1);
    EXPECT_EQ(reopened.GetInt("after"), 2);
    EXPECT_EQ(reopened.GetInt("assigned"), 3);
}

TEST_F(PrefsTest, UnopenableFileLogsAndKeepsWorkingInMemory) {
    std::filesystem::create_directories(dir_.File("a-folder"));
    {
        std::ofstream garbage(dir_.File("garbage.db"), std::ios::binary);
        garbage << std::string(4096, 'G');
    }
    // Three ways to fail: the parent folder is missing, the path is a folder, and the file exists
    // but holds no store.
    const std::vector<std::string> paths = {dir_.File("no/such/folder/prefs.db"),
                                            dir_.File("a-folder"), dir_.File("garbage.db")};
    for (const auto& path : paths) {
        // Installed before the store is made, because opening already logs the error.
        CapturedLog log;
        Prefs prefs(path);
        EXPECT_FALSE(prefs.IsPersistent()) << path;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Prefs " + path)) << path;
        prefs.SetInt("k", 4);
        prefs.SetString("s", "v");
        EXPECT_EQ(prefs.GetInt("k"), 4);
        EXPECT_EQ(prefs.GetString("s"), "v");
        prefs.DeleteKey("k");
        EXPECT_FALSE(prefs.HasKey("k"));
    }
    // The unreadable file keeps its size: it is neither emptied nor replaced by a new store.
    EXPECT_EQ(std::filesystem::file_size(dir_.File("garbage.db")), 4096u);
}

TEST_F(PrefsTest, FailedWriteLogsAndKeepsTheValueInMemory) {
    {
        Prefs prefs(path_);
        prefs.SetInt("saved", 1);
        CapturedLog log;
        {
            // Nothing may grow past what is already on disk, as on a full disk.
            uintmax_t largest = 0;
            for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
                largest = std::max(largest, entry.file_size());
            }
            // Set to the largest file present, so the 10000 characters do not fit. The limit ends
            // with the block, before the checks.
            testsupport::FileSizeLimit limit(largest);
            prefs.SetString("lost", std::string(10000, 'z'));
        }
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Prefs " + path_ + ": write failed"));
        EXPECT_FALSE(prefs.IsPersistent());
        EXPECT_EQ(prefs.GetString("lost"), std::string(10000, 'z'));
        // The limit is gone by now, yet this value must stay out of the file too: one failed write
        // ends persistence for this instance, as the reopened store confirms.
        prefs.SetInt("memory only", 2);
        EXPECT_EQ(prefs.GetInt("memory only"), 2);
    }
    Prefs reopened(path_);
    EXPECT_EQ(reopened.GetInt("saved"), 1);
    EXPECT_FALSE(reopened.HasKey("lost"));
    EXPECT_FALSE(reopened.HasKey("memory only"));
}

}  // namespace
}  // namespace engine
