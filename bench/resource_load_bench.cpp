// Loading 100 assets from one bundle through ResourceManager (the bundle read from disk
// each time, then unloaded) against libzip reading the same entries in process (opened
// with the same consistency check), and, as a second line, against `unzip -p` processes;
// in the same run, at 100 and at 1,000 assets; medians of three repetitions.
// RESOURCE_BENCH_KB (default 32) sets the size of each asset.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "BenchReport.h"
#include "engine/bundle/AssetBundleWriter.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/io/ContentReader.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "resources/ResourceManager.h"

namespace {

namespace fs = std::filesystem;

// Generates a bundle of text assets and a manifest bundle that lists it, once for each asset
// count, and times three ways of reading the same entries. Set hands each benchmark the shared
// BundleSet, whose names give the entries and their order. The ResourceManager load is
// asynchronous: the benchmark asks for the assets, then runs engine frames, which poll the
// ContentReader, until the callback fires. Afterwards main takes the times from the reporter and
// prints the comparisons and the growth from 100 to 1,000 assets.
const std::string kBundle = "ui/assets.unity3d";

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read as soon as the function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

struct BundleSet {
    fs::path root;
    std::vector<std::string> names;

    explicit BundleSet(int assets) {
        std::string pattern = (fs::temp_directory_path() / "resource_bench_XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it gets a writable string
        // and not a literal.
        root = ::mkdtemp(pattern.data());
        const char* kb = std::getenv("RESOURCE_BENCH_KB");
        // The variable counts kilobytes: unset gives 32 * 1024 = 32768 bytes, "4" gives 4096, and
        // text without a leading number gives 0, that is, empty assets.
        const size_t size = (kb ? std::strtoull(kb, nullptr, 10) : 32) * 1024;
        // The fixed seed makes the contents, and so the compressed sizes, the same from run to
        // run.
        std::mt19937 random(7);
        engine::AssetBundleWriter bundle;
        for (int i = 0; i < assets; ++i) {
            // Text-like bytes, so the entries compress as real assets do.
            std::string body;
            body.reserve(size);
            while (body.size() < size) {
                body += "{\"frame\":" + std::to_string(random() % 1000) +
                        ",\"x\":" + std::to_string(random() % 4096) + "}\n";
            }
            // The last appended row usually passes the wanted size; cutting it gives each asset
            // exactly the same length.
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
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Each set is built on first use, before the caller's timed loop, and kept until the program
// exits, when its directory is removed. Repetitions with the same count therefore read the same
// files.
BundleSet& Set(int assets) {
    static std::map<int, std::unique_ptr<BundleSet>> sets;
    std::unique_ptr<BundleSet>& set = sets[assets];
    if (!set) {
        set = std::make_unique<BundleSet>(assets);
    }
    return *set;
}

void BM_ResourceManagerLoad(benchmark::State& state) {
    const int assets = static_cast<int>(state.range(0));
    BundleSet& set = Set(assets);
    luagame::PlatformFolders folders;
    folders.kind = luagame::PlatformKind::LinuxDesktop;
    folders.packagedContentFolder = set.root.string();
    engine::Engine engine;
    engine::ContentReader reader;
    // Reads move forward only as frames run, so both waiting loops below call Frame and do not
    // just test their flags.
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
        // Text assets: their bytes, as unzip and libzip give them.
        auto onLoaded = [&](const luagame::ResourceManager::Assets& assets) {
            for (const auto& asset : assets) {
                // A missing asset arrives as null. It is not counted, so the check after the wait
                // sees fewer assets than were asked for.
                if (asset) {
                    bytes += asset->bytes.size();
                    ++loaded;
                }
            }
            done = true;
        };
        manager.LoadAsset(luagame::AssetType::Text, kBundle, set.names, onLoaded, {});
        int frames = 0;
        // The frame limit turns a callback that does not come into a reported error instead of an
        // endless loop.
        while (!done && frames < 10000) {
            engine.Frame();
            ++frames;
        }
        // A finished callback is not enough: 99 assets of 100 must also fail, or a partial load
        // would pass for a fast one.
        if (!done || loaded != assets) {
            state.SkipWithError(("the assets did not load (" + std::to_string(loaded) + " of " +
                                 std::to_string(assets) + " after " + std::to_string(frames) +
                                 " frames)")
                                    .c_str());
            break;
        }
        // Unloaded, so the next round reads the bundle file again, as unzip does.
        manager.UnloadAssetBundle(kBundle, true);
        // Assigned anew in each iteration, so the counter shows the frames of the last load and
        // not a sum.
        state.counters["frames"] = frames;
        benchmark::DoNotOptimize(bytes);
    }
}

// The same entries read in process, the best hand-written form: the archive opened from
// the file with the same consistency check, each entry read whole into memory.
void BM_Libzip(benchmark::State& state) {
    BundleSet& set = Set(static_cast<int>(state.range(0)));
    const std::string path = (set.root / kBundle).string();
    for (auto _ : state) {
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!archive) {
            state.SkipWithError("zip_open failed");
            break;
        }
        size_t bytes = 0;
        for (const std::string& name : set.names) {
            zip_stat_t stat;
            zip_file_t* file = nullptr;
            // The stat call gives both the index, which opens the entry without a second search by
            // name, and the uncompressed size for the buffer.
            if (zip_stat(archive, name.c_str(), 0, &stat) == 0) {
                file = zip_fopen_index(archive, stat.index, 0);
            }
            if (!file) {
                state.SkipWithError("an entry is missing");
                // This leaves only the loop over the names, so the archive is still closed below.
                break;
            }
            std::string body(stat.size, '\0');
            // zip_fread returns a signed count, -1 on failure, so the size is cast to the signed
            // type and one comparison catches both errors and short reads.
            if (zip_fread(file, body.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
                state.SkipWithError("an entry did not read whole");
            }
            zip_fclose(file);
            bytes += body.size();
            benchmark::DoNotOptimize(body.data());
        }
        // Closes the archive without writing anything back, which suits one opened read-only.
        zip_discard(archive);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_UnzipP(benchmark::State& state) {
    BundleSet& set = Set(static_cast<int>(state.range(0)));
    std::string command = "unzip -p '" + (set.root / kBundle).string() + "'";
    // All names go on one command line, so an iteration starts one unzip for the whole set and not
    // one for each asset. The generated names are letters and digits and need no quoting.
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

BENCHMARK(BM_Libzip)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// The extraction runs in a child process whose CPU time the benchmark thread's clock does not see,
// so wall time has to decide here.
BENCHMARK(BM_UnzipP)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ResourceManagerLoad)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // Setting BENCH_LOG to anything, even an empty value, turns the log on.
    engine::Log::SetStderrEnabled(std::getenv("BENCH_LOG") != nullptr);
    benchmark::Initialize(&argc, argv);
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* count : {"100", "1000"}) {
        const std::string n = count;
        const double ours = reporter.Time("BM_ResourceManagerLoad/" + n);
        bench::PrintFigure({n + " assets from one bundle", "ResourceManager", ours,
                            "libzip in process", reporter.Time("BM_Libzip/" + n), "ms", 1.2, ""});
        bench::PrintFigure({n + " assets from one bundle (processes)", "ResourceManager", ours,
                            "unzip -p", reporter.Time("BM_UnzipP/" + n), "ms", 0, ""});
    }
    const double at100 = reporter.Time("BM_ResourceManagerLoad/100");
    const double at1000 = reporter.Time("BM_ResourceManagerLoad/1000");
    // Ten times the assets at linear cost takes ten times as long: 5 ms at 100 means 50 ms at
    // 1,000. The limit of 11 leaves a tenth for noise. A filtered run without both times prints no
    // growth.
    if (at100 > 0 && at1000 > 0) {
        bench::PrintFigure({"ResourceManager cost growth, 1000 vs 100 assets", "1000 assets",
                            at1000, "100 assets", at100, "ms", 11, "linear growth is 10"});
    }
    benchmark::Shutdown();
    return 0;
}
