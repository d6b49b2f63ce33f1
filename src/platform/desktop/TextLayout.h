#pragma once
// A text broken into lines and rendered line by line, in time linear in its length: the
// font's own wrapped rendering measures the whole rest of the text for every line, so a
// long text cost the square of its length. The font only ever sees one line, or a window
// of the text a little longer than one line.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct SDL_Surface;
struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace desktop {

// The most characters (code points) of one text that are laid out; the rest is cut.
// Far beyond any label, dialog or log view of the game.
constexpr size_t kMaxLaidOutCharacters = 10000;

struct TextLine {
    size_t begin = 0;  // byte range in LaidOutText::text
    size_t end = 0;
    int width = 0;  // pixels
};

struct LaidOutText {
    std::string_view text;  // what is laid out: the whole text or its first part
    size_t characters = 0;  // code points of the whole text
    std::vector<TextLine> lines;
    int width = 0;  // pixels of the picture
    int height = 0;
    int lineSkip = 0;
    bool cut() const { return characters > kMaxLaidOutCharacters; }
};

// Breaks `text` at its newlines and, with a `wrapWidth` above 0, before a word (or else a
// character) that would pass that many pixels. Every byte handed to the font is added to
// `fontBytes`.
LaidOutText LayOutText(TTF_Font* font, std::string_view text, int wrapWidth, int64_t& fontBytes);

// The lines as white glyphs on transparent pixels, aligned left, centred or right
// (0, 1, 2); null when SDL cannot make the picture. The caller frees it.
SDL_Surface* RenderLaidOutText(TTF_Font* font, const LaidOutText& layout, int lineAlign,
                               int64_t& fontBytes);

}  // namespace desktop
