#include "engine/render/DrawList.h"

#include <algorithm>
#include <typeinfo>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Scene.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace engine {
namespace {

constexpr int kDefaultQueue = 3000;  // what a material has unless it says otherwise

// Depth first in hierarchy order over active objects; `visit` sees each active, enabled
// component. Recursive rather than with a stack of its own, so a frame allocates nothing.
template <class Visit>
void Walk(const GameObject& o, Visit& visit) {
    if (!o.activeInHierarchy()) {
        return;
    }
    for (const auto& c : o.components()) {
        if (c->IsActiveAndEnabled()) {
            visit(*c);
        }
    }
    for (const GameObject* child : o.children()) {
        Walk(*child, visit);
    }
}

template <class Visit>
void Walk(const Scene& scene, Visit visit) {
    for (const GameObject* root : scene.roots()) {
        Walk(*root, visit);
    }
}

}  // namespace

void CollectDrawList(const Scene& scene, std::vector<DrawItem>& out) {
    out.clear();
    Walk(scene, [&out](Component& c) {
        // The drawn types are final, so their exact type is enough (and cheaper than a
        // dynamic_cast failing on every other component).
        const std::type_info& type = typeid(c);
        auto sequence = static_cast<uint32_t>(out.size());
        if (type == typeid(SpriteRenderer)) {
            auto& s = static_cast<SpriteRenderer&>(c);
            const int queue = s.sharedMaterial ? s.sharedMaterial->renderQueue : kDefaultQueue;
            out.push_back({DrawItem::Kind::Sprite, &s, queue, s.sortingLayer, s.sortingOrder,
                           c.transform().position().z, sequence});
        } else if (type == typeid(TextMesh)) {
            auto& t = static_cast<TextMesh&>(c);
            out.push_back({DrawItem::Kind::Text, &t, kDefaultQueue, t.sortingLayer, t.sortingOrder,
                           c.transform().position().z, sequence});
        } else if (type == typeid(SkeletonAnimation)) {
            auto& k = static_cast<SkeletonAnimation&>(c);
            out.push_back({DrawItem::Kind::Skeleton, &k, kDefaultQueue, k.sortingLayer,
                           k.sortingOrder, c.transform().position().z, sequence});
        }
    });
    // std::sort with the hierarchy order as the last key: stable_sort would allocate.
    std::sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.renderQueue != b.renderQueue) {
            return a.renderQueue < b.renderQueue;
        }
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
        if (typeid(c) == typeid(Camera)) {
            out.push_back(&static_cast<Camera&>(c));
        }
    });
    // Insertion by depth keeps hierarchy order among equals and allocates nothing; there
    // are only ever a few cameras.
    for (size_t i = 1; i < out.size(); ++i) {
        for (size_t j = i; j > 0 && out[j - 1]->depth > out[j]->depth; --j) {
            std::swap(out[j - 1], out[j]);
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
        .Field("outlineColor", &TextMesh::outlineColor)
        .Field("outlineWidth", &TextMesh::outlineWidth)
        .Field("sortingLayer", &TextMesh::sortingLayer)
        .Field("sortingOrder", &TextMesh::sortingOrder);

    Reflect<Camera>("Camera")
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth);
}

}  // namespace engine
