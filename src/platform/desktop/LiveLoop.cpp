/*
 * Rebuilds a watched source folder while the game runs and restarts the game on the result. The
 * constructor finds the folder, the media script and a work folder, starts the watch, and only
 * then hooks into the application; if a step fails, the error text is set and Start does nothing.
 * Between frames the loop gathers changes, waits for them to settle and hands one build at a time
 * to a worker thread. A later frame collects the result, so the restart and the error screen are
 * driven from the frame callback, not from the worker.
 */
#include "platform/desktop/LiveLoop.h"

#include <cstdlib>
#include <vector>

#include "engine/log/Log.h"

namespace desktop {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The roots a folder of the source tree is looked for in: the one above the binary's
// folder (build/luagame), then the tree the binary was built from.
std::vector<fs::path> SourceRoots() {
    // For a binary at /src/build/luagame, taking the parent twice gives /src. When the link cannot
    // be read, that root is left out.
    std::vector<fs::path> roots;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        roots.push_back(exe.parent_path().parent_path());
    }
#ifdef LUAGAME_SOURCE_DIR
    roots.emplace_back(LUAGAME_SOURCE_DIR);
#endif
    return roots;
}

// The first root that has the entry wins. The error_code overloads make an unreadable path count
// as not found instead of throwing.
fs::path FindInSource(const fs::path& relative, bool folder) {
    for (const fs::path& root : SourceRoots()) {
        std::error_code ec;
        const fs::path candidate = root / relative;
        if (folder ? fs::is_directory(candidate, ec) : fs::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return {};
}

// A build error one log line a line, so the packer's "path:line:" lines stay readable.
void LogBuildError(const std::string& headline, const std::string& error, const std::string& tail) {
    engine::Log::Error(headline);
    size_t start = 0;
    // Empty lines are dropped. For "a\n\nb" the starts are 0, 2 and 3; the last line sets start to
    // 5, past the size of 4, which ends the loop.
    while (start <= error.size()) {
        size_t end = error.find('\n', start);
        if (end == std::string::npos) {
            end = error.size();
        }
        if (end > start) {
            engine::Log::Error("  " + error.substr(start, end - start));
        }
        start = end + 1;
    }
    engine::Log::Error(tail);
}

long Milliseconds(Clock::duration d) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

}  // namespace

fs::path LiveLoop::DefaultSource() {
    return FindInSource("content-src", /*folder=*/true);
}

LiveLoop::LiveLoop(luagame::Application& app, const std::string& source) : app_(app) {
    fs::path folder = source.empty() ? DefaultSource() : fs::path(source);
    if (folder.empty()) {
        error_ =
            "--watch: no content-src found beside the build folder or in the source tree; "
            "name the folder (--watch DIR)";
        return;
    }
    std::error_code ec;
    folder = fs::canonical(folder, ec);
    if (ec) {
        error_ = "--watch " + source + ": " + ec.message();
        return;
    }
    const fs::path media = FindInSource("scripts/make-demo-media", /*folder=*/false);
    if (media.empty()) {
        error_ = "--watch: scripts/make-demo-media of the source tree not found";
        return;
    }
    // mkdtemp writes the folder's real name over the X's, so the string must be writable and is
    // the path afterwards. It is not called when the temporary folder is unknown.
    std::string pattern = (fs::temp_directory_path(ec) / "luagame-watch-XXXXXX").string();
    if (ec || ::mkdtemp(pattern.data()) == nullptr) {
        error_ = "--watch: cannot make a work folder in the temporary folder";
        return;
    }
    // Set only once the folder exists, because the destructor removes whatever this names.
    work_ = pattern;
    watch_ = std::make_unique<FolderWatch>(folder);
    if (!watch_->ok()) {
        error_ = "--watch: " + watch_->error();
        return;
    }
    rebuild_ = std::make_unique<luagame::ContentRebuild>(folder, media, work_);
    // Comes last, so BetweenFrames can count on watch_ and rebuild_. The callback holds this
    // object, which must therefore live as long as the application runs frames.
    app_.AddBetweenFrames([this] { BetweenFrames(); });
}

// The worker must be done before the work folder is removed and rebuild_ is destroyed, since it
// uses that object through a plain pointer.
LiveLoop::~LiveLoop() {
    if (building_) {
        building_->wait();
    }
    if (!work_.empty()) {
        std::error_code ec;
        fs::remove_all(work_, ec);
    }
}

// This build runs on the calling thread, so the first frame waits for it. It asks for the art too,
// as nothing has been built yet.
void LiveLoop::Start() {
    if (!rebuild_) {
        return;
    }
    engine::Log::Info("--watch: building " + rebuild_->source().string());
    const luagame::ContentBuildResult built = rebuild_->Build(/*artChanged=*/true);
    if (!built.ok) {
        LogBuildError("--watch: the build of " + rebuild_->source().string() +
                          " failed (paths are in that folder):",
                      built.error,
                      "--watch: the game starts on the build's packaged content until the next "
                      "good save");
        ShowError(built.error, "The game runs the build's packaged content meanwhile.");
    } else if (std::string error = app_.RestartWithContent(built.applicationFolder.string());
               !error.empty()) {
        engine::Log::Error("--watch: " + error +
                           "; the game starts on the content it had until the next good save");
    }
    engine::Log::Info("--watch: watching " + rebuild_->source().string() +
                      " (a save rebuilds and restarts the game's scripts)");
}

// The text stays in unshown_ until an error screen exists; BetweenFrames tries again each frame,
// and a newer error replaces one still waiting.
void LiveLoop::ShowError(const std::string& error, const std::string& meanwhile) {
    unshown_ = "The content build of " + rebuild_->source().string() + " failed\n" + error +
               "\n\n" + meanwhile + " Save a fix to try again.";
    if (luagame::ErrorScreen* screen = app_.errorScreen()) {
        screen->Show(unshown_);
        unshown_.clear();
    }
}

void LiveLoop::BetweenFrames() {
    if (!unshown_.empty()) {
        if (luagame::ErrorScreen* screen = app_.errorScreen()) {
            screen->Show(unshown_);
            unshown_.clear();
        }
    }
    const Clock::time_point now = Clock::now();
    for (const std::string& path : watch_->Changes()) {
        // One art change marks the whole burst as art, and so does an empty path.
        art_pending_ = art_pending_ || path.empty() || luagame::ContentRebuild::IsArt(path);
        if (!pending_) {
            first_change_ = now;
        }
        pending_ = true;
        last_change_ = now;
    }
    // Polls without blocking. While a build runs, new changes only stay pending, so two builds
    // never share the work folder.
    if (building_) {
        if (building_->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return;
        }
        const luagame::ContentBuildResult built = building_->get();
        building_.reset();
        Apply(built);
    }
    // Each change restarts the wait: saves at 0, 30 and 60 ms give one build, at the first frame
    // from 110 ms on.
    if (pending_ && now - last_change_ >= kSettle) {
        // The flags are cleared before the launch, so a save made during the build counts towards
        // the next one. The start time is copied because that save will overwrite first_change_.
        const bool art = art_pending_;
        pending_ = false;
        art_pending_ = false;
        started_ = first_change_;
        // The worker gets its own copies of the pointer and the flag and touches no member of this
        // object.
        luagame::ContentRebuild* rebuild = rebuild_.get();
        building_ = std::async(std::launch::async, [rebuild, art] { return rebuild->Build(art); });
    }
}

// A failed build returns before the application is touched; a failed restart is reported
// separately, because by then the game has been started again.
void LiveLoop::Apply(const luagame::ContentBuildResult& built) {
    if (!built.ok) {
        LogBuildError("--watch: the build of " + rebuild_->source().string() +
                          " failed (paths are in that folder):",
                      built.error, "--watch: the game runs on as it was until the next good save");
        ShowError(built.error, "The game runs on as it was.");
        return;
    }
    if (std::string error = app_.RestartWithContent(built.applicationFolder.string());
        !error.empty()) {
        engine::Log::Error("--watch: " + error + "; the game starts again on the content it had");
        ShowError(error, "The game started again on the content it had.");
        return;
    }
    // The first time is the build's own; the second runs from the first change of the burst, so it
    // also includes the settling wait and the wait for a frame.
    engine::Log::Info("--watch: content rebuilt in " + std::to_string(built.took.count()) +
                      " ms; the game starts again on it " +
                      std::to_string(Milliseconds(Clock::now() - started_)) +
                      " ms after the change");
}

}  // namespace desktop
