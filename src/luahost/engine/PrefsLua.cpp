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

// Opens the preference store to scripts as functions for setting, getting, testing and deleting
// values by key. Each lambda forwards straight to engine::Prefs and keeps nothing itself. They
// hold the store by reference, so it must outlive every script call made through this state.
void BindPrefs(lua_State* L, engine::Prefs& prefs) {
    ClassBinder<NoInstances>(L, "Prefs")
        .Doc("The stored preferences: values kept by key across runs.")
        .Static("SetInt",
                [&prefs](std::string_view key, int32_t value) { prefs.SetInt(key, value); })
        .Doc("Stores an integer under the key.")
        .Static("GetInt",
                [&prefs](std::string_view key, std::optional<int32_t> def) {
                    // The default is settled before the store is asked: with 3 given, a missing
                    // key answers 3, and with none given it answers 0.
                    return prefs.GetInt(key, def.value_or(0));
                })
        .Doc("The integer stored under the key, or the default (0).")
        .Static("SetFloat",
                [&prefs](std::string_view key, float value) { prefs.SetFloat(key, value); })
        .Doc("Stores a number under the key.")
        .Static("GetFloat",
                [&prefs](std::string_view key, std::optional<float> def) {
                    // A default given as 0 and one left out come to the same call.
                    return prefs.GetFloat(key, def.value_or(0.0f));
                })
        .Doc("The number stored under the key, or the default (0).")
        .Static("SetString", [&prefs](std::string_view key,
                                      std::string_view value) { prefs.SetString(key, value); })
        .Doc("Stores a text under the key.")
        .Static("GetString",
                [&prefs](std::string_view key, std::optional<std::string> def) {
                    // The default is taken as an owned string, and value_or makes a temporary from
                    // it that lasts until the return expression has been evaluated, so it stays
                    // valid throughout the GetString call.
                    return prefs.GetString(key, def.value_or(""));
                })
        .Doc("The text stored under the key, or the default (\"\").")
        .Static("HasKey", [&prefs](std::string_view key) { return prefs.HasKey(key); })
        .Doc("True when a value is stored under the key.")
        .Static("DeleteKey", [&prefs](std::string_view key) { prefs.DeleteKey(key); })
        .Doc("Removes the key and its value.")
        .Static("DeleteAll", [&prefs] { prefs.DeleteAll(); })
        .Doc("Removes every stored preference.");
}

}  // namespace luahost
