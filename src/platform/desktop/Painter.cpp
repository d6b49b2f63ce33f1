/*
 * Turns quads, meshes and text given in design coordinates into pixels, inside a letterboxed area
 * of the output. Each frame runs between Begin and End. A mesh gathered in scratch_ goes through
 * MeshDraw, which adds it to a batch, hands it to the software raster, or sends it to SDL as
 * copied rectangles and triangles. While batching, the background clear is put off and its still
 * visible pieces wait in uncovered_, so they must be filled before anything that could show them.
 * SDL and the raster draw into the same pixels, so UseSdl and UseRaster flush one before the other
 * draws.
 */
#include "platform/desktop/Painter.h"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

// Clamping comes first because a cast of an out-of-range value to Uint8 would not saturate.
// Rounding goes to the nearest step: 0.5 gives 127.5 and so 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Both triangles share the diagonal from corner 0 to corner 2, the arrangement RectOf looks for
// when it recognises a rectangle.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// The tolerance is a thousandth, used both for positions in output pixels and for texture
// coordinates; ExactRect adds a bitwise-equal test where that is too loose.
bool Near(float a, float b) {
    return std::fabs(a - b) < 1e-3f;
}

bool SameColor(const SDL_Color& p, const SDL_Color& q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}

}  // namespace

SDL_Color ToSdlColor(engine::Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

Painter::Painter(SDL_Renderer* renderer, FontLibrary& fonts, SoftwareRaster* raster,
                 Batching batching)
    : renderer_(renderer),
      raster_(raster),
      texts_(renderer, fonts, raster != nullptr),
      textures_(renderer, raster != nullptr) {
    // scratch_ holds the vertices of the mesh being built, already in output pixels; reserving
    // here spares reallocations while the first meshes grow.
    scratch_.reserve(1024);
    SDL_RendererInfo info{};
    // SDL's software renderer copies rectangles far faster than it fills triangles, and
    // the raster draws one-colour meshes itself: both keep draws one by one.
    batching_ =
        batching == Batching::Always ||
        (batching == Batching::Auto && !raster_ && renderer_ &&
         SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0);
    // Room for 1024 quads, at 4 vertices and 6 indices each. The buffers are cleared rather than
    // released between batches, so they settle at the size a frame needs.
    if (batching_) {
        batch_.vertices.reserve(4096);
        batch_.indices.reserve(6144);
        uncovered_.reserve(64);
        covering_.reserve(64);
    }
}

// Positions are converted to output pixels here, so every later test on scratch_ compares against
// design_, which is in output pixels too.
SDL_Vertex Painter::Vertex(engine::Vector2 design, engine::Vector2 uv, engine::Color color) const {
    engine::Vector2 out = box_.ToOutput(design);
    return {{out.x, out.y}, ToSdlColor(color), {uv.x, uv.y}};
}

// Call before any SDL drawing. Raster work still queued was asked for earlier, so it has to reach
// the shared pixels first or it would land on top of what SDL draws next.
void Painter::UseSdl() {
    if (raster_ && raster_->pending()) {
        raster_->Flush();
    }
    sdlPending_ = true;
}

// The counterpart of UseSdl: SDL queues its commands, and they must be carried out before the
// raster writes. The flag avoids a flush when SDL has drawn nothing since the last one.
void Painter::UseRaster() {
    if (sdlPending_) {
        SDL_RenderFlush(renderer_);
        sdlPending_ = false;
    }
}

// Sets up the frame: fits the design into the current output size, paints bars and background, and
// leaves the clip on the design with blending on. It has to run before any drawing, since box_ and
// design_ are worked out here.
void Painter::Begin(engine::Color background) {
    UseSdl();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    box_ = Letterbox::Fit(w, h);
    // The area is rounded to whole pixels, because the clip takes integers.
    SDL_Rect design{static_cast<int>(std::lround(box_.offsetX)),
                    static_cast<int>(std::lround(box_.offsetY)),
                    static_cast<int>(std::lround(kDesignWidth * box_.scale)),
                    static_cast<int>(std::lround(kDesignHeight * box_.scale))};
    // Kept from the rounded rectangle and not from box_, so that OutsideDesign and ClearFor use
    // the very edges the clip has.
    design_ = {static_cast<float>(design.x), static_cast<float>(design.y),
               static_cast<float>(design.w), static_cast<float>(design.h)};
    SDL_RenderSetClipRect(renderer_, &design);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (raster_) {
        // The bars and the design's background, filled on the raster's threads.
        UseRaster();
        const SDL_Color bg = ToSdlColor(background);
        // The clip is widened to the whole output so the bars can be painted, then narrowed to the
        // design for the rest of the frame.
        raster_->SetClip(0, 0, w, h);
        if (design.x > 0 || design.y > 0 || design.w < w || design.h < h) {
            raster_->Rect(0, 0, w, h, {0, 0, 0, 255});
        }
        raster_->SetClip(design.x, design.y, design.x + design.w, design.y + design.h);
        raster_->Rect(design.x, design.y, design.x + design.w, design.y + design.h,
                      {bg.r, bg.g, bg.b, 255});
        return;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_Color bg = ToSdlColor(background);
    bg.a = 255;
    // Remembered because the clear may happen much later, in ClearFor, End or FillUncovered.
    background_ = bg;
    if (design.x <= 0 && design.y <= 0 && design.w >= w && design.h >= h) {
        // No bars: one clear in the background's colour (a GPU clears without shading),
        // or, batching, in the first draw's when that covers most of the design.
        if (batching_) {
            // From here either the first visible mesh settles the clear, through ClearFor, or End
            // does when nothing was drawn.
            clearPending_ = true;
        } else {
            Clear(bg);
        }
    } else {
        // With bars, the whole output is cleared to black and the design filled over it at once;
        // nothing is put off, so uncovered_ plays no part in such a frame.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        SDL_RenderFillRect(renderer_, &design);
    }
    SDL_RenderSetClipRect(renderer_, &design);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Painter::End() {
    // Still set only when no mesh got as far as ClearFor, so the frame is just the background.
    if (clearPending_) {
        clearPending_ = false;
        Clear(background_);
    }
    FlushBatch();
    // The pieces left over are those no queued draw shows through, so they can be filled last.
    FillUncovered(true, {});
    // SDL batches draw calls; an offscreen surface is read right after this.
    UseSdl();
    SDL_RenderFlush(renderer_);
    sdlPending_ = false;
    // The caches end their frame only after the flush, when no queued command refers to their
    // textures any more.
    texts_.EndFrame();
    textures_.EndFrame();
}

void Painter::FillQuad(const Quad& quad, engine::Color color) {
    DrawQuad(nullptr, quad, {}, color);
}

void Painter::DrawQuad(SDL_Texture* texture, const Quad& quad, UvRect uv, engine::Color color) {
    if (color.a <= 0) {
        return;
    }
    // Texture corners run in the same order as the quad's: top left, top right, bottom right,
    // bottom left.
    const engine::Vector2 uvs[4] = {{uv.u0, uv.v0}, {uv.u1, uv.v0}, {uv.u1, uv.v1}, {uv.u0, uv.v1}};
    MeshBegin();
    for (int i = 0; i < 4; ++i) {
        MeshVertex(quad.corners[i], uvs[i], color);
    }
    MeshDraw(texture, kQuadIndices);
}

// Draws the mesh held in scratch_; `indices` names its vertices three at a time. Emptiness is
// tested before OutsideDesign, which reads the first vertex. A mesh that is wholly clipped away is
// dropped early, so it neither breaks a batch nor uses up the pending clear.
void Painter::MeshDraw(SDL_Texture* texture, std::span<const uint16_t> indices) {
    if (scratch_.empty() || indices.size() < 3 || OutsideDesign()) {
        return;
    }
    if (batching_) {
        if (clearPending_ && ClearFor(texture, indices)) {
            return;
        }
        // Must come before AddToBatch: Uncover may flush the batch and fill background, and that
        // fill has to lie under this mesh.
        if (!uncovered_.empty()) {
            Uncover(texture, indices);
        }
        AddToBatch(texture, indices);
        return;
    }
    if (RasterTriangles(texture, indices)) {
        return;
    }
    // Upright rectangles are copied (SDL's fastest path); the rest go as triangles.
    size_t pending = 0;
    // Looks at six indices at a time but steps by one triangle, so a rectangle may start at any
    // triangle. Triangles passed over are drawn before the copy, which keeps the mesh's order.
    // With 9 indices whose rectangle starts at 3, indices 0 to 2 go as a triangle, 3 to 8 are
    // copied, and pending becomes 9.
    for (size_t i = 0; i + 6 <= indices.size(); i += 3) {
        if (IsCopyableRect(texture, &indices[i])) {
            DrawTriangles(texture, indices.subspan(pending, i - pending));
            CopyRect(texture, &indices[i]);
            pending = i + 6;
            i += 3;
        }
    }
    DrawTriangles(texture, indices.subspan(pending));
}

// Tests the mesh's bounding box against the design. A box that merely touches an edge counts as
// outside, since it covers no area within.
bool Painter::OutsideDesign() const {
    float x0 = scratch_.front().position.x, x1 = x0;
    float y0 = scratch_.front().position.y, y1 = y0;
    for (const SDL_Vertex& v : scratch_) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
    }
    // Not-a-number corners fail every comparison and are left to the renderer.
    return x1 <= design_.x || y1 <= design_.y || x0 >= design_.x + design_.w ||
           y0 >= design_.y + design_.h;
}

// Appends the mesh to the current batch, or starts a new one when the texture or opacity differs.
// Meshes are never reordered to fit a batch, because later ones must cover earlier ones.
void Painter::AddToBatch(SDL_Texture* texture, std::span<const uint16_t> indices) {
    // Opacity is part of the batch's identity because FlushBatch picks one blend mode for the
    // whole batch; one translucent vertex makes the mesh blended.
    bool opaque = !texture || TextureCache::IsOpaque(texture);
    for (const SDL_Vertex& v : scratch_) {
        opaque = opaque && v.color.a == 255;
    }
    // A bound on a batch keeps the vertices SDL copies per call within 16-bit counts.
    constexpr size_t kMaxVertices = 65535;
    if (batch_.texture != texture || batch_.opaque != opaque ||
        batch_.vertices.size() + scratch_.size() > kMaxVertices) {
        FlushBatch();
        batch_.texture = texture;
        batch_.opaque = opaque;
    }
    // Mesh indices start at 0, so they are shifted past the vertices already there: with 8 in the
    // batch, 0, 1, 2 becomes 8, 9, 10.
    const int base = static_cast<int>(batch_.vertices.size());
    const size_t count = scratch_.size();
    batch_.vertices.insert(batch_.vertices.end(), scratch_.begin(), scratch_.end());
    for (size_t i = 0; i + 3 <= indices.size(); i += 3) {
        // A triangle naming a vertex the mesh does not have is left out, not the mesh.
        if (indices[i] >= count || indices[i + 1] >= count || indices[i + 2] >= count) {
            continue;
        }
        for (size_t k = i; k < i + 3; ++k) {
            batch_.indices.push_back(base + indices[k]);
        }
    }
}

// Turns blending back on afterwards, as the untextured draws that follow expect.
void Painter::Clear(SDL_Color color) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// RectOf checks the shape within a tolerance; this adds that each corner equals an edge exactly.
// `area` is meaningful only when the result is true.
bool Painter::ExactRect(std::span<const uint16_t> indices, Area& area) {
    if (indices.size() != 6 || !RectOf(nullptr, indices.data(), nullptr)) {
        return false;
    }
    // Upright to the last bit: two x and two y among the corners, so the pixels it covers
    // are exactly those inside these numbers.
    area = {scratch_[indices[0]].position.x, scratch_[indices[0]].position.y,
            scratch_[indices[0]].position.x, scratch_[indices[0]].position.y};
    for (uint16_t id : indices) {
        const SDL_FPoint& p = scratch_[id].position;
        area.x0 = std::min(area.x0, p.x);
        area.x1 = std::max(area.x1, p.x);
        area.y0 = std::min(area.y0, p.y);
        area.y1 = std::max(area.y1, p.y);
    }
    for (uint16_t id : indices) {
        const SDL_FPoint& p = scratch_[id].position;
        if ((p.x != area.x0 && p.x != area.x1) || (p.y != area.y0 && p.y != area.y1)) {
            return false;
        }
    }
    return true;
}

// Settles the pending clear with the first visible mesh. True means the mesh is already on screen
// through the clear and must not be drawn again; false means the background was cleared and the
// mesh still has to be drawn.
bool Painter::ClearFor(SDL_Texture* texture, std::span<const uint16_t> indices) {
    clearPending_ = false;
    const SDL_Color c = scratch_.front().color;
    Area r;
    bool plain = !texture && c.a == 255 && ExactRect(indices, r);
    for (const SDL_Vertex& v : scratch_) {
        plain = plain && SameColor(v.color, c);
    }
    const Area design{design_.x, design_.y, design_.x + design_.w, design_.y + design_.h};
    // MeshDraw has already dropped meshes outside the design, so both overlaps are positive for a
    // real rectangle.
    const float covered = (std::min(r.x1, design.x1) - std::max(r.x0, design.x0)) *
                          (std::min(r.y1, design.y1) - std::max(r.y0, design.y0));
    // More than half the design must be covered. In a 1000 by 500 design, a rectangle from (0, 0)
    // to (1000, 300) covers 300000 of 500000, so it becomes the clear and one strip from y 300 to
    // 500 waits. Written as a negation, the test also sends a not-a-number area to the plain
    // clear.
    if (!plain || !(covered * 2 > design_.w * design_.h)) {
        Clear(background_);
        return false;
    }
    // The rectangle's colour everywhere, then the background around it: the same pixels
    // as the background with the rectangle over it, one large fill fewer. The background
    // waits: what later opaque rectangles cover of it is never filled.
    Clear(c);
    ++foldedClears_;
    uncovered_.clear();
    Subtract(design, r, uncovered_);
    return true;
}

// Appends to `out` the parts of `a` outside `r`; `out` is not cleared. Top and bottom strips take
// the full width, left and right only the height between, so pieces never overlap. Taking (20,
// 30)-(60, 70) from (0, 0)-(100, 100) leaves strips of 3000 and 3000 and sides of 800 and 1600:
// the 10000 less 1600.
void Painter::Subtract(const Area& a, const Area& r, std::vector<Area>& out) {
    if (r.x0 >= a.x1 || r.x1 <= a.x0 || r.y0 >= a.y1 || r.y1 <= a.y0) {
        out.push_back(a);
        return;
    }
    // Up to four pieces, their edges the very numbers of `a` and `r`.
    const float midTop = std::max(a.y0, r.y0), midBottom = std::min(a.y1, r.y1);
    if (r.y0 > a.y0) {
        out.push_back({a.x0, a.y0, a.x1, r.y0});
    }
    if (r.y1 < a.y1) {
        out.push_back({a.x0, r.y1, a.x1, a.y1});
    }
    if (r.x0 > a.x0) {
        out.push_back({a.x0, midTop, r.x0, midBottom});
    }
    if (r.x1 < a.x1) {
        out.push_back({r.x1, midTop, a.x1, midBottom});
    }
}

bool Painter::SharePixels(const Area& a, const Area& b) {
    // A pixel is drawn by its centre. The margin stands for the renderer snapping corners
    // to its grid: filling too early is safe, too late is not.
    constexpr float kSnap = 1.0f / 64;
    // Asks whether a pixel centre lies in the overlap, widened by the margin. Spans meeting at 10
    // share none, as floor(9.52) is 9 and ceil(9.48) is 10; meeting at 10.5 they share pixel 10.
    auto along = [](float lo0, float hi0, float lo1, float hi1) {
        const float lo = std::max(lo0, lo1) - kSnap, hi = std::min(hi0, hi1) + kSnap;
        return std::floor(hi - 0.5f) >= std::ceil(lo - 0.5f);
    };
    return along(a.x0, a.x1, b.x0, b.x1) && along(a.y0, a.y1, b.y0, b.y1);
}

// Fills the waiting pieces that share pixels with `near`, or all of them, and packs the rest to
// the front of uncovered_. `near` is not looked at when `all` is set.
void Painter::FillUncovered(bool all, const Area& near) {
    bool flushed = false;
    size_t kept = 0;
    for (const Area& a : uncovered_) {
        if (all || SharePixels(a, near)) {
            if (!flushed) {
                // Draws queued earlier go out before the first fill, so SDL gets them in the order
                // they were made; once is enough, as nothing is queued within the loop.
                FlushBatch();
                flushed = true;
            }
            FillExact(a.x0, a.y0, a.x1, a.y1, background_);
        } else {
            uncovered_[kept++] = a;
        }
    }
    uncovered_.resize(kept);
}

// Keeps uncovered_ correct for a mesh about to be queued: an exact opaque rectangle shrinks the
// waiting pieces, and anything else forces the pieces under it to be filled.
void Painter::Uncover(SDL_Texture* texture, std::span<const uint16_t> indices) {
    bool opaque = !texture || TextureCache::IsOpaque(texture);
    for (const SDL_Vertex& v : scratch_) {
        opaque = opaque && v.color.a == 255;
    }
    Area r;
    if (opaque && ExactRect(indices, r)) {
        // Drawn over the waiting background: what it covers needs no fill.
        covering_.clear();
        for (const Area& a : uncovered_) {
            Subtract(a, r, covering_);
        }
        // Swapping keeps the storage of both lists for reuse.
        std::swap(uncovered_, covering_);
        // Slivers pile up where rectangles meet a hair apart; past a few, fill them all.
        constexpr size_t kMaxPieces = 32;
        if (uncovered_.size() > kMaxPieces) {
            FillUncovered(true, {});
        }
        return;
    }
    // The bounding box may take in more than the triangles do, which at worst fills a piece
    // earlier than needed.
    Area box{scratch_.front().position.x, scratch_.front().position.y, scratch_.front().position.x,
             scratch_.front().position.y};
    for (const SDL_Vertex& v : scratch_) {
        box.x0 = std::min(box.x0, v.position.x);
        box.x1 = std::max(box.x1, v.position.x);
        box.y0 = std::min(box.y0, v.position.y);
        box.y1 = std::max(box.y1, v.position.y);
    }
    // Whatever may show over a piece of the background needs the piece filled first.
    FillUncovered(false, box);
}

// Goes through triangles, as batched meshes do, so an edge shared with a rectangle is decided by
// the same rule on both sides. The colour replaces what is there.
void Painter::FillExact(float x0, float y0, float x1, float y1, SDL_Color color) {
    const SDL_Vertex corners[4] = {{{x0, y0}, color, {0, 0}},
                                   {{x1, y0}, color, {0, 0}},
                                   {{x1, y1}, color, {0, 0}},
                                   {{x0, y1}, color, {0, 0}}};
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer_, nullptr, corners, 4, quad, 6);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    ++geometryCalls_;
}

// Sends the batch as one call and empties it. Does nothing to the screen when no indices were
// gathered, yet still drops leftover vertices so the next mesh starts at 0.
void Painter::FlushBatch() {
    if (!batch_.indices.empty()) {
        // An opaque draw replaces what is under it: the same pixels as blending, less work.
        const SDL_BlendMode mode = batch_.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        // SDL takes the blend mode from the texture when there is one and from the renderer
        // otherwise, so the mode is set, and later restored, on whichever applies.
        if (batch_.texture) {
            SDL_SetTextureBlendMode(batch_.texture, mode);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, mode);
        }
        SDL_RenderGeometry(renderer_, batch_.texture, batch_.vertices.data(),
                           static_cast<int>(batch_.vertices.size()), batch_.indices.data(),
                           static_cast<int>(batch_.indices.size()));
        ++geometryCalls_;
        if (batch_.texture) {
            SDL_SetTextureBlendMode(batch_.texture, SDL_BLENDMODE_BLEND);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
    }
    batch_.vertices.clear();
    batch_.indices.clear();
    batch_.texture = nullptr;
}

// Queues the mesh on the raster, or returns false with nothing drawn so that MeshDraw goes on to
// SDL. It refuses a texture without raster texels and a mesh of more than one colour, as Triangle
// takes a single colour.
bool Painter::RasterTriangles(SDL_Texture* texture, std::span<const uint16_t> indices) {
    const RasterTexture* texels = texture ? TextureCache::RasterOf(texture) : nullptr;
    if (!raster_ || (texture && !texels)) {
        return false;
    }
    const SDL_Color c = scratch_.front().color;
    for (const SDL_Vertex& v : scratch_) {
        if (!SameColor(v.color, c)) {
            return false;
        }
    }
    // Only once the mesh is accepted, so a refused one causes no needless flush of SDL.
    UseRaster();
    // An opaque upright rectangle hides whatever queued drawing it covers.
    SDL_FRect rect;
    if (indices.size() == 6 && c.a == 255 && (!texture || TextureCache::IsOpaque(texture)) &&
        RectOf(texture, indices.data(), nullptr, &rect)) {
        // Comes before the rectangle's own triangles are queued, so that only earlier drawing is
        // affected.
        raster_->DropHidden(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
    }
    auto corner = [](const SDL_Vertex& v) {
        return RasterVertex{v.position.x, v.position.y, v.tex_coord.x, v.tex_coord.y};
    };
    const RasterColor color{c.r, c.g, c.b, c.a};
    const size_t count = scratch_.size();
    for (size_t i = 0; i + 3 <= indices.size(); i += 3) {
        if (indices[i] >= count || indices[i + 1] >= count || indices[i + 2] >= count) {
            continue;
        }
        raster_->Triangle(corner(scratch_[indices[i]]), corner(scratch_[indices[i + 1]]),
                          corner(scratch_[indices[i + 2]]), color, texels);
    }
    return true;
}

// Hands SDL pointers straight into scratch_, with the vertex size as stride, so neither vertices
// nor 16-bit indices are copied into another form. Fewer than three indices, such as an empty rest
// after a rectangle, draw nothing.
void Painter::DrawTriangles(SDL_Texture* texture, std::span<const uint16_t> indices) {
    if (indices.size() < 3) {
        return;
    }
    UseSdl();
    const SDL_Vertex* v = scratch_.data();
    const int stride = sizeof(SDL_Vertex);
    SDL_RenderGeometryRaw(renderer_, texture, &v->position.x, stride, &v->color, stride,
                          &v->tex_coord.x, stride, static_cast<int>(scratch_.size()),
                          indices.data(), static_cast<int>(indices.size()), sizeof(uint16_t));
    ++geometryCalls_;
}

bool Painter::IsCopyableRect(SDL_Texture* texture, const uint16_t* triangles) {
    return RectOf(texture, triangles, nullptr);
}

void Painter::CopyRect(SDL_Texture* texture, const uint16_t* triangles) {
    RectOf(texture, triangles, renderer_);
}

// Decides whether six indices form an upright rectangle of one colour that can be copied. With
// `drawTo` null it only answers, storing the rectangle in `bounds` if given; otherwise it draws as
// well. Keeping test and drawing together means both read the same corners and texture area.
bool Painter::RectOf(SDL_Texture* texture, const uint16_t* triangles, SDL_Renderer* drawTo,
                     SDL_FRect* bounds) {
    // Two triangles over the four corners of an upright rectangle, sharing its diagonal.
    uint16_t ids[4];
    int count = 0;
    // Collects the distinct vertices; a rectangle has exactly four. An index past the end of
    // scratch_ rules it out before it is used.
    for (int k = 0; k < 6; ++k) {
        uint16_t id = triangles[k];
        if (id >= scratch_.size()) {
            return false;
        }
        bool seen = false;
        for (int j = 0; j < count; ++j) {
            seen = seen || ids[j] == id;
        }
        if (!seen) {
            if (count == 4) {
                return false;
            }
            ids[count++] = id;
        }
    }
    if (count != 4) {
        return false;
    }
    float x0 = scratch_[ids[0]].position.x, x1 = x0;
    float y0 = scratch_[ids[0]].position.y, y1 = y0;
    for (uint16_t id : ids) {
        x0 = std::min(x0, scratch_[id].position.x);
        x1 = std::max(x1, scratch_[id].position.x);
        y0 = std::min(y0, scratch_[id].position.y);
        y1 = std::max(y1, scratch_[id].position.y);
    }
    // Written as negations so that not-a-number sizes are refused along with flat ones.
    if (!(x1 - x0 > 1e-3f) || !(y1 - y0 > 1e-3f)) {
        return false;
    }
    int corners = 0;
    for (uint16_t id : ids) {
        const SDL_FPoint& p = scratch_[id].position;
        bool left = Near(p.x, x0), right = Near(p.x, x1);
        bool top = Near(p.y, y0), bottom = Near(p.y, y1);
        // A point near neither edge, or near both, is not a corner.
        if (left == right || top == bottom) {
            return false;
        }
        // One bit per corner: top left 1, top right 2, bottom left 4, bottom right 8. All four
        // present give 15, and a doubled corner leaves a gap.
        corners |= (left ? 1 : 2) << (top ? 0 : 2);
    }
    // Every corner once, and the edge the triangles share is a diagonal.
    int shared = 0;
    const SDL_FPoint* ends[2] = {nullptr, nullptr};
    for (int k = 3; k < 6; ++k) {
        if (triangles[k] == triangles[0] || triangles[k] == triangles[1] ||
            triangles[k] == triangles[2]) {
            if (shared < 2) {
                ends[shared] = &scratch_[triangles[k]].position;
            }
            ++shared;
        }
    }
    // Two triangles sharing a side instead of the diagonal would overlap and leave part of the
    // rectangle bare, though all four corners are present.
    if (corners != 15 || shared != 2 || Near(ends[0]->x, ends[1]->x) ||
        Near(ends[0]->y, ends[1]->y)) {
        return false;
    }

    // One colour, and texture coordinates that follow the axes.
    const SDL_Color& color = scratch_[ids[0]].color;
    // A value of -1 marks a slot not yet set. The first corner on each side fills it and the
    // second must agree, which rules out rotated or skewed pictures.
    float uLeft = -1, uRight = -1, vTop = -1, vBottom = -1;
    auto same = [](float& slot, float value) {
        if (slot < 0) {
            slot = value;
            return true;
        }
        return Near(slot, value);
    };
    for (uint16_t id : ids) {
        const SDL_Vertex& v = scratch_[id];
        bool left = Near(v.position.x, x0), top = Near(v.position.y, y0);
        if (!SameColor(v.color, color) || !same(left ? uLeft : uRight, v.tex_coord.x) ||
            !same(top ? vTop : vBottom, v.tex_coord.y)) {
            return false;
        }
    }
    SDL_Rect src{};
    int tw = 0, th = 0;
    if (texture) {
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        // Texture coordinates become whole texels: on a texture 256 wide, 0.25 to 0.75 gives x 64
        // and width 128. Taking the smaller side first keeps the source area positive for mirrored
        // pictures, and the flip flags restore the direction.
        src = {static_cast<int>(std::lround(std::min(uLeft, uRight) * tw)),
               static_cast<int>(std::lround(std::min(vTop, vBottom) * th)),
               static_cast<int>(std::lround(std::fabs(uRight - uLeft) * tw)),
               static_cast<int>(std::lround(std::fabs(vBottom - vTop) * th))};
        // A source that rounds to no texels cannot be copied, so the mesh goes as triangles
        // instead.
        if (src.w <= 0 || src.h <= 0) {
            return false;
        }
    }
    const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
    if (bounds) {
        *bounds = dst;
    }
    // Leaves before any drawing state is touched, so the test can be used on every path.
    if (!drawTo) {
        return true;
    }
    UseSdl();
    if (!texture) {
        SDL_SetRenderDrawColor(drawTo, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(drawTo, &dst);
        return true;
    }
    int flip = SDL_FLIP_NONE;
    if (uLeft > uRight) {
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (vTop > vBottom) {
        flip |= SDL_FLIP_VERTICAL;
    }
    // An opaque picture drawn opaque needs no blending (several times faster in software).
    const bool opaque = color.a == 255 && TextureCache::IsOpaque(texture);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    if (opaque) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    SDL_RenderCopyExF(drawTo, texture, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
    if (opaque) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    // Colour, alpha and blend mode belong to the texture and would carry over to its next use, so
    // they are put back to neutral.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    return true;
}

// Places a rendered text inside the box given in design units and draws it as a textured quad, so
// it takes the same batching and clipping path as other meshes.
void Painter::DrawText(std::string_view text, const TextStyle& style, float x, float y, float width,
                       float height) {
    if (text.empty() || style.color.a <= 0) {
        return;
    }
    // Rendered at the output's pixel size, so text stays sharp in a small window.
    int pixelSize = std::max(1, static_cast<int>(std::lround(style.fontSize * box_.scale)));
    // A wrap width of 0 stands for no wrapping, used also when the box has no width.
    int wrap = style.wrap && width > 0 ? static_cast<int>(std::lround(width * box_.scale)) : 0;
    TextTexture t = texts_.Get(text, pixelSize, wrap, static_cast<int>(style.horizontal));
    if (!t.texture) {
        return;
    }
    // Back from pixels to design units, since DrawQuad scales again: at scale 0.5 a texture 80
    // pixels wide takes 160 units.
    float w = t.width / box_.scale;
    float h = t.height / box_.scale;
    // For a start of 100, room of 300 and size of 160, Start gives 100, End 240 and Center 170.
    // Text larger than its room gets a negative remainder, so centred text spills over evenly on
    // both sides.
    auto place = [](TextAlign align, float start, float room, float size) {
        switch (align) {
            case TextAlign::Start:
                return start;
            case TextAlign::End:
                return start + room - size;
            case TextAlign::Center:
                break;
        }
        return start + (room - size) / 2;
    };
    float left = place(style.horizontal, x, width, w);
    float top = place(style.vertical, y, height, h);
    DrawQuad(t.texture, Quad::FromRect(left, top, w, h), {}, style.color);
}

}  // namespace desktop
