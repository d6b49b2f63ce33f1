/*
 * Turns JSON text into a tree and answers typed lookups on it by dotted key. Load reads the whole
 * file into memory and hands it to Parse, which marks the result loaded only when the root is an
 * object; each failure is logged and leaves an empty tree. The getters all go through Find and
 * share one rule: a missing key gives the fallback silently, while a value of the wrong type gives
 * it with a warning.
 */
#include "base/Settings.h"

#include "engine/log/Log.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace luagame {
namespace {

// Line and column of a byte offset, so a parse error can be located without quoting
// the text around it (which may hold a secret).
std::string Position(std::string_view text, size_t byte) {
    size_t line = 1;
    size_t column = 1;
    for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Settings Settings::Load(const std::filesystem::path& file) {
    // Binary mode keeps line endings untranslated, so parse offsets match the bytes on disk.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::Log::Error("settings: cannot read " + file.string() + ": " + std::strerror(errno) +
                           "; running on defaults");
        return {};
    }
    std::ostringstream text;
    // An empty file sets the fail state on `text`, not on `in`; Parse then receives an empty
    // string and reports it as invalid JSON.
    text << in.rdbuf();
    if (in.bad()) {
        engine::Log::Error("settings: cannot read " + file.string() + "; running on defaults");
        return {};
    }
    return Parse(text.str(), file.string());
}

Settings Settings::Parse(std::string_view text, std::string_view origin) {
    Settings settings;
    settings.origin_ = origin;
    try {
        // When this throws, the assignment never happens and `root_` keeps its initial empty
        // object. The parse_error handler must come before the one for its base class, or the
        // position would never be reported.
        settings.root_ = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& error) {
        engine::Log::Error("settings: " + std::string(origin) + " is not valid JSON (" +
                           Position(text, error.byte) + "); running on defaults");
        return settings;
    } catch (const nlohmann::json::exception&) {
        // A number past the range of a double; its text is not quoted (it may be a secret).
        engine::Log::Error("settings: " + std::string(origin) +
                           " is not valid JSON (a number out of range); running on defaults");
        return settings;
    }
    if (!settings.root_.is_object()) {
        engine::Log::Error("settings: " + std::string(origin) +
                           " does not hold a JSON object; running on defaults");
        // Text such as `[1]` is valid JSON but has no keys to look up, so the tree is emptied and
        // `loaded_` stays false.
        settings.root_ = nlohmann::json::object();
        return settings;
    }
    settings.loaded_ = true;
    return settings;
}

// Walks one object level per dotted part. "service.host" first finds "service", then looks for
// "host" inside it. A member whose own name contains a dot can't be reached. The result points
// into `root_`, so it must not outlive these settings.
const nlohmann::json* Settings::Find(std::string_view key) const {
    const nlohmann::json* node = &root_;
    while (true) {
        const size_t dot = key.find('.');
        // With no dot left, the length is npos and the part is the whole remaining key.
        const std::string_view part = key.substr(0, dot);
        // A scalar or array partway along the path counts as a missing key, so the getters don't
        // warn about it.
        if (!node->is_object()) {
            return nullptr;
        }
        auto it = node->find(part);
        if (it == node->end()) {
            return nullptr;
        }
        node = &*it;
        if (dot == std::string_view::npos) {
            return node;
        }
        key.remove_prefix(dot + 1);
    }
}

void Settings::WarnMistyped(std::string_view key, std::string_view expected) const {
    engine::Log::Warning("settings: " + std::string(key) + " in " + origin_ + " is not " +
                         std::string(expected) + "; using the default");
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) {
        return std::string(fallback);
    }
    // Nothing is converted: a number isn't turned into text, and an explicit null is present but
    // mistyped, so it warns.
    if (!value->is_string()) {
        WarnMistyped(key, "a string");
        return std::string(fallback);
    }
    return value->get<std::string>();
}

bool Settings::GetBool(std::string_view key, bool fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) {
        return fallback;
    }
    if (!value->is_boolean()) {
        WarnMistyped(key, "true or false");
        return fallback;
    }
    return value->get<bool>();
}

int Settings::GetInt(std::string_view key, int fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) {
        return fallback;
    }
    // The library's integer test also accepts unsigned values, so these are handled first; a huge
    // one read as int64_t could wrap into range. 3000000000 exceeds the int maximum of 2147483647
    // and falls through to the warning, as does a fraction such as 1.5.
    if (value->is_number_unsigned()) {
        const auto number = value->get<uint64_t>();
        if (number <= static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            return static_cast<int>(number);
        }
    } else if (value->is_number_integer()) {
        const auto number = value->get<int64_t>();
        if (number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max()) {
            return static_cast<int>(number);
        }
    }
    WarnMistyped(key, "a whole number in int range");
    return fallback;
}

double Settings::GetDouble(std::string_view key, double fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) {
        return fallback;
    }
    // Integers pass too, so 3 reads as 3.0.
    if (!value->is_number()) {
        WarnMistyped(key, "a number");
        return fallback;
    }
    return value->get<double>();
}

std::vector<std::string> Settings::GetStringList(std::string_view key,
                                                 const std::vector<std::string>& fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) {
        return fallback;
    }
    std::vector<std::string> list;
    if (value->is_array()) {
        for (const nlohmann::json& item : *value) {
            if (!item.is_string()) {
                break;
            }
            list.push_back(item.get<std::string>());
        }
        // A short list means the loop stopped at a non-string: ["a", 1, "b"] collects one entry of
        // three and is rejected whole. An empty array matches at zero and returns an empty list,
        // not the fallback.
        if (list.size() == value->size()) {
            return list;
        }
    }
    WarnMistyped(key, "an array of strings");
    return fallback;
}

}  // namespace luagame
