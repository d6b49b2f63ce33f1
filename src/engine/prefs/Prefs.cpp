/*
 * Keeps preferences in two places: the map values_, which answers all reads, and a SQLite table
 * that changes are written through to. The constructor opens the database, prepares the three
 * write statements and copies the rows into the map. Each later change updates the map first and
 * then runs one prepared statement, so the session sees the new value even if the write fails. A
 * null db_ marks memory-only mode: a failed open, read or write ends in FallBackToMemory, which
 * clears it, and the writers test it before they touch a statement.
 */
#include "engine/prefs/Prefs.h"

#include <cmath>
#include <limits>

#include <sqlite3.h>

#include <utility>

#include "engine/log/Log.h"

namespace engine {
namespace {

// The stored kind of each row; the value column keeps SQLite's own type for it.
enum class Kind : int { Int = 0, Float = 1, String = 2 };

// Runs on each open, so the table is created only when missing. The value column declares no type,
// which keeps SQLite from converting what is stored: under INTEGER affinity, for one, 2.0 would
// come back as the integer 2 and Load would ignore the row.
constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value NOT NULL"
    ") WITHOUT ROWID;";

// The connection is null when SQLite could not even allocate one. The text belongs to the
// connection, so it is copied and stays valid once FallBackToMemory has closed it.
std::string Message(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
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
    Open();
    if (db_) {
        Load();
    }
}

Prefs::~Prefs() = default;
// The moved-from store is left with a null db_, so it counts as memory only.
Prefs::Prefs(Prefs&&) noexcept = default;
Prefs& Prefs::operator=(Prefs&&) noexcept = default;

void Prefs::Open() {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a connection even when opening fails, and that one must be closed
    // too, so db_ takes it before rc is looked at.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        FallBackToMemory("cannot open: " + Message(db_.get()));
        return;
    }
    // Waits up to 2000 ms for a lock held by another connection. Without this a brief lock would
    // fail a write at once and switch the store to memory only.
    sqlite3_busy_timeout(db_.get(), 2000);
    char* error = nullptr;
    if (sqlite3_exec(db_.get(), kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string why = error ? error : Message(db_.get());
        sqlite3_free(error);
        FallBackToMemory("cannot set up the store: " + why);
        return;
    }
    auto prepare = [this](const char* sql, Stmt& out) {
        sqlite3_stmt* stmt = nullptr;
        int prc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        out.reset(stmt);
        return prc == SQLITE_OK;
    };
    // The chain stops at the first failure, so the connection's message still describes that one.
    // FallBackToMemory drops the statements already prepared.
    if (!prepare("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", upsert_) ||
        !prepare("DELETE FROM prefs WHERE key = ?1", delete_) ||
        !prepare("DELETE FROM prefs", delete_all_)) {
        FallBackToMemory("cannot prepare statements: " + Message(db_.get()));
    }
}

void Prefs::Load() {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "SELECT key, kind, value FROM prefs", -1, &raw, nullptr) !=
        SQLITE_OK) {
        FallBackToMemory("cannot read: " + Message(db_.get()));
        return;
    }
    // Finalizes the query on every way out. When reading fails, FallBackToMemory closes the
    // connection while this statement is still open, which DbClose allows.
    Stmt select(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* key_text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        // The text is fetched before its byte count, which then measures that UTF-8 form. Passing
        // the length keeps zero bytes inside a key.
        std::string key(key_text ? key_text : "", sqlite3_column_bytes(raw, 0));
        auto kind = static_cast<Kind>(sqlite3_column_int(raw, 1));
        int type = sqlite3_column_type(raw, 2);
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
    // Rows read before the failure stay in values_ and keep answering.
    if (rc != SQLITE_DONE) {
        FallBackToMemory("cannot read: " + Message(db_.get()));
    }
}

bool Prefs::Step(sqlite3_stmt* stmt, const char* what) {
    // The result is kept first, then the statement is made ready for its next use whether or not
    // it succeeded. On failure the fallback finalizes stmt, so a caller must not use it after
    // false.
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_DONE) {
        FallBackToMemory(std::string(what) + " failed: " + Message(db_.get()));
        return false;
    }
    return true;
}

void Prefs::FallBackToMemory(std::string_view why) {
    Log::Error("Prefs " + path_ + ": " + std::string(why) +
               "; keeping preferences in memory only, later changes will not be saved");
    upsert_.reset();
    delete_.reset();
    delete_all_.reset();
    db_.reset();
}

void Prefs::Store(std::string_view key, const Value& value) {
    values_.insert_or_assign(std::string(key), value);
    if (!db_) {
        return;
    }
    sqlite3_stmt* stmt = upsert_.get();
    // SQLITE_STATIC makes SQLite keep the pointer instead of a copy. That holds because Step runs
    // the statement and clears the bindings before key and value go out of scope.
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* i = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(stmt, 2, static_cast<int>(Kind::Int));
        sqlite3_bind_int(stmt, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(stmt, 2, static_cast<int>(Kind::Float));
        // SQLite turns a NaN double into NULL, which the column refuses: keep it as text.
        if (std::isnan(*f)) {
            sqlite3_bind_text(stmt, 3, "nan", 3, SQLITE_STATIC);
        } else {
            sqlite3_bind_double(stmt, 3, *f);
        }
    } else {
        const auto& s = std::get<std::string>(value);
        sqlite3_bind_int(stmt, 2, static_cast<int>(Kind::String));
        sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    Step(stmt, "write");
}

const Prefs::Value* Prefs::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

// The last setter decides the type: SetInt on a key that held a string replaces it, and GetString
// then answers its default.
void Prefs::SetInt(std::string_view key, int32_t value) {
    Store(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    Store(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Store(key, std::string(value));
}

int32_t Prefs::GetInt(std::string_view key, int32_t def) const {
    const auto* v = Find(key);
    // The type is checked, not converted: 2.0f stored by SetFloat answers def here, not 2.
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
    if (it == values_.end()) {
        return;
    }
    values_.erase(it);
    if (db_) {
        sqlite3_bind_text(delete_.get(), 1, key.data(), static_cast<int>(key.size()),
                          SQLITE_STATIC);
        Step(delete_.get(), "delete");
    }
}

void Prefs::DeleteAll() {
    values_.clear();
    if (db_) {
        // Runs even when the map is empty, so rows that Load ignored are removed as well.
        Step(delete_all_.get(), "delete all");
    }
}

}  // namespace engine
