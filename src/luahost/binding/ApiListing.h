#pragma once
// What the binding layer exposed to Lua, recorded as it binds: one entry per class with
// short signature texts, printed as Markdown by `luagame --dump-lua-api`.

#include <map>
#include <string>
#include <vector>

#include <lua.hpp>

namespace luahost {

class ApiListing {
public:
    enum class Kind { Static, Method, Property, StaticField };

    void AddClass(const std::string& name);
    void SetBase(const std::string& name, const std::string& base);
    void Add(const std::string& className, Kind kind, std::string signature);

    // One section per class, sorted by name; entries sorted within each group.
    std::string Markdown() const;

private:
    struct ClassEntry {
        std::string base;
        std::map<Kind, std::vector<std::string>> entries;
    };
    std::map<std::string, ClassEntry> classes_;
};

// The listing of L's state, or null for a state not made by LuaState.
ApiListing* ApiOf(lua_State* L);
// Markdown listing of everything bound into L's state.
std::string DumpLuaApi(lua_State* L);

}  // namespace luahost
