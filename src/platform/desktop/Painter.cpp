#include "platform/desktop/Painter.h"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

SDL_Color ToSdlColor(engine::Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

Painter::Painter(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer), texts_(renderer, fonts) {
    scratch_.reserve(1024);
}

SDL_Vertex Painter::Vertex(engine::Vector2 design, engine::Vector2 uv, engine::Color color) const {
    engine::Vector2 out = box_.ToOutput(design);
    return {{out.x, out.y}, ToSdlColor(color), {uv.x, uv.y}};
}

void Painter::Begin(engine::Color background) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    box_ = Letterbox::Fit(w, h);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect design{static_cast<int>(std::lround(box_.offsetX)),
                    static_cast<int>(std::lround(box_.offsetY)),
                    static_cast<int>(std::lround(kDesignWidth * box_.scale)),
                    static_cast<int>(std::lround(kDesignHeight * box_.scale))};
    SDL_Color bg = ToSdlColor(background);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(renderer_, &design);
    SDL_RenderSetClipRect(renderer_, &design);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void Painter::End() {
    texts_.EndFrame();
}

void Painter::FillQuad(const Quad& quad, engine::Color color) {
    DrawQuad(nullptr, quad, {}, color);
}

void Painter::DrawQuad(SDL_Texture* texture, const Quad& quad, UvRect uv, engine::Color color) {
    if (color.a <= 0) {
        return;
    }
    const engine::Vector2 uvs[4] = {{uv.u0, uv.v0}, {uv.u1, uv.v0}, {uv.u1, uv.v1}, {uv.u0, uv.v1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = Vertex(quad.corners[i], uvs[i], color);
    }
    SDL_RenderGeometry(renderer_, texture, v, 4, kQuadIndices, 6);
}

void Painter::DrawMesh(SDL_Texture* texture, std::span<const MeshVertex> vertices,
                       std::span<const int> indices) {
    if (vertices.empty() || indices.empty()) {
        return;
    }
    scratch_.clear();
    for (const MeshVertex& m : vertices) {
        scratch_.push_back(Vertex(m.position, m.uv, m.color));
    }
    SDL_RenderGeometry(renderer_, texture, scratch_.data(), static_cast<int>(scratch_.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

void Painter::DrawText(std::string_view text, const TextStyle& style, float x, float y, float width,
                       float height) {
    if (text.empty() || style.color.a <= 0) {
        return;
    }
    // Rendered at the output's pixel size, so text stays sharp in a small window.
    int pixelSize = std::max(1, static_cast<int>(std::lround(style.fontSize * box_.scale)));
    int wrap = style.wrap && width > 0 ? static_cast<int>(std::lround(width * box_.scale)) : 0;
    TextTexture t = texts_.Get(text, pixelSize, wrap);
    if (!t.texture) {
        return;
    }
    float w = t.width / box_.scale;
    float h = t.height / box_.scale;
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
