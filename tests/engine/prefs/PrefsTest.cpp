/*
 * Checks a typed key-value store backed by an SQLite file, mainly by writing through one store and
 * reading back through another opened on the same path, so that values held in memory cannot hide
 * a save that never happened. The later tests put the file itself in trouble: a path that cannot
 * be opened, damaged contents, a lock held elsewhere, or a cap on file size. They then compare the
 * log, the values still readable and the bytes on disk. Small helpers reach the disk or SQLite
 * directly, without going through the store under test.
 */
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "engine/log/Log.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace engine {
namespace {

using testsupport::TempDir;

class PrefsTest : public ::testing::Test {
protected:
    TempDir dir_;
    // Built from dir_, which therefore has to stay declared above it: members are initialised in
    // declaration order.
    std::string path_ = dir_.File("prefs.db");
};

TEST_F(PrefsTest, EachTypeRoundTripsAndSurvivesReopen) {
    const std::vector<std::pair<std::string, int32_t>> ints = {
        {"zero", 0}, {"minus", -1}, {"min", INT32_MIN}, {"max", INT32_MAX}};
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f}, {"big", -3.5e10f}, {"tiny", 1e-30f}};
    // The explicit length 3 keeps "a\0b" whole, where the literal alone would stop at the NUL and
    // give "a". The empty string has to stay distinct from an absent key, and 20000 characters do
    // not fit in one SQLite page of the default 4096 bytes.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"empty", ""},
        {"utf8", "更新失败!"},
        {"nul", std::string("a\0b", 3)},
        {"long", std::string(20000, 'x')}};
    // Runs against the writing store first and the reopened one later, which tells a fault in
    // memory from a fault on disk. The defaults 42 and "default" are not among the stored values,
    // so an absent key cannot pass as a match.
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
        check(prefs);
    }
    Prefs reopened(path_);
    check(reopened);
}

// SQLite turns a NaN bound as a double into NULL, so NaN is not an ordinary float to store. The
// integer written after it shows that saving went on, and isnan is needed because NaN never
// compares equal, even to itself.
TEST_F(PrefsTest, NanFloatIsStoredAndTheStoreStaysPersistent) {
    {
        Prefs prefs(path_);
        prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        prefs.SetInt("after", 5);
        EXPECT_TRUE(prefs.IsPersistent());
    }
    Prefs reopened(path_);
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
        // SIGKILL cannot be caught, so no destructor or exit handler gets to save anything. What
        // the parent reads below must have reached the file by the time each call returned.
        kill(getpid(), SIGKILL);
        // Reached only if the kill fails; the parent then sees a normal exit and WIFSIGNALED stops
        // the test.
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
        prefs.SetString("retyped", "now text");
    }
    // Getters do not convert between types: the string "7" is not parsed as 7, and the float 2.0
    // is not read as the integer 2. Setting "retyped" as text replaces its integer, so GetInt
    // answers the default 9 and not the old 1.
    Prefs prefs(path_);
    EXPECT_EQ(prefs.GetFloat("n", 7.5f), 7.5f);
    EXPECT_EQ(prefs.GetString("n", "d"), "d");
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
        prefs.DeleteKey("never there");
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_TRUE(prefs.HasKey("b"));
    }
    {
        Prefs prefs(path_);
        EXPECT_FALSE(prefs.HasKey("a"));
        EXPECT_EQ(prefs.GetInt("b"), 2);
        // The write after the clearing has to survive it, so the file must see both in the order
        // they were made.
        prefs.DeleteAll();
        EXPECT_FALSE(prefs.HasKey("b"));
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
        // Pasted into a statement as it stands, this key would turn the condition into one that
        // matches all rows. The other keys still being there below shows it was compared as one
        // plain value.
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
    // The target of the assignment already has a file of its own open, and must let go of it:
    // "assigned" is expected in prefs.db, not in other.db.
    assigned = std::move(moved);
    assigned.SetInt("assigned", 3);
    // Opened while the writing store is still alive, so the values must be visible to a second
    // connection without waiting for a close.
    Prefs reopened(path_);
    EXPECT_EQ(reopened.GetInt("before"), 1);
    EXPECT_EQ(reopened.GetInt("after"), 2);
    EXPECT_EQ(reopened.GetInt("assigned"), 3);
}

TEST_F(PrefsTest, UnopenableFileLogsAndKeepsWorkingInMemory) {
    std::filesystem::create_directories(dir_.File("a-folder"));
    const std::vector<std::string> paths = {dir_.File("no/such/folder/prefs.db"),
                                            dir_.File("a-folder")};
    for (const auto& path : paths) {
        // Set up before the store, because the failure to open is logged during construction.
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
    // A folder in the way is left where it is, unlike a damaged file, which is moved aside.
    EXPECT_TRUE(std::filesystem::is_directory(dir_.File("a-folder")));
}

// A file that cannot be opened reads as an empty string, since the iterator over a failed stream
// equals the end iterator at once.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A failed ASSERT returns from the function it stands in, so this helper has to return void, and
// the calling test still carries on after it.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// The files beside `path` named as its damaged copies.
std::vector<std::filesystem::path> DamagedBeside(const std::string& path) {
    std::vector<std::filesystem::path> found;
    const std::string prefix = std::filesystem::path(path).filename().string() + ".damaged-";
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        const std::string name = entry.path().filename().string();
        // A write-ahead log kept with a damaged copy belongs to that copy and is not counted as
        // another one.
        if (name.starts_with(prefix) && !name.ends_with("-wal")) {
            found.push_back(entry.path());
        }
    }
    // Directory iteration has no set order; sorting lets two listings be compared directly.
    std::sort(found.begin(), found.end());
    return found;
}

// Runs SQL on a file through a connection of its own.
void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied, then freed, and the connection closed, all before the assertion,
    // because a failed ASSERT returns at once and would skip the cleanup.
    std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why;
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideOnceAndAFreshStoreStarts) {
    // A real store of many pages, cut in half.
    std::string cut;
    {
        TempDir scratch;
        const std::string whole = scratch.File("whole.db");
        {
            Prefs prefs(whole);
            for (int i = 0; i < 200; ++i) {
                prefs.SetString("key" + std::to_string(i), std::string(1000, 'a' + i % 26));
            }
        }
        // Read only after the store's scope has ended, so the file is complete before it is cut.
        // The 200 values of 1000 characters make it well over the 100000 bytes required, and half
        // of it still holds a sound beginning with pages lost from the end.
        cut = FileBytes(whole);
        ASSERT_GT(cut.size(), 100000u);
        cut.resize(cut.size() / 2);
    }
    struct Case {
        const char* name;
        std::string bytes;  // the file as found; empty: made by `sql`
        std::string sql;
    };
    // The header case is the 16-byte SQLite signature, its final NUL included, plus 84 bytes of
    // 0xff: 100 bytes, the size of a database header. The two foreign cases are valid databases
    // that do not have this store's layout, and they are set aside just like unreadable ones.
    const std::vector<Case> cases = {
        {"cut", cut, ""},
        {"garbage", std::string(4096, 'G'), ""},
        {"header only", std::string("SQLite format 3\0", 16) + std::string(84, '\xff'), ""},
        {"foreign schema", "",
         "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('a', x'00')"},
        {"foreign tables", "", "CREATE TABLE scores (who TEXT, points INTEGER)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string path = folder.File("prefs.sqlite");
        if (c.sql.empty()) {
            WriteBytes(path, c.bytes);
        } else {
            RunSql(path, c.sql);
        }
        // Taken from the disk rather than from the case, since the SQL cases have no bytes until
        // SQLite has written them.
        const std::string found = FileBytes(path);
        {
            CapturedLog log;
            Prefs prefs(path);
            EXPECT_TRUE(prefs.IsPersistent());
            EXPECT_EQ(log.Count("moved it aside to " + path + ".damaged-"), 1u);
            EXPECT_FALSE(prefs.HasKey("key1"));
            prefs.SetInt("after", 7);
        }
        auto damaged = DamagedBeside(path);
        ASSERT_EQ(damaged.size(), 1u);
        EXPECT_EQ(FileBytes(damaged[0]), found) << "the damaged file is kept as it was";
        {
            // The next start is a normal one.
            CapturedLog log;
            Prefs prefs(path);
            EXPECT_TRUE(prefs.IsPersistent());
            EXPECT_EQ(prefs.GetInt("after"), 7);
            EXPECT_FALSE(log.Contains(LogLevel::Error, "Prefs"));
        }
        // The same list as before means the second start moved nothing aside.
        EXPECT_EQ(DamagedBeside(path), damaged);
    }
}

TEST_F(PrefsTest, AnEarlierDamagedFileIsNeverOverwritten) {
    // Damaged twice within the same second: both copies are kept, under two names.
    WriteBytes(path_, std::string(4096, '1'));
    { Prefs first(path_); }
    // Truncates the fresh store that the first opening left behind, so the next opening finds
    // damage again.
    WriteBytes(path_, std::string(4096, '2'));
    { Prefs second(path_); }
    auto damaged = DamagedBeside(path_);
    ASSERT_EQ(damaged.size(), 2u);
    std::set<std::string> kept = {FileBytes(damaged[0]), FileBytes(damaged[1])};
    EXPECT_EQ(kept, (std::set<std::string>{std::string(4096, '1'), std::string(4096, '2')}));
}

TEST_F(PrefsTest, ALockHeldByAnotherConnectionDelaysSavingUntilItIsFree) {
    Prefs prefs(path_);
    prefs.SetInt("saved", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, without changing anything, so the store's own writes
    // are refused while this transaction stays open.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    CapturedLog log;
    // Held past the first write's wait: every change from here on is kept, in order.
    prefs.SetInt("level", 8);
    prefs.SetString("name", "英雄");
    prefs.DeleteKey("level");
    prefs.SetInt("level", 9);
    prefs.SetFloat("volume", 0.5f);
    prefs.DeleteKey("saved");
    EXPECT_TRUE(prefs.IsPersistent());
    // Changes to one key are not merged: "level" alone accounts for three of the six (8, deleted,
    // 9). Replaying them in order is what leaves 9 in the file, while the delay is logged just
    // once.
    EXPECT_EQ(prefs.PendingChanges(), 6u);
    EXPECT_EQ(log.Count("saving is delayed"), 1u);
    EXPECT_FALSE(prefs.RetryPending()) << "still locked";
    EXPECT_EQ(prefs.GetInt("level"), 9);

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(prefs.RetryPending());
    EXPECT_EQ(prefs.PendingChanges(), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "saving caught up, 6 delayed changes written"));
    prefs.SetInt("later", 3);
    Prefs reopened(dir_.File("prefs.db"));
    EXPECT_EQ(reopened.GetInt("level"), 9);
    EXPECT_EQ(reopened.GetString("name"), "英雄");
    EXPECT_EQ(reopened.GetFloat("volume"), 0.5f);
    EXPECT_FALSE(reopened.HasKey("saved"));
    EXPECT_EQ(reopened.GetInt("later"), 3);
}

TEST_F(PrefsTest, KeptChangesAreWrittenAtTheEndOnceTheLockIsFree) {
    // Held by another process, which lets go when told (or when this side's end of the
    // pipe closes, so a failed check never leaves it waiting); the store's end waits for it.
    int tell[2];
    // The child reports here that it holds the lock; the other pipe carries the parent's word to
    // let go.
    int locked[2];
    ASSERT_EQ(pipe(tell), 0);
    ASSERT_EQ(pipe(locked), 0);
    { Prefs create(path_); }
    // The store that created the file is already closed, so the child inherits no open SQLite
    // connection, which must not be carried across a fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // While the child kept its own copy of this writing end, its read would never see the pipe
        // close, and it would wait on after the parent had given up.
        close(tell[1]);
        close(locked[0]);
        sqlite3* db = nullptr;
        char byte = 0;
        bool ok = sqlite3_open(path_.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        // Announced only once the lock is held. The read then blocks until the parent sends a
        // byte, or returns 0 when the pipe closes, which makes the exit code 1.
        ok = ok && write(locked[1], "L", 1) == 1 && read(tell[0], &byte, 1) == 1;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        _exit(ok ? 0 : 1);
    }
    close(tell[0]);
    // With this copy closed, the read below ends with 0 if the child dies early, and the test
    // fails instead of hanging.
    close(locked[1]);
    struct Holder {
        int tell;
        pid_t pid;
        int status = -1;
        // Closing the pipe ends the child's read, and waitpid then collects its status. Setting
        // tell to -1 makes a second call do nothing, so the destructor can follow an explicit
        // release.
        void Release() {
            if (tell >= 0) {
                close(tell);
                tell = -1;
                waitpid(pid, &status, 0);
            }
        }
        ~Holder() { Release(); }
    } holder{tell[1], child};
    char byte = 0;
    ASSERT_EQ(read(locked[0], &byte, 1), 1);
    close(locked[0]);
    {
        Prefs prefs(path_);
        prefs.SetInt("level", 12);
        prefs.SetString("last", "kept");
        ASSERT_EQ(prefs.PendingChanges(), 2u);
        ASSERT_EQ(write(holder.tell, "G", 1), 1);
        // The child rolls back some time after the byte arrives, so Flush may still meet the lock
        // and has to keep trying within its 60 seconds.
        EXPECT_TRUE(prefs.Flush(std::chrono::seconds(60)));
    }
    holder.Release();
    EXPECT_TRUE(WIFEXITED(holder.status) && WEXITSTATUS(holder.status) == 0);
    Prefs reopened(path_);
    EXPECT_EQ(reopened.GetInt("level"), 12);
    EXPECT_EQ(reopened.GetString("last"), "kept");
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
            // The limit lives only in this inner scope, so just the one write of 10000 characters
            // runs under it.
            testsupport::FileSizeLimit limit(largest);
            prefs.SetString("lost", std::string(10000, 'z'));
        }
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Prefs " + path_ + ": write failed"));
        EXPECT_FALSE(prefs.IsPersistent());
        EXPECT_EQ(prefs.GetString("lost"), std::string(10000, 'z'));
        // Written after the limit is gone, yet absent from the reopened file: a failed write ends
        // saving for this store, whereas a lock only delays it.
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
