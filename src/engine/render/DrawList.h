#pragma once
// The order in which a renderer draws the world: every active and enabled sprite, text
// mesh and skeleton of a scene, back to front.
//
// Order: ascending render queue (a sprite's shared material's; 3000 for everything
// else), then ascending sortingLayer, then ascending sortingOrder, then larger world z first
// (the cameras look from negative z, so a smaller z is nearer), then hierarchy order
// (depth first, children after their parent, siblings in order).

#include <cstdint>
#include <vector>

namespace engine {

class Camera;
class Component;
class Scene;

struct DrawItem {
    enum class Kind { Sprite, Text, Skeleton };
    Kind kind;
    Component* component;  // a SpriteRenderer, TextMesh or SkeletonAnimation
    int renderQueue;
    int sortingLayer;
    int sortingOrder;
    float z;
    uint32_t sequence;  // hierarchy order
};

// Replaces `out` with the scene's items in draw order. Allocates nothing once `out` has
// grown to the scene's size.
void CollectDrawList(const Scene& scene, std::vector<DrawItem>& out);
// Active, enabled cameras in ascending depth (hierarchy order among equal depths).
void CollectCameras(const Scene& scene, std::vector<Camera*>& out);

// Registers SpriteRenderer, TextMesh and Camera with the type registry; after the UI
// types, whose anchors the text mesh shares.
void RegisterRenderTypes();

}  // namespace engine
