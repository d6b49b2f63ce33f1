#pragma once
// Stored preferences: a typed key-value store (int, float, string) in one SQLite file.
//
// Every write is committed with synchronous=FULL before the call returns, so a crash loses
// nothing already written. Reads are served from memory. When the file cannot be opened,
// or a write to it fails, the error is logged and the store goes on in memory only: the
// game keeps its values for the session, but later changes are not saved.
// Keys and values are UTF-8. Not thread-safe: use it from one thread.

#include <cstdint>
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

    void Open();
    void Load();
    void Store(std::string_view key, const Value& value);
    bool Step(sqlite3_stmt* stmt, const char* what);
    void FallBackToMemory(std::string_view why);
    const Value* Find(std::string_view key) const;

    std::string path_;
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;
    // Declared after db_ so the statements are finalized before the connection closes.
    Db db_;
    Stmt upsert_;
    Stmt delete_;
    Stmt delete_all_;
};

}  // namespace engine
