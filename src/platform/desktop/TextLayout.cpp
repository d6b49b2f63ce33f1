#include "platform/desktop/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string>

namespace desktop {
namespace {

// The font counts every byte that does not continue a UTF-8 sequence as one character,
// invalid lead bytes included.
bool Continues(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// The byte length of the first `count` characters of `text` (all of it if shorter).
size_t BytesOf(std::string_view text, size_t count) {
    size_t at = 0;
    for (; at < text.size(); ++at) {
        if (!Continues(text[at])) {
            if (count == 0) {
                break;
            }
            --count;
        }
    }
    return at;
}

// `at` moved forward to the start of a character (or the end).
size_t CharacterStart(std::string_view text, size_t at) {
    while (at < text.size() && Continues(text[at])) {
        ++at;
    }
    return at;
}

size_t CountCharacters(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !Continues(c); }));
}

// The font wants terminated strings: one buffer, reused for every piece.
class FontText {
public:
    FontText(TTF_Font* font, int64_t& fontBytes) : font_(font), fontBytes_(fontBytes) {}

    const char* Of(std::string_view piece) {
        buffer_.assign(piece);
        fontBytes_ += static_cast<int64_t>(piece.size());
        return buffer_.c_str();
    }
    int Width(std::string_view piece) {
        int w = 0;
        int h = 0;
        if (piece.empty() || TTF_SizeUTF8(font_, Of(piece), &w, &h) != 0) {
            return 0;
        }
        return w;
    }
    // How many bytes of `piece` fit in `width` pixels.
    size_t Fitting(std::string_view piece, int width) {
        int extent = 0;
        int count = 0;
        if (TTF_MeasureUTF8(font_, Of(piece), width, &extent, &count) != 0 || count < 0) {
            return 0;
        }
        return BytesOf(piece, static_cast<size_t>(count));
    }

private:
    TTF_Font* font_;
    int64_t& fontBytes_;
    std::string buffer_;
};

// Breaks one line of the text (no newline in it) at `wrapWidth`, adding its pieces.
// The font measures a window of the line that is grown until it holds more than fits,
// starting from twice what the last piece took: never the whole rest of a long line.
void WrapLine(std::string_view text, size_t begin, size_t end, int wrapWidth, FontText& font,
              std::vector<TextLine>& lines) {
    size_t guess = 16;
    size_t at = begin;
    while (at < end) {
        const std::string_view rest = text.substr(at, end - at);
        size_t window = CharacterStart(rest, std::min(rest.size(), guess));
        size_t fits = 0;
        for (;;) {
            fits = font.Fitting(rest.substr(0, window), wrapWidth);
            if (fits < window || window == rest.size()) {
                break;
            }
            window = CharacterStart(rest, std::min(rest.size(), window * 2));
        }
        size_t pieceEnd = 0;
        size_t next = 0;
        if (fits == rest.size()) {
            pieceEnd = next = rest.size();
        } else {
            // Before the last word that does not fit; a word longer than the line is cut
            // where the line ends, after at least one character.
            size_t space = std::string_view::npos;
            if (fits > 0 && IsSpace(rest[fits])) {
                space = fits;
            } else {
                for (size_t i = fits; i > 0; --i) {
                    if (IsSpace(rest[i - 1])) {
                        space = i - 1;
                        break;
                    }
                }
            }
            if (space != std::string_view::npos && space > 0) {
                pieceEnd = space;
                next = space;
            } else {
                pieceEnd = next = std::max(fits, CharacterStart(rest, 1));
            }
            while (pieceEnd > 0 && IsSpace(rest[pieceEnd - 1])) {
                --pieceEnd;
            }
            while (next < rest.size() && IsSpace(rest[next])) {
                ++next;
            }
        }
        lines.push_back({at, at + pieceEnd, 0});
        guess = std::max<size_t>(16, next * 2);
        at += next;
    }
}

}  // namespace

LaidOutText LayOutText(TTF_Font* font, std::string_view text, int wrapWidth, int64_t& fontBytes) {
    LaidOutText layout;
    layout.characters = CountCharacters(text);
    layout.text = text.substr(0, BytesOf(text, kMaxLaidOutCharacters));
    layout.lineSkip = std::max(1, TTF_FontLineSkip(font));
    FontText measuring(font, fontBytes);

    const std::string_view all = layout.text;
    size_t begin = 0;
    while (begin < all.size()) {
        size_t newline = all.find('\n', begin);
        size_t end = newline == std::string_view::npos ? all.size() : newline;
        size_t shown = end;
        if (shown > begin && all[shown - 1] == '\r') {
            --shown;
        }
        const size_t before = layout.lines.size();
        if (wrapWidth > 0) {
            WrapLine(all, begin, shown, wrapWidth, measuring, layout.lines);
        }
        if (layout.lines.size() == before) {
            layout.lines.push_back({begin, shown, 0});  // unwrapped, or an empty line
        }
        // A newline ending the text starts no further line.
        begin = end + 1;
    }

    int widest = 0;
    for (TextLine& line : layout.lines) {
        line.width = measuring.Width(all.substr(line.begin, line.end - line.begin));
        widest = std::max(widest, line.width);
    }
    // Wrapped lines fill the wrap width, so their alignment shows within it.
    layout.width = layout.lines.size() > 1 && wrapWidth > 0 ? std::max(widest, wrapWidth) : widest;
    const int fontHeight = std::max(1, TTF_FontHeight(font));
    layout.height = layout.lines.empty()
                        ? 0
                        : static_cast<int>(layout.lines.size() - 1) * layout.lineSkip +
                              std::max(fontHeight, layout.lineSkip);
    return layout;
}

SDL_Surface* RenderLaidOutText(TTF_Font* font, const LaidOutText& layout, int lineAlign,
                               int64_t& fontBytes) {
    if (layout.width <= 0 || layout.height <= 0) {
        SDL_SetError("the text has nothing to draw");
        return nullptr;
    }
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    if (!picture) {
        return nullptr;
    }
    SDL_FillRect(picture, nullptr, 0);
    FontText rendering(font, fontBytes);
    const SDL_Color white{255, 255, 255, 255};
    int top = 0;
    for (const TextLine& line : layout.lines) {
        if (line.end > line.begin && line.width > 0) {
            const std::string_view piece = layout.text.substr(line.begin, line.end - line.begin);
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, rendering.Of(piece), white);
            if (!glyphs) {
                SDL_FreeSurface(picture);
                return nullptr;
            }
            const int room = layout.width - glyphs->w;
            SDL_Rect place{lineAlign == 2   ? room
                           : lineAlign == 1 ? room / 2
                                            : 0,
                           top, glyphs->w, glyphs->h};
            // Copied, not blended: the picture keeps the glyphs' own coverage.
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
            const int blitted = SDL_BlitSurface(glyphs, nullptr, picture, &place);
            SDL_FreeSurface(glyphs);
            if (blitted != 0) {
                SDL_FreeSurface(picture);
                return nullptr;
            }
        }
        top += layout.lineSkip;
    }
    return picture;
}

}  // namespace desktop
