/*
 * Turns a scene into two flat lists for a renderer, the drawable components in draw order and the
 * cameras by depth, and describes the render components to the type registry. Both lists come from
 * the same depth-first walk over active objects, which filters components by exact type and is
 * followed by an in-place sort. The caller owns the output vectors and can pass them in again each
 * frame, so their capacity is reused. The entries are plain pointers to components of the scene,
 * so a list must not be read after one of those components is destroyed.
 */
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

// Text meshes and skeletons get this queue too, so they sort among sprites without a material by
// layer, order and z.
constexpr int kDefaultQueue = 3000;  // what a material has unless it says otherwise

// Depth first in hierarchy order over active objects; `visit` sees each active, enabled
// component. Recursive rather than with a stack of its own, so a frame allocates nothing.
template <class Visit>
void Walk(const GameObject& o, Visit& visit) {
    // Stopping here leaves out the whole subtree, not just this object's own components.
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

// The visitor is copied once here and then passed down by reference, so the whole recursion works
// on one instance.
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
        // The index the next item will have, so numbers are unique and follow the walk. Components
        // that are not drawn use none: the third drawable gets 2 however many others came before
        // it.
        auto sequence = static_cast<uint32_t>(out.size());
        if (type == typeid(SpriteRenderer)) {
            auto& s = static_cast<SpriteRenderer&>(c);
            const int queue = s.sharedMaterial ? s.sharedMaterial->renderQueue : kDefaultQueue;
            // The values must follow the member order of DrawItem. Queue, layer and order are all
            // ints, so swapping two would still compile and only the draw order would change. The
            // z is a snapshot: an object moved later keeps its old place until the list is
            // collected again.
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
        // Each key counts only when those before it are equal: queue 2000 in layer 9 is drawn
        // before queue 3000 in layer 0.
        if (a.renderQueue != b.renderQueue) {
            return a.renderQueue < b.renderQueue;
        }
        if (a.sortingLayer != b.sortingLayer) {
            return a.sortingLayer < b.sortingLayer;
        }
        if (a.sortingOrder != b.sortingOrder) {
            return a.sortingOrder < b.sortingOrder;
        }
        // Reversed against the other keys, so the farther item is drawn first: z 5 comes before z
        // -1. The comparison is exact, so even a tiny difference in z outweighs hierarchy order.
        if (a.z != b.z) {
            return a.z > b.z;
        }
        // Sequences never repeat within a list, so no two items tie and the result does not depend
        // on how std::sort treats equal elements.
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
        // Testing j first keeps out[j - 1] in range. The strict comparison stops at an equal
        // depth, which keeps the walk's order: A1, B0, C1, D0 becomes B0, D0, A1, C1.
        for (size_t j = i; j > 0 && out[j - 1]->depth > out[j]->depth; --j) {
            std::swap(out[j - 1], out[j]);
        }
    }
}

// Each Doc text describes the Field just before it. The sprite's sharedMaterial is not among the
// fields, and SkeletonAnimation is drawn by the list above but not registered here.
void RegisterRenderTypes() {
    ReflectEnum<SpriteRenderer::DrawMode>("SpriteDrawMode",
                                          {{"Simple", SpriteRenderer::DrawMode::Simple},
                                           {"Sliced", SpriteRenderer::DrawMode::Sliced},
                                           {"Tiled", SpriteRenderer::DrawMode::Tiled}});
    Reflect<SpriteRenderer>("SpriteRenderer")
        .Field("sprite", &SpriteRenderer::sprite)
        .Doc("The path of the sprite drawn (\"Texture/hero/body\").")
        .Field("color", &SpriteRenderer::color)
        .Doc("The colour it is drawn in (tints the sprite).")
        .Field("drawMode", &SpriteRenderer::drawMode)
        .Doc("Simple, Sliced or Tiled (size gives the drawn size).")
        .Field("size", &SpriteRenderer::size)
        .Doc("The drawn size of a sliced or tiled sprite.")
        .Field("pivot", &SpriteRenderer::pivot)
        .Doc("The sprite's pivot, 0 to 1 from the bottom left.")
        .Field("flipX", &SpriteRenderer::flipX)
        .Doc("Mirrors it left to right.")
        .Field("flipY", &SpriteRenderer::flipY)
        .Doc("Mirrors it top to bottom.")
        .Field("sortingLayer", &SpriteRenderer::sortingLayer)
        .Doc("The sorting layer (drawn over lower layers).")
        .Field("sortingOrder", &SpriteRenderer::sortingOrder)
        .Doc("The order within its layer (higher is in front).");

    ReflectEnum<TextMesh::Alignment>("TextAlignment", {{"Left", TextMesh::Alignment::Left},
                                                       {"Center", TextMesh::Alignment::Center},
                                                       {"Right", TextMesh::Alignment::Right}});
    Reflect<TextMesh>("TextMesh")
        .Field("text", &TextMesh::text)
        .Doc("The text shown.")
        .Field("fontSize", &TextMesh::fontSize)
        .Doc("The font size.")
        .Field("characterSize", &TextMesh::characterSize)
        .Doc("The size of a character in world units.")
        .Field("anchor", &TextMesh::anchor)
        .Doc("Which point of the text sits at the object.")
        .Field("alignment", &TextMesh::alignment)
        .Doc("Left, Center or Right.")
        .Field("color", &TextMesh::color)
        .Doc("The text's colour.")
        .Field("outlineColor", &TextMesh::outlineColor)
        .Doc("The colour of a rim around the glyphs.")
        .Field("outlineWidth", &TextMesh::outlineWidth)
        .Doc("The rim's width in world units before scaling (0: none).")
        .Field("sortingLayer", &TextMesh::sortingLayer)
        .Doc("The sorting layer (drawn over lower layers).")
        .Field("sortingOrder", &TextMesh::sortingOrder)
        .Doc("The order within its layer (higher is in front).");

    Reflect<Camera>("Camera")
        .Field("orthographicSize", &Camera::orthographicSize)
        .Doc("Half the view's height in world units.")
        .Field("backgroundColor", &Camera::backgroundColor)
        .Doc("The colour the view is cleared to.")
        .Field("depth", &Camera::depth)
        .Doc("The drawing order of cameras (higher draws later).");
}

}  // namespace engine
