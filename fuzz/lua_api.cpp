// Every operation of the Lua API listing (--dump-lua-api), called from a script of the
// running game with random argument types and counts: nil, booleans, numbers (NaN,
// infinities, huge integers), strings, tables, functions, the host's own manager objects,
// live and destroyed scene objects, and what earlier calls returned. Properties are read
// and written the same way. An error is a Lua error; nothing may crash or hang the host.
//
// LUAGAME_FUZZ_STARTS_THE_GAME: fuzz/run runs it beside its own copy of the content.
// LUAGAME_FUZZ_SUITE_RUNS 0: the running game is not quite the same twice, so its coverage,
// and with it the inputs a fixed seed goes on to make, differ from run to run: the test
// suite only replays the seeds.
// The game runs in-process on a data path of its own under TMPDIR. The input drives a
// Lua function: two bytes pick an operation, one the argument count, one byte each
// argument. When a call took the Lua host away (LuaManager:Close is left out; destroying
// the managers' object is not), the game is started again.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/Application.h"
#include "luahost/managers/LuaManager.h"

namespace {

// One line of the listing as the driver's table row: {kind, class, name, writable}.
std::string OperationRow(const std::string& section, std::string_view item) {
    size_t colon = item.find(':');
    size_t paren = item.find('(');
    auto quoted = [](std::string_view s) {
        std::string out = "\"";
        for (char c : s) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        return out + "\"";
    };
    auto split = [&](std::string_view path, char at, const char* kind, bool writable) {
        size_t dot = path.find(at);
        std::string_view owner = dot == std::string_view::npos ? "" : path.substr(0, dot);
        std::string_view name = dot == std::string_view::npos ? path : path.substr(dot + 1);
        return "{" + quoted(kind) + "," + quoted(owner) + "," + quoted(name) + "," +
               (writable ? "true" : "false") + "}";
    };
    if (paren != std::string_view::npos && (colon == std::string_view::npos || paren < colon)) {
        std::string_view path = item.substr(0, paren);
        return split(path, '.', path.find('.') == std::string_view::npos ? "g" : "s", false);
    }
    if (colon == std::string_view::npos) {
        return {};
    }
    if (colon + 1 < item.size() && item[colon + 1] != ' ') {
        return split(item.substr(0, paren), ':', "m", false);  // X:Y(...)
    }
    bool writable = item.find("(read-only)") == std::string_view::npos;
    const char* kind = section == "Static fields:" ? "f" : "p";
    return split(item.substr(0, colon), '.', kind, writable);
}

// The listing's operations as a Lua table constructor.
std::string OperationTable(const std::string& listing) {
    std::istringstream lines(listing);
    std::string line;
    std::string section;
    std::string table = "{\n";
    while (std::getline(lines, line)) {
        if (line.size() > 1 && line.back() == ':' && line[0] != '-') {
            section = line;
            continue;
        }
        if (line.rfind("- `", 0) != 0) {
            continue;
        }
        size_t end = line.find('`', 3);
        std::string_view item = std::string_view(line).substr(3, end - 3);
        if (item.rfind("LuaManager:Close", 0) == 0) {
            continue;  // would close the state the fuzzing runs in
        }
        std::string row = OperationRow(section, item);
        if (!row.empty()) {
            table += row + ",\n";
        }
    }
    return table + "}";
}

constexpr const char* kDriver = R"lua(
local ops = FuzzOps
local unpack = unpack or table.unpack
local NIL = {}
local managers = { "GameManager", "LuaManager", "PanelManager", "SoundManager", "TimeManager",
    "ResourceManager", "ThreadManager", "ObjectPoolManager", "TipsManager", "TimerManager",
    "NetworkManager", "CombatManager" }
local base = { NIL, true, false, 0, 1, -1, 2, 0.5, -0.0, 0 / 0, math.huge, -math.huge,
    2 ^ 31 - 1, 2 ^ 31, -2 ^ 31, 2 ^ 53, 2 ^ 63, -2 ^ 63, 1e308, 5e-324,
    "", "a", "0", "1.5", "nan", "GameManager", "LuaManager", "Main", "Game.OnInitOK",
    "../../x", "/", "%s%s%n", "a\0b", string.rep("x", 1000), "lua/lua.unity3d",
    {}, {1, 2, 3}, {x = 1, y = 2, z = 3}, {{}}, {[1] = 1, [3] = 3},
    setmetatable({}, {__index = function() error("index boom") end}),
    function() return 1 end, function() error("callback boom") end,
    coroutine.create(function() end) }

local function fresh_pool()
    local pool = {}
    for i = 1, #base do pool[i] = base[i] end
    for _, name in ipairs(managers) do
        local ok, m = pcall(ManagerRegistry.GetManager, name)
        if ok and m ~= nil then pool[#pool + 1] = m end
    end
    local ok, host = pcall(GameObject.Find, "GameManager")
    if ok and host then pool[#pool + 1] = host end
    return pool
end

function FuzzDrive(input)
    local pos = 1
    local function byte()
        local b = input:byte(pos) or 0
        pos = pos + 1
        return b
    end
    local pool = fresh_pool()
    local created = {}
    local function keep(v)
        if v ~= nil then
            pool[#pool + 1] = v
            if #pool > 96 then table.remove(pool, #base + 1) end
        end
    end
    local live = GameObject.New("FuzzObject")
    created[#created + 1] = live
    keep(live); keep(live.transform)
    local dead = GameObject.New("FuzzDead")
    local deadTransform = dead.transform
    GameObject.DestroyImmediate(dead)
    keep(dead); keep(deadTransform)

    local function pick()
        local v = pool[byte() % #pool + 1]
        if v == NIL then return nil end
        return v
    end
    local function receiver(name)
        -- Mostly one that has the member, sometimes anything at all.
        if byte() % 4 ~= 0 then
            local start = byte() % #pool
            for i = 0, #pool - 1 do
                local v = pool[(start + i) % #pool + 1]
                local t = type(v)
                if t == "userdata" or t == "table" then
                    local ok, member = pcall(function() return v[name] end)
                    if ok and member ~= nil then return v end
                end
            end
        end
        return pick()
    end

    for step = 1, 24 do
        if pos > #input then break end
        local op = ops[(byte() * 256 + byte()) % #ops + 1]
        local kind, owner, name, writable = op[1], op[2], op[3], op[4]
        local n = byte() % 6
        local args = {}
        for i = 1, n do args[i] = pick() end
        if FuzzTrace then
            local shown = {}
            for i = 1, n do shown[i] = tostring(args[i]) end
            io.stderr:write(kind, " ", owner, " ", name, "(", table.concat(shown, ", "), ")\n")
        end
        local ok, result = pcall(function()
            if kind == "s" then
                return _G[owner][name](unpack(args, 1, n))
            elseif kind == "g" then
                return _G[name](unpack(args, 1, n))
            elseif kind == "m" then
                local self = receiver(name)
                return self[name](self, unpack(args, 1, n))
            elseif kind == "f" then
                if writable and n > 0 then _G[owner][name] = args[1] end
                return _G[owner][name]
            else
                local self = receiver(name)
                if writable and n > 0 then self[name] = args[1] end
                return self[name]
            end
        end)
        if ok then keep(result) end
    end
    for _, o in ipairs(created) do pcall(GameObject.Destroy, o) end
    pcall(function() Time.timeScale = 1; Time.fixedDeltaTime = 0.02 end)
end
)lua";

struct World {
    std::string folder;
    std::string operations;
    std::unique_ptr<luagame::Application> app;

    luahost::LuaManager* Lua() const {
        luahost::LuaManager* lua = app ? app->luaManager() : nullptr;
        return lua && lua->IsRunning() ? lua : nullptr;
    }

    void Boot() {
        app.reset();
        std::filesystem::remove_all(folder + "/data");
        luagame::LaunchOptions options;
        options.headless = true;
        options.dataDir = folder + "/data";
        options.prefsFile = folder + "/prefs.sqlite";
        app = std::make_unique<luagame::Application>(options);
        if (operations.empty()) {
            operations = OperationTable(app->LuaApiListing());
        }
        if (!app->LockDataPath().empty()) {
            __builtin_trap();
        }
        app->StartGame();
        for (int frame = 0; frame < 600; ++frame) {
            app->engine().Frame();
            luahost::LuaManager* lua = Lua();
            if (lua && lua->state().DoString("assert(Game and Game.OnInitOK)") ==
                           luahost::CallStatus::Ok) {
                break;
            }
        }
        luahost::LuaManager* lua = Lua();
        if (!lua) {
            __builtin_trap();  // the game does not start: nothing would be fuzzed
        }
        // LUA_API_TRACE=1: each call is printed, to see what an input does.
        const char* trace = std::getenv("LUA_API_TRACE");
        std::string flags = trace && *trace ? "FuzzTrace = true\n" : "";
        if (lua->state().DoString(flags + "FuzzOps = " + operations) != luahost::CallStatus::Ok ||
            lua->state().DoString(kDriver, "=fuzz") != luahost::CallStatus::Ok) {
            __builtin_trap();
        }
    }
};

World* world = nullptr;

}  // namespace

// LuaJIT keeps its objects in memory of its own that the leak checker does not scan, so
// everything held only by Lua (class records, host values) would be reported as leaked.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    std::string pattern = (std::filesystem::temp_directory_path() / "lua-api-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        __builtin_trap();
    }
    world = new World{pattern, {}, nullptr};
    world->Boot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!world->Lua()) {
        world->Boot();
    }
    world->Lua()->Call("FuzzDrive", std::string(fuzz::Text(data, size)));
    for (int frame = 0; frame < 2; ++frame) {
        world->app->engine().Frame();
    }
    return 0;
}
