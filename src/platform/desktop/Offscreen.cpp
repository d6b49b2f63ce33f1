/*
 * Draws a frame into memory and saves it as a picture. The surface owns the pixels; the SDL
 * renderer and the raster both write to them, and the painter, made last, decides which of them
 * draws. Pixel and WritePng read the surface directly, so the painter's End must have run to bring
 * queued drawing into it.
 */
#include "platform/desktop/Offscreen.h"

#include <stb/stb_image_write.h>

#include <filesystem>

#include "engine/log/Log.h"

namespace desktop {

Offscreen::Offscreen(FontLibrary& fonts, int width, int height, int bands) {
    // ABGR8888 is R, G, B, A byte by byte on a little-endian machine: PNG's order.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    // Leaving early keeps painter_ null, which is what ok() tests; the destructor still frees
    // whatever was made.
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

bool Offscreen::WritePng(const std::string& path) const {
    if (!surface_) {
        return false;
    }
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        // A failure here is not reported by itself; the write below then fails and is logged.
        std::filesystem::create_directories(parent, ec);
    }
    // Written beside and moved into place, so a reader never sees half a picture.
    std::string partial = path + ".partial";
    if (!stbi_write_png(partial.c_str(), surface_->w, surface_->h, 4, surface_->pixels,
                        surface_->pitch)) {
        engine::Log::Error("cannot write the screenshot " + path);
        std::filesystem::remove(partial, ec);
        return false;
    }
    // Both names are in the same folder, so this is a plain rename that replaces an older picture.
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        engine::Log::Error("cannot write the screenshot " + path + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace desktop
