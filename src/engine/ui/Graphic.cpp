#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Room for `more` at once, still doubling: a quad is one growth, not one per vertex.
template <class T>
void Grow(std::vector<T>& list, size_t more) {
    if (list.capacity() < list.size() + more) {
        list.reserve(std::max(list.size() + more, 2 * list.capacity()));
    }
}

}  // namespace

void UiMesh::AddQuad(Rect r, Vector2 uvMin, Vector2 uvMax, Color color) {
    Grow(vertices, 4);
    Grow(indices, 6);
    auto base = static_cast<uint16_t>(vertices.size());
    vertices.push_back({{r.x, r.y}, {uvMin.x, uvMin.y}, color});
    vertices.push_back({{r.x, r.yMax()}, {uvMin.x, uvMax.y}, color});
    vertices.push_back({{r.xMax(), r.yMax()}, {uvMax.x, uvMax.y}, color});
    vertices.push_back({{r.xMax(), r.y}, {uvMax.x, uvMin.y}, color});
    for (uint16_t i : {0, 1, 2, 2, 3, 0}) {
        indices.push_back(static_cast<uint16_t>(base + i));
    }
}

RectTransform* Graphic::rectTransform() const {
    return gameObject().GetComponent<RectTransform>();
}

void Graphic::OnPopulateMesh(UiMesh& mesh, const Rect& rect) const {
    mesh.AddQuad(rect, {0, 0}, {1, 1}, color_);
}

void Graphic::SetColor(Color color) {
    // Bit for bit: a colour set again is no change, and a NaN one is drawn once.
    if (std::memcmp(&color, &color_, sizeof color) != 0) {
        color_ = color;
        dirty_ = true;
    }
}

bool Graphic::RefreshMesh(const Rect& rect) {
    uint64_t key = MeshKey();
    if (!dirty_ && rect == mesh_rect_ && key == mesh_key_) {
        return false;
    }
    mesh_.Clear();
    OnPopulateMesh(mesh_, rect);
    dirty_ = false;
    mesh_rect_ = rect;
    mesh_key_ = key;
    return true;
}

}  // namespace engine
