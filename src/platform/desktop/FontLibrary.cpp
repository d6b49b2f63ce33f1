/*
 * Chooses one font file at construction and opens it on demand, keeping a handle for each pixel
 * size asked for. SDL_ttf must be initialised before At opens a size, and must stay so until the
 * library is destroyed, when the handles are closed.
 */
#include "platform/desktop/FontLibrary.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/log/Log.h"

namespace desktop {
namespace {

// Tried in this order; the first one that exists wins.
constexpr const char* kKnownFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
};

}  // namespace

FontLibrary::FontLibrary() : FontLibrary(FindDefaultFont()) {}

FontLibrary::FontLibrary(std::string fontFile) : file_(std::move(fontFile)) {
    if (file_.empty()) {
        engine::Log::Warning(
            "no font covering Chinese found (install fonts-wqy-microhei or set "
            "LUAGAME_FONT); texts are not drawn");
    }
}

FontLibrary::~FontLibrary() = default;

void FontLibrary::Closer::operator()(TTF_Font* font) const {
    TTF_CloseFont(font);
}

std::string FontLibrary::FindDefaultFont() {
    std::error_code ec;
    if (const char* chosen = std::getenv("LUAGAME_FONT"); chosen && *chosen) {
        // The error_code overload makes a path that cannot be examined count as no file instead of
        // throwing.
        if (std::filesystem::is_regular_file(chosen, ec)) {
            return chosen;
        }
        engine::Log::Warning(std::string("LUAGAME_FONT names no file: ") + chosen);
    }
    for (const char* path : kKnownFonts) {
        if (std::filesystem::is_regular_file(path, ec)) {
            return path;
        }
    }
    return "";
}

TTF_Font* FontLibrary::At(int pixelSize) {
    if (file_.empty() || failed_) {
        return nullptr;
    }
    // Clamped before the lookup, so requests for 600 and 512 share one entry.
    pixelSize = std::clamp(pixelSize, 1, 512);
    auto found = sizes_.find(pixelSize);
    if (found != sizes_.end()) {
        return found->second.get();
    }
    TTF_Font* font = TTF_OpenFont(file_.c_str(), pixelSize);
    if (!font) {
        engine::Log::Error("cannot open the font " + file_ + ": " + TTF_GetError());
        // One failure ends the attempts for all sizes, including those already open, so the error
        // is logged once. The returned pointers belong to the map and must not be closed by
        // callers.
        failed_ = true;
        return nullptr;
    }
    sizes_.emplace(pixelSize, std::unique_ptr<TTF_Font, Closer>(font));
    return font;
}

}  // namespace desktop
