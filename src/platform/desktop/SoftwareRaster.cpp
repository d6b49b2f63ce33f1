#include "platform/desktop/SoftwareRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace desktop {
namespace {

// Rows go to the bands in strips this high, interleaved, so figures that stand in one
// part of the screen still spread over every band.
constexpr int kStripRows = 8;
// Below this many covered pixels a batch costs less than waking the threads.
constexpr double kThreadedArea = 32768;

// x * y / 255, rounded, for bytes.
inline uint32_t Mul255(uint32_t x, uint32_t y) {
    uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// The destination times (255 - source alpha) / 255, two channels a multiply, plus the
// premultiplied source: "over".
inline uint32_t Over(uint32_t dst, uint32_t src) {
    uint32_t keep = 255 - (src >> 24);
    uint32_t rb = (dst & 0x00FF00FF) * keep + 0x00800080;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    uint32_t ag = ((dst >> 8) & 0x00FF00FF) * keep + 0x00800080;
    ag = (ag + ((ag >> 8) & 0x00FF00FF)) & 0xFF00FF00;
    return src + rb + ag;
}

inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

inline uint32_t Tint(uint32_t texel, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return Pack(Mul255(texel & 0xFF, r), Mul255(texel >> 8 & 0xFF, g),
                Mul255(texel >> 16 & 0xFF, b), Mul255(texel >> 24, a));
}

struct Tint4 {
    uint32_t r, g, b, a;
};

// One row of texels sampled from (u, v) in steps of (du, dv), 16.16 texel units, and
// drawn over `out`.
template <bool Tinted, bool Clamp>
void TexturedSpan(uint32_t* out, int count, int64_t u, int64_t v, int64_t du, int64_t dv,
                  const RasterTexture& tex, Tint4 tint) {
    const uint32_t* texels = tex.texels.data();
    const int64_t width = tex.width, maxU = tex.width - 1, maxV = tex.height - 1;
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        int64_t tx = u >> 16, ty = v >> 16;
        if constexpr (Clamp) {
            tx = std::clamp<int64_t>(tx, 0, maxU);
            ty = std::clamp<int64_t>(ty, 0, maxV);
        }
        uint32_t texel = texels[ty * width + tx];
        if (texel == 0) {
            continue;  // fully transparent, common round a part's outline
        }
        if constexpr (Tinted) {
            texel = Tint(texel, tint.r, tint.g, tint.b, tint.a);
        }
        const uint32_t alpha = texel >> 24;
        if (alpha == 255) {
            out[i] = texel;
        } else if (alpha != 0) {
            out[i] = Over(out[i], texel);
        }
    }
}

// The first pixel whose centre is at or right of x (far-off corners of a broken
// transform are held to a range that converts to int).
inline int FirstCentreAtOrAfter(double x) {
    return static_cast<int>(std::ceil(std::clamp(x, -1e9, 1e9) - 0.5));
}

// A texel coordinate in 16.16 fixed point, held to a range that cannot overflow when
// stepped along a row.
inline int64_t Fixed(double texels) {
    return static_cast<int64_t>(std::floor(std::clamp(texels, -1e12, 1e12) * 65536));
}

}  // namespace

RasterTexture RasterTexture::FromRgba(const uint8_t* rgba, int width, int height, int pitch) {
    RasterTexture t;
    t.width = width;
    t.height = height;
    t.opaque = true;
    t.texels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = rgba + static_cast<size_t>(y) * pitch;
        for (int x = 0; x < width; ++x, p += 4) {
            uint32_t a = p[3];
            t.opaque = t.opaque && a == 255;
            t.texels[static_cast<size_t>(y) * width + x] =
                Pack(Mul255(p[0], a), Mul255(p[1], a), Mul255(p[2], a), a);
        }
    }
    return t;
}

SoftwareRaster::SoftwareRaster(void* pixels, int width, int height, int pitch, int bands)
    : pixels_(static_cast<uint8_t*>(pixels)),
      width_(width),
      height_(height),
      pitch_(pitch),
      clipX1_(width),
      clipY1_(height),
      workers_(bands) {
    queue_.reserve(4096);
}

void SoftwareRaster::SetClip(int x0, int y0, int x1, int y1) {
    clipX0_ = std::clamp(x0, 0, width_);
    clipY0_ = std::clamp(y0, 0, height_);
    clipX1_ = std::clamp(x1, clipX0_, width_);
    clipY1_ = std::clamp(y1, clipY0_, height_);
}

void SoftwareRaster::Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                              RasterColor color, const RasterTexture* texture) {
    if (color.a == 0 || (texture && (texture->width <= 0 || texture->height <= 0))) {
        return;
    }
    const RasterVertex* v[3] = {&a, &b, &c};
    std::sort(v, v + 3, [](const RasterVertex* p, const RasterVertex* q) { return p->y < q->y; });
    Job job{};
    job.x0 = v[0]->x, job.y0 = v[0]->y;
    job.x1 = v[1]->x, job.y1 = v[1]->y;
    job.x2 = v[2]->x, job.y2 = v[2]->y;
    // Twice the signed area; none, or not a number, draws nothing.
    const double area =
        (job.x1 - job.x0) * (job.y2 - job.y0) - (job.x2 - job.x0) * (job.y1 - job.y0);
    if (!(std::fabs(area) > 1e-9) || !std::isfinite(area)) {
        return;
    }
    // Every edge's slope is worked out from its top end, so two triangles sharing an edge
    // find the same x on every row.
    auto slope = [](double xa, double ya, double xb, double yb) {
        return yb > ya ? (xb - xa) / (yb - ya) : 0.0;
    };
    job.slopeLong = slope(job.x0, job.y0, job.x2, job.y2);
    job.slopeTop = slope(job.x0, job.y0, job.x1, job.y1);
    job.slopeBottom = slope(job.x1, job.y1, job.x2, job.y2);
    job.rowBegin = std::max(FirstCentreAtOrAfter(job.y0), clipY0_);
    job.rowEnd = std::min(FirstCentreAtOrAfter(job.y2), clipY1_);
    job.clipX0 = clipX0_;
    job.clipX1 = clipX1_;
    if (job.rowBegin >= job.rowEnd || clipX0_ >= clipX1_) {
        return;
    }
    job.texture = texture;
    job.color =
        Pack(Mul255(color.r, color.a), Mul255(color.g, color.a), Mul255(color.b, color.a), color.a);
    job.tintR = Mul255(color.r, color.a);
    job.tintG = Mul255(color.g, color.a);
    job.tintB = Mul255(color.b, color.a);
    job.tintA = color.a;
    if (texture) {
        // The plane through the three corners' texel coordinates.
        auto plane = [&](double s0, double s1, double s2, double& pa, double& pb, double& pc) {
            pa = ((s1 - s0) * (job.y2 - job.y0) - (s2 - s0) * (job.y1 - job.y0)) / area;
            pb = ((s2 - s0) * (job.x1 - job.x0) - (s1 - s0) * (job.x2 - job.x0)) / area;
            pc = s0 - pa * job.x0 - pb * job.y0;
        };
        const double w = texture->width, h = texture->height;
        plane(v[0]->u * w, v[1]->u * w, v[2]->u * w, job.uA, job.uB, job.uC);
        plane(v[0]->v * h, v[1]->v * h, v[2]->v * h, job.vA, job.vB, job.vC);
        if (!std::isfinite(job.uA + job.uB + job.uC + job.vA + job.vB + job.vC)) {
            return;  // a texture coordinate that is not a number
        }
    }
    const double left = std::min({job.x0, job.x1, job.x2});
    const double right = std::max({job.x0, job.x1, job.x2});
    job.columnBegin = std::max(FirstCentreAtOrAfter(left), clipX0_);
    job.columnEnd = std::min(static_cast<int>(std::floor(right - 0.5)) + 1, clipX1_);
    queuedArea_ += (right - left) * (job.rowEnd - job.rowBegin);
    queue_.push_back(job);
}

void SoftwareRaster::Rect(float x0, float y0, float x1, float y1, RasterColor color) {
    const RasterVertex a{x0, y0}, b{x1, y0}, c{x1, y1}, d{x0, y1};
    Triangle(a, b, c, color, nullptr);
    Triangle(a, c, d, color, nullptr);
}

void SoftwareRaster::DropHidden(float x0, float y0, float x1, float y1) {
    // The pixels whose centres the rectangle holds, inside the clip (what it will draw).
    const int left = std::max(FirstCentreAtOrAfter(x0), clipX0_);
    const int right = std::min(FirstCentreAtOrAfter(x1), clipX1_);
    const int top = std::max(FirstCentreAtOrAfter(y0), clipY0_);
    const int bottom = std::min(FirstCentreAtOrAfter(y1), clipY1_);
    std::erase_if(queue_, [&](const Job& job) {
        return job.rowBegin >= top && job.rowEnd <= bottom && job.columnBegin >= left &&
               job.columnEnd <= right;
    });
}

void SoftwareRaster::Flush() {
    if (queue_.empty()) {
        return;
    }
    if (queuedArea_ < kThreadedArea || workers_.bands() == 1) {
        DrawBand(0, 1);
    } else {
        auto job = [this](int band) { DrawBand(band, workers_.bands()); };
        workers_.Run(job);
    }
    queue_.clear();
    queuedArea_ = 0;
}

void SoftwareRaster::DrawBand(int band, int bands) const {
    for (const Job& job : queue_) {
        if (bands == 1) {
            DrawRows(job, job.rowBegin, job.rowEnd);
            continue;
        }
        // The first strip at or after the job's first row that this band owns.
        int strip = job.rowBegin / kStripRows;
        strip += ((band - strip % bands) % bands + bands) % bands;
        for (; strip * kStripRows < job.rowEnd; strip += bands) {
            int begin = std::max(job.rowBegin, strip * kStripRows);
            int end = std::min(job.rowEnd, (strip + 1) * kStripRows);
            if (begin < end) {
                DrawRows(job, begin, end);
            }
        }
    }
}

void SoftwareRaster::DrawRows(const Job& job, int rowBegin, int rowEnd) const {
    const RasterTexture* tex = job.texture;
    const bool tinted =
        tex && (job.tintR != 255 || job.tintG != 255 || job.tintB != 255 || job.tintA != 255);
    const bool solidStore = !tex && (job.color >> 24) == 255;
    for (int y = rowBegin; y < rowEnd; ++y) {
        const double yc = y + 0.5;
        double xLong = job.x0 + (yc - job.y0) * job.slopeLong;
        double xShort = yc < job.y1 ? job.x0 + (yc - job.y0) * job.slopeTop
                                    : job.x1 + (yc - job.y1) * job.slopeBottom;
        if (xShort < xLong) {
            std::swap(xShort, xLong);
        }
        int xBegin = std::max(FirstCentreAtOrAfter(xLong), job.clipX0);
        int xEnd = std::min(FirstCentreAtOrAfter(xShort), job.clipX1);
        if (xBegin >= xEnd) {
            continue;
        }
        uint32_t* row = reinterpret_cast<uint32_t*>(pixels_ + static_cast<size_t>(y) * pitch_);
        uint32_t* out = row + xBegin;
        const int count = xEnd - xBegin;
        if (!tex) {
            if (solidStore) {
                std::fill(out, out + count, job.color);
            } else {
                for (int i = 0; i < count; ++i) {
                    out[i] = Over(out[i], job.color);
                }
            }
            continue;
        }
        // Texel coordinates in 16.16 fixed point, stepped along the row.
        const double xc = xBegin + 0.5;
        int64_t u = Fixed(job.uA * xc + job.uB * yc + job.uC);
        int64_t v = Fixed(job.vA * xc + job.vB * yc + job.vC);
        const int64_t du = Fixed(job.uA + 0.5 / 65536);
        const int64_t dv = Fixed(job.vA + 0.5 / 65536);
        const int64_t maxU = tex->width - 1, maxV = tex->height - 1;
        // A picture drawn at its own size and the right way round is a row copy.
        if (!tinted && tex->opaque && du == 65536 && dv == 0 && (u >> 16) >= 0 &&
            (u >> 16) + count <= tex->width) {
            const int64_t ty = std::clamp<int64_t>(v >> 16, 0, maxV);
            std::memcpy(out, tex->texels.data() + ty * tex->width + (u >> 16),
                        sizeof(uint32_t) * count);
            continue;
        }
        // Sampling along a row is linear: when both ends fall inside the texture, every
        // texel between does too and the loop needs no clamping.
        const int64_t uLast = u + du * (count - 1), vLast = v + dv * (count - 1);
        const bool inside = std::min(u, uLast) >= 0 && (std::max(u, uLast) >> 16) <= maxU &&
                            std::min(v, vLast) >= 0 && (std::max(v, vLast) >> 16) <= maxV;
        const Tint4 tint{job.tintR, job.tintG, job.tintB, job.tintA};
        if (inside) {
            tinted ? TexturedSpan<true, false>(out, count, u, v, du, dv, *tex, tint)
                   : TexturedSpan<false, false>(out, count, u, v, du, dv, *tex, tint);
        } else {
            tinted ? TexturedSpan<true, true>(out, count, u, v, du, dv, *tex, tint)
                   : TexturedSpan<false, true>(out, count, u, v, du, dv, *tex, tint);
        }
    }
}

}  // namespace desktop
