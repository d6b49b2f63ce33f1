/*
 * Keeps preferences in a map that answers all reads, and writes each change through to one SQLite
 * table. Opening checks the file, sets up the table, prepares the statements and loads the rows; a
 * file found damaged is moved aside and a fresh one tried once. A change that meets another
 * connection's lock is queued, and later changes line up behind it so that the order holds. Other
 * write errors close the connection, and the session goes on in memory alone.
 */
#include "engine/prefs/Prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "engine/log/Log.h"

namespace engine {
namespace {

// The stored kind of each row; the value column keeps SQLite's own type for it.
enum class Kind : int { Int = 0, Float = 1, String = 2 };

// Runs at every open, hence IF NOT EXISTS. The value column has no declared type, so SQLite stores
// what is bound without converting it: a float of 1.0 stays a REAL, which Load checks for. With
// synchronous=FULL a commit is synced to disk before it returns.
constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value NOT NULL"
    ") WITHOUT ROWID;";

std::string Message(sqlite3* db) {
    // SQLite hands back no connection at all only when it could not allocate one.
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// Another connection holds the lock: the change can be written later.
bool IsLocked(int rc) {
    // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff = 5, SQLITE_BUSY.
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The file is not a database, or not a whole one.
bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// "20270103T174501Z": sorts by time and is valid in any file name.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// 0, or the errno; never replaces an existing file.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // These two mean that the file system or the kernel does not know the flag. Other errors,
    // EEXIST among them, go back to the caller, which picks another name on EEXIST.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
#endif
    // Without the flag: a hard link fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    ::unlink(from.c_str());
    return 0;
}

}  // namespace

// close_v2 waits for unfinalized statements, so a move assignment may drop the old
// connection before its statements.
void Prefs::DbClose::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void Prefs::StmtFinalize::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

Prefs::Prefs(std::string path) : path_(std::move(path)) {
    std::string why;
    OpenResult result = Open(why);
    // Only damage moves the file. One that cannot be opened or is locked stays where it is, and
    // the store works in memory.
    if (result == OpenResult::Damaged && MoveAside(why)) {
        result = Open(why);
        if (result == OpenResult::Damaged) {
            result = OpenResult::Failed;  // a fresh file should never look damaged
        }
    }
    if (result != OpenResult::Ok) {
        // What could be read stays for the session.
        FallBackToMemory(why);
    }
}

Prefs::~Prefs() {
    // Queued changes get one last try, which may wait for the lock as long as kLockWait.
    if (db_ && !pending_.empty()) {
        Flush(kLockWait);
    }
}

// The store moved from is left without a connection, so its destructor writes nothing.
Prefs::Prefs(Prefs&&) noexcept = default;

Prefs& Prefs::operator=(Prefs&& other) noexcept {
    if (this != &other) {
        // The store given up writes what it kept first.
        if (db_ && !pending_.empty()) {
            Flush(kLockWait);
        }
        path_ = std::move(other.path_);
        values_ = std::move(other.values_);
        pending_ = std::move(other.pending_);
        delaying_ = other.delaying_;
        // Replacing the statements finalizes the old ones, which belong to the old connection;
        // that one is closed by the last assignment.
        upsert_ = std::move(other.upsert_);
        delete_ = std::move(other.delete_);
        delete_all_ = std::move(other.delete_all_);
        db_ = std::move(other.db_);
    }
    return *this;
}

// Statements go before their connection. An empty db_ is also the mark of memory-only mode that
// Write and TryWritePending test.
void Prefs::CloseDb() {
    upsert_.reset();
    delete_.reset();
    delete_all_.reset();
    db_.reset();
}

Prefs::OpenResult Prefs::Open(std::string& why) {
    // Open also runs a second time after MoveAside, so it starts from nothing.
    CloseDb();
    values_.clear();
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Taken over before the result is looked at: SQLite usually returns a handle on failure too,
    // which carries the message and has to be closed.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        why = "cannot open: " + Message(db_.get());
        return OpenResult::Failed;
    }
    // Set before the first query, so the checks and the setup also wait for a lock instead of
    // failing at once.
    sqlite3_busy_timeout(db_.get(), static_cast<int>(kLockWait.count()));
    // Checked before anything is written, so a file that is not ours is left as it was.
    if (OpenResult checked = CheckSchema(why); checked != OpenResult::Ok) {
        return checked;
    }
    char* error = nullptr;
    rc = sqlite3_exec(db_.get(), kSchema, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The text is copied into the string before SQLite's buffer is freed below.
        why = "cannot set up the store: " + std::string(error ? error : Message(db_.get()));
        sqlite3_free(error);
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }
    auto prepare = [this](const char* sql, Stmt& out) {
        sqlite3_stmt* stmt = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and reused for a long
        // time.
        int prc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        out.reset(stmt);
        return prc == SQLITE_OK;
    };
    if (!prepare("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", upsert_) ||
        !prepare("DELETE FROM prefs WHERE key = ?1", delete_) ||
        !prepare("DELETE FROM prefs", delete_all_)) {
        why = "cannot prepare statements: " + Message(db_.get());
        return OpenResult::Failed;
    }
    return Load(why);
}

// Ours is an empty file or one with the one table "prefs" of the columns key, kind, value,
// and nothing broken in it (a cut file often reads until a missing page is reached).
Prefs::OpenResult Prefs::CheckSchema(std::string& why) {
    std::vector<std::string> found;
    // Appends the first column of each row to found, so found is cleared between queries. The
    // normal end of the rows is reported as SQLITE_OK, which lets the stages below be chained on
    // rc.
    auto collect = [&](const char* sql) -> int {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr);
        Stmt stmt(raw);
        if (rc != SQLITE_OK) {
            return rc;
        }
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
            found.emplace_back(text ? text : "");
        }
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    int rc = collect("PRAGMA quick_check");
    // A sound database answers with the single row "ok"; otherwise the rows describe problems, and
    // the first is reported. A file that is no database at all fails the query instead and is
    // judged by its result code at the end.
    if (rc == SQLITE_OK && (found.size() != 1 || found[0] != "ok")) {
        why = "the file is damaged: " + (found.empty() ? std::string("no check result") : found[0]);
        return OpenResult::Damaged;
    }
    found.clear();
    if (rc == SQLITE_OK) {
        rc = collect("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')");
    }
    // An empty file passes the check and has no tables; the setup that follows creates the table
    // in it.
    const bool fresh = rc == SQLITE_OK && found.empty();
    // A sound database with other tables or views counts as damaged too, so it is moved aside and
    // not written to.
    if (rc == SQLITE_OK && !fresh && found != std::vector<std::string>{"prefs"}) {
        std::string names;
        for (const auto& name : found) {
            names += (names.empty() ? "" : ", ") + name;
        }
        why = "the file holds other tables (" + names + "), not a preferences store";
        return OpenResult::Damaged;
    }
    found.clear();
    if (rc == SQLITE_OK && !fresh) {
        rc = collect("SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
    }
    if (rc == SQLITE_OK && !fresh && found != std::vector<std::string>{"key", "kind", "value"}) {
        why = "the table prefs has other columns than key, kind, value";
        return OpenResult::Damaged;
    }
    if (rc != SQLITE_OK) {
        why = "cannot check the store: " + Message(db_.get());
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }
    return OpenResult::Ok;
}

// Rows go straight into the map. After an error the ones already read stay there, and they serve
// the session if the store falls back to memory.
Prefs::OpenResult Prefs::Load(std::string& why) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), "SELECT key, kind, value FROM prefs", -1, &raw, nullptr);
    Stmt select(raw);
    if (rc != SQLITE_OK) {
        why = "cannot read: " + Message(db_.get());
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* key_text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        // The length comes from SQLite rather than from a terminator, so a key with a zero byte
        // inside is read whole.
        std::string key(key_text ? key_text : "", sqlite3_column_bytes(raw, 0));
        auto kind = static_cast<Kind>(sqlite3_column_int(raw, 1));
        int type = sqlite3_column_type(raw, 2);
        // Kind and storage type have to agree. A row that fits no case is skipped with a warning
        // and stays in the table.
        if (kind == Kind::Int && type == SQLITE_INTEGER) {
            values_[key] = static_cast<int32_t>(sqlite3_column_int(raw, 2));
        } else if (kind == Kind::Float && type == SQLITE_FLOAT) {
            values_[key] = static_cast<float>(sqlite3_column_double(raw, 2));
        } else if (kind == Kind::Float && type == SQLITE_TEXT) {
            values_[key] = std::numeric_limits<float>::quiet_NaN();  // stored as "nan"
        } else if (kind == Kind::String && type == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 2));
            values_[key] = std::string(text ? text : "", sqlite3_column_bytes(raw, 2));
        } else {
            Log::Warning("Prefs " + path_ + ": ignoring key \"" + key +
                         "\" with an unknown stored type");
        }
    }
    if (rc != SQLITE_DONE) {
        why = "cannot read: " + Message(db_.get());
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }
    return OpenResult::Ok;
}

// The damaged file and its journals go aside under one free name, so an earlier damaged
// file is never overwritten; the shared-memory index is only a cache and is removed.
bool Prefs::MoveAside(const std::string& why) {
    // The connection must let go of the file and its journals before they are renamed.
    CloseDb();
    const std::string stamp = UtcStamp();
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path_;
        aside.append(".damaged-").append(stamp);
        // The stamp counts whole seconds, so a second damaged file within the same second gets
        // "-2" after it.
        if (n > 1) {
            aside.append("-").append(std::to_string(n));
        }
        // Tries the rename instead of testing first whether the name is free, so no other process
        // can take the name in between.
        int rc = RenameNoReplace(path_, aside);
        if (rc == 0) {
            break;
        }
        // Only a taken name is worth another number, and 1000 attempts are the limit. The store
        // then stays in place and the caller falls back to memory.
        if (rc != EEXIST || n >= 1000) {
            Log::Error("Prefs " + path_ + ": " + why + "; cannot move it aside to " + aside + ": " +
                       std::strerror(rc));
            return false;
        }
    }
    // The journals take the same new base name, since SQLite finds them by the database's name
    // plus the suffix.
    for (const char* suffix : {"-wal", "-journal"}) {
        std::error_code ec;
        if (std::filesystem::exists(path_ + suffix, ec)) {
            if (RenameNoReplace(path_ + suffix, aside + suffix) != 0) {
                // Left in place it would be replayed into the fresh store.
                std::filesystem::remove(path_ + suffix, ec);
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove(path_ + "-shm", ec);
    Log::Error("Prefs " + path_ + ": " + why + "; moved it aside to " + aside +
               " and started a fresh store");
    return true;
}

// Needs an open connection and returns SQLITE_DONE on success, not SQLITE_OK. Text is bound as
// SQLITE_STATIC, which SQLite does not copy, so the change must stay alive and unaltered until the
// bindings are cleared at the end.
int Prefs::Apply(const Change& change) {
    sqlite3_stmt* stmt = nullptr;
    const std::string& key = change.key;
    switch (change.op) {
        case Change::Op::DeleteAll:
            stmt = delete_all_.get();
            break;
        case Change::Op::Delete:
            stmt = delete_.get();
            sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            break;
        case Change::Op::Set: {
            stmt = upsert_.get();
            const Value& value = change.value;
            sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (const auto* i = std::get_if<int32_t>(&value)) {
                sqlite3_bind_int(stmt, 2, static_cast<int>(Kind::Int));
                sqlite3_bind_int(stmt, 3, *i);
            } else if (const auto* f = std::get_if<float>(&value)) {
                sqlite3_bind_int(stmt, 2, static_cast<int>(Kind::Float));
                // SQLite turns a NaN double into NULL, which the column refuses: keep it as
                // text.
                if (std::isnan(*f)) {
                    sqlite3_bind_text(stmt, 3, "nan", 3, SQLITE_STATIC);
                } else {
                    sqlite3_bind_double(stmt, 3, *f);
                }
            } else {
                const auto& text = std::get<std::string>(value);
                sqlite3_bind_int(stmt, 2, static_cast<int>(Kind::String));
                sqlite3_bind_text(stmt, 3, text.data(), static_cast<int>(text.size()),
                                  SQLITE_STATIC);
            }
            break;
        }
    }
    int rc = sqlite3_step(stmt);
    // Reset on failure too: it makes the statement ready for its next use and ends its hold on the
    // database. The result is taken from the step above.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
}

void Prefs::Write(Change change) {
    if (!db_) {
        return;
    }
    if (!pending_.empty()) {
        // Behind earlier kept changes: keeps the order, and never waits again in a frame.
        pending_.push_back(std::move(change));
        // Tries without waiting. When several values are set while the store is locked, only the
        // first spends the lock wait, and the others return quickly.
        RetryPending();
        return;
    }
    const int rc = Apply(change);
    if (rc == SQLITE_DONE) {
        return;
    }
    if (IsLocked(rc)) {
        pending_.push_back(std::move(change));
        // One warning for each spell of delay; the flag is cleared when the queue has been written
        // or given up.
        if (!delaying_) {
            delaying_ = true;
            Log::Warning("Prefs " + path_ +
                         ": saving is delayed, another process holds the store's lock; changes "
                         "are kept in memory and written once it is free");
        }
        return;
    }
    FallBackToMemory("write failed: " + Message(db_.get()));
}

bool Prefs::RetryPending() {
    return TryWritePending(std::chrono::milliseconds(0));
}

bool Prefs::Flush(std::chrono::milliseconds wait) {
    // A failure with the connection still open means the lock was not released. For other errors
    // FallBackToMemory has already logged the loss and emptied the queue.
    if (!TryWritePending(wait) && db_) {
        Log::Error("Prefs " + path_ + ": " + std::to_string(pending_.size()) +
                   " changes are not saved, another process still holds the store's lock");
        // The last try: what is still kept is given up, once.
        pending_.clear();
        delaying_ = false;
        return false;
    }
    return pending_.empty();
}

// All kept changes in one transaction: they land together, in order, or not at all.
bool Prefs::TryWritePending(std::chrono::milliseconds wait) {
    if (!db_ || pending_.empty()) {
        return pending_.empty();
    }
    sqlite3* db = db_.get();
    sqlite3_busy_timeout(db, static_cast<int>(wait.count()));
    auto restore = [db] { sqlite3_busy_timeout(db, static_cast<int>(kLockWait.count())); };
    // IMMEDIATE asks for the write lock at once, so a lock held elsewhere normally shows here,
    // before any change has been applied.
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        for (const Change& change : pending_) {
            rc = Apply(change);
            if (rc != SQLITE_DONE) {
                break;
            }
        }
        // The last Apply leaves SQLITE_DONE and COMMIT leaves SQLITE_OK, so from here on SQLITE_OK
        // means that the whole batch is committed.
        if (rc == SQLITE_DONE) {
            rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        if (rc != SQLITE_OK) {
            // Copied first, because the ROLLBACK would replace the connection's message.
            const std::string why = Message(db);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            // After a lock the queue is still complete and the rollback has undone any part
            // already applied, so the next try can start again from the first change.
            if (!IsLocked(rc)) {
                FallBackToMemory("write failed: " + why);
                // Returns without restoring the time-out: the connection has just been closed, and
                // restore would use its old pointer.
                return false;
            }
        }
    }
    restore();
    if (rc == SQLITE_OK) {
        Log::Info("Prefs " + path_ + ": saving caught up, " + std::to_string(pending_.size()) +
                  " delayed changes written");
        pending_.clear();
        delaying_ = false;
        return true;
    }
    // Reached with a failed BEGIN or with a lock. A lock keeps the queue for a later try.
    if (!IsLocked(rc)) {
        FallBackToMemory("write failed: " + Message(db));
    }
    return false;
}

// One way for the rest of the session: without a connection Write returns at once. The map is
// untouched, so values read or set so far can still be read.
void Prefs::FallBackToMemory(std::string_view why) {
    std::string lost = pending_.empty() ? std::string()
                                        : " (" + std::to_string(pending_.size()) +
                                              " delayed changes are not saved)";
    Log::Error("Prefs " + path_ + ": " + std::string(why) + lost +
               "; keeping preferences in memory only, later changes will not be saved");
    pending_.clear();
    CloseDb();
}

void Prefs::Store(std::string_view key, const Value& value) {
    // Memory first, so a read sees the new value even when its write is delayed or fails.
    values_.insert_or_assign(std::string(key), value);
    Write({Change::Op::Set, std::string(key), value});
}

const Prefs::Value* Prefs::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void Prefs::SetInt(std::string_view key, int32_t value) {
    Store(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    Store(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Store(key, std::string(value));
}

// A key stored as another kind gives the default and is not converted: after SetFloat("x", 2),
// GetInt("x", 7) returns 7. The other getters do the same.
int32_t Prefs::GetInt(std::string_view key, int32_t def) const {
    const auto* v = Find(key);
    const auto* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : def;
}

float Prefs::GetFloat(std::string_view key, float def) const {
    const auto* v = Find(key);
    const auto* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : def;
}

std::string Prefs::GetString(std::string_view key, std::string_view def) const {
    const auto* v = Find(key);
    const auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(def);
}

bool Prefs::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

void Prefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    // A key that is not in the map causes no write.
    if (it == values_.end()) {
        return;
    }
    values_.erase(it);
    Write({Change::Op::Delete, std::string(key), {}});
}

void Prefs::DeleteAll() {
    values_.clear();
    // Written even when the map is empty, and it also clears rows that Load skipped. Behind queued
    // changes it takes its turn, so earlier sets cannot come back after it.
    Write({Change::Op::DeleteAll, {}, {}});
}

}  // namespace engine
