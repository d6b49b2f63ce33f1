// The worst-case fight frame drawn offscreen at 1080 x 1920 through the desktop front
// end: 3 full-screen ground panels, hero and 9 monsters as skeleton figures of 12
// textured parts, 10 floating texts and the HUD (4 images, 3 texts). Against LÖVE 11
// drawing the same counts of full-screen images, textured parts and texts at the same
// sizes into a canvas, run on a virtual display (bench/love_fight_frame).
//
// The path timed is the offscreen one (screenshots, headless picture tests): SDL's
// software renderer with our raster over its pixels, the draw call alone, with no
// present and no PNG. LÖVE's frame ends with a one-pixel read of its canvas, no present.
// The window draws through the GPU's renderer instead (Mesa's GL in software under
// Xvfb); window_fight_bench times that path, presents included.
//
// The comparison with LÖVE runs in turns: LÖVE's process, then as many of our frames in
// this process, DESKTOP_FRAME_RUNS times (default 5); the figure is the medians, its
// note the spread of the turns' ratios. The benchmarks below also give the scene at 10x
// the figures and texts, the scene drawn on one thread (the raster draws in bands on
// one thread per core), and, per frame once warm: heap allocations and texture or text
// uploads (both should be 0). CPU times are the whole process's, as LÖVE's are.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <new>
#include <string>

#include "BenchReport.h"
#include "ChildProcess.h"
#include "CountingAllocator.h"
#include "LoveReference.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "platform/desktop/Offscreen.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/SdlLibraries.h"

namespace {

// Sets the number of bones, slots and part textures together, and goes into kCounts, so LÖVE is
// asked for the same number of parts.
constexpr int kParts = 12;
// In field order: figures, parts per figure, floating texts, HUD images, HUD texts, then the two
// text sizes. FightScene and RunLoveScene both read it, which keeps the two scenes equal.
const bench::SceneCounts kCounts{10, kParts, 10, 4, 3, 60, 48};

// A texture with an opaque gradient (panels) or an opaque ellipse on clear (parts).
engine::TexturePtr MakeTexture(const std::string& name, int w, int h, bool ellipse, int seed) {
    auto t = std::make_shared<engine::Texture>();
    t->name = name;
    t->width = w;
    t->height = h;
    // Four bytes a pixel. The cast comes first so that the product is computed in size_t, not int.
    t->rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &t->rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Maps the pixel to about -1 to 1 on both axes, so the unit circle test below gives an
            // ellipse that fills the texture. For a width of 64, x = 0 gives -1 and x = 32 gives
            // 0.
            float dx = (x - w / 2.0f) / (w / 2.0f), dy = (y - h / 2.0f) / (h / 2.0f);
            bool inside = !ellipse || dx * dx + dy * dy <= 1;
            // The remainder keeps the value within a byte, and the seed shifts the pattern so that
            // textures differ. The green value below runs from 80 at the top to at most 139.
            p[0] = static_cast<uint8_t>((x * 7 + y * 3 + seed * 50) % 255);
            p[1] = static_cast<uint8_t>(80 + 60 * y / h);
            p[2] = static_cast<uint8_t>(seed * 40 % 255);
            // Alpha is either 0 or 255, so the textures have hard edges and no half-transparent
            // pixels.
            p[3] = inside ? 255 : 0;
        }
    }
    return t;
}

// A fighter of kParts image parts on a chain of bones, swaying in a looping animation.
std::string FighterJson() {
    // The root is written first, so the bones added in the loop can start with a comma. The other
    // lists start empty and need the test on i to avoid a leading comma.
    std::string bones = R"({"name": "root"})", slots, skin, timelines;
    for (int i = 0; i < kParts; ++i) {
        std::string bone = "b" + std::to_string(i);
        // Halving the index makes a branching chain: b1 hangs on b0, b2 and b3 on b1, and b11
        // reaches the root through b5, b2, b1 and b0. A parent has a lower index than its child,
        // so it is listed before it.
        std::string parent = i == 0 ? "root" : "b" + std::to_string(i / 2);
        bones += R"(, {"name": ")" + bone + R"(", "parent": ")" + parent + R"(", "x": )" +
                 std::to_string((i % 3 - 1) * 0.3) + R"(, "y": 0.25})";
        slots += std::string(i ? ", " : "") + R"({"name": "s)" + std::to_string(i) +
                 R"(", "bone": ")" + bone + R"(", "attachment": "a"})";
        // The same formulas as the part textures in FightScene, divided by 100 pixels a unit: part
        // 1 is 81 x 93 pixels and 0.81 x 0.93 units. Change both together, or the parts are drawn
        // scaled.
        float w = (64 + (i * 17) % 96) / 100.0f, h = (64 + (i * 29) % 128) / 100.0f;
        skin += std::string(i ? ", " : "") + R"("s)" + std::to_string(i) +
                R"(": {"a": {"type": "image", "image": "part)" + std::to_string(i) +
                R"(", "width": )" + std::to_string(w) + R"(, "height": )" + std::to_string(h) +
                "}}";
        // The first and last keys are alike, with the swing to 20 degrees between them, so the
        // loop has no jump where it restarts.
        timelines += std::string(i ? ", " : "") + "\"" + bone +
                     R"(": {"rotate": [{"time": 0}, {"time": 0.5, "angle": 20}, {"time": 1}]})";
    }
    return R"({"bones": [)" + bones + R"(], "slots": [)" + slots + R"(], "skins": {"default": {)" +
           skin + R"(}}, "animations": {"idle": {"duration": 1, "bones": {)" + timelines + "}}}}";
}

// The fight scene, built as the game holds it: world camera, panels, figures, texts, HUD.
struct FightScene {
    // scale multiplies only the figures and the floating texts. At 10 there are 100 of each, but
    // still 3 panels and one HUD, so ten times the scale is less than ten times the drawing.
    explicit FightScene(int scale) {
        engine::RegisterUiTypes();
        sprites["panel"] = engine::Sprite::Whole(MakeTexture("panel", 1080, 1920, false, 1));
        for (int i = 0; i < kParts; ++i) {
            std::string name = "part" + std::to_string(i);
            sprites[name] = engine::Sprite::Whole(
                MakeTexture(name, 64 + (i * 17) % 96, 64 + (i * 29) % 128, true, i));
        }
        sprites["hud"] = engine::Sprite::Whole(MakeTexture("hud", 400, 60, true, 9));
        // The resolver captures this and reads sprites on demand, so the scene must stay at its
        // address while ui is in use. An unknown name gives a null sprite.
        ui.SetSpriteResolver([this](const std::string& name) {
            auto found = sprites.find(name);
            return found == sprites.end() ? nullptr : found->second;
        });
        // Loaded before the figures below refer to "fighter" and are initialized.
        animation.LoadData("fighter", FighterJson());

        engine::Scene& s = engine.scene();
        auto& camera = s.CreateGameObject("MainCamera").AddComponent<engine::Camera>();
        // Half the visible height in units: 2 * 9.6 = 19.2 units over 1920 pixels.
        camera.orthographicSize = 9.6f;  // 100 pixels a unit
        for (int i = 0; i < 3; ++i) {
            auto& panel = s.CreateGameObject("panel" + std::to_string(i))
                              .AddComponent<engine::SpriteRenderer>();
            panel.sprite = "panel";
            // Panels take orders 0 to 2, figures 10 and floating texts 20, which layers the world
            // from back to front.
            panel.sortingOrder = i;
        }
        for (int f = 0; f < kCounts.figures * scale; ++f) {
            engine::GameObject& o = s.CreateGameObject("fighter" + std::to_string(f));
            // Ten places one unit apart, from -4.8 to 4.2, inside the 10.8 units of width. At 10x,
            // ten figures share each place, so the added load is overdraw on screen rather than
            // figures outside the view.
            o.transform().SetLocalPosition({-4.8f + (f % 10) * 1.0f, -1.5f, 0});
            auto& figure = o.AddComponent<engine::SkeletonAnimation>();
            figure.skeletonData = "fighter";
            figure.animationName = "idle";
            figure.loop = true;
            figure.sortingOrder = 10;
            figure.Initialize();
            figure.SetFlipX(f % 2 == 1);
        }
        for (int t = 0; t < kCounts.floatingTexts * scale; ++t) {
            engine::GameObject& o = s.CreateGameObject("text" + std::to_string(t));
            // Ten rows from 6.6 down to 1.2, reused at 10x so that the added texts stay in view.
            o.transform().SetLocalPosition({0, 6.6f - (t % 10) * 0.6f, 0});
            auto& text = o.AddComponent<engine::TextMesh>();
            // Every text differs (-100, -137, -174 and so on), so no two can share one prepared
            // string.
            text.text = "-" + std::to_string(100 + t * 37);
            text.fontSize = kCounts.textSize;
            // 60 * 1.2 / 100 = 0.72 units, which is 72 pixels at 100 pixels a unit.
            text.characterSize = kCounts.textSize * 1.2f / 100;  // a line at 60 px
            text.color = {1, 0.2f, 0.2f, 1};
            text.sortingOrder = 20;
        }
        engine::GameObject& canvas = s.CreateGameObject("HUD");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        for (int i = 0; i < kCounts.hudImages; ++i) {
            engine::GameObject& o = s.CreateGameObject("img" + std::to_string(i), &canvas);
            o.AddComponent<engine::RectTransform>().sizeDelta = {400, 60};
            // Two columns at -300 and 300, with each image 70 lower than the one before: 860, 790,
            // 720 and 650.
            o.transform().SetLocalPosition({-300.0f + (i % 2) * 600, 860.0f - i * 70, 0});
            o.AddComponent<engine::Image>().SetSpriteName("hud");
        }
        for (int i = 0; i < kCounts.hudTexts; ++i) {
            engine::GameObject& o = s.CreateGameObject("label" + std::to_string(i), &canvas);
            o.AddComponent<engine::RectTransform>().sizeDelta = {1080, 60};
            o.transform().SetLocalPosition({0, 900.0f - i * 60, 0});
            auto& text = o.AddComponent<engine::Text>();
            // Mixes Latin letters, digits and Chinese characters, so the font must supply glyphs
            // for both scripts.
            text.SetText("Level " + std::to_string(10 + i) + " 最高纪录");
            text.fontSize = kCounts.hudTextSize;
        }
        // Runs one frame here, so the scene has been updated once before its first draw.
        engine.Frame();
    }

    // Member order matters. ui and animation take a reference to engine, so it must be constructed
    // before them and destroyed after them; sprites comes first because the resolver in ui reads
    // it.
    std::map<std::string, engine::SpritePtr> sprites;
    engine::Engine engine;
    engine::UiSystem ui{engine};
    engine::AnimationSystem animation{engine};
};

struct Drawn {
    double allocationsPerFrame = 0;
    double uploadsPerFrame = 0;
};
// Keyed by scale, for main to print after the runs. The library may call a benchmark several times
// while it looks for an iteration count, and the last call's averages remain.
std::map<int, Drawn> g_drawn;

// Sets up a window-free painter and a scene, draws until warm, then times only the drawing. The
// bands argument sets how many threads share the raster work.
void DrawFrames(benchmark::State& state, int scale,
                int bands = desktop::BandWorkers::DefaultBands()) {
    // Declared first and so destroyed last, after the fonts, the offscreen target and the
    // renderer.
    desktop::SdlLibraries sdl(false);
    desktop::FontLibrary fonts;
    desktop::Offscreen offscreen(fonts, static_cast<int>(desktop::kDesignWidth),
                                 static_cast<int>(desktop::kDesignHeight), bands);
    desktop::SceneRenderer renderer;
    FightScene scene(scale);
    desktop::Painter& painter = offscreen.painter();
    for (int i = 0; i < 3; ++i) {  // warm: every texture and text uploaded
        renderer.Draw(scene.engine.scene(), painter);
    }
    size_t allocations = 0;
    int64_t uploads = 0;
    for (auto _ : state) {
        // The scene update is kept out of the time, so the result is the cost of drawing alone. It
        // still has to run, or every draw would repeat the same poses.
        state.PauseTiming();
        scene.engine.Frame();  // the figures move on
        // The upload and allocation counters are running totals. They are read after the update
        // and again after the draw, so the differences belong to the draw and not to the moving
        // figures.
        int64_t uploadsBefore = painter.textures().uploads() + painter.texts().uploads();
        size_t before = g_allocations;
        state.ResumeTiming();
        renderer.Draw(scene.engine.scene(), painter);
        state.PauseTiming();
        allocations += g_allocations - before;
        uploads += painter.textures().uploads() + painter.texts().uploads() - uploadsBefore;
        state.ResumeTiming();
    }
    double n = static_cast<double>(state.iterations());
    // The one-thread benchmark also has scale 1 and runs later. Without this test it would replace
    // the figures that main prints for the normal run.
    if (bands == desktop::BandWorkers::DefaultBands()) {
        g_drawn[scale] = {allocations / n, uploads / n};
    }
    // Already divided by the iteration count, so they are stored as plain values without a counter
    // flag.
    state.counters["allocs/frame"] = allocations / n;
    state.counters["uploads/frame"] = uploads / n;
}

void BM_FightFrameOffscreen(benchmark::State& state) {
    DrawFrames(state, 1);
}
void BM_FightFrameOffscreen10x(benchmark::State& state) {
    DrawFrames(state, 10);
}
void BM_FightFrameOffscreenOneThread(benchmark::State& state) {
    DrawFrames(state, 1, 1);
}

// The raster bands work on other threads, so the CPU time has to cover the process and not just
// the calling thread. MinTime(2) asks for at least two seconds of measurement.
BENCHMARK(BM_FightFrameOffscreen)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_FightFrameOffscreen10x)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_FightFrameOffscreenOneThread)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->MeasureProcessCPUTime();

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

struct Turns {
    std::vector<double> ourWall, ourCpu, loveWall, loveCpu, wallRatio, cpuRatio;
    std::string error;
};

// LÖVE's scene and our frames in turns; ours time the draw call alone, as the
// benchmarks do.
Turns RunTurns(int turns, int frames, const std::string& font) {
    Turns result;
    desktop::SdlLibraries sdl(false);
    desktop::FontLibrary fonts;
    desktop::Offscreen offscreen(fonts);
    desktop::SceneRenderer renderer;
    FightScene scene(1);
    desktop::Painter& painter = offscreen.painter();
    for (int i = 0; i < 3; ++i) {
        renderer.Draw(scene.engine.scene(), painter);
    }
    for (int t = 0; t < turns; ++t) {
        bench::LoveFrame love = bench::RunLoveScene(kCounts, frames, font);
        if (!love.ok) {
            result.error = love.output;
            return result;
        }
        double wall = 0, cpu = 0;
        for (int f = 0; f < frames; ++f) {
            scene.engine.Frame();
            const auto start = std::chrono::steady_clock::now();
            const double cpu0 = ProcessCpuMs();
            renderer.Draw(scene.engine.scene(), painter);
            cpu += ProcessCpuMs() - cpu0;
            wall +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
        }
        result.ourWall.push_back(wall / frames);
        result.ourCpu.push_back(cpu / frames);
        result.loveWall.push_back(love.wallMs);
        result.loveCpu.push_back(love.cpuMs);
        result.wallRatio.push_back(wall / frames / love.wallMs);
        result.cpuRatio.push_back(cpu / frames / love.cpuMs);
    }
    return result;
}

std::string Spread(const std::vector<double>& v) {
    if (v.empty()) {
        return "";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f-%.2f", *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()));
    return text;
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Milliseconds per frame (the benchmarks report in ms).
            std::string name = run.benchmark_name();
            // The options add suffixes such as "/min_time:2.000/process_time". Cutting at the
            // first slash leaves the function name that main looks up; a name without a slash
            // stays whole.
            name = name.substr(0, name.find('/'));
            wall[name] = run.GetAdjustedRealTime();
            cpu[name] = run.GetAdjustedCPUTime();
        }
    }
    std::map<std::string, double> wall, cpu;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string font = desktop::FontLibrary::FindDefaultFont();
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const int turns = bench::RunsFromEnv("DESKTOP_FRAME_RUNS", 5);
    Turns love = RunTurns(turns, 200, font);

    const char* one = "BM_FightFrameOffscreen";
    const char* ten = "BM_FightFrameOffscreen10x";
    const char* single = "BM_FightFrameOffscreenOneThread";
    if (reporter.wall.count(one)) {
        double ms = reporter.wall[one];
        std::printf(
            "fight frame offscreen 1080x1920: %.2f ms wall, %.2f ms cpu, %.0f%% of a 60 fps "
            "frame\n",
            ms, reporter.cpu[one], ms / (1000.0 / 60) * 100);
        std::printf("per frame once warm: %.1f allocations, %.1f texture or text uploads\n",
                    g_drawn[1].allocationsPerFrame, g_drawn[1].uploadsPerFrame);
        if (reporter.wall.count(ten)) {
            std::printf("10x figures and texts / 1x: %.2f (%.2f ms)\n", reporter.wall[ten] / ms,
                        reporter.wall[ten]);
        }
        if (reporter.wall.count(single)) {
            std::printf("on one thread: %.2f ms wall, %.2f ms cpu, %.0f%% of a 60 fps frame\n",
                        reporter.wall[single], reporter.cpu[single],
                        reporter.wall[single] / (1000.0 / 60) * 100);
        }
        std::printf("raster bands (threads): %d\n", desktop::BandWorkers::DefaultBands());
        bench::PrintFigure({"fight frame, offscreen raster, draw call only (no present, no PNG)",
                            "ours, wall", ms, "a 60 fps frame", 1000.0 / 60, "ms", 0.5,
                            "3 panels, 10 figures x 12 parts, 10 texts, HUD"});
    }
    if (love.error.empty()) {
        for (size_t t = 0; t < love.ourCpu.size(); ++t) {
            std::printf(
                "turn %zu: ours %.2f ms wall, %.2f ms cpu; LOVE %.2f ms wall, %.2f ms cpu\n", t + 1,
                love.ourWall[t], love.ourCpu[t], love.loveWall[t], love.loveCpu[t]);
        }
        std::printf("ours / LOVE (median of %d turns): %.2f wall (%s), %.2f cpu (%s)\n", turns,
                    bench::Median(love.wallRatio), Spread(love.wallRatio).c_str(),
                    bench::Median(love.cpuRatio), Spread(love.cpuRatio).c_str());
        const std::string note =
            "ours: offscreen raster, draw call only; LOVE: canvas and a "
            "one-pixel read under Xvfb; in turns, median of " +
            std::to_string(turns) + ", ratios ";
        bench::PrintFigure({"fight frame offscreen, wall time", "ours", bench::Median(love.ourWall),
                            "LOVE 11 under Xvfb", bench::Median(love.loveWall), "ms", 1.0,
                            note + Spread(love.wallRatio)});
        bench::PrintFigure({"fight frame offscreen, CPU time (whole process)", "ours",
                            bench::Median(love.ourCpu), "LOVE 11 under Xvfb",
                            bench::Median(love.loveCpu), "ms", 1.0, note + Spread(love.cpuRatio)});
    } else {
        std::printf("LOVE reference not run: %s\n", love.error.c_str());
    }
    return 0;
}
