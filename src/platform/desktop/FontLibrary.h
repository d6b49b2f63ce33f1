#pragma once
// The game's font, opened once per pixel size. The font must cover the Chinese texts
// of the game: WenQuanYi Micro Hei or Noto CJK, as the set-up script installs, unless
// LUAGAME_FONT names another file.

#include <map>
#include <memory>
#include <string>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace desktop {

class FontLibrary {
public:
    // Finds the font file; fontFile() is empty (and text is not drawn) when none exists.
    FontLibrary();
    explicit FontLibrary(std::string fontFile);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    const std::string& fontFile() const { return file_; }
    // The font at this pixel size (clamped to 1..512), or null when it cannot be opened
    // (logged once).
    TTF_Font* At(int pixelSize);

    // The first existing file of the known CJK fonts, or "".
    static std::string FindDefaultFont();

private:
    struct Closer {
        void operator()(TTF_Font* font) const;
    };
    std::string file_;
    std::map<int, std::unique_ptr<TTF_Font, Closer>> sizes_;
    bool failed_ = false;
};

}  // namespace desktop
