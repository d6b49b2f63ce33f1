#pragma once
// Stored preferences: a typed key-value store (int, float, string) in one SQLite file.
//
// Every write is committed with synchronous=FULL before the call returns, so a crash loses
// nothing already written. Reads are served from memory.
//
// When another process holds the file's lock past the wait of one write, the change (and
// every later one) is kept in memory, in order, and written as soon as the lock is free:
// at the next write, at RetryPending (called once a frame), or at Flush before exit. A
// file that is not a store of ours (cut, garbage, another schema) is moved aside to
// "<file>.damaged-<UTC stamp>" and a fresh store started. When the file cannot be opened
// at all, or a write fails for another reason, the error is logged and the store goes on
// in memory only: the game keeps its values for the session, but later changes are not
// saved.
// Keys and values are UTF-8. Not thread-safe: use it from one thread.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Prefs {
public:
    // Opens (creating when missing) the store at `path`; the folder must exist.
    explicit Prefs(std::string path);
    ~Prefs();
    Prefs(Prefs&&) noexcept;
    Prefs& operator=(Prefs&&) noexcept;
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    // A missing key, or a key stored with another type, answers `def`.
    int32_t GetInt(std::string_view key, int32_t def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view def = "") const;

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // False once the store runs in memory only (the file could not be opened or written).
    bool IsPersistent() const { return db_ != nullptr; }
    const std::string& Path() const { return path_; }

    // Changes kept while the file was locked by another process, not yet written.
    size_t PendingChanges() const { return pending_.size(); }
    // Writes the kept changes if the lock is free now, without waiting for it. True when
    // nothing is left pending.
    bool RetryPending();
    // The last try (at exit): waits up to `wait` for the lock. True when everything kept
    // is written; else the kept changes are given up with an error line.
    bool Flush(std::chrono::milliseconds wait);

    // How long one write waits for another process's lock before its change is kept.
    static constexpr std::chrono::milliseconds kLockWait{2000};

private:
    using Value = std::variant<int32_t, float, std::string>;
    // Lets lookups take a string_view without building a std::string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    struct DbClose {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalize {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Db = std::unique_ptr<sqlite3, DbClose>;
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

    struct Change {
        enum class Op { Set, Delete, DeleteAll };
        Op op;
        std::string key;
        Value value;
    };
    // What opening found: a usable store, a file that is not ours, or no store at all.
    enum class OpenResult { Ok, Damaged, Failed };

    OpenResult Open(std::string& why);
    OpenResult CheckSchema(std::string& why);
    OpenResult Load(std::string& why);
    void CloseDb();
    bool MoveAside(const std::string& why);
    void Store(std::string_view key, const Value& value);
    void Write(Change change);
    // sqlite3_step's result for one change (the statement reset afterwards).
    int Apply(const Change& change);
    bool TryWritePending(std::chrono::milliseconds wait);
    void FallBackToMemory(std::string_view why);
    const Value* Find(std::string_view key) const;

    std::string path_;
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    std::deque<Change> pending_;
    bool delaying_ = false;  // the delay has been logged
    // Declared after db_ so the statements are finalized before the connection closes.
    Db db_;
    Stmt upsert_;
    Stmt delete_;
    Stmt delete_all_;
};

}  // namespace engine
