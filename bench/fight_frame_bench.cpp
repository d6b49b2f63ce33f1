// The fight's frame headless, in the application the binary runs (demo content, its Lua
// scripts with their wave and HUD callbacks registered, physics, animation, tweens, UI):
// - the worst case the rules allow: 9 monsters in their lines (three alive let a group
//   of six spawn), the hero, 3 skill projectiles drifting over the strip, 10 floating
//   texts; microseconds per frame and the share of a 60 fps frame (16.7 ms); heap
//   allocations (every operator new, the malloc family and Lua's allocator) in the
//   frames, each the binary's own frame step (Application::RunFrame), in which no
//   object is created or destroyed (0, but for the ad stand-in's video request every
//   120 s and its load event, which the busiest skill case prints apart);
// - the same at 10x monsters, projectiles and texts (the three-alive spawn cap lifted for
//   this case only): how the frame cost grows, as the exponent of the count;
// - a simulated minute of --autoplay from the first level: frames per CPU second, and how
//   much faster than real time that is; its allocations per frame, and split by the layer
//   that made them (the same minute run again untimed, each allocation's call stack
//   taken; first loads of content counted apart; FIGHT_ALLOCATION_SITES=1 lists the
//   stacks).
// The reference of the frame cases is the frame budget itself: the whole frame of a game
// has no hand-written twin to race.

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "CountingAllocator.h"
#include "app/Application.h"
#include "app/GameManager.h"
#include "autoplay/AutoPlayer.h"
#include "combat/CollisionHandle.h"
#include "combat/CombatManager.h"
#include "combat/CombatServices.h"
#include "combat/EffectManager.h"
#include "combat/SkillManager.h"
#include "combat/monsters/Monster2Kill.h"
#include "combat/monsters/MonsterManager.h"
#include "combat/monsters/Monsters.h"
#include "combat/player/Player.h"
#include "combat/player/PlayerBuffs.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider2D.h"
#include "luahost/managers/LuaManager.h"
#include "services/PlayerServices.h"

namespace {

namespace fs = std::filesystem;
constexpr double kBudgetUs = 1e6 / 60;

// A skill projectile drifting to and fro above the monsters' heads.
class Drift : public engine::Component {
public:
    const char* TypeName() const override { return "Drift"; }
    float phase = 0;
    void Update() override {
        phase += scene().time().deltaTime;
        transform().SetLocalPosition({8 * std::sin(phase), 4, 0});
    }
};

fs::path Scratch(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("fight_bench_" + std::to_string(::getpid())) / name;
    fs::create_directories(dir);
    return dir;
}

// The application as the binary starts it, headless, run to the first level's wave.
struct Fight {
    explicit Fight(const std::string& name, bool autoplay) {
        luagame::LaunchOptions o;
        o.headless = true;
        o.autoplay = autoplay;
        o.dataDir = (Scratch(name) / "data").string();
        o.prefsFile = (Scratch(name) / "prefs.sqlite").string();
        luagame::GameManager::initialize = false;
        app = std::make_unique<luagame::Application>(o);
        app->random().Seed(1);
        if (autoplay) {
            player.emplace(*app);
        }
        if (std::string busy = app->LockDataPath(); !busy.empty()) {
            std::fprintf(stderr, "%s\n", busy.c_str());
            std::exit(1);
        }
        app->StartGame();
        bool asked = false;
        for (int i = 0; i < 60 * 60; ++i) {
            // The game opens at its menu: without the autoplay to press Play, start the
            // fight as Play does.
            luahost::LuaManager* lua = app->luaManager();
            if (!autoplay && !asked && lua && lua->IsRunning() &&
                lua->CallFunction("Combat.Start", {})) {
                asked = true;
            }
            combat::MonsterManager* m = services().monsters();
            if (m && services().fight() && services().fight()->CurrentLevel() >= 1 &&
                m->MonsterList.size() >= 2) {
                break;
            }
            Frame();
        }
        if (!services().monsters() || services().monsters()->MonsterList.empty()) {
            std::fprintf(stderr, "the fight did not start\n");
            std::exit(1);
        }
        // What the Lua VM allocates counts too.
        if (lua_State* L = app->luaManager() ? app->luaManager()->state().Raw() : nullptr) {
            g_lua_alloc.inner = lua_getallocf(L, &g_lua_alloc.innerData);
            lua_setallocf(L, CountingLuaAlloc, nullptr);
        }
    }
    ~Fight() {
        // The counting wrapper goes before the state is closed with its own allocator.
        if (lua_State* L = app->luaManager() ? app->luaManager()->state().Raw() : nullptr) {
            if (g_lua_alloc.inner) {
                lua_setallocf(L, g_lua_alloc.inner, g_lua_alloc.innerData);
                g_lua_alloc = {};
            }
        }
    }
    Fight(const Fight&) = delete;
    Fight& operator=(const Fight&) = delete;
    // The frame step the binary's loop runs (Application::Run), not the engine's alone.
    void Frame() { app->RunFrame(); }
    engine::Scene& scene() { return app->engine().scene(); }

    // The fight's parts, found as the fight's own code finds them.
    combat::CombatServices& services() { return app->combat().services(); }
    combat::MonsterManager& monsters() { return *services().monsters(); }
    combat::CombatManager& combat() {
        return dynamic_cast<combat::CombatManager&>(*services().fight());
    }
    combat::SkillManager& skills() {
        return dynamic_cast<combat::SkillManager&>(*services().skills());
    }

    std::unique_ptr<luagame::Application> app;
    std::optional<autoplay::AutoPlayer> player;  // goes before the application
};

// The worst case at `scale` x the counts, lined up and fighting.
struct WorstCase {
    explicit WorstCase(int scale) : fight("worst" + std::to_string(scale), false), scale(scale) {
        combat::MonsterManager& m = fight.monsters();
        combat::Player& hero = *m.player.Get();
        hero.TotHP = hero.HP = 1e12;  // the hero must not die while measured
        m.maxAliveForSpawn = 3 * scale;
        // The first level's two foxes are on the right; with a monkey and groups of
        // three there, and groups of six on the left, 9 x scale monsters.
        for (int i = 0; i < scale; ++i) {
            m.AddMonster(true, 5);
            m.AddMonster(false, i == 0 ? 6 : 2);
        }
        for (int i = 0; i < 3 * scale; ++i) {
            engine::GameObject& o = fight.scene().CreateGameObject("Projectile", &m.gameObject());
            o.SetActive(false);
            o.SetTag("Player");
            o.AddComponent<Drift>().phase = static_cast<float>(i);
            auto& data = o.AddComponent<combat::CollisionData>();
            o.AddComponent<engine::BoxCollider2D>().size = {0.5f, 0.5f};
            auto& handle = o.AddComponent<combat::CollisionHandle>();
            handle.IsAttackArea = true;
            handle.BeCollisionData = &data;
            o.SetActive(true);
        }
        // The scripts' panels pause the fight at a level start; the worst case fights.
        combat::CombatManager::IsGameSuspend = false;
        for (int i = 0; i < 60 * 15; ++i) {  // walk in and line up
            fight.Frame();
        }
        combat::CombatManager::IsGameSuspend = false;
        monsters = m.MonsterList.size();
    }
    void ShowTexts() {
        combat::EffectManager& effects = *fight.combat().effectManager.Get();
        for (int i = 0; i < 10 * scale; ++i) {
            std::string text = std::to_string(100 + i);
            text.insert(0, 1, '-');
            effects.ShowFloatTxt(text, static_cast<float>(i % 10) - 5);
        }
    }

    Fight fight;
    int scale;
    size_t monsters = 0;
};

struct Measured {
    double us = 0;
    size_t monsters = 0;
    double quietFrames = 0;       // frames in which no object was created or destroyed
    double quietAllocations = 0;  // heap allocations over those frames
    double maxQuietAllocations = 0;
};
std::map<int, Measured> g_measured;

void RunWorstCase(benchmark::State& state, int scale) {
    engine::Log::SetStderrEnabled(false);
    WorstCase w(scale);
    int sinceTexts = 1000;
    size_t quiet = 0, quietAllocations = 0, maxQuiet = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The texts live one second: measure the first 50 frames of each set.
        if (sinceTexts >= 50) {
            for (int i = 0; i < 15; ++i) {
                w.fight.Frame();
            }
            w.ShowTexts();
            w.fight.Frame();
            sinceTexts = 0;
        }
        const size_t objects = w.fight.scene().ObjectCount();
        const size_t before = g_allocations;
        state.ResumeTiming();
        w.fight.Frame();
        state.PauseTiming();
        const size_t allocations = g_allocations - before;
        if (w.fight.scene().ObjectCount() == objects) {
            ++quiet;
            quietAllocations += allocations;
            maxQuiet = std::max(maxQuiet, allocations);
        }
        ++sinceTexts;
        state.ResumeTiming();
    }
    Measured& m = g_measured[scale];
    m.monsters = w.monsters;
    m.quietFrames = static_cast<double>(quiet) / state.iterations();
    m.quietAllocations = quiet ? static_cast<double>(quietAllocations) / quiet : 0;
    m.maxQuietAllocations = static_cast<double>(maxQuiet);
    state.counters["monsters"] = static_cast<double>(w.monsters);
    state.counters["allocs/quiet frame"] = m.quietAllocations;
}

void BM_FightWorstCaseFrame(benchmark::State& state) {
    RunWorstCase(state, 1);
}
void BM_FightWorstCaseFrame10x(benchmark::State& state) {
    RunWorstCase(state, 10);
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Minute {
    double framesPerCpuSecond = 0;
    int level = 0;
    int kills = 0;
} g_minute;
double g_minute_allocations = 0;  // per frame, everything the process allocated

// Where the autoplay minute's allocations come from: the call stack of each, taken on the
// frame thread into storage reserved beforehand (the probe allocates nothing), named
// after the run through the program's own symbols.
struct AllocationSample {
    static constexpr int kDepth = 24;
    void* frames[kDepth];
    int depth;
};
std::vector<AllocationSample> g_samples;
thread_local bool t_sampling = false;

void SampleAllocation(size_t) {
    if (!t_sampling || g_samples.size() == g_samples.capacity()) {
        return;
    }
    t_sampling = false;  // backtrace may allocate on its first use
    AllocationSample& s = g_samples.emplace_back();
    s.depth = backtrace(s.frames, AllocationSample::kDepth);
    t_sampling = true;
}

std::string SymbolName(void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_sname) {
        return "?";
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : info.dli_sname;
    std::free(demangled);
    return name;
}

// The layer of an allocation: the namespace of the innermost frame of our own code, or
// the Lua VM when it allocated running a script; or a first load of content (decoded
// once, then kept), wherever it was asked for.
std::string LayerOf(const std::vector<std::string>& names) {
    static const char* const kFirstLoads[] = {"DecodeAsset", "LoadSkeletonData",
                                              "BuiltinResources::LoadTexture",
                                              "AssetBundleArchive::Read"};
    for (const std::string& name : names) {
        for (const char* load : kFirstLoads) {
            if (name.find(load) != std::string::npos) {
                return "first loads";
            }
        }
    }
    static const char* const kLayers[] = {
        "combat::", "autoplay::", "luahost::", "luagame::", "engine::", "desktop::"};
    for (const std::string& name : names) {
        // What the Lua VM allocates while it runs the scripts.
        if (name.rfind("lua_", 0) == 0 || name.rfind("luaL_", 0) == 0) {
            return "Lua scripts";
        }
        for (const char* layer : kLayers) {
            if (name.rfind(layer, 0) == 0) {
                return std::string(layer, std::char_traits<char>::length(layer) - 2);
            }
        }
    }
    return "other";
}

struct AllocationSites {
    std::map<std::string, size_t> byLayer;
    std::vector<std::pair<size_t, std::string>> top;  // count, stack
};

AllocationSites SummariseSamples() {
    AllocationSites sites;
    std::map<void*, std::string> names;
    std::map<std::string, size_t> stacks;
    for (const AllocationSample& s : g_samples) {
        std::vector<std::string> frames;
        // Frame 0..3 are the probe and the counting allocator.
        for (int i = 1; i < s.depth; ++i) {
            auto [it, fresh] = names.try_emplace(s.frames[i]);
            if (fresh) {
                it->second = SymbolName(s.frames[i]);
            }
            const std::string& n = it->second;
            if (n.find("SampleAllocation") != std::string::npos ||
                n.find("CountAllocation") != std::string::npos ||
                n.find("counting_detail") != std::string::npos || n == "malloc" || n == "realloc" ||
                n == "calloc" || n.rfind("operator new", 0) == 0) {
                continue;
            }
            frames.push_back(n);
        }
        ++sites.byLayer[LayerOf(frames)];
        std::string key;
        int kept = 0;
        for (const std::string& f : frames) {
            if (kept == 14) {
                break;
            }
            key += "\n      ";
            key += f.substr(0, 160);
            ++kept;
        }
        ++stacks[key];
    }
    for (auto& [stack, count] : stacks) {
        sites.top.emplace_back(count, stack);
    }
    std::sort(sites.top.rbegin(), sites.top.rend());
    return sites;
}
AllocationSites g_minute_sites;

void BM_AutoplayMinute(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);
    for (auto _ : state) {
        state.PauseTiming();
        Fight fight("minute", true);
        state.ResumeTiming();
        const double cpu = CpuSeconds();
        const size_t allocations = g_allocations;
        for (int i = 0; i < 3600; ++i) {
            fight.Frame();
        }
        const double spent = CpuSeconds() - cpu;
        g_minute_allocations = static_cast<double>(g_allocations - allocations) / 3600;
        state.PauseTiming();
        luagame::RunSummary summary = fight.app->Summary();
        g_minute = {3600 / spent, summary.level, summary.kills};
        state.ResumeTiming();
    }
    {
        // The same minute again, untimed (one fight at a time: each wraps Lua's allocator), with
        // each allocation's call stack taken.
        Fight sampled("minute_sites", true);
        g_samples.clear();
        g_samples.reserve(1 << 20);
        void* warm[4];
        backtrace(warm, 4);
        g_allocation_probe = SampleAllocation;
        t_sampling = true;
        for (int i = 0; i < 3600; ++i) {
            sampled.Frame();
        }
        t_sampling = false;
        g_allocation_probe = nullptr;
        g_minute_sites = SummariseSamples();
        g_samples = {};
    }
    state.counters["frames/cpu s"] = g_minute.framesPerCpuSecond;
    state.counters["allocs/frame"] = g_minute_allocations;
}

// The busiest skill moment on top of the worst case: the hero swings every 0.3 s with
// Gempower and Telepathy on (each casts at most every 0.5 s), a ThorsHammer volley runs
// most of the time, the shield is up and the serum bursts; the monkey drops its falling
// attacks. Between the measured frames the driver keeps it so: a swing, an extra volley
// when one is over, the shield back after it broke, a new burst when one ended.
// The monkey is put at the front of its side (the only place that attacks), so its
// falling attacks warn and fall while measured.
struct SkillMoment {
    explicit SkillMoment(int scale) : w(scale) {
        PutTheMonkeyInFront(w.fight.monsters());
        combat::SkillManager& skills = w.fight.skills();
        skills.AddSkill(7, 2, "Gempower", 0, 1000, 2, "");
        skills.AddSkill(8, 2, "Telepathy", 0, 0, 0, "");
        skills.AddSkill(9, 3, "WoverineSerum", 1, 0, 1, "");
        skills.AddSkill(10, 3, "CaptainShield", 0, 0, 0, "");
        skills.AddSkill(12, 2, "Thor's hammer", 0, 0, 0, "");
        for (int i = 0; i < 120; ++i) {
            Drive();
            w.fight.Frame();
        }
    }
    void Drive() {
        combat::Player& hero = *w.fight.monsters().player.Get();
        hero.TotHP = hero.HP = 1e12;
        for (const auto& ref : w.fight.monsters().MonsterList) {
            if (combat::RoleBase* m = ref.Get()) {
                m->TotHP = m->HP = 1e12;  // the nine stay nine
            }
        }
        PutTheMonkeyInFront(w.fight.monsters());  // the hero's hops reorder the line now and then
        if (frame % 18 == 0) {
            hero.OnOperation(frame % 36 == 0 ? 1 : 2);
        }
        if (frame % 80 == 0) {
            hero.ReleaseSkillThorsHammer();
        }
        combat::SkillManager& skills = w.fight.skills();
        if (!skills.ExcDefenseBuff()) {
            skills.AddSkill(10, 3, "CaptainShield", 0, 0, 0, "");
        }
        auto* serum =
            hero.buff_WoverineSerum->gameObject().GetComponent<combat::Buff_WoverineSerum>();
        if (serum->CDTimeInterval != combat::Buff_WoverineSerum::kBurstInterval) {
            serum->CDTimer = serum->CDTimeInterval;  // waiting: the next burst now
        }
        ++frame;
    }

    // Swaps the places of a monkey and the monster nearest the hero on its side.
    static void PutTheMonkeyInFront(combat::MonsterManager& m) {
        const float px = m.PlayerX();
        combat::RoleBase* monkey = nullptr;
        for (const auto& ref : m.MonsterList) {
            if (auto* role = dynamic_cast<combat::Monster2*>(ref.Get())) {
                monkey = role;
                break;
            }
        }
        if (!monkey) {
            std::fprintf(stderr, "no monkey in the line\n");
            std::exit(1);
        }
        const bool right = monkey->LocalX() > px;
        combat::RoleBase* front = nullptr;
        for (const auto& ref : m.MonsterList) {
            combat::RoleBase* role = ref.Get();
            if (role && (role->LocalX() > px) == right &&
                (!front || std::fabs(role->LocalX() - px) < std::fabs(front->LocalX() - px))) {
                front = role;
            }
        }
        if (front && front != monkey) {
            const engine::Vector3 a = monkey->transform().localPosition();
            monkey->transform().SetLocalPosition(front->transform().localPosition());
            front->transform().SetLocalPosition(a);
        }
    }
    // The monkey's falling attacks on the field now, each also noted in `seen`.
    static int LiveFallingAttacks(combat::MonsterManager& m, std::set<engine::ObjectId>& seen) {
        int live = 0;
        for (engine::GameObject* child : m.gameObject().children()) {
            if (!child->IsDestroying() && child->activeSelf() &&
                child->GetComponent<combat::Monster2Kill>()) {
                ++live;
                seen.insert(child->Id());
            }
        }
        return live;
    }

    WorstCase w;
    int frame = 0;
};

struct SkillFigures {
    double quietFrames = 0;
    double quietAllocations = 0;
    double maxQuietAllocations = 0;
    // The same over the quiet frames in which the ad stand-in did its periodic work (a
    // video request every 120 s, the load's events a little later) and over the others.
    double adFrames = 0;
    double maxAdAllocations = 0;
    double maxOtherAllocations = 0;
    double liveFallFrames = 0;  // share of the measured frames with a falling attack on the field
    size_t liveFalls = 0;       // falling attacks on the field in the measured frames
    size_t monsters = 0;
    combat::SkillUses uses;  // over the measured frames
    double frames = 0;
};
std::map<int, SkillFigures> g_skill_measured;

void RunSkillMoment(benchmark::State& state, int scale) {
    engine::Log::SetStderrEnabled(false);
    SkillMoment moment(scale);
    combat::CombatServices& services = *combat::CombatServices::Find(moment.w.fight.scene());
    const combat::SkillUses before = services.skillUses;
    // What a frame creates shows in the object count at its render phase, before the
    // frame's destroys: a frame that creates one object and destroys another is no quiet one.
    size_t atRender = 0;
    const auto hook = moment.w.fight.app->engine().AddHook(
        engine::FramePhase::Render, [&] { atRender = moment.w.fight.scene().ObjectCount(); });
    // The ad stand-in's work shows as a new request or an event delivered to a listener.
    DesktopAdService& ads = moment.w.fight.app->playerServices().AdService();
    bool adEvent = false;
    AdEventHandlers listener;
    listener.onRewardedVideoLoaded = [&](const std::string&) { adEvent = true; };
    listener.onRewardedVideoFailed = [&](const std::string&, const std::string&) {
        adEvent = true;
    };
    const auto subscription = ads.Subscribe(std::move(listener));
    size_t quiet = 0, quietAllocations = 0, maxQuiet = 0;
    size_t adFrames = 0, maxAd = 0, maxOther = 0, liveFallFrames = 0;
    std::set<engine::ObjectId> liveFalls;
    for (auto _ : state) {
        state.PauseTiming();
        moment.Drive();
        const size_t objects = moment.w.fight.scene().ObjectCount();
        const size_t requests = ads.Requests().size();
        adEvent = false;
        const size_t allocations = g_allocations;
        state.ResumeTiming();
        moment.w.fight.Frame();
        state.PauseTiming();
        const size_t made = g_allocations - allocations;
        if (atRender == objects && moment.w.fight.scene().ObjectCount() == objects) {
            ++quiet;
            quietAllocations += made;
            maxQuiet = std::max(maxQuiet, made);
            if (adEvent || ads.Requests().size() != requests) {
                ++adFrames;
                maxAd = std::max(maxAd, made);
            } else {
                maxOther = std::max(maxOther, made);
            }
        }
        if (SkillMoment::LiveFallingAttacks(moment.w.fight.monsters(), liveFalls) > 0) {
            ++liveFallFrames;
        }
        state.ResumeTiming();
    }
    ads.Unsubscribe(subscription);
    moment.w.fight.app->engine().RemoveHook(hook);
    SkillFigures& f = g_skill_measured[scale];
    f.monsters = moment.w.fight.monsters().MonsterList.size();
    f.frames = static_cast<double>(state.iterations());
    f.quietFrames = static_cast<double>(quiet) / f.frames;
    f.quietAllocations = quiet ? static_cast<double>(quietAllocations) / quiet : 0;
    f.maxQuietAllocations = static_cast<double>(maxQuiet);
    f.adFrames = static_cast<double>(adFrames);
    f.maxAdAllocations = static_cast<double>(maxAd);
    f.maxOtherAllocations = static_cast<double>(maxOther);
    f.liveFallFrames = static_cast<double>(liveFallFrames) / f.frames;
    f.liveFalls = liveFalls.size();
    const combat::SkillUses& after = services.skillUses;
    f.uses.blasts = after.blasts - before.blasts;
    f.uses.strikes = after.strikes - before.strikes;
    f.uses.hammers = after.hammers - before.hammers;
    f.uses.shieldUses = after.shieldUses - before.shieldUses;
    f.uses.heals = after.heals - before.heals;
    f.uses.falls = after.falls - before.falls;
    state.counters["monsters"] = static_cast<double>(f.monsters);
    state.counters["allocs/quiet frame"] = f.quietAllocations;
    state.counters["falls"] = f.uses.falls;
}

void BM_BusiestSkillFrame(benchmark::State& state) {
    RunSkillMoment(state, 1);
}
void BM_BusiestSkillFrame10x(benchmark::State& state) {
    RunSkillMoment(state, 10);
}

// Three runs each, the median kept: the machine is shared.
BENCHMARK(BM_FightWorstCaseFrame)->Unit(benchmark::kMicrosecond)->MinTime(2)->Repetitions(3);
BENCHMARK(BM_FightWorstCaseFrame10x)->Unit(benchmark::kMicrosecond)->MinTime(2)->Repetitions(3);
BENCHMARK(BM_BusiestSkillFrame)->Unit(benchmark::kMicrosecond)->MinTime(2)->Repetitions(3);
BENCHMARK(BM_BusiestSkillFrame10x)->Unit(benchmark::kMicrosecond)->MinTime(2)->Repetitions(3);
BENCHMARK(BM_AutoplayMinute)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / ("fight_bench_" + std::to_string(::getpid())), ec);

    const double us = reporter.Time("BM_FightWorstCaseFrame");
    const double us10 = reporter.Time("BM_FightWorstCaseFrame10x");
    const Measured& m = g_measured[1];
    const Measured& m10 = g_measured[10];
    if (us > 0) {
        std::printf(
            "fight worst-case frame (%zu monsters, hero, 3 projectiles, 10 texts): %.1f us, "
            "%.2f%% of a 60 fps frame (target < 1%%)\n",
            m.monsters, us, us / kBudgetUs * 100);
        std::printf(
            "frames with nothing spawned or destroyed: %.0f%%, heap allocations in them: "
            "%.2f on average, %.0f at most\n",
            m.quietFrames * 100, m.quietAllocations, m.maxQuietAllocations);
        bench::PrintFigure({"fight worst-case frame, headless", "one frame", us, "a 60 fps frame",
                            kBudgetUs, "us", 0.01,
                            "9 monsters, hero, 3 projectiles, 10 texts, demo scripts"});
    }
    if (us > 0 && us10 > 0) {
        const double count = static_cast<double>(m10.monsters) / static_cast<double>(m.monsters);
        const double growth = std::log(us10 / us) / std::log(count);
        std::printf(
            "10x (%zu monsters, 30 projectiles, 100 texts): %.1f us, %.2f x the 1x frame, "
            "growth exponent %.2f (target <= 1.1); allocations in quiet frames %.2f\n",
            m10.monsters, us10, us10 / us, growth, m10.quietAllocations);
        char note[64];
        std::snprintf(note, sizeof note, "growth exponent %.2f (<= 1.1)", growth);
        // An exponent of 1.1 at 10x the count is 10^0.1 = 1.26 x the linear cost.
        bench::PrintFigure({"fight frame at 10x monsters", "10x frame", us10,
                            "10 x the 1x frame (linear)", 10 * us, "us", std::pow(10.0, 0.1),
                            note});
    }
    const double skillUs = reporter.Time("BM_BusiestSkillFrame");
    const double skillUs10 = reporter.Time("BM_BusiestSkillFrame10x");
    if (skillUs > 0) {
        const double us1 = us;
        const double us = skillUs;
        const SkillFigures& f = g_skill_measured[1];
        const double perSecond = 60 / std::max(f.frames, 1.0);
        std::printf(
            "busiest skill frame (%zu monsters; per second: %.1f blasts, %.1f strikes, %.1f "
            "hammers, %.1f shield uses, %.1f heals, %.1f falls): %.1f us, %.2f%% of a 60 fps "
            "frame (target < 1%%)",
            f.monsters, f.uses.blasts * perSecond, f.uses.strikes * perSecond,
            f.uses.hammers * perSecond, f.uses.shieldUses * perSecond, f.uses.heals * perSecond,
            f.uses.falls * perSecond, us, us / kBudgetUs * 100);
        if (us1 > 0) {
            std::printf(", %.2f x the worst case without skills", us / us1);
        }
        std::printf(
            "\nframes with nothing spawned or destroyed: %.0f%%, heap allocations in them: "
            "%.4f on average, %.0f at most; at most %.0f in the %.0f of them in which the ad "
            "stand-in requested or loaded a video, %.0f in all others\n",
            f.quietFrames * 100, f.quietAllocations, f.maxQuietAllocations, f.maxAdAllocations,
            f.adFrames, f.maxOtherAllocations);
        std::printf(
            "falling attacks while measured: %zu live (warning or falling), %d fell (%.1f per "
            "second), one on the field in %.0f%% of the frames\n",
            f.liveFalls, f.uses.falls, f.uses.falls * perSecond, f.liveFallFrames * 100);
        bench::PrintFigure({"busiest skill frame, headless", "one frame", us, "a 60 fps frame",
                            kBudgetUs, "us", 0.01,
                            "worst case + a volley, blasts, strikes, shield, serum, falls"});
        if (skillUs10 > 0) {
            const double us10 = skillUs10;
            const SkillFigures& f10 = g_skill_measured[10];
            const double growth =
                std::log(us10 / us) / std::log(static_cast<double>(f10.monsters) / f.monsters);
            std::printf(
                "busiest skill frame at 10x (%zu monsters): %.1f us, %.2f x the 1x frame, "
                "growth exponent %.2f; allocations in quiet frames %.2f\n",
                f10.monsters, us10, us10 / us, growth, f10.quietAllocations);
        }
    }
    if (g_minute.framesPerCpuSecond > 0) {
        std::printf(
            "a simulated minute of autoplay: %.0f frames per CPU second, %.0f x real time "
            "(reached level %d, %d kills)\n",
            g_minute.framesPerCpuSecond, g_minute.framesPerCpuSecond / 60, g_minute.level,
            g_minute.kills);
        std::printf(
            "allocations per frame of the autoplay minute, the binary's frame step, "
            "everything counted (spawns included): %.2f\n",
            g_minute_allocations);
        std::printf(
            "  by layer (the innermost frame of our own code or the Lua VM; first loads of content "
            "apart), "
            "per frame:");
        for (const auto& [layer, count] : g_minute_sites.byLayer) {
            std::printf(" %s %.2f;", layer.c_str(), static_cast<double>(count) / 3600);
        }
        std::printf("\n");
        if (std::getenv("FIGHT_ALLOCATION_SITES")) {
            for (size_t i = 0; i < g_minute_sites.top.size(); ++i) {
                std::printf("  %zu in the minute:%s\n", g_minute_sites.top[i].first,
                            g_minute_sites.top[i].second.c_str());
            }
        }
        bench::PrintFigure({"a simulated minute of autoplay", "CPU time",
                            3600 / g_minute.framesPerCpuSecond, "the minute in real time", 60, "s",
                            0,
                            "frames per CPU second: " +
                                std::to_string(static_cast<int>(g_minute.framesPerCpuSecond))});
    }
    return 0;
}
