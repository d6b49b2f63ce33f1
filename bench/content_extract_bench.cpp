// First-start extraction and the update's MD5 pass on real files of 100 MB and 300 MB, each
// against the plain tools doing the same work, interleaved in the same run:
//   extraction: ContentInstaller over the packaged folder, stepped in 8 ms frames as the
//     game does, durable (flushed before the switch)  vs  cp -r + md5sum of every copy +
//     sync -f, as one shell pipeline
//   the update's MD5 pass: StagedContentUpdate::Begin over up-to-date installed content
//     (every file hashed, then linked into the staging folder)  vs  one md5sum over the files
// Both sides start from a page cache holding the package and from a removed, synced target.
// CONTENT_BENCH_REPS (default 5) sets the interleaved repetitions.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "content/ContentFiles.h"
#include "content/ContentInstaller.h"
#include "content/ContentManifest.h"
#include "content/ContentSignature.h"
#include "content/ContentUpdate.h"
#include "engine/log/Log.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A value with no leading digits parses as 0; main raises the repetition count to at least 1, so
// such a setting still gives one run.
size_t EnvSize(const char* name, size_t fallback) {
    const char* text = std::getenv(name);
    return text ? static_cast<size_t>(std::strtoull(text, nullptr, 10)) : fallback;
}

// system() returns the shell's wait status, which is 0 only when the command ran and exited with
// 0. For a chain joined by && that means every step in it succeeded.
bool Shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// Inside single quotes the shell takes spaces and $ literally, and the temporary folder's path may
// hold either.
std::string Quoted(const fs::path& path) {
    std::string text = "'";
    text += path.string();
    text += '\'';
    return text;
}

// A package of `megabytes` in files of 100 to 300 KB (200 KB on average, as bundles are).
struct ContentSet {
    fs::path root;
    fs::path package;
    // Install's target, and afterwards the input of Md5sum and UpdatePass, so it has to stay in
    // place between the two measuring loops in main.
    fs::path data;
    fs::path copy;
    // The same bytes as files.txt in the package; the signature is made over these, and UpdatePass
    // hands both to Begin.
    std::vector<uint8_t> manifestBytes;

    explicit ContentSet(size_t megabytes) {
        std::string pattern = (fs::temp_directory_path() / "content_bench_XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer and not a constant
        // string.
        root = ::mkdtemp(pattern.data());
        package = root / "package";
        data = root / "luagame";
        copy = root / "copy";
        // Five files per megabyte: 100 MB gives 500 files and 300 MB gives 1500, both with a mean
        // of 209715 bytes. The larger set therefore differs in file count, not in file size, which
        // is what the growth figures rely on.
        const size_t files = megabytes * 5;
        const size_t mean = megabytes * 1024 * 1024 / files;
        // Seeded with the size, so a given size produces the same files in every run.
        std::mt19937_64 random(megabytes);
        content::ContentManifest manifest;
        for (size_t i = 0; i < files; ++i) {
            // With a mean of 209715 the size runs from 104857 to 314572 bytes. The total comes
            // close to `megabytes` but does not match it exactly.
            size_t size = mean / 2 + random() % (mean + 1);
            std::vector<uint8_t> bytes(size);
            // Whole 8-byte words only; up to seven bytes at the end keep their initial zero.
            for (size_t j = 0; j + 8 <= size; j += 8) {
                uint64_t v = random();
                std::memcpy(bytes.data() + j, &v, 8);
            }
            std::string path = "bundles/group" + std::to_string(i % 20) + "/asset" +
                               std::to_string(i) + ".unity3d";
            fs::create_directories((package / path).parent_path());
            if (!content::WriteFileBytes(package / path, bytes)) {
                std::fprintf(stderr, "cannot write the package\n");
                std::exit(1);
            }
            // Hashed from the bytes in memory, so the manifest describes what was meant to be
            // written and the install is checked against that.
            manifest.entries.push_back({path, content::Md5Hex(bytes)});
        }
        std::string text = manifest.ToText();
        manifestBytes.assign(text.begin(), text.end());
        content::WriteFileText(package / "files.txt", text);
        // Flushes the new package now, so that its writeback does not fall into the first timed
        // run.
        Shell("sync -f " + Quoted(root));
    }
    // The staging folder has its own path, derived from `data`, and is removed by that path. The
    // error_code overloads report failures without throwing, which a destructor must not do.
    ~ContentSet() {
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::remove_all(content::StagingPathFor(data), ec);
    }
    // Called before the clock starts on both sides. The sync puts the cost of the deletion outside
    // the measurement; a target that does not exist yet, as in the first round, is no error.
    void Clear(const fs::path& target) const {
        std::error_code ec;
        fs::remove_all(target, ec);
        Shell("sync -f " + Quoted(root));
    }
};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Install(const ContentSet& set) {
    set.Clear(set.data);
    const auto start = Clock::now();
    content::DirectoryContentSource source(set.package);
    content::ContentInstaller installer(set.data, source, {}, {});
    // No frame work runs between steps, so the time is that of the steps alone. The loop ends on
    // any state but Running, failure included, hence the check below.
    while (installer.Step(std::chrono::milliseconds(8)) ==
           content::ContentInstaller::State::Running) {
    }
    const double seconds = SecondsSince(start);
    if (installer.state() != content::ContentInstaller::State::Succeeded) {
        std::fprintf(stderr, "install failed: %s\n", installer.error().c_str());
        std::exit(1);
    }
    return seconds;
}

double CopyHashSync(const ContentSet& set) {
    // Needed for correctness too: cp -r into an existing folder would put the package inside it as
    // a subfolder instead of copying onto that path.
    set.Clear(set.copy);
    const std::string command =
        "cp -r " + Quoted(set.package) + " " + Quoted(set.copy) + " && cd " + Quoted(set.copy) +
        " && find . -type f -print0 | xargs -0 md5sum > /dev/null" + " && sync -f .";
    const auto start = Clock::now();
    if (!Shell(command)) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    return SecondsSince(start);
}

double UpdatePass(const ContentSet& set, const std::vector<uint8_t>& signature,
                  const std::string& publicKey) {
    const auto start = Clock::now();
    auto update =
        content::StagedContentUpdate::Begin(set.data, set.manifestBytes, signature, publicKey);
    // Taken before the checks and Abandon, so dropping the staged update is not counted.
    const double seconds = SecondsSince(start);
    // A download left to do means an installed file did not match the manifest, and the time would
    // not be that of a pass over up-to-date content.
    if (!update || !update.value().Downloads().empty()) {
        std::fprintf(stderr, "the update's pass did not find the content up to date\n");
        std::exit(1);
    }
    update.value().Abandon();
    return seconds;
}

// Needs an earlier Install to have filled `data`. Only bundles is hashed, and the 1500 short
// relative paths of the larger set fit on one xargs command line, so a single md5sum does the
// work.
double Md5sum(const ContentSet& set) {
    const std::string command =
        "cd " + Quoted(set.data) + " && find bundles -type f -print0 | xargs -0 md5sum > /dev/null";
    const auto start = Clock::now();
    if (!Shell(command)) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
    return SecondsSince(start);
}

// The exit status is dropped and a command that cannot start gives an empty string; main judges
// the output by whether PublicKeyBase64 accepts it.
std::string ReadCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return out;
    }
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        out.append(buffer.data(), n);
    }
    ::pclose(pipe);
    return out;
}

// Takes a copy, so sorting leaves the caller's run order alone, which Spread depends on. An even
// count averages the middle two: 4, 1, 3, 2 gives 2.5. The list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Entry i of both lists comes from the same repetition, so they must grow together.
struct Series {
    std::vector<double> ours;
    std::vector<double> reference;
    double Ratio() const { return Median(ours) / Median(reference); }
    // Pairs the runs by index: ours 1 and 3 against reference 2 and 2 prints 0.50-1.50. At least
    // one run is required.
    std::string Spread() const {
        std::vector<double> ratios;
        for (size_t i = 0; i < ours.size(); ++i) {
            ratios.push_back(ours[i] / reference[i]);
        }
        char text[96];
        std::snprintf(text, sizeof text, "medians of %zu interleaved runs; per-run ratio %.2f-%.2f",
                      ours.size(), *std::min_element(ratios.begin(), ratios.end()),
                      *std::max_element(ratios.begin(), ratios.end()));
        return text;
    }
};

// How the cost grows from 100 to 300 MB, against how the reference's grows (linear is 3x).
void PrintGrowth(const char* what, const Series& small, const Series& large) {
    char note[96];
    std::snprintf(note, sizeof note, "ours %.0f -> %.0f ms; linear is 3x",
                  Median(small.ours) * 1000, Median(large.ours) * 1000);
    // The two values are growth factors, not times. If ours goes from 1.0 to 3.3 s and the
    // reference from 1.1 to 3.3 s, they are 3.3 and 3.0, and their ratio of 1.1 stays under the
    // 1.2 target.
    bench::PrintFigure({what, "ours", Median(large.ours) / Median(small.ours), "the reference",
                        Median(large.reference) / Median(small.reference), "x", 1.2, note});
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetStderrEnabled(false);
    // Only handles the library's flags: no benchmark is registered or run through it, as the loops
    // below do their own timing to interleave both sides.
    benchmark::Initialize(&argc, argv);
    const size_t reps = std::max<size_t>(1, EnvSize("CONTENT_BENCH_REPS", 5));
    const std::string key = ReadCommand("openssl genpkey -algorithm ed25519 2>/dev/null");
    auto publicKey = content::PublicKeyBase64(key);
    if (!publicKey) {
        std::fprintf(stderr, "cannot make a signing key: %s\n", publicKey.error().c_str());
        return 1;
    }
    const std::array<size_t, 2> sizes{100, 300};
    std::array<Series, 2> extract;
    std::array<Series, 2> pass;
    for (size_t s = 0; s < sizes.size(); ++s) {
        // Lives for one pass of the loop, so the 100 MB files are removed before the 300 MB set is
        // written.
        ContentSet set(sizes[s]);
        // Once per size and untimed, since the manifest does not change after construction.
        auto signature = content::SignManifest(set.manifestBytes, key);
        if (!signature) {
            std::fprintf(stderr, "cannot sign: %s\n", signature.error().c_str());
            return 1;
        }
        for (size_t r = 0; r < reps; ++r) {
            // Alternate which side goes first, so neither always meets the other's writeback.
            if (r % 2 == 0) {
                extract[s].reference.push_back(CopyHashSync(set));
                extract[s].ours.push_back(Install(set));
            } else {
                extract[s].ours.push_back(Install(set));
                extract[s].reference.push_back(CopyHashSync(set));
            }
        }
        // Must follow the extraction loop, whose last Install left `data` complete; nothing here
        // clears it.
        for (size_t r = 0; r < reps; ++r) {
            pass[s].reference.push_back(Md5sum(set));
            pass[s].ours.push_back(UpdatePass(set, signature.value(), publicKey.value()));
        }
        std::printf(
            "%zu MB: extraction ours %.0f ms, cp -r + md5sum + sync %.0f ms; MD5 pass ours "
            "%.0f ms, md5sum %.0f ms (medians)\n",
            sizes[s], Median(extract[s].ours) * 1000, Median(extract[s].reference) * 1000,
            Median(pass[s].ours) * 1000, Median(pass[s].reference) * 1000);
    }
    // Printed after all measuring; the growth figures need both sizes. Seconds become milliseconds
    // here, and the target of 1.0 asks ours to take no longer than the shell pipeline.
    for (size_t s = 0; s < sizes.size(); ++s) {
        const std::string mb = std::to_string(sizes[s]) + " MB";
        bench::PrintFigure({"first-start extraction, " + mb + ", durable",
                            "ContentInstaller, 8 ms steps", Median(extract[s].ours) * 1000,
                            "cp -r + md5sum + sync", Median(extract[s].reference) * 1000, "ms", 1.0,
                            extract[s].Spread()});
    }
    PrintGrowth("first-start extraction, cost growth 100 -> 300 MB", extract[0], extract[1]);
    for (size_t s = 0; s < sizes.size(); ++s) {
        const std::string mb = std::to_string(sizes[s]) + " MB";
        // The target of 0.2 asks for a fifth of md5sum's time: 30 ms against 200 ms is 0.15 and
        // passes, 60 ms is 0.3 and prints ABOVE.
        bench::PrintFigure({"the update's MD5 pass over up-to-date content, " + mb,
                            "StagedContentUpdate::Begin", Median(pass[s].ours) * 1000, "one md5sum",
                            Median(pass[s].reference) * 1000, "ms", 0.2, pass[s].Spread()});
    }
    PrintGrowth("the update's MD5 pass, cost growth 100 -> 300 MB", pass[0], pass[1]);
    benchmark::Shutdown();
    return 0;
}
