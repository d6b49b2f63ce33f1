#include "platform/desktop/Offscreen.h"

#include <sys/mman.h>

#include <vector>

#include "engine/log/Log.h"

namespace desktop {

Offscreen::Pages::~Pages() {
    if (at) {
        ::munmap(at, size);
    }
}

Offscreen::Offscreen(FontLibrary& fonts, int width, int height, int bands) {
    // The pixels on zeroed pages mapped in one call: a fresh full-size frame otherwise
    // costs a page fault per 4 KiB at its first clear, and SDL clears it once more first.
    if (width > 0 && height > 0) {
        const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (at != MAP_FAILED) {
            pages_.at = at;
            pages_.size = size;
        }
    }
    // ABGR8888 is R, G, B, A byte by byte on a little-endian machine: PNG's order.
    surface_ = pages_.at
                   ? SDL_CreateRGBSurfaceWithFormatFrom(pages_.at, width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_RGBA32)
                   : SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
        engine::Log::Error(std::string("cannot make the offscreen surface: ") + SDL_GetError());
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        engine::Log::Error(std::string("cannot make the offscreen renderer: ") + SDL_GetError());
        return;
    }
    raster_ = std::make_unique<SoftwareRaster>(surface_->pixels, surface_->w, surface_->h,
                                               surface_->pitch, bands);
    painter_ = std::make_unique<Painter>(renderer_, fonts, raster_.get());
}

Offscreen::~Offscreen() {
    painter_.reset();  // its cached textures belong to the renderer
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
}

SDL_Color Offscreen::Pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) {
        return {0, 0, 0, 0};
    }
    // pitch is in bytes and may exceed w * 4: with a pitch of 4320, pixel (3, 2) starts at byte
    // 8652.
    const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
    const Uint8* p = row + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> Offscreen::Png() const {
    if (!surface_) {
        return {};
    }
    return EncodePng(static_cast<const uint8_t*>(surface_->pixels), surface_->w, surface_->h,
                     static_cast<size_t>(surface_->pitch));
}

bool Offscreen::WritePng(const std::string& path) const {
    if (!surface_) {
        return false;
    }
    const std::vector<uint8_t> png = Png();
    if (png.empty()) {
        engine::Log::Error("cannot write the screenshot " + path + ": the PNG encoder failed");
        return false;
    }
    return WriteFileWhole(path, png);
}

}  // namespace desktop
