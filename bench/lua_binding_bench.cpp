// The binding layer against hand-written Lua C API code doing the same work in its best
// form (the same traceback handler, the same argument and self checks, the self checked
// by comparing its metatable's address), measured in the same run. Prints the time
// ratios, then counts the instructions of both sides under callgrind (when valgrind is
// installed) and prints them side by side: instruction counts do not move with the load
// of a shared machine, times do.
//   --no-callgrind   times only
//   --count-instructions   (internal) the counting run under callgrind

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchReport.h"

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

// Hand-written: a userdata with a metatable, methods checking their self by comparing
// its metatable with the class's (an address compare, not a registry lookup by name),
// and an __index / __newindex that serve the field "var" and the methods.
const void* rawBoxMetatable = nullptr;

Box* RawCheckBox(lua_State* L, int index) {
    void* box = lua_touserdata(L, index);
    if (box && lua_getmetatable(L, index)) {
        const void* metatable = lua_topointer(L, -1);
        lua_pop(L, 1);
        if (metatable == rawBoxMetatable) {
            return static_cast<Box*>(box);
        }
    }
    luaL_typerror(L, index, "RawBox");
    return nullptr;
}
int RawNew(lua_State* L) {
    new (lua_newuserdata(L, sizeof(Box))) Box();
    luaL_getmetatable(L, "RawBox");
    lua_setmetatable(L, -2);
    return 1;
}
int RawSet(lua_State* L) {
    RawCheckBox(L, 1)->set(luaL_checknumber(L, 2));
    return 0;
}
int RawGet(lua_State* L) {
    lua_pushnumber(L, RawCheckBox(L, 1)->get());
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
        rawBoxMetatable = lua_topointer(L, -1);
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

// The host -> Lua callback, both sides with the state's traceback handler below the
// function and a bound on nesting, one typed result. The hand-written side keeps the
// handler and the function on the stack, at the bottom, for as long as it calls them.
struct Callbacks {
    luahost::LuaFunction host;
    int handlerIndex = 0;
    int functionIndex = 0;
    int depth = 0;
    double i = 0;

    Callbacks() {
        lua_State* L = Shared().lua.Raw();
        lua_getglobal(L, "callback");
        host = luahost::LuaFunction::FromStack(L, -1);
        lua_pushcfunction(L, luahost::TracebackHandler);
        lua_insert(L, -2);
        functionIndex = lua_gettop(L);
        handlerIndex = functionIndex - 1;
    }
    void Host() { benchmark::DoNotOptimize(host.CallAs<double>(i++).value_or(0)); }
    void HostAllResults() { benchmark::DoNotOptimize(host.Call(i++)); }
    void Raw() {
        lua_State* L = Shared().lua.Raw();
        // The same bound on nesting as the binding's (a callback calling the host calling
        // back ...).
        if (++depth > luahost::kMaxHostCallNesting) {
            --depth;
            return;
        }
        lua_pushvalue(L, functionIndex);
        lua_pushnumber(L, i++);
        double result = 0;
        if (lua_pcall(L, 1, 1, handlerIndex) == 0) {
            result = lua_tonumber(L, -1);
        }
        lua_pop(L, 1);  // the result or the error
        --depth;
        benchmark::DoNotOptimize(result);
    }
};

Callbacks& SharedCallbacks() {
    static Callbacks callbacks;
    return callbacks;
}

// One unit of work of a benchmark: one call for the callbacks, one Lua loop of kLoop
// rounds for the Lua -> host cases.
struct Case {
    const char* name;
    std::function<void()> unit;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"BM_CallbackHost", [] { SharedCallbacks().Host(); }},
        {"BM_CallbackRaw", [] { SharedCallbacks().Raw(); }},
        {"BM_CallbackHostAllResults", [] { SharedCallbacks().HostAllResults(); }},
        {"BM_FreeHost", [] { Shared().Loop("free_host"); }},
        {"BM_FreeRaw", [] { Shared().Loop("free_raw"); }},
        {"BM_MemberHost", [] { Shared().Loop("member_host"); }},
        {"BM_MemberRaw", [] { Shared().Loop("member_raw"); }},
        {"BM_FieldHost", [] { Shared().Loop("field_host"); }},
        {"BM_FieldRaw", [] { Shared().Loop("field_raw"); }},
        {"BM_ReflectedFieldHost", [] { Shared().Loop("reflected_host"); }},
        {"BM_ReflectedFieldRaw", [] { Shared().Loop("reflected_raw"); }},
    };
    return cases;
}

struct Pair {
    const char* what;
    const char* host;
    const char* raw;
    double target;
    int callsPerUnit;
};

const Pair kPairs[] = {
    {"host -> Lua callback (function ref, typed result)", "BM_CallbackHost", "BM_CallbackRaw", 1.1,
     1},
    {"host -> Lua callback (function ref, all results)", "BM_CallbackHostAllResults",
     "BM_CallbackRaw", 0, 1},
    {"Lua -> host free function x = f(i)", "BM_FreeHost", "BM_FreeRaw", 1.1, kLoop},
    {"Lua -> host member calls b:set(i) x = b:get()", "BM_MemberHost", "BM_MemberRaw", 1.1,
     2 * kLoop},
    {"Lua field write and read b.var = i x = b.var", "BM_FieldHost", "BM_FieldRaw", 1.3, 2 * kLoop},
    {"reflected component field c.speed = i x = c.speed", "BM_ReflectedFieldHost",
     "BM_ReflectedFieldRaw", 1.5, 2 * kLoop},
};

double ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e9 + now.tv_nsec;
}

const Case& CaseNamed(const std::string& name) {
    for (const Case& c : Cases()) {
        if (name == c.name) {
            return c;
        }
    }
    return Cases().front();
}

// Both sides in alternating short batches, so a change in the machine's load falls on
// both alike: the medians of the per-batch times and of the per-batch ratios.
struct Interleaved {
    double host = 0;
    double raw = 0;
    double ratio = 0;
    double lowest = 0;  // the spread of the per-batch ratios
    double highest = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

Interleaved MeasureInterleaved(const Pair& pair, double rawNsPerUnit) {
    const Case& host = CaseNamed(pair.host);
    const Case& raw = CaseNamed(pair.raw);
    // About 2 ms a batch.
    const int units = std::max(1, static_cast<int>(2e6 / std::max(rawNsPerUnit, 1.0)));
    auto batch = [units](const Case& c) {
        double start = ThreadCpuNs();
        for (int i = 0; i < units; ++i) {
            c.unit();
        }
        return (ThreadCpuNs() - start) / units;
    };
    std::vector<double> hostTimes, rawTimes, ratios;
    for (int round = 0; round < 41; ++round) {
        double h = 0, r = 0;
        if (round % 2 == 0) {
            h = batch(host);
            r = batch(raw);
        } else {
            r = batch(raw);
            h = batch(host);
        }
        hostTimes.push_back(h);
        rawTimes.push_back(r);
        ratios.push_back(r > 0 ? h / r : 0);
    }
    auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    return {Median(hostTimes), Median(rawTimes), Median(ratios), *lowest, *highest};
}

// Under callgrind: each case warmed up (so the JIT has compiled its loop), then its
// instructions counted alone and dumped under its name.
void CountInstructions() {
    constexpr int kUnits = 50;
    for (const Case& c : Cases()) {
        int units = std::string(c.name).starts_with("BM_Callback") ? kUnits * kLoop : kUnits;
        for (int i = 0; i < units; ++i) {
            c.unit();
        }
        CALLGRIND_ZERO_STATS;
        for (int i = 0; i < units; ++i) {
            c.unit();
        }
        CALLGRIND_DUMP_STATS_AT(c.name);
    }
    std::printf("units %d\n", kUnits);
}

// Runs this program under callgrind and reads the instructions per unit of each case;
// empty when valgrind is not there or the run failed.
std::map<std::string, double> InstructionsPerUnit(const char* self) {
    std::map<std::string, double> counts;
    if (std::system("command -v valgrind >/dev/null 2>&1") != 0) {
        std::printf("\n(valgrind not installed: no instruction counts)\n");
        return counts;
    }
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "binding_callgrind_XXXXXX").string();
    fs::path dir = ::mkdtemp(pattern.data());
    std::string command = "valgrind --tool=callgrind --callgrind-out-file='" +
                          (dir / "cg.out").string() + "' '" + self +
                          "' --count-instructions >/dev/null 2>'" + (dir / "log").string() + "'";
    if (std::system(command.c_str()) != 0) {
        std::printf("\n(the callgrind run failed; see %s)\n", (dir / "log").c_str());
        return counts;
    }
    constexpr double kUnits = 50;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path());
        std::string name;
        double total = 0;
        for (std::string line; std::getline(in, line);) {
            const std::string trigger = "desc: Trigger: Client Request: ";
            if (line.starts_with(trigger)) {
                name = line.substr(trigger.size());
            } else if (line.starts_with("summary: ") || line.starts_with("totals: ")) {
                total = std::strtod(line.c_str() + line.find(' ') + 1, nullptr);
            }
        }
        if (!name.empty() && total > 0) {
            bool callback = name.starts_with("BM_Callback");
            counts[name] = total / (callback ? kUnits * kLoop : kUnits);
        }
    }
    fs::remove_all(dir);
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetStderrEnabled(false);
    bool callgrind = true;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--count-instructions") == 0) {
            CountInstructions();
            return 0;
        }
        if (std::strcmp(argv[i], "--no-callgrind") == 0) {
            callgrind = false;
        } else {
            args.push_back(argv[i]);
        }
    }
    for (const Case& c : Cases()) {
        auto unit = c.unit;
        benchmark::RegisterBenchmark(c.name,
                                     [unit](benchmark::State& state) {
                                         for (auto _ : state) {
                                             unit();
                                         }
                                     })
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // CPU time: on a loaded machine it leaves out the time others had the core.
    bench::TimesReporter reporter(true);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::vector<bench::Figure> figures;
    std::map<std::string, double> instructions;
    if (callgrind) {
        instructions = InstructionsPerUnit(argv[0]);
    }
    std::printf("\n%-52s %27s %27s\n", "binding / hand-written, same run",
                "time, interleaved (ns/unit)", "instructions (per unit)");
    for (const Pair& p : kPairs) {
        double raw = reporter.Time(p.raw);
        if (reporter.Time(p.host) <= 0 || raw <= 0) {
            continue;
        }
        Interleaved t = MeasureInterleaved(p, raw);
        double hostIr = instructions.count(p.host) ? instructions[p.host] : 0;
        double rawIr = instructions.count(p.raw) ? instructions[p.raw] : 0;
        std::printf("  %-50s %9.0f / %-9.0f %.2f", p.what, t.host, t.raw, t.ratio);
        if (hostIr > 0 && rawIr > 0) {
            std::printf("   %9.0f / %-9.0f %.2f", hostIr, rawIr, hostIr / rawIr);
        }
        if (p.target > 0) {
            std::printf("   (time target <= %.1f)", p.target);
        }
        std::printf("\n");
        char spread[64];
        std::snprintf(spread, sizeof spread, " (per-batch ratio %.2f-%.2f)", t.lowest, t.highest);
        std::string note = std::to_string(p.callsPerUnit) +
                           (p.callsPerUnit == 1 ? " call" : " calls") +
                           " per unit; median of 41 interleaved batches";
        note += spread;
        figures.push_back(
            {p.what, "binding", t.host, "hand-written", t.raw, "ns CPU", p.target, note});
        if (hostIr > 0 && rawIr > 0) {
            figures.push_back({std::string(p.what) + " [callgrind]", "binding", hostIr,
                               "hand-written", rawIr, "instructions", 0,
                               note.substr(0, note.find(';'))});
        }
    }
    std::printf("\n");
    for (const bench::Figure& f : figures) {
        bench::PrintFigure(f);
    }
    benchmark::Shutdown();
    return 0;
}
