// The live loop's reload time: a headless `luagame --watch` run at the game's pace on a
// copy of content-src; Logic/Game.lua is saved with a new log line and the time from the
// save to that line coming out of the running game is taken (settle, rebuild, install,
// new scene, scripts started). Reference in the same run: LÖVE 11's whole restart of a
// trivial game (process start to its love.load printing), on a virtual display.
// LIVE_RELOAD_RUNS (default 7) saves and as many LÖVE starts; medians are compared.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "ChildProcess.h"
#include "support/XvfbDisplay.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The running game's merged output, read as it comes.
class Game {
public:
    // Starts the child with a pipe as its output. Failure isn't reported here: pid_ stays 0 or fd_
    // stays -1, and the caller learns of it when WaitFor returns false.
    explicit Game(const std::vector<std::string>& args) {
        int fds[2];
        // Close-on-exec keeps both pipe ends out of the child; the copies dup2 makes on 1 and 2
        // don't carry the flag, so those stay open across the exec.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        std::vector<char*> argv;
        for (const std::string& a : args) {
            // argv borrows the strings' own buffers, so args must outlive the spawn call. The cast
            // is needed because posix_spawn takes non-const char pointers.
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        // posix_spawn doesn't search PATH, so argv[0] has to be a usable path to the binary.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        fd_ = fds[0];
    }
    // The signal goes out before the read end closes, and waitpid reaps the child, so the game is
    // gone once the object is destroyed.
    ~Game() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // Reads until `mark` appears after what was read before; the time it was seen.
    bool WaitFor(const std::string& mark, Clock::time_point& seen) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            // Searching all unconsumed text, not just the newest chunk, finds a mark that was
            // split across two reads.
            if (size_t at = output_.find(mark, from_); at != std::string::npos) {
                // Moving past the match means a later wait for the same text needs a fresh
                // occurrence.
                from_ = at + mark.size();
                return true;
            }
            pollfd p{fd_, POLLIN, 50};
            // The 50 ms timeout lets the loop recheck its deadline while the game is silent.
            if (::poll(&p, 1, 50) > 0) {
                char buffer[8192];
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                // Zero means every write end has closed, so no mark can come any more; give up at
                // once instead of waiting out the 60 seconds.
                if (n <= 0) {
                    return false;
                }
                // Stamped before the append and search, so their cost stays out of the measured
                // time.
                seen = Clock::now();
                output_.append(buffer, static_cast<size_t>(n));
            }
        }
        return false;
    }
    const std::string& output() const { return output_; }

private:
    pid_t pid_ = 0;
    int fd_ = -1;
    // Kept whole, including text already matched, so failure messages can print the full log.
    std::string output_;
    size_t from_ = 0;
};

}  // namespace

// The watched game is measured first and then LÖVE, so the two never compete for the machine. A
// failed setup or reload returns 1; a missing or failing LÖVE only weakens the reference.
int main() {
    const fs::path binary = bench::LuagameBinary();
    if (binary.empty()) {
        return 1;
    }
    const int runs = bench::RunsFromEnv("LIVE_RELOAD_RUNS", 7);
    const fs::path root = bench::MakeScratchFolder("live_reload_");
    if (root.empty()) {
        return 1;
    }
    const fs::path source = root / "content-src";
    // The recursive option is needed to bring the subfolders along; the edits below then leave the
    // repository's own script alone.
    fs::copy(fs::path(LUAGAME_SOURCE_DIR) / "content-src", source, fs::copy_options::recursive);
    const fs::path script = source / "lua" / "Logic" / "Game.lua";
    std::string original;
    {
        std::ifstream in(script);
        original.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string line = "Util.Log(\"Game.OnInitOK: the scripts own the flow\")";
    const size_t at = original.find(line);
    // Without this exact statement there is nothing to swap for a mark, so stop before starting
    // the game.
    if (at == std::string::npos) {
        std::fprintf(stderr, "the demo's Game.lua changed; update this benchmark\n");
        return 1;
    }

    std::vector<double> reloadMs;
    {
        // The enclosing block ends the game before LÖVE starts and before the scratch folder is
        // deleted.
        Game game({binary.string(), "--headless", "--watch", source.string(), "--data-dir",
                   (root / "data").string(), "--prefs", (root / "prefs.sqlite").string()});
        Clock::time_point seen;
        if (!game.WaitFor("Game.OnInitOK: the scripts own the flow", seen)) {
            std::fprintf(stderr, "the watched game did not start:\n%s", game.output().c_str());
            return 1;
        }
        for (int i = 0; i < runs; ++i) {
            const std::string mark = "reload number " + std::to_string(i);
            // Each edit is built from the untouched original, so `at` stays valid and marks don't
            // pile up. With i = 3 the statement becomes Util.Log("reload number 3"), text no
            // earlier run has printed.
            const std::string edited = original.substr(0, at) + "Util.Log(\"" + mark + "\")" +
                                       original.substr(at + line.size());
            {
                std::ofstream out(script, std::ios::trunc);
                out << edited;
            }
            // Taken after the inner block has closed the stream, so the whole script is on file
            // and the writing isn't counted.
            const Clock::time_point saved = Clock::now();
            if (!game.WaitFor(mark, seen)) {
                std::fprintf(stderr, "reload %d never ran:\n%s", i, game.output().c_str());
                return 1;
            }
            reloadMs.push_back(std::chrono::duration<double, std::milli>(seen - saved).count());
            // The game settles into its menu before the next save, as between a developer's.
            Clock::time_point ignored;
            // WaitFor has already moved past this reload's mark, so only a line printed after it
            // counts, not one left from an earlier scene.
            game.WaitFor("Game: sounds loaded", ignored);
        }
    }

    std::vector<double> loveMs;
    testsupport::XvfbDisplay display;
    const fs::path love = root / "love-trivial";
    fs::create_directories(love);
    std::ofstream(love / "main.lua") << "function love.load() print('trivial game loaded') "
                                        "io.stdout:flush() love.event.quit() end\n";
    if (display.available() && std::system("command -v love >/dev/null 2>&1") == 0) {
        for (int i = 0; i < runs; ++i) {
            bench::ChildRun run = bench::RunChild(
                {"love", love.string()}, {"DISPLAY=" + display.display()}, "trivial game loaded");
            // A negative time is treated as the mark not having appeared; the loop stops and the
            // starts measured so far still form the median.
            if (run.markMs < 0) {
                std::fprintf(stderr, "LOVE did not load:\n%s", run.output.c_str());
                break;
            }
            loveMs.push_back(run.markMs);
        }
    } else {
        std::printf("LOVE or Xvfb is not installed: no reference\n");
    }
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing and losing the results.
    fs::remove_all(root, ec);

    const double ours = bench::Median(reloadMs);
    // Zero stands for no reference when no LÖVE start was measured.
    const double reference = loveMs.empty() ? 0 : bench::Median(loveMs);
    std::printf("save to the new script running (--watch): median %.1f ms of %d saves (", ours,
                runs);
    for (double ms : reloadMs) {
        std::printf(" %.0f", ms);
    }
    std::printf(" )\nLOVE 11 whole restart of a trivial game:  median %.1f ms\n", reference);
    bench::PrintFigure({"save to the new script running", "--watch reload", ours, "a 1 s goal",
                        1000, "ms", 1.0, "median of " + std::to_string(runs)});
    bench::PrintFigure({"save to the new script running, against LOVE", "--watch reload", ours,
                        "LOVE 11 restart of a trivial game", reference, "ms", 0,
                        "LOVE under Xvfb, process start to love.load"});
    return 0;
}
