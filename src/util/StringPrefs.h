#pragma once
// The slice of the stored preferences the game tools need: one string per key. Bound to
// the engine's preference store by the application; tests use a map.

#include <string>

class StringPrefs {
public:
    virtual ~StringPrefs() = default;
    // The stored text of `key`, or `fallback` when nothing is stored.
    virtual std::string GetString(const std::string& key, const std::string& fallback) = 0;
    // Stores durably; a restart reads the same text back.
    virtual void SetString(const std::string& key, const std::string& value) = 0;
};
