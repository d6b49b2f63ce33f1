/*
 * Renders a text with SDL_ttf on its first request, uploads it as a texture and hands out that
 * same texture while the entry lives. Get stamps the entry with the current frame number on every
 * hit, and EndFrame advances that number and frees entries whose stamp has grown too old. The
 * cache keeps ownership of the textures, so callers ask again each frame rather than hold on to
 * one.
 */
#include "platform/desktop/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>

#include "engine/log/Log.h"

namespace desktop {
namespace {

// Size, alignment and width take separate bits: 24, 1 and 200 give 24 << 40 ^ 1 << 32 ^ 200. The
// cast to uint32_t keeps a negative width out of the alignment's bits. Two texts can still share a
// key, so Get compares the stored fields as well.
uint64_t KeyOf(std::string_view text, int pixelSize, int wrapWidth, int lineAlign) {
    uint64_t h = std::hash<std::string_view>{}(text);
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

// The texture goes before the facts, since its user data points at them.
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
    const SDL_Color white{255, 255, 255, 255};
    // The alignment stays set on the font between renders, so each render sets its own.
    TTF_SetFontWrappedAlign(font, lineAlign == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                  : lineAlign == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                   : TTF_WRAPPED_ALIGN_LEFT);
    // Wrapped rendering also breaks at the text's own newlines.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, entry.text.c_str(), white,
                                                          static_cast<Uint32>(wrapWidth));
    if (!surface) {
        engine::Log::Warning(std::string("cannot render a text: ") + TTF_GetError());
        return {};
    }
    entry.rendered.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.rendered.width = surface->w;
    entry.rendered.height = surface->h;
    if (entry.rendered.texture && keepPixels_) {
        // RGBA32 means the bytes R, G, B, A in memory on any machine, the order FromRgba reads. If
        // the conversion fails, the text still gets its texture, only without facts.
        if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0)) {
            entry.facts = std::make_unique<TextureFacts>();
            entry.facts->raster = RasterTexture::FromRgba(static_cast<const uint8_t*>(rgba->pixels),
                                                          rgba->w, rgba->h, rgba->pitch);
            entry.facts->opaque = entry.facts->raster.opaque;
            SDL_SetTextureUserData(entry.rendered.texture, entry.facts.get());
            SDL_FreeSurface(rgba);
        }
    }
    SDL_FreeSurface(surface);
    if (!entry.rendered.texture) {
        engine::Log::Warning(std::string("cannot upload a text: ") + SDL_GetError());
        return {};
    }
    SDL_SetTextureBlendMode(entry.rendered.texture, SDL_BLENDMODE_BLEND);
    ++uploads_;
    // An entry found here belongs to different text or settings with the same key; the new one
    // takes its place. Moving the entry leaves the facts at the address held in the user data.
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
        // A text last used in frame 0 survives the sweep at 120, as 120 is not above the limit,
        // and goes at 150.
        if (frame_ - it->second.lastUsed > kIdleFrames) {
            Free(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace desktop
