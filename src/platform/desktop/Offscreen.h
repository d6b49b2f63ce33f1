#pragma once
// A software renderer drawing into a surface at the design size: what screenshots and
// headless tests see, without a display. SDL's software renderer and our own raster
// share the surface's pixels.

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/desktop/Painter.h"
#include "platform/desktop/PngWriter.h"

namespace desktop {

class Offscreen {
public:
    // `bands`: how many threads the raster draws on.
    Offscreen(FontLibrary& fonts, int width = static_cast<int>(kDesignWidth),
              int height = static_cast<int>(kDesignHeight),
              int bands = BandWorkers::DefaultBands());
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    // False when SDL could not make the surface or renderer (logged).
    bool ok() const { return painter_ != nullptr; }
    Painter& painter() { return *painter_; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }

    // The pixel at (x, y) from the top left, as RGBA bytes.
    SDL_Color Pixel(int x, int y) const;
    // Writes the surface as a PNG into an existing folder; false (logged) when the file
    // cannot be written whole, and then nothing is left under `path` or beside it.
    bool WritePng(const std::string& path) const;
    // The surface's pixels as PNG bytes; empty when there is no surface.
    std::vector<uint8_t> Png() const;

private:
    // Pages mapped for the surface's pixels, unmapped with it.
    struct Pages {
        void* at = nullptr;
        size_t size = 0;
        Pages() = default;
        Pages(const Pages&) = delete;
        Pages& operator=(const Pages&) = delete;
        ~Pages();
    };

    Pages pages_;  // declared first, so it outlives the surface over it
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SoftwareRaster> raster_;
    std::unique_ptr<Painter> painter_;
};

}  // namespace desktop
