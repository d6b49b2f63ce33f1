#include "luahost/managers/LuaManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "luahost/binding/Errors.h"

namespace luahost {
namespace {

// Runs a module found through package.loaders, as require would, but every time.
constexpr std::string_view kDoFile = R"(
local name = ...
local misses = {}
for _, loader in ipairs(package.loaders) do
    local found = loader(name)
    if type(found) == "function" then
        return found(name)
    elseif type(found) == "string" then
        misses[#misses + 1] = found
    end
end
error("module '" .. name .. "' not found:" .. table.concat(misses), 0)
)";

// What a package.loaders entry of the host holds: the loader, and the text require shows
// when it does not have the module.
struct InstalledLoader {
    LuaManager::Loader find;
    LuaManager::MissText miss;
};

int LoaderBody(lua_State* L) {
    auto& loader = *static_cast<InstalledLoader*>(lua_touserdata(L, lua_upvalueindex(1)));
    size_t len = 0;
    const char* name = lua_tolstring(L, 1, &len);
    if (!name) {
        throw ArgError(1, "module name expected");
    }
    std::string module(name, len);
    std::optional<LuaManager::Chunk> chunk = loader.find(module);
    if (!chunk) {
        lua_pushstring(L, ("\n\t" + loader.miss(module)).c_str());
        return 1;
    }
    if (luaL_loadbuffer(L, chunk->source.data(), chunk->source.size(), chunk->chunkName.c_str()) !=
        0) {
        std::string message = ErrorText(L, -1);
        throw ScriptError("error loading module '" + module + "':\n\t" + message);
    }
    return 1;
}

// "Main.lua", "Logic/Game" and "Logic.Game" all name <folder>/.../<file>.lua.
std::string ModuleFile(std::string module) {
    constexpr std::string_view ext = ".lua";
    // The extension goes before the dots are turned into slashes; otherwise "Main.lua" would end
    // up as "Main/lua.lua".
    if (module.size() > ext.size() && module.ends_with(ext)) {
        module.resize(module.size() - ext.size());
    }
    for (char& c : module) {
        if (c == '.') {
            c = '/';
        }
    }
    return module + ".lua";
}

// Folders are tried in the order they were added and the first file that opens wins. A file that
// cannot be opened counts as a miss, so the next folder gets its turn.
std::optional<LuaManager::Chunk> ReadLoose(const std::vector<std::string>& folders,
                                           const std::string& module) {
    std::string relative = ModuleFile(module);
    for (const std::string& folder : folders) {
        std::filesystem::path path = std::filesystem::path(folder) / relative;
        // Binary mode hands Lua the bytes as stored, without newline translation.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) {
            throw std::runtime_error("cannot read " + path.string());
        }
        // The leading "@" tells Lua that the rest is a file name, so messages and tracebacks show
        // the path with the line.
        std::string chunkName = "@";
        chunkName += path.string();
        return LuaManager::Chunk{text.str(), std::move(chunkName)};
    }
    return std::nullopt;
}

}  // namespace

// The state has to close while the other members are alive: search_folders_ is declared after lua_
// and so would be destroyed before it, yet the loose-folder loader inside the state reads it.
LuaManager::~LuaManager() {
    Close();
}

// Awake and OpenState can come in either order. The id is stored for a state opened later and
// written straight into the link of one already open.
void LuaManager::Awake() {
    host_object_ = gameObject().Id();
    if (StateLink* link = IsRunning() ? RawLinkOf(lua_.Raw()) : nullptr) {
        link->hostObject = host_object_;
    }
}

// The binder is kept even when it runs at once, because a state opened after Close() starts
// without its bindings.
void LuaManager::AddBinder(Binder binder) {
    binders_.push_back(std::move(binder));
    if (IsRunning()) {
        binders_.back()(lua_.Raw());
    }
}

void LuaManager::Close() {
    lua_.Close();
    // The reference is an index into the closed state's registry; in a new state the same number
    // could stand for another value.
    dofile_ref_ = LUA_NOREF;
}

void LuaManager::AddLoader(Loader loader, MissText miss) {
    if (!miss) {
        // The index is taken before the push, so it is this loader's own position; the first
        // loader, index 0, reports itself as "host loader 1".
        miss = [index = loaders_.size()](const std::string& module) {
            return "no module '" + module + "' in host loader " + std::to_string(index + 1);
        };
    }
    loaders_.push_back({std::move(loader), std::move(miss)});
    if (IsRunning()) {
        // On an unsealed running state this pushes the loose-folder loader up one slot, so the
        // host's loaders stay ahead of it.
        InstallLoader(loaders_.size() - 1);
    }
}

void LuaManager::AddSearchFolder(std::string folder) {
    search_folders_.push_back(std::move(folder));
}

void LuaManager::InstallLoader(size_t index) {
    // Lua counts from 1 and slot 1 belongs to package.preload, so loader 0 goes to slot 2 and
    // loader 1 to slot 3.
    InstallLoaderAt(loaders_[index].find, loaders_[index].miss, static_cast<int>(index) + 2);
}

// Inserts rather than replaces: the entries from position on move up by one. The position may be
// at most one past the last entry, or the table would get a hole and ipairs would stop there.
void LuaManager::InstallLoaderAt(const Loader& loader, MissText miss, int position) {
    lua_State* L = lua_.Raw();
    StackGuard guard(L, "LuaManager::InstallLoader");
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    if (!lua_istable(L, -1)) {
        engine::Log::Error("Lua host: package.loaders is missing; module loader not installed");
        lua_pop(L, 2);
        return;
    }
    int count = static_cast<int>(lua_objlen(L, -1));
    // Works from the top down so that no entry is overwritten before it has moved. With 4 entries
    // and position 2, slot 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
    for (int i = count; i >= position; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    // Lua owns this memory and would merely free it, so the __gc entry set below runs the
    // destructor of the two std::function members. The closure holds the userdata as its upvalue
    // and keeps it alive as long as the loader itself.
    new (lua_newuserdata(L, sizeof(InstalledLoader))) InstalledLoader{loader, std::move(miss)};
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &detail::DestroyValue<InstalledLoader>);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &Guarded<&LoaderBody>, 1);
    lua_rawseti(L, -2, position);
    lua_pop(L, 2);
}

// The lambdas read search_folders_ at each lookup, so a folder added later counts without a
// reinstall. This loader is not in loaders_, so its slot is worked out from the size: with two
// host loaders it is slot 4.
void LuaManager::InstallLooseFolders() {
    InstallLoaderAt(
        [this](const std::string& module) { return ReadLoose(search_folders_, module); },
        [this](const std::string& module) {
            std::string text = "no file '" + ModuleFile(module) + "' in the script folders (";
            for (size_t i = 0; i < search_folders_.size(); ++i) {
                text += (i ? ", " : "") + search_folders_[i];
            }
            return text + ")";
        },
        static_cast<int>(loaders_.size()) + 2);
}

// The flag outlasts the state, so OpenState seals each later one too.
void LuaManager::SealLoaders() {
    sealed_ = true;
    if (IsRunning()) {
        ApplySeal();
    }
}

void LuaManager::ApplySeal() {
    lua_State* L = lua_.Raw();
    StackGuard guard(L, "LuaManager::ApplySeal");
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "path");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1)) {
        // Slot 1 plus one slot for each host loader: with two loaders, slots 1 to 3 stay. Clearing
        // from the end keeps the table free of holes, so a loader added afterwards still lands
        // right behind the last one.
        const int keep = static_cast<int>(loaders_.size()) + 1;
        for (int i = static_cast<int>(lua_objlen(L, -1)); i > keep; --i) {
            lua_pushnil(L);
            lua_rawseti(L, -2, i);
        }
    }
    lua_pop(L, 2);
}

bool LuaManager::OpenState() {
    if (IsRunning()) {
        return false;
    }
    if (!lua_.Start()) {
        return false;
    }
    lua_State* L = lua_.Raw();
    RawLinkOf(L)->hostObject = host_object_;
    for (const Binder& binder : binders_) {
        binder(L);
    }
    // After package.preload, ahead of Lua's own searchers: the host's loaders in the
    // order added (script bundles), then loose files. The state dies with this manager.
    for (size_t i = 0; i < loaders_.size(); ++i) {
        InstallLoader(i);
    }
    if (sealed_) {
        ApplySeal();
    } else {
        InstallLooseFolders();
    }
    if (luaL_loadbuffer(L, kDoFile.data(), kDoFile.size(), "=(DoFile)") != 0) {
        engine::Log::Error("Lua host: " + ErrorText(L, -1));
        lua_pop(L, 1);
    } else {
        dofile_ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    return true;
}

CallStatus LuaManager::StartHost() {
    if (IsRunning()) {
        return CallStatus::Ok;
    }
    if (!OpenState()) {
        return CallStatus::Closed;
    }
    if (CallStatus ran = DoFile("Main.lua"); ran != CallStatus::Ok) {
        return ran;
    }
    return Invoke("Main");
}

CallStatus LuaManager::DoFile(const std::string& module) {
    if (!IsRunning()) {
        engine::Log::Error("Lua host: DoFile(" + module + ") before the host started");
        return CallStatus::Closed;
    }
    lua_State* L = lua_.Raw();
    StackGuard guard(L, "LuaManager::DoFile");
    PushErrorHandler(L);
    // The handler lies below the chunk and its argument, so its index stays valid during the call.
    int handler = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, dofile_ref_);
    lua_pushlstring(L, module.data(), module.size());
    CallStatus status = ProtectedCall(L, 1, 0, handler, "Lua error in module " + module);
    // Drops the handler and whatever lies above it, which brings the stack back to its height on
    // entry after success and failure alike.
    lua_settop(L, handler - 1);
    return status;
}

std::optional<std::vector<LuaValue>> LuaManager::CallFunction(std::string_view dottedName,
                                                              const std::vector<LuaValue>& args) {
    return lua_.CallFunction(dottedName, args);
}

}  // namespace luahost
