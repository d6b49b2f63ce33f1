#include "engine/render/DrawList.h"

#include <algorithm>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Scene.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace engine {
namespace {

// Depth first in hierarchy order over active objects; `visit` sees each component. Walks
// by recursion, so a frame's collection allocates nothing once the output has grown.
template <class Visit>
void WalkObject(const GameObject& o, Visit& visit) {
    if (!o.activeInHierarchy()) {
        return;
    }
    for (const auto& c : o.components()) {
        if (c->IsActiveAndEnabled()) {
            visit(*c);
        }
    }
    for (const GameObject* child : o.children()) {
        WalkObject(*child, visit);
    }
}

template <class Visit>
void Walk(const Scene& scene, Visit visit) {
    for (const GameObject* root : scene.roots()) {
        WalkObject(*root, visit);
    }
}

}  // namespace

void CollectDrawList(const Scene& scene, std::vector<DrawItem>& out) {
    out.clear();
    Walk(scene, [&out](Component& c) {
        float z = c.transform().position().z;
        if (auto* s = dynamic_cast<SpriteRenderer*>(&c)) {
            out.push_back({DrawItem::Kind::Sprite, s, s->sortingLayer, s->sortingOrder, z});
        } else if (auto* t = dynamic_cast<TextMesh*>(&c)) {
            out.push_back({DrawItem::Kind::Text, t, t->sortingLayer, t->sortingOrder, z});
        } else if (auto* k = dynamic_cast<SkeletonAnimation*>(&c)) {
            out.push_back({DrawItem::Kind::Skeleton, k, k->sortingLayer, k->sortingOrder, z});
        }
    });
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].sequence = static_cast<int>(i);
    }
    // Hierarchy order breaks ties through `sequence`: std::sort needs no buffer, where
    // std::stable_sort would allocate one every frame.
    std::sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortingLayer != b.sortingLayer) {
            return a.sortingLayer < b.sortingLayer;
        }
        if (a.sortingOrder != b.sortingOrder) {
            return a.sortingOrder < b.sortingOrder;
        }
        if (a.z != b.z) {
            return a.z > b.z;
        }
        return a.sequence < b.sequence;
    });
}

void CollectCameras(const Scene& scene, std::vector<Camera*>& out) {
    out.clear();
    Walk(scene, [&out](Component& c) {
        if (auto* camera = dynamic_cast<Camera*>(&c)) {
            out.push_back(camera);
        }
    });
    // Insertion sort: stable without a buffer, and there are only a few cameras.
    for (size_t i = 1; i < out.size(); ++i) {
        for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) {
            std::swap(out[j], out[j - 1]);
        }
    }
}

void RegisterRenderTypes() {
    ReflectEnum<SpriteRenderer::DrawMode>("SpriteDrawMode",
                                          {{"Simple", SpriteRenderer::DrawMode::Simple},
                                           {"Sliced", SpriteRenderer::DrawMode::Sliced},
                                           {"Tiled", SpriteRenderer::DrawMode::Tiled}});
    Reflect<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("drawMode", &SpriteRenderer::drawMode)
        .Field("size", &SpriteRenderer::size)
        .Field("pivot", &SpriteRenderer::pivot)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("sortingLayer", &SpriteRenderer::sortingLayer)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder);

    ReflectEnum<TextMesh::Alignment>("TextAlignment", {{"Left", TextMesh::Alignment::Left},
                                                       {"Center", TextMesh::Alignment::Center},
                                                       {"Right", TextMesh::Alignment::Right}});
    Reflect<TextMesh>("TextMesh")
        .Field("text", &TextMesh::text)
        .Field("fontSize", &TextMesh::fontSize)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("anchor", &TextMesh::anchor)
        .Field("alignment", &TextMesh::alignment)
        .Field("color", &TextMesh::color)
        .Field("sortingLayer", &TextMesh::sortingLayer)
        .Field("sortingOrder", &TextMesh::sortingOrder);

    Reflect<Camera>("Camera")
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth);
}

}  // namespace engine
