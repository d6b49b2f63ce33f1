#pragma once
// Builds a content source folder (laid out as content-src) into packaged content the way
// the build does: the generated media of scripts/make-demo-media laid over a copy of the
// source without its art, then packed by the packer pack-content runs. The media are
// made again only when the art changed, so a script edit packs in milliseconds.
// Safe to run on a worker thread: it touches only its own folders and logs nothing.

#include <chrono>
#include <filesystem>
#include <string>

namespace luagame {

struct ContentBuildResult {
    bool ok = false;
    std::filesystem::path applicationFolder;  // holds "StreamingAssets"; when ok
    std::string error;                        // names the file and line the packer names
    std::chrono::milliseconds took{0};
};

class ContentRebuild {
public:
    // `work` is a folder of this build alone (it is wiped and filled); `mediaScript` is
    // scripts/make-demo-media of the source tree.
    ContentRebuild(std::filesystem::path source, std::filesystem::path mediaScript,
                   std::filesystem::path work);

    // Builds into the one of two output folders not handed out last time, so the
    // packaged content the game runs on is never written under it. `artChanged` (or a
    // first build) makes the media again.
    ContentBuildResult Build(bool artChanged);

    const std::filesystem::path& source() const { return source_; }
    // True when a changed path (relative to the source) is part of the art.
    static bool IsArt(const std::string& relativePath);

private:
    std::string MakeMedia();
    std::string Stage();

    std::filesystem::path source_;
    std::filesystem::path media_script_;
    std::filesystem::path work_;
    bool media_ready_ = false;
    int next_output_ = 0;
};

}  // namespace luagame
