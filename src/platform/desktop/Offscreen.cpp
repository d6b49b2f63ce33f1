#include "platform/desktop/Offscreen.h"

#include <vector>

#include "engine/log/Log.h"

namespace desktop {

Offscreen::Offscreen(FontLibrary& fonts, int width, int height, int bands) {
    // ABGR8888 is R, G, B, A byte by byte on a little-endian machine: PNG's order.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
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
