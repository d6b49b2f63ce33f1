#pragma once
// Engine textures uploaded to one SDL renderer, once per texture asset. An entry lives
// as long as its asset: once the asset is unloaded (its last owner let it go) the
// uploaded copy is freed too.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/bundle/Texture.h"
#include "platform/desktop/SoftwareRaster.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace desktop {

// What a cache knows of a texture it made, kept in the texture's user data (only the
// caches set user data on textures).
struct TextureFacts {
    bool opaque = false;
    RasterTexture raster;  // empty unless the cache keeps pixels for the software raster
};

class TextureCache {
public:
    // With `keepPixels`, every upload also keeps its texels for the software raster.
    explicit TextureCache(SDL_Renderer* renderer, bool keepPixels = false)
        : renderer_(renderer), keepPixels_(keepPixels) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The uploaded texture, uploading it the first time; null for a null or empty
    // texture or when the upload fails (logged once per texture).
    SDL_Texture* Get(const engine::TexturePtr& texture);
    // Whether an uploaded texture has no transparent pixel, so an opaque draw of it can
    // skip blending (several times faster in software).
    static bool IsOpaque(SDL_Texture* texture);
    // The texels kept for an uploaded texture; null unless this cache keeps pixels.
    static const RasterTexture* RasterOf(SDL_Texture* texture);
    // Frees the uploads of unloaded assets; call once per frame.
    void EndFrame();

    size_t size() const { return entries_.size(); }
    // Textures uploaded since construction.
    int64_t uploads() const { return uploads_; }

private:
    struct Entry {
        std::weak_ptr<const engine::Texture> asset;
        SDL_Texture* texture = nullptr;  // null after a failed upload
        std::unique_ptr<TextureFacts> facts;
    };
    static void Free(Entry& entry);

    SDL_Renderer* renderer_;
    bool keepPixels_;
    std::unordered_map<const engine::Texture*, Entry> entries_;
    int64_t frame_ = 0;
    int64_t uploads_ = 0;
};

}  // namespace desktop
