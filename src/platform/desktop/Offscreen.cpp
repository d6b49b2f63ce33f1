#include "platform/desktop/Offscreen.h"

#include <stb/stb_image_write.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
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

bool Offscreen::WritePng(const std::string& path) const {
    if (!surface_) {
        return false;
    }
    std::vector<unsigned char> png;
    // Encoded in memory first: the encoder's own file writes go unchecked.
    auto collect = [](void* context, void* data, int size) {
        auto& out = *static_cast<std::vector<unsigned char>*>(context);
        auto* bytes = static_cast<unsigned char*>(data);
        out.insert(out.end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(collect, &png, surface_->w, surface_->h, 4, surface_->pixels,
                                surface_->pitch) ||
        png.empty()) {
        engine::Log::Error("cannot write the screenshot " + path + ": the PNG encoder failed");
        return false;
    }
    // Written beside and moved into place, so a reader never sees half a picture; a
    // write that fails (a full disk) leaves neither the part nor a cut picture.
    std::string partial = path + ".partial";
    auto fail = [&](const char* what, int error) {
        engine::Log::Error("cannot write the screenshot " + path + ": " + what + ": " +
                           std::generic_category().message(error));
        ::unlink(partial.c_str());
        return false;
    };
    int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return fail("cannot create it", errno);
    }
    const unsigned char* at = png.data();
    size_t left = png.size();
    while (left > 0) {
        ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            int error = n < 0 ? errno : EIO;
            ::close(fd);
            return fail("write failed", error);
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        return fail("write failed", error);
    }
    if (::close(fd) != 0) {
        return fail("close failed", errno);
    }
    if (::rename(partial.c_str(), path.c_str()) != 0) {
        return fail("cannot move it into place", errno);
    }
    return true;
}

}  // namespace desktop
