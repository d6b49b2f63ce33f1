/*
 * Keeps rendered texts as SDL textures, so a repeated request costs a lookup instead of a
 * rendering. Get searches for an entry with the same text and shape; on a miss it lays the text
 * out, renders a surface, uploads it and passes the entry to Keep, which also stores texts that
 * failed to draw. Get stamps the entries it uses with the frame counter, which EndFrame advances
 * and compares when it sweeps out idle ones.
 */
#include "platform/desktop/TextCache.h"

#include <SDL.h>

#include <functional>
#include <string>

#include "engine/log/Log.h"
#include "platform/desktop/TextLayout.h"

namespace desktop {
namespace {

uint64_t KeyOf(std::string_view text, int pixelSize, int wrapWidth, int lineAlign) {
    uint64_t h = std::hash<std::string_view>{}(text);
    // The numbers take separate bits: size 20, alignment 1 and wrap 300 become 20 << 40, 1 << 32
    // and 300, without overlap.
    uint64_t shape = static_cast<uint64_t>(pixelSize) << 40 ^
                     static_cast<uint64_t>(lineAlign) << 32 ^ static_cast<uint32_t>(wrapWidth);
    h ^= shape + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

}  // namespace

TextCache::~TextCache() {
    for (auto& [key, entry] : entries_) {
        Free(entry);
    }
}

// The texture goes before the facts, because its user data points at them.
void TextCache::Free(Entry& entry) {
    if (entry.rendered.texture) {
        SDL_DestroyTexture(entry.rendered.texture);
        entry.rendered.texture = nullptr;
    }
    entry.facts.reset();
}

TextTexture TextCache::Get(std::string_view text, int pixelSize, int wrapWidth, int lineAlign) {
    if (text.empty()) {
        return {};
    }
    uint64_t key = KeyOf(text, pixelSize, wrapWidth, lineAlign);
    auto found = entries_.find(key);
    // Two texts can share a key, so the stored fields decide; on a mismatch Keep replaces this
    // entry.
    if (found != entries_.end() && found->second.text == text &&
        found->second.pixelSize == pixelSize && found->second.wrapWidth == wrapWidth &&
        found->second.lineAlign == lineAlign) {
        found->second.lastUsed = frame_;
        return found->second.rendered;
    }
    TTF_Font* font = fonts_.At(pixelSize);
    if (!font) {
        return {};
    }
    Entry entry;
    entry.text = std::string(text);
    entry.pixelSize = pixelSize;
    entry.wrapWidth = wrapWidth;
    entry.lineAlign = lineAlign;
    entry.lastUsed = frame_;
    // The layout only views entry.text, so the entry must not be moved until the rendering below
    // is done.
    const LaidOutText layout = LayOutText(font, entry.text, wrapWidth, fontBytes_);
    if (layout.cut()) {
        engine::Log::Warning("a text of " + std::to_string(layout.characters) +
                             " characters is cut to its first " +
                             std::to_string(kMaxLaidOutCharacters) + " for drawing");
    }
    SDL_Surface* surface = RenderLaidOutText(font, layout, lineAlign, fontBytes_);
    if (!surface) {
        // Kept as an empty entry, so a text that cannot be drawn is not tried (and
        // reported) again every frame.
        if (layout.width > 0 && layout.height > 0) {
            engine::Log::Warning(std::string("cannot render a text: ") + SDL_GetError());
        }
        return Keep(found, key, std::move(entry));
    }
    entry.rendered.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.rendered.width = surface->w;
    entry.rendered.height = surface->h;
    if (entry.rendered.texture && keepPixels_) {
        if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0)) {
            entry.facts = std::make_unique<TextureFacts>();
            entry.facts->raster = RasterTexture::FromRgba(static_cast<const uint8_t*>(rgba->pixels),
                                                          rgba->w, rgba->h, rgba->pitch);
            entry.facts->opaque = entry.facts->raster.opaque;
            // The facts live on the heap, so this pointer stays valid when the entry is moved into
            // the map.
            SDL_SetTextureUserData(entry.rendered.texture, entry.facts.get());
            SDL_FreeSurface(rgba);
        }
    }
    SDL_FreeSurface(surface);
    if (!entry.rendered.texture) {
        engine::Log::Warning(std::string("cannot upload a text: ") + SDL_GetError());
        entry.rendered = {};
        return Keep(found, key, std::move(entry));
    }
    SDL_SetTextureBlendMode(entry.rendered.texture, SDL_BLENDMODE_BLEND);
    ++uploads_;
    return Keep(found, key, std::move(entry));
}

// An old entry is freed before the assignment, which would otherwise overwrite its texture handle
// and leak the texture. The caller gets a copy of the handle; the entry still owns it, until it is
// swept or replaced.
TextTexture TextCache::Keep(std::unordered_map<uint64_t, Entry>::iterator found, uint64_t key,
                            Entry entry) {
    if (found != entries_.end()) {
        Free(found->second);
        found->second = std::move(entry);
        return found->second.rendered;
    }
    return entries_.emplace(key, std::move(entry)).first->second.rendered;
}

void TextCache::EndFrame() {
    ++frame_;
    // A sweep every so often keeps the per-frame cost constant.
    if (frame_ % 30 != 0) {
        return;
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        // An entry last used in frame 10 is 110 frames old at the sweep in frame 120 and stays; in
        // frame 150 it is 140 old and goes.
        if (frame_ - it->second.lastUsed > kIdleFrames) {
            Free(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace desktop
