// The UI's costs, each against a hand-written reference measured in the same run, at a
// count and at ten times it:
// - PanelManager.CreatePanel of a panel from a loaded bundle (the call, the frame in which
//   the panel is placed and drawn, one more frame, closing it) against instantiating the
//   same template from memory with the same frames and the same close;
// - a pointer event through the event system over a canvas of 1,000 and 10,000
//   elements, against a reverse scan of the elements' screen rectangles;
// - the canvas pass (layout, rectangles, meshes, drawing order) of a panel in which
//   nothing changed, against a flat hand-written pass over the same elements; with the
//   allocations per pass, counted by a replaced operator new.
// The last two take turns with their references in one loop and run seven times: each
// figure is the run with the median ratio, the note gives the spread of all seven.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "CountingAllocator.h"
#include "base/DefultObjectManager.h"
#include "engine/bundle/AssetBundleWriter.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/bundle/TemplateAsset.h"
#include "engine/io/ContentReader.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTypes.h"
#include "luahost/registry/ManagerRegistry.h"
#include "resources/ResourceManager.h"
#include "ui/PanelManager.h"
#include "ui/widgets/WidgetTypes.h"

// ---- allocations, counted on the main thread ----

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vector2;

// ---- a panel of `elements` UI objects: groups of a row, an icon, a label, a button, a badge ----

std::string PanelJson(const std::string& name, int elements) {
    // One component text serves the row and its four children, so each of them is 180 by 40.
    const char* rect = R"({"type": "RectTransform", "fields": {"sizeDelta": [180, 40]}})";
    std::string json = R"({"name": ")";
    json += name;
    json += R"(", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0],
        "anchorMax": [1, 1], "sizeDelta": [0, 0]}}, {"type": "Image"}], "children": [)";
    // A group is a row with four children, so 200 elements make 40 groups and 2,000 make 400. The
    // panel's root object comes on top of that count, and a remainder below five is dropped.
    for (int i = 0; i < elements / 5; ++i) {
        // The comma goes before each group but the first, since JSON allows none after the last.
        json += i ? "," : "";
        json += R"({"name": "Row)";
        json += std::to_string(i);
        json += R"(", "position": [)";
        // Groups fill columns of 40, with five columns 200 apart. Group 45 is in column 1 at place
        // 5, so x = -400 + 200 = -200 and y = 900 - 225 = 675. After 200 groups the positions
        // repeat, so the panel of 2,000 elements uses each one twice.
        json += std::to_string(-400 + 200 * (i / 40 % 5));
        json += ", ";
        json += std::to_string(900 - 45 * (i % 40));
        json += R"(], "components": [)";
        json += rect;
        json += R"(], "children": [{"name": "Icon", "position": [-70, 0], "components": [)";
        json += rect;
        json += R"(, {"type": "Image", "fields": {"color": [0.2, 0.6, 0.9, 1]}}]},
            {"name": "Label", "components": [)";
        json += rect;
        json += R"(, {"type": "Text", "fields": {"text": "Item", "fontSize": 24}}]},
            {"name": "Button", "position": [60, 0], "components": [)";
        json += rect;
        json += R"(, {"type": "Image"}, {"type": "Button"}]},
            {"name": "Badge", "position": [80, 15], "components": [)";
        json += rect;
        json += R"(, {"type": "Image", "fields": {"raycastTarget": false}}]}]})";
    }
    json += "]}";
    return json;
}

// "P200" for the panel of 200 elements.
std::string PanelName(int elements) {
    char name[16];
    std::snprintf(name, sizeof name, "P%d", elements);
    return name;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bundle is complete on disk
    // before a world opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The bundle "bench.unity3d" with the panels "P200Panel" and "P2000Panel".
struct PanelBundle {
    fs::path root;
    PanelBundle() {
        std::string pattern = (fs::temp_directory_path() / "ui_bench_XXXXXX").string();
        // mkdtemp writes the final name over the six X characters, so it needs the string's own
        // buffer.
        root = ::mkdtemp(pattern.data());
        engine::AssetBundleWriter bundle;
        for (int n : {200, 2000}) {
            const std::string name = PanelName(n) + "Panel";
            // The entry is stored with its ".prefab" ending, while Template asks for "P200Panel"
            // in "bench", both without endings.
            bundle.Add(name + ".prefab", PanelJson(name, n));
        }
        WriteBytes(root / "bench.unity3d", bundle.Build().value());
        engine::BundleManifest manifest;
        manifest.Add({"bench.unity3d", {}, {}});
        engine::AssetBundleWriter manifestBundle;
        manifestBundle.Add(engine::kBundleManifestAssetName, manifest.ToJson());
        WriteBytes(root / "StreamingAssets", manifestBundle.Build().value());
    }
    ~PanelBundle() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Built on first use and shared by the worlds, which also keep their preferences and data under
// its root. The directory goes at program exit, after the worlds, which are locals of the
// benchmark functions, have ended.
PanelBundle& Bundle() {
    static PanelBundle bundle;
    return bundle;
}

// A running game as far as panels need it: the scene roots with a UI root canvas, the
// registry with the resource and panel managers, the manifest loaded.
struct PanelWorld {
    PanelWorld() {
        // The panel JSON names its components by type, so the UI and widget types are registered
        // before a template is loaded or instantiated.
        engine::RegisterUiTypes();
        luagame::RegisterWidgetTypes();
        folders.kind = luagame::PlatformKind::LinuxDesktop;
        folders.packagedContentFolder = Bundle().root.string();
        folders.dataFolderOverride = (Bundle().root / "data").string();
        // The hook keeps the address of this world, so the object must stay where it was
        // constructed.
        engine.AddHook(engine::FramePhase::Events, [this] { reader.Poll(); });
        engine::Scene& scene = engine.scene();
        GameObject& holder = scene.CreateGameObject("SceneRoots");
        auto& roots = holder.AddComponent<luagame::DefultObjectManager>(prefs, engine.input());
        uiRoot = &scene.CreateGameObject("UIRoot", &holder);
        uiRoot->AddComponent<engine::RectTransform>();
        uiRoot->AddComponent<engine::Canvas>();
        // The scene roots get the canvas object that the benchmarks also use as the parent of
        // their hand-made copies.
        roots.UIRoot = uiRoot;
        scene.CreateGameObject(luahost::ManagerRegistry::kHostObjectName);
        auto& registry = luahost::ManagerRegistry::Of(scene);
        panels = &registry.AddManager<luagame::PanelManager>("PanelManager", tweens, random);
        resources =
            &registry.AddManager<luagame::ResourceManager>("ResourceManager", reader, folders);
        bool ready = false;
        resources->Initialize("StreamingAssets", [&] { ready = true; });
        // Initialization reports through its callback while frames run. After 100 frames without
        // an answer the world gives up, and ok tells the benchmark to skip.
        for (int i = 0; i < 100 && !ready; ++i) {
            engine.Frame();
        }
        ok = ready;
    }
    ~PanelWorld() {
        engine::Scene& scene = engine.scene();
        // Components in the scene hold references to prefs, tweens, random and reader. All but
        // prefs are declared after the engine and so are destroyed before it, which is why the
        // objects are taken down here, while the members still live. The list is read again each
        // time because destroying a root shortens it.
        while (!scene.roots().empty()) {
            scene.DestroyImmediate(*scene.roots().back());
        }
    }

    // The template as the bundle holds it, loaded through the resource manager.
    engine::TemplatePtr Template(const std::string& asset) {
        engine::TemplatePtr found;
        bool done = false;
        resources->LoadPrefab("bench", asset, [&](const luagame::ResourceManager::Assets& a) {
            // An empty list or a null asset leaves the result null, as does running out of frames
            // below. Callers take null as a failed load.
            if (!a.empty() && a[0]) {
                found = a[0]->prefab;
            }
            done = true;
        });
        for (int i = 0; i < 100 && !done; ++i) {
            engine.Frame();
        }
        return found;
    }

    engine::Prefs prefs{(Bundle().root / "prefs.sqlite").string()};
    // Members are constructed in this order, so the engine has to come before the tween manager
    // and the UI system, which take it in their initializers.
    engine::Engine engine;
    engine::TweenManager tweens{engine};
    engine::UiSystem ui{engine};
    engine::Random random{3};
    engine::ContentReader reader;
    luagame::PlatformFolders folders;
    GameObject* uiRoot = nullptr;
    luagame::PanelManager* panels = nullptr;
    luagame::ResourceManager* resources = nullptr;
    bool ok = false;
};

// ---- CreatePanel from the loaded bundle against Instantiate from memory ----

// The two take turns in one loop, in the same world, so a machine whose load changes
// while it runs weighs on both alike.
void BM_CreatePanelAgainstInstantiate(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int n = static_cast<int>(state.range(0));
    PanelWorld w;
    const std::string name = PanelName(n);
    // Loading the template before the loop also brings in the bundle, so neither side is charged
    // for reading it from disk.
    engine::TemplatePtr panelTemplate = w.ok ? w.Template(name + "Panel") : nullptr;
    if (!panelTemplate) {  // the bundle stays loaded from here on
        state.SkipWithError("the panel bundle did not load");
        return;
    }
    Clock::duration ours{}, reference{};
    // Sums the waiting frames of all iterations: 500 frames over 500 iterations are reported as 1
    // for placed_after_frames.
    int frames = 0;
    for (auto _ : state) {
        // The panel manager: the call, the frames until the panel is placed (drawn in the
        // same frame), one whole frame more, the close.
        const auto t0 = Clock::now();
        GameObject* panel = nullptr;
        // The callback may fire inside this call or in a later frame. The loop below covers both,
        // as it runs no frame once the pointer is set.
        w.panels->CreatePanel(
            name, [&](GameObject& p) { panel = &p; }, std::string("bench"));
        while (!panel && frames < 1000000) {
            w.engine.Frame();
            ++frames;
        }
        if (!panel) {
            state.SkipWithError("the panel was not created");
            return;
        }
        w.engine.Frame();
        // Closing the panel inside the timed part charges its teardown to CreatePanel and gives
        // the reference a scene without it.
        w.engine.scene().DestroyImmediate(*panel);
        const auto t1 = Clock::now();
        // By hand: what the panel manager does with the template, the same two frames and
        // the same close.
        GameObject* copy = panelTemplate->Instantiate(w.engine.scene(), w.uiRoot);
        copy->SetName(name + "Panel");
        copy->SetLayer(0);
        copy->transform().SetLocalScale({1, 1, 1});
        copy->transform().SetLocalPosition({0, 0, 100});
        // The reference runs two frames however long CreatePanel took to place its panel, so extra
        // waiting there raises the ratio instead of cancelling out.
        w.engine.Frame();
        w.engine.Frame();
        w.engine.scene().DestroyImmediate(*copy);
        const auto t2 = Clock::now();
        ours += t1 - t0;
        reference += t2 - t1;
    }
    // The summed durations become microseconds per iteration: 30 ms over 100 iterations is 300 us.
    const double iterations = static_cast<double>(state.iterations());
    const double oursUs = std::chrono::duration<double, std::micro>(ours).count() / iterations;
    const double referenceUs =
        std::chrono::duration<double, std::micro>(reference).count() / iterations;
    // The library's own time for this benchmark covers both halves together, so the separate
    // figures leave through counters, and main reads those.
    state.counters["CreatePanel_us"] = oursUs;
    state.counters["Instantiate_us"] = referenceUs;
    state.counters["ratio"] = referenceUs > 0 ? oursUs / referenceUs : 0;
    state.counters["placed_after_frames"] = static_cast<double>(frames) / iterations;
}

BENCHMARK(BM_CreatePanelAgainstInstantiate)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// ---- a pointer event over many elements ----

// A canvas of `n` non-overlapping images tiling the screen.
struct TiledCanvas {
    explicit TiledCanvas(int n) {
        engine::RegisterUiTypes();
        engine::Scene& scene = engine.scene();
        GameObject& canvas = scene.CreateGameObject("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        columns = 1;
        while (columns * columns < n) {
            ++columns;
        }
        rows = (n + columns - 1) / columns;
        cell = {1080.0f / static_cast<float>(columns), 1920.0f / static_cast<float>(rows)};
        for (int i = 0; i < n; ++i) {
            GameObject& go = scene.CreateGameObject("E", &canvas);
            auto& rt = go.AddComponent<engine::RectTransform>();
            rt.sizeDelta = cell;
            const float x = (static_cast<float>(i % columns) + 0.5f) * cell.x - 540;
            const float y = (static_cast<float>(i / columns) + 0.5f) * cell.y - 960;
            go.transform().SetLocalPosition({x, y, 0});
            go.AddComponent<engine::Image>();
            const float left = x + 540 - cell.x / 2, bottom = y + 960 - cell.y / 2;
            screenBoxes.push_back({left, bottom, left + cell.x, bottom + cell.y});
        }
        ui.Refresh();
        std::mt19937 random(5);
        std::uniform_real_distribution<float> across(0, 1080), down(0, 1920);
        for (int i = 0; i < 1024; ++i) {
            points.push_back({across(random), down(random)});
        }
    }
    engine::Engine engine;
    engine::UiSystem ui{engine};
    int columns = 0, rows = 0;
    Vector2 cell;
    // The elements' screen rectangles in drawing order, by their edges, so that the scan
    // compares and adds nothing.
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> screenBoxes;
    std::vector<Vector2> points;
};

// Ours and the reference take turns, `batch` calls of each per turn, so that a change in
// the machine's load while it runs weighs on both alike. Counters per call, in us.
template <class Ours, class Reference>
void TakeTurns(benchmark::State& state, int batch, Ours&& ours, Reference&& reference) {
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{}, referenceTime{};
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = g_allocations;
        const auto t0 = Clock::now();
        for (int i = 0; i < batch; ++i) {
            ours();
        }
        const auto t1 = Clock::now();
        allocations += g_allocations - before;
        for (int i = 0; i < batch; ++i) {
            reference();
        }
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        referenceTime += t2 - t1;
    }
    const double calls = static_cast<double>(state.iterations()) * batch;
    const double oursUs = std::chrono::duration<double, std::micro>(oursTime).count() / calls;
    const double referenceUs =
        std::chrono::duration<double, std::micro>(referenceTime).count() / calls;
    state.counters["ours_us"] = oursUs;
    state.counters["reference_us"] = referenceUs;
    state.counters["ratio"] = referenceUs > 0 ? oursUs / referenceUs : 0;
    state.counters["allocs/call"] = static_cast<double>(allocations) / calls;
}

// A move (the hit test, then exit from the last element and enter into the new one)
// against the reverse scan of the screen rectangles for the same points.
void BM_PointerEventAgainstScan(benchmark::State& state) {
    TiledCanvas c(static_cast<int>(state.range(0)));
    engine::EventSystem& events = c.ui.eventSystem();
    size_t ours = 0, reference = 0;
    TakeTurns(
        state, static_cast<int>(state.range(1)),
        [&] {
            events.Process(engine::PointerEvent{0, engine::PointerEvent::Phase::Move,
                                                c.points[ours++ & 1023]});
        },
        [&] {
            const Vector2 p = c.points[reference++ & 1023];
            int hit = -1;
            for (size_t k = c.screenBoxes.size(); k-- > 0;) {
                const TiledCanvas::Box& b = c.screenBoxes[k];
                if (p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1) {
                    hit = static_cast<int>(k);
                    break;
                }
            }
            benchmark::DoNotOptimize(hit);
        });
}

// Seven runs each, every one kept, so that the ratio's spread can be told.
void Runs(benchmark::internal::Benchmark* b) {
    b->Repetitions(7)->Unit(benchmark::kMicrosecond);
}

// {elements, calls per turn}
BENCHMARK(BM_PointerEventAgainstScan)->Args({1000, 256})->Args({10000, 32})->Apply(Runs);

// ---- the canvas pass when nothing changed ----

// The least a pass must do over the same elements: each element's rectangle from its
// parent's and its anchors, its transform to canvas space, the check that its mesh is
// still good, and its place in the draw list.
struct FlatElement {
    // Index of the parent in the same vector, or -1 for the root. A parent must stand before its
    // children, because the pass reads the parent's rectangle and matrix from results stored
    // earlier in the same pass.
    int parent;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, localPosition;
    engine::Color color;
    // Rows are not drawn, yet they are still laid out, as their children need their rectangle and
    // matrix.
    bool drawn;
    // The rectangle and colour that the mesh was last good for; the pass compares them with the
    // current ones to find a change.
    engine::Rect meshRect;
    engine::Color meshColor;
};
struct FlatItem {
    // Points into the elements vector, which must not grow once a pass has filled the draw list.
    const FlatElement* element;
    engine::Affine2 toCanvas;
    engine::Rect rect;
};

// The flat elements of a panel of `n`, as PanelJson lays them out.
std::vector<FlatElement> FlatPanel(int n) {
    std::vector<FlatElement> elements;
    elements.push_back(
        {-1, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {1, 1, 1, 1}, true, {}, {}});
    for (int i = 0; i < n / 5; ++i) {
        const int row = static_cast<int>(elements.size());
        elements.push_back({0,
                            {0.5f, 0.5f},
                            {0.5f, 0.5f},
                            {0.5f, 0.5f},
                            {180, 40},
                            {-400 + 200.0f * static_cast<float>(i / 40 % 5),
                             900 - 45.0f * static_cast<float>(i % 40)},
                            {1, 1, 1, 1},
                            false,
                            {},
                            {}});
        for (int k = 0; k < 4; ++k) {
            elements.push_back({row,
                                {0.5f, 0.5f},
                                {0.5f, 0.5f},
                                {0.5f, 0.5f},
                                {180, 40},
                                {static_cast<float>(k * 20), 0},
                                {1, 1, 1, 1},
                                true,
                                {},
                                {}});
        }
    }
    return elements;
}

// UiSystem::Refresh over the panel loaded from the bundle, nothing changed, against the
// flat pass over the same elements.
void BM_IdleCanvasPassAgainstFlat(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PanelWorld w;
    engine::TemplatePtr panelTemplate = w.ok ? w.Template(PanelName(n) + "Panel") : nullptr;
    if (!panelTemplate) {
        state.SkipWithError("the panel bundle did not load");
        return;
    }
    panelTemplate->Instantiate(w.engine.scene(), w.uiRoot);
    for (int i = 0; i < 3; ++i) {
        w.engine.Frame();  // lists grown, meshes built
    }
    std::vector<FlatElement> elements = FlatPanel(n);
    std::vector<engine::Rect> rects(elements.size());
    std::vector<engine::Affine2> matrices(elements.size());
    std::vector<FlatItem> items;
    items.reserve(elements.size());
    auto pass = [&] {
        items.clear();
        for (size_t i = 0; i < elements.size(); ++i) {
            FlatElement& e = elements[i];
            const engine::Rect parentRect =
                e.parent < 0 ? engine::Rect{-540, -960, 1080, 1920} : rects[e.parent];
            const engine::Affine2 parentMatrix =
                e.parent < 0 ? engine::Affine2::Translate({540, 960}) : matrices[e.parent];
            const Vector2 size{parentRect.width * (e.anchorMax.x - e.anchorMin.x) + e.sizeDelta.x,
                               parentRect.height * (e.anchorMax.y - e.anchorMin.y) + e.sizeDelta.y};
            rects[i] = {-e.pivot.x * size.x, -e.pivot.y * size.y, size.x, size.y};
            matrices[i] = parentMatrix * engine::Affine2::Translate(e.localPosition);
            if (e.drawn) {
                if (!(e.meshRect == rects[i]) || !(e.meshColor == e.color)) {
                    e.meshRect = rects[i];
                    e.meshColor = e.color;
                }
                items.push_back({&e, matrices[i], rects[i]});
            }
        }
        benchmark::DoNotOptimize(items.data());
    };
    pass();
    const uint64_t version = w.ui.drawVersion();
    TakeTurns(
        state, static_cast<int>(state.range(1)), [&] { w.ui.Refresh(); }, pass);
    state.counters["items"] = static_cast<double>(w.ui.drawList().size());
    state.counters["redrawn"] = static_cast<double>(w.ui.drawVersion() - version);
}

BENCHMARK(BM_IdleCanvasPassAgainstFlat)->Args({200, 32})->Args({2000, 4})->Apply(Runs);

// ---- ratios ----

// Keeps every run's counters by name ("BM_X/1000/256"), one entry per repetition.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that bench/run reads plain lines.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) {
                continue;
            }
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) {
                name += "/" + run.run_name.args;
            }
            std::map<std::string, double> values;
            for (const auto& [key, counter] : run.counters) {
                values[key] = counter.value;
            }
            runs_[name].push_back(std::move(values));
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The runs of `name`, sorted by their ratio; empty when it did not run.
    std::vector<std::map<std::string, double>> ByRatio(const std::string& name) const {
        auto it = runs_.find(name);
        if (it == runs_.end()) {
            return {};
        }
        auto sorted = it->second;
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.at("ratio") < b.at("ratio"); });
        return sorted;
    }
    // "BM_X/200:key": that counter of the run's first repetition; -1 when it did not run.
    double Counter(const std::string& nameAndKey) const {
        const size_t colon = nameAndKey.rfind(':');
        auto it = runs_.find(nameAndKey.substr(0, colon));
        if (colon == std::string::npos || it == runs_.end() || it->second.empty()) {
            return -1;
        }
        auto value = it->second.front().find(nameAndKey.substr(colon + 1));
        return value == it->second.front().end() ? -1 : value->second;
    }
    std::map<std::string, std::vector<std::map<std::string, double>>> runs_;
};

// Median of one counter over the runs of `name`; 0 when it did not run.
double MedianOf(const RatioReporter& r, const std::string& name, const std::string& key) {
    auto it = r.runs_.find(name);
    if (it == r.runs_.end() || it->second.empty()) {
        return 0;
    }
    std::vector<double> values;
    for (const auto& run : it->second) {
        values.push_back(run.at(key));
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The figure of the run with the median ratio, the spread of all in the note.
void PrintTurnsFigure(const RatioReporter& r, const std::string& run, const std::string& what,
                      const std::string& ours, const std::string& reference, double target,
                      const std::string& note) {
    const auto runs = r.ByRatio(run);
    if (runs.empty()) {
        std::printf("%-52s not measured\n", what.c_str());
        return;
    }
    const auto& median = runs[runs.size() / 2];
    char spread[160];
    std::snprintf(spread, sizeof spread,
                  "interleaved; ratio median of %zu runs, spread %.2f-%.2f; allocations per "
                  "call: %.0f",
                  runs.size(), runs.front().at("ratio"), runs.back().at("ratio"),
                  MedianOf(r, run, "allocs/call"));
    std::string text = spread;
    if (!note.empty()) {
        text += "; ";
        text += note;
    }
    bench::PrintFigure({what, ours, median.at("ours_us"), reference, median.at("reference_us"),
                        "us", target, text});
}

// How the median time of ours grows from a count to ten times it.
std::string Growth(const RatioReporter& r, const std::string& at1x, const std::string& at10x) {
    const double a = MedianOf(r, at1x, "ours_us"), b = MedianOf(r, at10x, "ours_us");
    if (a <= 0 || b <= 0) {
        return "";
    }
    char text[96];
    std::snprintf(text, sizeof text, "x10 count -> x%.1f time (%s)", b / a,
                  b / a <= 12 ? "linear or better" : "WORSE THAN LINEAR");
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetStderrEnabled(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter r;
    benchmark::RunSpecifiedBenchmarks(&r);
    std::printf("\n");
    for (const char* n : {"200", "2000"}) {
        const std::string run = std::string("BM_CreatePanelAgainstInstantiate/") + n;
        const double ratio = r.Counter(run + ":ratio");
        if (ratio > 0) {
            std::printf(
                "CreatePanel vs Instantiate, %-4s elements %12s ratio %6.2f (target <= 1.5) %s"
                "  (%.0f us vs %.0f us)\n",
                n, "", ratio, ratio <= 1.5 ? "ok" : "ABOVE TARGET",
                r.Counter(run + ":CreatePanel_us"), r.Counter(run + ":Instantiate_us"));
        }
    }
    const double p1 = r.Counter("BM_CreatePanelAgainstInstantiate/200:CreatePanel_us");
    const double p10 = r.Counter("BM_CreatePanelAgainstInstantiate/2000:CreatePanel_us");
    if (p1 > 0 && p10 > 0) {
        std::printf("%-52s x10 count -> x%.1f time (%s)\n", "CreatePanel 200 -> 2000 elements",
                    p10 / p1, p10 / p1 <= 12 ? "linear or better" : "WORSE THAN LINEAR");
    }
    // The same for docs/benchmarks.md.
    for (const char* n : {"200", "2000"}) {
        const std::string run = std::string("BM_CreatePanelAgainstInstantiate/") + n;
        bench::PrintFigure({std::string("panel of ") + n + " elements",
                            "PanelManager.CreatePanel from a loaded bundle",
                            r.Counter(run + ":CreatePanel_us"), "Instantiate of the template",
                            r.Counter(run + ":Instantiate_us"), "us", 1.5,
                            "placed, drawn, one more frame, closed; interleaved"});
    }
    const std::string pointer = "BM_PointerEventAgainstScan/";
    PrintTurnsFigure(r, pointer + "1000/256", "pointer event over 1000 elements",
                     "event system (move, hit test, enter/exit)",
                     "reverse scan of screen rectangles", 0, "");
    PrintTurnsFigure(r, pointer + "10000/32", "pointer event over 10000 elements",
                     "event system (move, hit test, enter/exit)",
                     "reverse scan of screen rectangles", 2,
                     Growth(r, pointer + "1000/256", pointer + "10000/32"));
    const std::string idle = "BM_IdleCanvasPassAgainstFlat/";
    PrintTurnsFigure(r, idle + "200/32", "idle canvas pass, 200 elements",
                     "UiSystem::Refresh, nothing changed", "flat hand-written pass", 3, "");
    PrintTurnsFigure(r, idle + "2000/4", "idle canvas pass, 2000 elements",
                     "UiSystem::Refresh, nothing changed", "flat hand-written pass", 3,
                     Growth(r, idle + "200/32", idle + "2000/4"));
    benchmark::Shutdown();
    return 0;
}
