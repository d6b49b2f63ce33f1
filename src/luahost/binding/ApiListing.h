#pragma once
// What the binding layer exposed to Lua, recorded as it binds: one entry per class with
// short signature texts and one line of meaning each (given beside the binding, see
// ClassBinder::Doc), printed as Markdown by `luagame --dump-lua-api`.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

namespace luahost {

class ApiListing {
public:
    enum class Kind { Static, Method, Property, StaticField };

    void AddClass(const std::string& name);
    void SetBase(const std::string& name, const std::string& base);
    // A signature recorded twice is listed once; a non-empty doc replaces the one it had.
    void Add(const std::string& className, Kind kind, std::string signature,
             std::string_view doc = {});
    // The line of meaning of an entry already added (ignored for one that was not).
    void Document(const std::string& className, Kind kind, const std::string& signature,
                  std::string_view doc);
    void DocumentClass(const std::string& name, std::string_view doc);

    // "Class" for a class with no line of its own, "Class: signature" for an entry with
    // none; empty when everything listed is explained.
    std::vector<std::string> Undocumented() const;

    // `intro` (Markdown) after the title, then one section per class, sorted by name;
    // entries sorted within each group, each with its line.
    std::string Markdown(std::string_view intro = {}) const;

private:
    struct Entry {
        std::string signature;
        std::string doc;
    };
    struct ClassEntry {
        std::string base;
        std::string doc;
        std::map<Kind, std::vector<Entry>> entries;
    };
    std::map<std::string, ClassEntry> classes_;
};

// The listing of L's state, or null for a state not made by LuaState.
ApiListing* ApiOf(lua_State* L);
// Markdown listing of everything bound into L's state.
std::string DumpLuaApi(lua_State* L);

// The class the global functions are listed under.
inline constexpr const char* kGlobalsClass = "Globals";

}  // namespace luahost
