#pragma once
// A PNG read back for picture checks: pixels, the colours in a region, and how much of
// a region differs from a colour.

#include <stb/stb_image.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace desktop::testing {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

class PngPicture {
public:
    explicit PngPicture(const std::string& path) {
        int channels = 0;
        if (unsigned char* data = stbi_load(path.c_str(), &width_, &height_, &channels, 4)) {
            pixels_.assign(data, data + static_cast<size_t>(width_) * height_ * 4);
            stbi_image_free(data);
        }
    }
    bool ok() const { return !pixels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }

    // (x, y) from the top left.
    Rgba At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            return {};
        }
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Distinct colours in [x0, x1) x [y0, y1), counted to at most `cap`.
    size_t Colours(int x0, int y0, int x1, int y1, size_t cap = 4096) const {
        std::set<uint32_t> seen;
        for (int y = y0; y < y1 && seen.size() < cap; ++y) {
            for (int x = x0; x < x1 && seen.size() < cap; ++x) {
                Rgba c = At(x, y);
                seen.insert(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
            }
        }
        return seen.size();
    }
    // Pixels of the region that differ from `colour` by more than `tolerance` a channel.
    int Differing(int x0, int y0, int x1, int y1, Rgba colour, int tolerance = 8) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                Rgba c = At(x, y);
                if (std::abs(c.r - colour.r) > tolerance || std::abs(c.g - colour.g) > tolerance ||
                    std::abs(c.b - colour.b) > tolerance) {
                    ++n;
                }
            }
        }
        return n;
    }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace desktop::testing
