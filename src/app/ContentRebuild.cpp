/*
 * Turns a source folder into packaged content in steps: the media script writes to work/media,
 * Stage lays those media over an art-free copy of the source in work/stage, and PackContent packs
 * the stage into work/a or work/b. Each step hands back an error text, empty on success, and the
 * first non-empty one ends the build. Whether the media are ready and which output folder is next
 * carry over between builds, so calls to Build on one object must not overlap.
 */
#include "app/ContentRebuild.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "content/ContentPacker.h"

extern char** environ;

namespace luagame {

namespace fs = std::filesystem;

namespace {

// Runs `args` (no shell) and gives its exit code and what it wrote on both streams.
int RunTool(const std::vector<std::string>& args, std::string& output) {
    int fds[2];
    // O_CLOEXEC keeps the pipe's own descriptors out of the started tool; the copies that dup2
    // makes as 1 and 2 stay open there.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        output = "cannot make a pipe";
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The write end must be closed here before reading: end of file comes once no write end is
    // open, so the loop below would otherwise wait for ever.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        output = "cannot start " + args[0];
        return -1;
    }
    char buffer[4096];
    ssize_t n = 0;
    // The pipe is drained before waitpid, since a tool blocked on a full pipe would never exit. A
    // read interrupted by a signal is tried again.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            output.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool ended by a signal gives -1, the same as one that could not start, so callers test for
    // non-zero.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Copies `from` into `to` (made), leaving out every entry named "art", as the stage does.
std::string CopyWithoutArt(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) {
        return "cannot create " + to.string() + ": " + ec.message();
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        const fs::path name = entry.path().filename();
        // The recursion applies this at every depth, to files as well as folders.
        if (name == "art") {
            continue;
        }
        if (entry.is_directory(ec)) {
            if (std::string error = CopyWithoutArt(entry.path(), to / name); !error.empty()) {
                return error;
            }
        } else if (entry.is_regular_file(ec)) {
            fs::copy_file(entry.path(), to / name, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                return "cannot copy " + entry.path().string() + ": " + ec.message();
            }
        }
    }
    return ec ? "cannot read " + from.string() + ": " + ec.message() : std::string();
}

}  // namespace

ContentRebuild::ContentRebuild(fs::path source, fs::path mediaScript, fs::path work)
    : source_(std::move(source)), media_script_(std::move(mediaScript)), work_(std::move(work)) {}

bool ContentRebuild::IsArt(const std::string& relativePath) {
    // The slash matters: "art/hero.png" is art, "artwork/hero.png" is not.
    return relativePath == "art" || relativePath.starts_with("art/");
}

std::string ContentRebuild::MakeMedia() {
    std::string output;
    const int code = RunTool(
        {media_script_.string(), "--media", source_.string(), (work_ / "media").string()}, output);
    if (code != 0) {
        while (!output.empty() && output.back() == '\n') {
            output.pop_back();
        }
        return media_script_.filename().string() + " failed" +
               (output.empty() ? std::string() : ": " + output);
    }
    return {};
}

std::string ContentRebuild::Stage() {
    const fs::path stage = work_ / "stage";
    std::error_code ec;
    // Starting from nothing drops files since deleted from the source. A missing stage folder is
    // no error, so the first build passes.
    fs::remove_all(stage, ec);
    if (ec) {
        return "cannot clear " + stage.string() + ": " + ec.message();
    }
    if (std::string error = CopyWithoutArt(source_, stage); !error.empty()) {
        return error;
    }
    // The generated files win over the source's own, as in the build's stage.
    fs::copy(work_ / "media", stage,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return ec ? "cannot copy the generated media: " + ec.message() : std::string();
}

ContentBuildResult ContentRebuild::Build(bool artChanged) {
    const auto start = std::chrono::steady_clock::now();
    ContentBuildResult result;
    auto done = [&](std::string error) {
        result.error = std::move(error);
        result.ok = result.error.empty();
        result.took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        return result;
    };
    std::error_code ec;
    if (!fs::is_directory(source_, ec)) {
        return done(source_.string() + " is not a folder");
    }
    if (artChanged || !media_ready_) {
        // Cleared before the script runs, so after a failure the next build makes the media again
        // even when artChanged is false.
        media_ready_ = false;
        if (std::string error = MakeMedia(); !error.empty()) {
            return done(error);
        }
        media_ready_ = true;
    }
    if (std::string error = Stage(); !error.empty()) {
        return done(error);
    }
    const fs::path folder = work_ / (next_output_ == 0 ? "a" : "b");
    content::PackOptions pack;
    pack.sourceDir = work_ / "stage";
    pack.outDir = folder / "StreamingAssets";
    fs::create_directories(folder, ec);
    auto packed = content::PackContent(pack);
    if (!packed) {
        return done(packed.error());
    }
    // Flipped only after a successful pack: builds go to "a", "b", "a", while a failed one is
    // repeated in the same folder and leaves the last one handed out alone.
    next_output_ = 1 - next_output_;
    result.applicationFolder = folder;
    return done({});
}

}  // namespace luagame
