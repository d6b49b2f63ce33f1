#pragma once
// Draws coloured and textured triangles into an SDL renderer, in design pixels (origin
// top left, y down) mapped through the letterbox. The window and the offscreen
// renderer both draw through one of these, so they show the same picture. The offscreen
// one also has a software raster over the same pixels: triangles in one colour go to it
// (many times faster than SDL's software triangles), everything else to SDL, in order.
// On a renderer that draws on the GPU (or GL in software) a run of draws of one texture
// goes out as one geometry call, and opaque draws go out without blending. Drawing
// wholly outside the design area is dropped on every renderer. When batching with no
// bars, a frame whose first draw is a plain opaque rectangle over most of the design (a
// sky) is cleared to its colour; the rest of the design waits for the background, which
// is filled only where no later opaque rectangle covers it: the same pixels, less fill.

#include <SDL.h>

#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/SoftwareRaster.h"
#include "platform/desktop/TextCache.h"
#include "platform/desktop/TextureCache.h"

namespace desktop {

// Four corners in design pixels: top left, top right, bottom right, bottom left.
struct Quad {
    engine::Vector2 corners[4];
    static Quad FromRect(float x, float y, float width, float height) {
        return {{{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}}};
    }
};

// The part of a texture to draw, 0..1 from the top left.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

enum class TextAlign { Start, Center, End };

struct TextStyle {
    int fontSize = 32;  // design pixels
    engine::Color color;
    TextAlign horizontal = TextAlign::Center;
    TextAlign vertical = TextAlign::Center;
    bool wrap = true;  // break lines at the box's width
};

class Painter {
public:
    // How draws go to SDL: batched where the renderer is not SDL's software one and no
    // raster is given (Auto), or always one by one / always batched.
    enum class Batching { Auto, Never, Always };
    // `raster`, when given, draws into the pixels `renderer` draws into.
    Painter(SDL_Renderer* renderer, FontLibrary& fonts, SoftwareRaster* raster = nullptr,
            Batching batching = Batching::Auto);

    SDL_Renderer* renderer() const { return renderer_; }
    // Whether runs of one texture go out as one geometry call.
    bool batching() const { return batching_; }
    // Geometry calls made to SDL since construction (batched or not).
    int64_t geometryCalls() const { return geometryCalls_; }
    // Frames whose clear took their first draw's colour.
    int64_t foldedClears() const { return foldedClears_; }
    TextCache& texts() { return texts_; }
    TextureCache& textures() { return textures_; }
    const Letterbox& letterbox() const { return box_; }

    // Starts a frame: black bars, the design area cleared to `background`, drawing
    // clipped to the design area.
    void Begin(engine::Color background);
    // Ends the frame's drawing (the caller presents or reads the pixels).
    void End();

    void FillQuad(const Quad& quad, engine::Color color);
    void DrawQuad(SDL_Texture* texture, const Quad& quad, UvRect uv, engine::Color color);
    // A mesh: its vertices (design pixels, texture coordinates from the top left) one by
    // one after MeshBegin, then its triangles by index. A null texture fills with the
    // vertex colours.
    void MeshBegin() { scratch_.clear(); }
    void MeshVertex(engine::Vector2 design, engine::Vector2 uv, engine::Color color) {
        scratch_.push_back(Vertex(design, uv, color));
    }
    void MeshDraw(SDL_Texture* texture, std::span<const uint16_t> indices);
    // `text` inside the box (design pixels), aligned and wrapped by `style`.
    void DrawText(std::string_view text, const TextStyle& style, float x, float y, float width,
                  float height);

private:
    SDL_Vertex Vertex(engine::Vector2 design, engine::Vector2 uv, engine::Color color) const;
    // Whether the mesh being drawn lies wholly outside the design area.
    bool OutsideDesign() const;
    // Adds the mesh to the batch, sending the batch first when it is of another texture
    // or blending.
    void AddToBatch(SDL_Texture* texture, std::span<const uint16_t> indices);
    void FlushBatch();
    // The clear Begin left to the first draw: folded into it when that draw is a plain
    // opaque upright rectangle over more than half the design (true: the mesh is drawn).
    bool ClearFor(SDL_Texture* texture, std::span<const uint16_t> indices);
    void Clear(SDL_Color color);
    // A rectangle of output pixels by its edges.
    struct Area {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // Whether the mesh is two triangles over an upright rectangle whose corners share
    // their x and y exactly; `area` receives it.
    bool ExactRect(std::span<const uint16_t> indices, Area& area);
    // `a` without `r`, as up to four rectangles appended to `out`.
    static void Subtract(const Area& a, const Area& r, std::vector<Area>& out);
    // Whether two areas may both hold the centre of some pixel.
    static bool SharePixels(const Area& a, const Area& b);
    // Fills the background still waiting under `near` (or all of it) before a draw.
    void FillUncovered(bool all, const Area& near);
    // Before a mesh is batched: an opaque upright rectangle takes its area off the
    // waiting background; anything else has the background under it filled first.
    void Uncover(SDL_Texture* texture, std::span<const uint16_t> indices);
    // Fills a rectangle of output pixels, its edges exactly these numbers, without blending.
    void FillExact(float x0, float y0, float x1, float y1, SDL_Color color);
    // Either side's pending drawing goes into the pixels before the other side draws.
    void UseSdl();
    void UseRaster();
    // Draws the triangles through the raster; false when it cannot (several colours, or
    // a texture whose texels it does not have).
    bool RasterTriangles(SDL_Texture* texture, std::span<const uint16_t> indices);
    void DrawTriangles(SDL_Texture* texture, std::span<const uint16_t> indices);
    // Whether two triangles (six indices) make an upright rectangle in one colour with a
    // plain (maybe mirrored) mapping, which one copy draws (SDL's fastest path).
    bool IsCopyableRect(SDL_Texture* texture, const uint16_t* triangles);
    void CopyRect(SDL_Texture* texture, const uint16_t* triangles);
    // Both of the above: checks, and with a renderer to draw to, draws; `bounds`, when
    // given, receives the rectangle (output pixels).
    bool RectOf(SDL_Texture* texture, const uint16_t* triangles, SDL_Renderer* drawTo,
                SDL_FRect* bounds = nullptr);

    SDL_Renderer* renderer_;
    SoftwareRaster* raster_;
    bool sdlPending_ = false;  // SDL holds batched drawing not yet in the pixels
    TextCache texts_;
    TextureCache textures_;
    Letterbox box_;
    std::vector<SDL_Vertex> scratch_;  // reused, so a frame allocates nothing
    SDL_FRect design_{};               // the design area in output pixels, this frame
    bool batching_ = false;
    bool clearPending_ = false;  // the frame's clear waits for its first draw
    int64_t foldedClears_ = 0;
    // The background not yet filled after a folded clear, and scratch for cutting it.
    std::vector<Area> uncovered_, covering_;
    SDL_Color background_{};
    int64_t geometryCalls_ = 0;
    // The draws not yet sent: one texture (or none), all opaque or all blended.
    struct Batch {
        SDL_Texture* texture = nullptr;
        bool opaque = false;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    } batch_;
};

// A colour as SDL's bytes, channels clamped to 0..1.
SDL_Color ToSdlColor(engine::Color color);

}  // namespace desktop
