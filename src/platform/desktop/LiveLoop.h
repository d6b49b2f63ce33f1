#pragma once
// The live loop of --watch: watches a content source folder, rebuilds its content once a
// burst of saves has settled, and starts the game again on it in the same window. The
// build runs on a worker thread, so the running game keeps its frames; a build that
// fails is logged with the file and line and shown on the error screen, and the game
// runs on as it was.

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "app/Application.h"
#include "app/ContentRebuild.h"
#include "platform/desktop/FolderWatch.h"

namespace desktop {

class LiveLoop {
public:
    // Changes closer together than this are one rebuild.
    static constexpr std::chrono::milliseconds kSettle{50};

    // `source` is the folder to watch; empty: the content-src of the source tree.
    LiveLoop(luagame::Application& app, const std::string& source);
    ~LiveLoop();
    LiveLoop(const LiveLoop&) = delete;
    LiveLoop& operator=(const LiveLoop&) = delete;

    // Why the loop cannot run (no such folder, no make-demo-media, no inotify); empty when
    // it can.
    const std::string& error() const { return error_; }
    // Before the game starts: builds the watched content and installs it, so the game
    // starts on it. When that build fails the game starts on the build's packaged
    // content (the error is logged) until the next good save.
    void Start();

    // The default watched folder: content-src beside the binary's build folder, else in
    // the source tree it was built from; empty when neither is there.
    static std::filesystem::path DefaultSource();

private:
    void BetweenFrames();
    void Apply(const luagame::ContentBuildResult& built);
    // A build error on the error screen (over the game that runs on), once it is there.
    void ShowError(const std::string& error, const std::string& meanwhile);

    luagame::Application& app_;
    std::string error_;
    std::filesystem::path work_;
    std::unique_ptr<luagame::ContentRebuild> rebuild_;
    std::unique_ptr<FolderWatch> watch_;
    bool pending_ = false;      // changes not built yet
    bool art_pending_ = false;  // among them, the art
    std::chrono::steady_clock::time_point last_change_;
    std::chrono::steady_clock::time_point first_change_;  // of the changes not built yet
    std::chrono::steady_clock::time_point started_;       // first change of the build under way
    std::optional<std::future<luagame::ContentBuildResult>> building_;
    std::string unshown_;  // an error report waiting for the error screen
};

}  // namespace desktop
