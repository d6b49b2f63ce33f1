/*
 * Builds the plain image's mesh and then shifts its vertices by the corner offsets, matched by
 * vertex index. The setters mark the vertices dirty, while MeshKey folds the same offsets into the
 * key of the mesh's inputs.
 */
#include "ui/widgets/UISkewImage.h"

#include <cstring>
#include <string>

#include "engine/log/Log.h"

namespace luagame {
namespace {

std::string NumberText(float value) {
    // to_string writes six decimals, so stripping zeros stops at the point at the latest and
    // whole-number zeros survive; zero itself ends as "0".
    std::string text = std::to_string(value);
    // "100.000000" reads as "100", "12.500000" as "12.5".
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

}  // namespace

void UISkewImage::SetOffsetLeftButtom(engine::Vector3 v) {
    offsetLeftButtom = v;
    SetVerticesDirty();
}
void UISkewImage::SetOffsetRightButtom(engine::Vector3 v) {
    offsetRightButtom = v;
    SetVerticesDirty();
}
void UISkewImage::SetOffsetLeftTop(engine::Vector3 v) {
    offsetLeftTop = v;
    SetVerticesDirty();
}
void UISkewImage::SetOffsetRightTop(engine::Vector3 v) {
    offsetRightTop = v;
    SetVerticesDirty();
}

engine::Vector3 UISkewImage::GetOffsetVector(int i) const {
    switch (i) {
        case 0:
            return offsetLeftButtom;
        case 1:
            return offsetLeftTop;
        case 2:
            return offsetRightTop;
        default:
            return offsetRightButtom;
    }
}

uint64_t UISkewImage::MeshKey() const {
    uint64_t h = Image::MeshKey();
    for (const engine::Vector3& v :
         {offsetLeftButtom, offsetRightButtom, offsetLeftTop, offsetRightTop}) {
        for (float f : {v.x, v.y, v.z}) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            // Multiplying after each value makes the order count, so swapping the offsets of two
            // corners also changes the key.
            h = (h ^ bits) * 0x100000001b3ull;
        }
    }
    return h;
}

void UISkewImage::OnPopulateMesh(engine::UiMesh& mesh, const engine::Rect& rect) const {
    // The base fills in the vertices first, as the offsets are added to its positions: a top right
    // offset of (10, 0) moves vertex 2 from (100, 50) to (110, 50).
    Image::OnPopulateMesh(mesh, rect);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const engine::Vector3 offset = GetOffsetVector(static_cast<int>(i));
        mesh.vertices[i].position.x += offset.x;
        mesh.vertices[i].position.y += offset.y;
    }
    engine::Log::Info(NumberText(rect.width));
}

}  // namespace luagame
