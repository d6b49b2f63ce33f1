#pragma once
// Rendered texts as textures, one per text, font size and wrap width, so a label that
// does not change costs no rendering after its first frame. Texts unused for a while
// are freed (floating damage numbers would otherwise pile up).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/desktop/FontLibrary.h"
#include "platform/desktop/TextureCache.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace desktop {

struct TextTexture {
    SDL_Texture* texture = nullptr;  // white glyphs; tinted when drawn
    int width = 0;                   // pixels
    int height = 0;
};

class TextCache {
public:
    // Entries unused for this many frames are freed.
    static constexpr int64_t kIdleFrames = 120;

    // With `keepPixels`, every text also keeps its texels for the software raster.
    TextCache(SDL_Renderer* renderer, FontLibrary& fonts, bool keepPixels = false)
        : renderer_(renderer), fonts_(fonts), keepPixels_(keepPixels) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The texture of `text` at `pixelSize`, wrapped at `wrapWidth` pixels (0: one line
    // per line of the text), its lines aligned left, centred or right (0, 1, 2). Null
    // texture for an empty text, without a font, or when it cannot be rendered (kept, so
    // it is not tried again every frame). Past kMaxLaidOutCharacters a text is cut.
    TextTexture Get(std::string_view text, int pixelSize, int wrapWidth, int lineAlign = 0);
    // Frees idle entries; call once per frame.
    void EndFrame();

    FontLibrary& fonts() { return fonts_; }
    size_t size() const { return entries_.size(); }
    // Texts rendered and uploaded since construction.
    int64_t uploads() const { return uploads_; }
    // Bytes of text handed to the font (to measure or render) since construction: the
    // work of laying texts out, which grows with a text's length and not faster.
    int64_t fontBytes() const { return fontBytes_; }

private:
    struct Entry {
        std::string text;
        int pixelSize = 0;
        int wrapWidth = 0;
        int lineAlign = 0;
        TextTexture rendered;
        std::unique_ptr<TextureFacts> facts;
        int64_t lastUsed = 0;
    };
    void Free(Entry& entry);
    // Stores `entry` under `key`, over `found` when that is an entry.
    TextTexture Keep(std::unordered_map<uint64_t, Entry>::iterator found, uint64_t key,
                     Entry entry);

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    bool keepPixels_;
    std::unordered_map<uint64_t, Entry> entries_;
    int64_t frame_ = 0;
    int64_t uploads_ = 0;
    int64_t fontBytes_ = 0;
};

}  // namespace desktop
