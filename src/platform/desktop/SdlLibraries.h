#pragma once
// SDL and SDL_ttf initialised for as long as the object lives. Video is optional: an
// offscreen renderer needs neither a display nor the video subsystem.

#include <string>

namespace desktop {

class SdlLibraries {
public:
    // Starts SDL's core and SDL_ttf; with `video`, also the video and event subsystems.
    explicit SdlLibraries(bool video);
    ~SdlLibraries();
    SdlLibraries(const SdlLibraries&) = delete;
    SdlLibraries& operator=(const SdlLibraries&) = delete;

    bool ok() const { return ok_; }
    bool video() const { return video_; }
    // Why ok() is false, or why video could not start.
    const std::string& error() const { return error_; }

private:
    bool ok_ = false;
    bool video_ = false;
    bool ttf_ = false;
    std::string error_;
};

}  // namespace desktop
