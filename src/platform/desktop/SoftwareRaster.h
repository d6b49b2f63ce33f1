#pragma once
// Draws triangles straight into a 32-bit RGBA pixel buffer (R in the lowest byte), the
// way the offscreen renderer needs them: one colour per triangle, optionally a texture
// sampled at the nearest texel, blended over the buffer ("over", premultiplied).
// Triangles are queued and drawn at Flush in the order queued, in interleaved strips of
// rows on a few threads: each thread owns its rows, and a row is drawn from the
// triangle's own equations, so the picture does not depend on the number of threads.
// A pixel whose centre lies on an edge two triangles share belongs to exactly one of
// them, so a mesh of half-transparent triangles shows no seams.

#include <cstdint>
#include <vector>

#include "platform/desktop/BandWorkers.h"

namespace desktop {

// A texture as the raster samples it: premultiplied RGBA, R in the lowest byte.
struct RasterTexture {
    int width = 0;
    int height = 0;
    bool opaque = false;  // no texel has alpha below 255
    std::vector<uint32_t> texels;

    // From straight-alpha RGBA bytes, `pitch` bytes a row.
    static RasterTexture FromRgba(const uint8_t* rgba, int width, int height, int pitch);
};

// A corner in output pixels, with its texture coordinates (0..1 from the top left).
struct RasterVertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
};

// A colour as 0..255 bytes, straight alpha.
struct RasterColor {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

class SoftwareRaster {
public:
    // Draws into `pixels` (`pitch` bytes a row), which must outlive the raster.
    SoftwareRaster(void* pixels, int width, int height, int pitch,
                   int bands = BandWorkers::DefaultBands());

    // Pixels outside [x0, x1) x [y0, y1) are never touched; applies to what is queued
    // after it.
    void SetClip(int x0, int y0, int x1, int y1);
    // Queues a triangle in `color`, tinting `texture`'s texels when there is one (the
    // texture must stay alive and unchanged until the next Flush).
    void Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                  RasterColor color, const RasterTexture* texture);
    // Queues the upright rectangle [x0, x1) x [y0, y1) in `color`.
    void Rect(float x0, float y0, float x1, float y1, RasterColor color);
    // Drops what is queued and lies wholly inside [x0, x1) x [y0, y1) (output pixels):
    // the caller is about to cover that rectangle with opaque pixels, so none of it
    // would show.
    void DropHidden(float x0, float y0, float x1, float y1);
    bool pending() const { return !queue_.empty(); }
    // Draws everything queued.
    void Flush();

    int bands() const { return workers_.bands(); }

private:
    // A queued triangle, ready for drawing row by row.
    struct Job {
        // Corners sorted top to bottom.
        double x0, y0, x1, y1, x2, y2;
        double slopeLong, slopeTop, slopeBottom;  // dx/dy of 0-2, 0-1, 1-2
        int rowBegin, rowEnd;                     // rows whose centre is inside
        int columnBegin, columnEnd;               // no pixel outside is touched
        int clipX0, clipX1;
        // Texel coordinates as planes over the output: u = du.x * x + du.y * y + du.c.
        double uA, uB, uC, vA, vB, vC;
        const RasterTexture* texture;
        uint32_t color;  // premultiplied
        // Per-channel tint factors 0..255 (premultiplied by alpha); all 255: untinted.
        uint32_t tintR, tintG, tintB, tintA;
    };
    void DrawBand(int band, int bands) const;
    void DrawRows(const Job& job, int rowBegin, int rowEnd) const;

    uint8_t* pixels_;
    int width_, height_, pitch_;
    int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
    std::vector<Job> queue_;
    double queuedArea_ = 0;  // a small batch is drawn on the calling thread alone
    BandWorkers workers_;
};

}  // namespace desktop
