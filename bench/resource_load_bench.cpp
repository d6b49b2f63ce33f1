// Loading 100 assets from one bundle through ResourceManager (the bundle read from disk
// each time, then unloaded) against `unzip -p` of the same entries, in the same run.
// RESOURCE_BENCH_KB (default 32) sets the size of each asset.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "engine/bundle/AssetBundleWriter.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/io/ContentReader.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "resources/ResourceManager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAssets = 100;
const std::string kBundle = "ui/assets.unity3d";

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

struct BundleSet {
    fs::path root;
    std::vector<std::string> names;

    BundleSet() {
        std::string pattern = (fs::temp_directory_path() / "resource_bench_XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        const char* kb = std::getenv("RESOURCE_BENCH_KB");
        const size_t size = (kb ? std::strtoull(kb, nullptr, 10) : 32) * 1024;
        std::mt19937 random(7);
        engine::AssetBundleWriter bundle;
        for (int i = 0; i < kAssets; ++i) {
            // Text-like bytes, so the entries compress as real assets do.
            std::string body;
            body.reserve(size);
            while (body.size() < size) {
                body += "{\"frame\":" + std::to_string(random() % 1000) +
                        ",\"x\":" + std::to_string(random() % 4096) + "}\n";
            }
            body.resize(size);
            names.push_back("Asset" + std::to_string(i));
            bundle.Add(names.back(), body);
        }
        WriteBytes(root / kBundle, bundle.Build().value());
        engine::BundleManifest manifest;
        manifest.Add({kBundle, {}, {}});
        engine::AssetBundleWriter manifestBundle;
        manifestBundle.Add(engine::kBundleManifestAssetName, manifest.ToJson());
        WriteBytes(root / "StreamingAssets", manifestBundle.Build().value());
    }
    ~BundleSet() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

BundleSet& Set() {
    static BundleSet set;
    return set;
}

void BM_ResourceManagerLoad(benchmark::State& state) {
    BundleSet& set = Set();
    luagame::PlatformFolders folders;
    folders.kind = luagame::PlatformKind::LinuxDesktop;
    folders.packagedContentFolder = set.root.string();
    engine::Engine engine;
    engine::ContentReader reader;
    engine.AddHook(engine::FramePhase::Events, [&] { reader.Poll(); });
    auto& manager = engine.scene()
                        .CreateGameObject("GameManager")
                        .AddComponent<luagame::ResourceManager>(reader, folders);
    bool ready = false;
    manager.Initialize("StreamingAssets", [&] { ready = true; });
    for (int i = 0; i < 100 && !ready; ++i) {
        engine.Frame();
    }
    if (!ready) {
        state.SkipWithError("the manifest did not load");
        return;
    }
    for (auto _ : state) {
        size_t bytes = 0;
        int loaded = 0;
        bool done = false;
        manager.LoadPrefab(kBundle, set.names, [&](const luagame::ResourceManager::Assets& assets) {
            for (const auto& asset : assets) {
                if (asset) {
                    bytes += asset->bytes.size();
                    ++loaded;
                }
            }
            done = true;
        });
        int frames = 0;
        while (!done && frames < 10000) {
            engine.Frame();
            ++frames;
        }
        if (!done || loaded != kAssets) {
            state.SkipWithError("the assets did not load");
            break;
        }
        // Unloaded, so the next round reads the bundle file again, as unzip does.
        manager.UnloadAssetBundle(kBundle, true);
        state.counters["frames"] = frames;
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_UnzipP(benchmark::State& state) {
    BundleSet& set = Set();
    std::string command = "unzip -p '" + (set.root / kBundle).string() + "'";
    for (const auto& name : set.names) {
        command += " " + name;
    }
    command += " > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("unzip -p failed");
            break;
        }
    }
}

BENCHMARK(BM_UnzipP)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ResourceManagerLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetStderrEnabled(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ours = reporter.times.find("BM_ResourceManagerLoad");
    auto reference = reporter.times.find("BM_UnzipP");
    if (ours != reporter.times.end() && reference != reporter.times.end() &&
        reference->second > 0) {
        const double ratio = ours->second / reference->second;
        std::printf("100 assets via ResourceManager vs unzip -p    ratio %.2f (target <= 1.2) %s\n",
                    ratio, ratio <= 1.2 ? "ok" : "ABOVE TARGET");
    }
    benchmark::Shutdown();
    return 0;
}
