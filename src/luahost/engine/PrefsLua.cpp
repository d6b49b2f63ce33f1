// Prefs: the stored preferences. Getters answer the given default (or 0 / 0.0 / "") for
// a missing key or a key stored with another type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/Prefs.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/EngineLua.h"

namespace luahost {

// Puts the engine's preferences in front of Lua as a table of plain functions with no instances
// behind it. Every closure captures `prefs` by reference, so the store has to outlive any call a
// script can still make through `L`. Setters, HasKey and the deletes pass their arguments straight
// on. The getters take an optional default and settle a missing one here, before the store is
// asked.
void BindPrefs(lua_State* L, engine::Prefs& prefs) {
    ClassBinder<NoInstances>(L, "Prefs")
        .Static("SetInt",
                [&prefs](std::string_view key, int32_t value) { prefs.SetInt(key, value); })
        .Static("GetInt",
                [&prefs](std::string_view key, std::optional<int32_t> def) {
                    return prefs.GetInt(key, def.value_or(0));
                })
        .Static("SetFloat",
                [&prefs](std::string_view key, float value) { prefs.SetFloat(key, value); })
        .Static("GetFloat",
                [&prefs](std::string_view key, std::optional<float> def) {
                    return prefs.GetFloat(key, def.value_or(0.0f));
                })
        .Static("SetString", [&prefs](std::string_view key,
                                      std::string_view value) { prefs.SetString(key, value); })
        .Static("GetString",
                [&prefs](std::string_view key, std::optional<std::string> def) {
                    // value_or copies a given default into a new string, so this getter costs one
                    // more copy than the numeric ones.
                    return prefs.GetString(key, def.value_or(""));
                })
        .Static("HasKey", [&prefs](std::string_view key) { return prefs.HasKey(key); })
        .Static("DeleteKey", [&prefs](std::string_view key) { prefs.DeleteKey(key); })
        .Static("DeleteAll", [&prefs] { prefs.DeleteAll(); });
}

}  // namespace luahost
