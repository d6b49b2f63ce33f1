/*
 * Uploads engine textures to SDL on first request and answers later ones from a map keyed by the
 * asset's address. An entry holds its asset weakly, and the expiry of that reference tells Get and
 * EndFrame that the upload is out of date. Facts gathered at upload hang on the SDL texture as
 * user data, so the static queries need only the texture and also work for those made by
 * TextCache.
 */
#include "platform/desktop/TextureCache.h"

#include <SDL.h>

#include "engine/log/Log.h"

namespace desktop {
namespace {

bool AllOpaque(const std::vector<uint8_t>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) {
            return false;
        }
    }
    return true;
}

}  // namespace

// A texture without facts counts as not opaque, so the answer errs towards blending.
bool TextureCache::IsOpaque(SDL_Texture* texture) {
    auto* facts =
        texture ? static_cast<const TextureFacts*>(SDL_GetTextureUserData(texture)) : nullptr;
    return facts && facts->opaque;
}

// The result points into the cache entry and dies with it.
const RasterTexture* TextureCache::RasterOf(SDL_Texture* texture) {
    auto* facts =
        texture ? static_cast<const TextureFacts*>(SDL_GetTextureUserData(texture)) : nullptr;
    return facts && !facts->raster.texels.empty() ? &facts->raster : nullptr;
}

TextureCache::~TextureCache() {
    for (auto& [key, entry] : entries_) {
        Free(entry);
    }
}

void TextureCache::Free(Entry& entry) {
    if (entry.texture) {
        SDL_DestroyTexture(entry.texture);
        entry.texture = nullptr;
    }
    entry.facts.reset();
}

SDL_Texture* TextureCache::Get(const engine::TexturePtr& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0) {
        return nullptr;
    }
    auto found = entries_.find(texture.get());
    // An expired entry at the same address belongs to an asset that is gone.
    if (found != entries_.end() && !found->second.asset.expired()) {
        // This may be null: a failed upload stays stored, so it is neither retried nor logged
        // again while the asset lives.
        return found->second.texture;
    }
    // Decoded here, at its first draw, when it was read undecoded.
    const std::vector<uint8_t>& pixels = texture->Pixels();
    // Widened before multiplying, as 30000 by 30000 texels take 3.6 billion bytes, more than a
    // 32-bit int holds. With too few bytes the upload would read past their end.
    if (pixels.size() < static_cast<size_t>(texture->width) * texture->height * 4) {
        return nullptr;
    }
    Entry entry;
    entry.asset = texture;
    entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                      texture->width, texture->height);
    if (entry.texture) {
        SDL_UpdateTexture(entry.texture, nullptr, pixels.data(), texture->width * 4);
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        entry.facts = std::make_unique<TextureFacts>();
        if (keepPixels_) {
            // The raster's copy finds out on its way whether every texel is opaque.
            entry.facts->raster = RasterTexture::FromRgba(pixels.data(), texture->width,
                                                          texture->height, texture->width * 4);
            entry.facts->opaque = entry.facts->raster.opaque;
        } else {
            entry.facts->opaque = AllOpaque(pixels);
        }
        SDL_SetTextureUserData(entry.texture, entry.facts.get());
        ++uploads_;
    } else {
        engine::Log::Warning("cannot upload the texture " + texture->name + ": " + SDL_GetError());
    }
    SDL_Texture* uploaded = entry.texture;
    if (found != entries_.end()) {
        // Only an expired entry gets here; its texture is destroyed before the assignment
        // overwrites the handle.
        Free(found->second);
        found->second = std::move(entry);
    } else {
        entries_.emplace(texture.get(), std::move(entry));
    }
    return uploaded;
}

void TextureCache::EndFrame() {
    // A sweep every so often keeps the per-frame cost constant.
    if (++frame_ % 30 != 0) {
        return;
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A dead asset may wait up to 30 frames for this; if its address is reused sooner, Get
        // replaces the entry itself.
        if (it->second.asset.expired()) {
            Free(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace desktop
