#pragma once
// The build's settings: service endpoints, keys and identifiers, read from one JSON file.
// Values are looked up by dotted key ("service.host"). Some values are secrets, so this
// class never logs a value, only file names, keys and positions.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace luagame {

class Settings {
public:
    // The packaged settings file, relative to the binary (and to the repository root).
    static constexpr std::string_view kDefaultFile = "config/settings.json";

    // No settings: every getter answers its default.
    Settings() = default;

    // Reads `file`. A missing, unreadable or malformed file logs an error and gives empty
    // settings, so the game runs on defaults.
    static Settings Load(const std::filesystem::path& file);
    // Parses `text`; `origin` names it in error messages.
    static Settings Parse(std::string_view text, std::string_view origin);

    // True when a file was read and parsed.
    bool Loaded() const { return loaded_; }

    // The value at `key`, or `fallback` when the key is missing. A value of another type
    // (or an integer out of int range) logs a warning naming the key and answers `fallback`.
    std::string GetString(std::string_view key, std::string_view fallback) const;
    bool GetBool(std::string_view key, bool fallback) const;
    int GetInt(std::string_view key, int fallback) const;
    double GetDouble(std::string_view key, double fallback) const;
    // An array of strings; anything else (an entry that is not a string included) warns
    // and answers `fallback`.
    std::vector<std::string> GetStringList(std::string_view key,
                                           const std::vector<std::string>& fallback) const;

private:
    const nlohmann::json* Find(std::string_view key) const;
    void WarnMistyped(std::string_view key, std::string_view expected) const;

    nlohmann::json root_ = nlohmann::json::object();
    std::string origin_;
    bool loaded_ = false;
};

}  // namespace luagame
