// The binding layer against hand-written Lua C API code doing the same work, measured in
// the same run; prints host/raw time ratios at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "luahost/Binding.h"
#include "luahost/engine/EngineLua.h"

namespace {

using luahost::LuaState;

constexpr int kLoop = 1000;  // calls per iteration for the Lua -> host cases

double Inc(double x) {
    return x + 1;
}

int RawInc(lua_State* L) {
    lua_pushnumber(L, luaL_checknumber(L, 1) + 1);
    return 1;
}

struct Box {
    double var = 0;
    void set(double v) { var = v; }
    double get() const { return var; }
};

// Hand-written: a userdata with a metatable, methods checking their self with
// luaL_checkudata, and an __index / __newindex that serve the field "var" and the methods.
int RawNew(lua_State* L) {
    new (lua_newuserdata(L, sizeof(Box))) Box();
    luaL_getmetatable(L, "RawBox");
    lua_setmetatable(L, -2);
    return 1;
}
int RawSet(lua_State* L) {
    static_cast<Box*>(luaL_checkudata(L, 1, "RawBox"))->var = luaL_checknumber(L, 2);
    return 0;
}
int RawGet(lua_State* L) {
    lua_pushnumber(L, static_cast<Box*>(luaL_checkudata(L, 1, "RawBox"))->var);
    return 1;
}
int RawIndex(lua_State* L) {
    const char* key = lua_tostring(L, 2);
    if (key && std::strcmp(key, "var") == 0) {
        lua_pushnumber(L, static_cast<Box*>(lua_touserdata(L, 1))->var);
        return 1;
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    return 1;
}
int RawNewIndex(lua_State* L) {
    const char* key = lua_tostring(L, 2);
    if (key && std::strcmp(key, "var") == 0) {
        static_cast<Box*>(lua_touserdata(L, 1))->var = luaL_checknumber(L, 3);
        return 0;
    }
    return luaL_error(L, "no field %s", key ? key : "?");
}

// A component with no binding of its own: Lua reaches `speed` through the reflection.
struct Walker : engine::Component {
    const char* TypeName() const override { return "Walker"; }
    float speed = 0;
};

// Hand-written: a userdata holding the object id, resolved on every access as a handle
// must be, with an __index / __newindex that serve "speed".
Walker* RawWalker(lua_State* L) {
    auto id = *static_cast<const engine::ObjectId*>(lua_touserdata(L, 1));
    auto* walker = dynamic_cast<Walker*>(engine::ObjectTable::Resolve(id));
    if (!walker) {
        luaL_error(L, "Attempt to use destroyed Walker");
    }
    return walker;
}
int RawWalkerIndex(lua_State* L) {
    Walker* walker = RawWalker(L);
    const char* key = lua_tostring(L, 2);
    if (key && std::strcmp(key, "speed") == 0) {
        lua_pushnumber(L, walker->speed);
        return 1;
    }
    return luaL_error(L, "no field %s", key ? key : "?");
}
int RawWalkerNewIndex(lua_State* L) {
    Walker* walker = RawWalker(L);
    const char* key = lua_tostring(L, 2);
    if (key && std::strcmp(key, "speed") == 0) {
        walker->speed = static_cast<float>(luaL_checknumber(L, 3));
        return 0;
    }
    return luaL_error(L, "no field %s", key ? key : "?");
}

struct Fixture {
    engine::Scene scene;
    LuaState lua;  // after the scene: closed before it
    Fixture() {
        lua.Start();
        lua_State* L = lua.Raw();
        engine::Reflect<Walker>("Walker").Field("speed", &Walker::speed);
        luahost::BindMath(L);
        luahost::BindGameObjects(L, scene);
        engine::GameObject& object = scene.CreateGameObject("Walker");
        Walker& walker = object.AddComponent<Walker>();
        luaL_newmetatable(L, "RawWalker");
        lua_pushcfunction(L, RawWalkerIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, RawWalkerNewIndex);
        lua_setfield(L, -2, "__newindex");
        *static_cast<engine::ObjectId*>(lua_newuserdata(L, sizeof(engine::ObjectId))) = walker.Id();
        lua_insert(L, -2);
        lua_setmetatable(L, -2);
        lua_setglobal(L, "raw_walker");
        luahost::BindFunction<&Inc>(L, "inc");
        lua_register(L, "raw_inc", RawInc);
        luahost::ClassBinder<Box>(L, "Box")
            .Constructor<>()
            .Method<&Box::set>("set")
            .Method<&Box::get>("get")
            .Field<&Box::var>("var");
        luaL_newmetatable(L, "RawBox");
        lua_newtable(L);
        lua_pushcfunction(L, RawSet);
        lua_setfield(L, -2, "set");
        lua_pushcfunction(L, RawGet);
        lua_setfield(L, -2, "get");
        lua_pushcclosure(L, RawIndex, 1);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, RawNewIndex);
        lua_setfield(L, -2, "__newindex");
        lua_pop(L, 1);
        lua_register(L, "raw_new", RawNew);
        lua.DoString(R"(
            function callback(i) return i + 1 end
            function free_host(n) local f, x = inc for i = 1, n do x = f(i) end return x end
            function free_raw(n) local f, x = raw_inc for i = 1, n do x = f(i) end return x end
            local hb, rb = Box.New(), raw_new()
            function member_host(n) local b, x = hb for i = 1, n do b:set(i) x = b:get() end return x end
            function member_raw(n) local b, x = rb for i = 1, n do b:set(i) x = b:get() end return x end
            function field_host(n) local b, x = hb for i = 1, n do b.var = i x = b.var end return x end
            function field_raw(n) local b, x = rb for i = 1, n do b.var = i x = b.var end return x end
            local rw, hw = raw_walker, GameObject.Find("Walker"):GetComponent("Walker")
            function reflected_host(n) local c, x = hw for i = 1, n do c.speed = i x = c.speed end return x end
            function reflected_raw(n) local c, x = rw for i = 1, n do c.speed = i x = c.speed end return x end
        )");
    }
    // Runs the Lua loop `name(kLoop)` through a raw pcall (the same for both sides).
    void Loop(const char* name) {
        lua_State* L = lua.Raw();
        lua_getglobal(L, name);
        lua_pushinteger(L, kLoop);
        if (lua_pcall(L, 1, 1, 0) != 0) {
            std::fprintf(stderr, "%s: %s\n", name, lua_tostring(L, -1));
        }
        lua_pop(L, 1);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_CallbackHost(benchmark::State& state) {
    lua_State* L = Shared().lua.Raw();
    lua_getglobal(L, "callback");
    luahost::LuaFunction f = luahost::LuaFunction::FromStack(L, -1);
    lua_pop(L, 1);
    double i = 0;
    for (auto _ : state) {
        double result = f.CallAs<double>(i++).value_or(0);
        benchmark::DoNotOptimize(result);
    }
}
void BM_CallbackRaw(benchmark::State& state) {
    lua_State* L = Shared().lua.Raw();
    lua_getglobal(L, "callback");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    double i = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushnumber(L, i++);
        double result = lua_pcall(L, 1, 1, 0) == 0 ? lua_tonumber(L, -1) : 0;
        benchmark::DoNotOptimize(result);
        lua_pop(L, 1);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
void BM_CallbackHostAllResults(benchmark::State& state) {
    lua_State* L = Shared().lua.Raw();
    lua_getglobal(L, "callback");
    luahost::LuaFunction f = luahost::LuaFunction::FromStack(L, -1);
    lua_pop(L, 1);
    double i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.Call(i++));
    }
}

void BM_FreeHost(benchmark::State& state) {
    for (auto _ : state)
        Shared().Loop("free_host");
}
void BM_FreeRaw(benchmark::State& state) {
    for (auto _ : state)
        Shared().Loop("free_raw");
}
void BM_MemberHost(benchmark::State& state) {
    for (auto _ : state)
        Shared().Loop("member_host");
}
void BM_MemberRaw(benchmark::State& state) {
    for (auto _ : state)
        Shared().Loop("member_raw");
}
void BM_FieldHost(benchmark::State& state) {
    for (auto _ : state)
        Shared().Loop("field_host");
}
void BM_FieldRaw(benchmark::State& state) {
    for (auto _ : state)
        Shared().Loop("field_raw");
}

void BM_ReflectedFieldHost(benchmark::State& state) {
    for (auto _ : state)
        Shared().Loop("reflected_host");
}
void BM_ReflectedFieldRaw(benchmark::State& state) {
    for (auto _ : state)
        Shared().Loop("reflected_raw");
}

BENCHMARK(BM_CallbackHost);
BENCHMARK(BM_CallbackRaw);
BENCHMARK(BM_CallbackHostAllResults);
BENCHMARK(BM_FreeHost);
BENCHMARK(BM_FreeRaw);
BENCHMARK(BM_MemberHost);
BENCHMARK(BM_MemberRaw);
BENCHMARK(BM_FieldHost);
BENCHMARK(BM_FieldRaw);
BENCHMARK(BM_ReflectedFieldHost);
BENCHMARK(BM_ReflectedFieldRaw);

// Keeps each benchmark's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the benchmark.
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !times.count(run.run_name.str() + "#median")) {
                times[run.run_name.str()] = run.GetAdjustedCPUTime();
            } else if (run.aggregate_name == "median") {
                times[run.run_name.str()] = run.GetAdjustedCPUTime();
                times[run.run_name.str() + "#median"] = 1;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetStderrEnabled(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct Pair {
        const char* what;
        const char* host;
        const char* raw;
        double target;
    } pairs[] = {
        {"host -> Lua callback (function ref, typed result)", "BM_CallbackHost", "BM_CallbackRaw",
         1.1},
        {"host -> Lua callback (function ref, all results)", "BM_CallbackHostAllResults",
         "BM_CallbackRaw", 0},
        {"Lua -> host free function x = f(i)", "BM_FreeHost", "BM_FreeRaw", 1.1},
        {"Lua -> host member calls b:set(i) x = b:get()", "BM_MemberHost", "BM_MemberRaw", 1.2},
        {"Lua field write and read b.var = i x = b.var", "BM_FieldHost", "BM_FieldRaw", 1.5},
        {"reflected component field c.speed = i x = c.speed", "BM_ReflectedFieldHost",
         "BM_ReflectedFieldRaw", 0},
    };
    std::printf("\nratio host / hand-written (same run):\n");
    for (const auto& p : pairs) {
        auto host = reporter.times.find(p.host);
        auto raw = reporter.times.find(p.raw);
        if (host == reporter.times.end() || raw == reporter.times.end() || raw->second <= 0) {
            continue;
        }
        double ratio = host->second / raw->second;
        if (p.target > 0) {
            std::printf("  %-52s %.2f (target <= %.1f)\n", p.what, ratio, p.target);
        } else {
            std::printf("  %-52s %.2f\n", p.what, ratio);
        }
    }
    benchmark::Shutdown();
    return 0;
}
