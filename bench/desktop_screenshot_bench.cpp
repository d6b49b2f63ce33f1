// One --screenshot on the binary's own path, and the PNG writer on the frame it wrote.
// - Whole process: `luagame --headless --autoplay --frames 300` with and without a
//   --screenshot of frame 300, interleaved, CPU (user + system) medians; the difference is
//   what one screenshot costs the run, drawing the offscreen frame included.
// - The writer: that 1080x1920 frame encoded (and written, fsync included) as the front
//   end does, against the plainest hand-written form of the same job: zlib level 1 of the
//   raw pixels (no PNG framing, no filter), and the raw pixels written with fwrite.
// - The parts: loading luagame-window.so and opening its offscreen pictures, timed inside
//   a fresh process (this binary started again, beside the library as luagame is), and the
//   encode and the write; the rest of the difference is drawing the frame (decoding the
//   pictures and fonts it shows, the raster) and the process's larger exit.
// SCREENSHOT_RUNS (default 9) processes of each kind.

#include <dlfcn.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "ChildProcess.h"
#include "engine/bundle/Texture.h"
#include "platform/desktop/PngWriter.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// The median CPU ms of `runs` calls of `job`.
template <typename Job>
double TimeCpu(int runs, Job job) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const double before = CpuMs();
        job();
        ms.push_back(CpuMs() - before);
    }
    return bench::Median(ms);
}

// In a fresh process: the CPU ms of loading what the window library links, SDL and
// SDL_ttf with all they need, bound at once as the library is; printed as "load L".
int LoadWindowLibraries() {
    const double start = CpuMs();
    void* handle = ::dlopen("libSDL2_ttf-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    const double loaded = CpuMs();
    if (!handle) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "%s\n", why ? why : "cannot load SDL_ttf");
        return 1;
    }
    std::printf("load %.3f\n", loaded - start);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--load-window-libraries") {
        return LoadWindowLibraries();
    }
    const fs::path binary = bench::LuagameBinary();
    if (binary.empty()) {
        return 1;
    }
    const int runs = bench::RunsFromEnv("SCREENSHOT_RUNS", 9);
    const fs::path root = bench::MakeScratchFolder("screenshot_");
    if (root.empty()) {
        return 1;
    }
    auto game = [&](const std::string& shot) {
        std::vector<std::string> args = {binary.string(),
                                         "--headless",
                                         "--autoplay",
                                         "--frames",
                                         "300",
                                         "--data-dir",
                                         (root / "data").string(),
                                         "--prefs",
                                         (root / "prefs.sqlite").string()};
        if (!shot.empty()) {
            args.insert(args.end(), {"--screenshot", shot + "@300"});
        }
        return bench::RunChild(args);
    };
    if (bench::ChildRun cold = game(""); cold.code != 0) {
        std::fprintf(stderr, "the first run failed:\n%s", cold.output.c_str());
        return 1;
    }
    std::vector<double> without, with, loads;
    std::vector<uint8_t> first;
    bool same = true;
    for (int i = 0; i < runs; ++i) {
        bench::ChildRun plain = game("");
        const fs::path shot = root / ("shot" + std::to_string(i) + ".png");
        bench::ChildRun pictured = game(shot.string());
        if (plain.code != 0 || pictured.code != 0) {
            std::fprintf(stderr, "a run failed:\n%s%s", plain.output.c_str(),
                         pictured.output.c_str());
            return 1;
        }
        bench::ChildRun load = bench::RunChild({argv[0], "--load-window-libraries"});
        double loadMs = 0;
        if (load.code != 0 || std::sscanf(load.output.c_str(), "load %lf", &loadMs) != 1) {
            std::fprintf(stderr, "loading SDL failed:\n%s", load.output.c_str());
            return 1;
        }
        loads.push_back(loadMs);
        without.push_back(plain.cpuMs);
        with.push_back(pictured.cpuMs);
        std::vector<uint8_t> bytes = ReadAll(shot);
        if (first.empty()) {
            first = std::move(bytes);
        } else if (bytes != first) {
            same = false;
        }
    }
    auto decoded = engine::DecodePng(first, "shot");
    if (!decoded.ok()) {
        std::fprintf(stderr, "the screenshot does not decode\n");
        return 1;
    }
    const engine::Texture& frame = *decoded.value();
    desktop::Picture picture{frame.width, frame.height, frame.rgba};

    const int encodes = runs * 3;
    size_t pngBytes = 0;
    const double ours = TimeCpu(encodes, [&] {
        std::vector<uint8_t> png = desktop::EncodePng(picture);
        pngBytes = png.size();
        desktop::WriteFileWhole((root / "writer.png").string(), png);
    });
    const double encodeOnly =
        TimeCpu(encodes, [&] { pngBytes = desktop::EncodePng(picture).size(); });
    uLongf zlibBytes = 0;
    const double zlibOne = TimeCpu(encodes, [&] {
        std::vector<uint8_t> out(compressBound(static_cast<uLong>(picture.rgba.size())));
        zlibBytes = out.size();
        compress2(out.data(), &zlibBytes, picture.rgba.data(),
                  static_cast<uLong>(picture.rgba.size()), 1);
    });
    const double raw = TimeCpu(encodes, [&] {
        if (FILE* f = std::fopen((root / "raw.rgba").string().c_str(), "wb")) {
            std::fwrite(picture.rgba.data(), 1, picture.rgba.size(), f);
            std::fflush(f);
            ::fsync(fileno(f));
            std::fclose(f);
        }
    });
    std::error_code ec;
    fs::remove_all(root, ec);

    const double process = bench::Median(with) - bench::Median(without);
    std::printf(
        "whole process, 300 autoplay frames: %.1f ms CPU without, %.1f ms with a "
        "screenshot: %.1f ms for the screenshot (medians of %d)\n",
        bench::Median(without), bench::Median(with), process, runs);
    std::printf(
        "the %dx%d frame: EncodePng %.2f ms (%zu bytes), + write and fsync %.2f ms; "
        "zlib level 1 of the raw pixels %.2f ms (%lu bytes); fwrite raw %.2f ms\n",
        picture.width, picture.height, encodeOnly, pngBytes, ours, zlibOne,
        static_cast<unsigned long>(zlibBytes), raw);
    const double load = bench::Median(loads);
    std::printf(
        "its parts: loading SDL and SDL_ttf (what luagame-window.so links) %.1f ms, EncodePng "
        "%.1f ms, write and fsync %.1f ms; the rest, %.1f ms, is the window library's own "
        "load, starting SDL, the offscreen surface, drawing the frame (decoding what it "
        "shows, fonts, the raster) and the larger exit\n",
        load, encodeOnly, ours - encodeOnly, process - load - ours);
    std::printf("screenshots of the %d runs byte-identical: %s\n", runs, same ? "yes" : "NO");
    const std::string note = "CPU, median of " + std::to_string(runs) + " runs";
    bench::PrintFigure({"one --screenshot, whole-process CPU (with minus without)", "luagame",
                        process, "zlib level 1 of the same pixels", zlibOne, "ms", 0, note});
    bench::PrintFigure({"PNG writer on a 1080x1920 frame, encode + write + fsync, CPU",
                        "EncodePng + WriteFileWhole", ours, "zlib level 1 of the raw pixels",
                        zlibOne, "ms", 1.0, ""});
    bench::PrintFigure({"PNG writer on a 1080x1920 frame, encode + write + fsync, CPU",
                        "EncodePng + WriteFileWhole", ours, "fwrite + fsync of the raw pixels", raw,
                        "ms", 0, ""});
    return same ? 0 : 1;
}
