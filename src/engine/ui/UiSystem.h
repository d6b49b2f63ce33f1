#pragma once
// The UI of one running engine: the canvases, their per-frame pass (layout, rectangles,
// meshes, drawing order), hit testing, screen-to-world conversion, the immediate-mode
// labels and the event system. It provides itself to the scene, so canvases and
// components find it (scene().Service<UiSystem>()); it must outlive nothing it hooks:
// destroy it before the engine, after the scene's objects.
//
// What a renderer reads (drawList(), after the Render phase's canvas pass):
//   each UiDrawItem in order, later ones on top;
//   item.toCanvas maps the element's local space to its canvas's design space (origin
//   at the screen's lower left, y up; pixels = design units * item.scaleFactor);
//   item.rect is the element's rectangle in local space;
//   for an Image: item.graphic->mesh() (local positions, uv, colour), the texture of
//   image.activeSprite() (null: a plain colour), image.fillAmount() already cut into the
//   mesh; for a Text: text(), fontSize, alignment, font, drawn inside item.rect;
//   item.color is the graphic's colour with item.alpha (the canvas groups' alpha) applied.
// Pointers in the list are valid until the next change of the scene: read it in the
// Render phase (a hook added after this system's), or call Refresh() first.

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/bundle/Texture.h"
#include "engine/core/Math.h"
#include "engine/loop/Engine.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/UiGeometry.h"

namespace engine {

class Canvas;
class Graphic;
class Image;
class RectTransform;

struct UiDrawItem {
    const Graphic* graphic = nullptr;
    ObjectId graphicId = kNoObject;
    const Canvas* canvas = nullptr;  // the root canvas
    Affine2 toCanvas;                // element local space -> design space
    Affine2 fromCanvas;              // its inverse, when `invertible`
    bool invertible = false;         // false for a zero scale: nothing can hit it
    Rect rect;                       // the element's rectangle, local
    Color color;                     // the graphic's colour, alpha * groups' alpha
    float alpha = 1;                 // the canvas groups' alpha
    float scaleFactor = 1;           // screen pixels per design unit
    bool raycastTarget = true;       // the graphic's own flag and the groups' blocksRaycasts
    bool interactable = true;        // the groups' interactable
    bool filtered = false;           // a ray-cast filter sits on it or above it
    int sortKey = 0;                 // the sorting order of its (overriding) canvas
    int treeOrder = 0;               // position in the walk of the canvases' trees
};

class UiSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The screen in pixels; the desktop front end sets the window's size. 1080 x 1920 at first.
    Vector2 screenSize() const { return screen_; }
    void SetScreenSize(int width, int height);

    EventSystem& eventSystem() { return events_; }
    ImmediateGui& gui() { return gui_; }

    // Looks up sprites that images name (by SetSpriteName or in a template).
    using SpriteResolver = std::function<SpritePtr(const std::string&)>;
    void SetSpriteResolver(SpriteResolver resolver);
    // What the resolver finds for `name` (null without a resolver): the renderer looks
    // up the world's sprites by name this way too.
    SpritePtr ResolveSprite(const std::string& name) const {
        return resolve_sprite_ && !name.empty() ? resolve_sprite_(name) : nullptr;
    }
    // Names that found nothing are looked up again in the next pass (new assets loaded).
    void InvalidateSprites() { ++sprite_generation_; }

    // The canvas pass: layout groups, rectangles, meshes and drawing order of every
    // enabled canvas. Runs in the Render phase and before pointer events are handled;
    // allocates nothing once the lists have grown to the UI's size. When nothing it read
    // last time has changed (the fields are plain, so it compares them), it keeps the
    // draw list and only runs the layouts, sprite lookups and mesh checks; any change
    // walks the trees again.
    void Refresh();
    const std::vector<UiDrawItem>& drawList() const { return items_; }

    // Everything under `screen` (pixels) that takes pointer events, front first.
    void RaycastAll(Vector2 screen, std::vector<RaycastResult>& out) const;
    // The front hit, or an invalid result.
    RaycastResult Raycast(Vector2 screen) const;

    // The point of the rectangle's plane under `screen`, in world space (the space of
    // Transform.position); false when the rectangle is under no enabled canvas.
    bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screen,
                                            Vector3& world) const;
    // The same in the rectangle's local space.
    bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen,
                                            Vector2& local) const;
    // Whether `screen` lies inside the rectangle.
    bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen) const;

    // Canvases call these when enabled and disabled.
    void Register(Canvas& canvas);
    void Unregister(Canvas& canvas);

    // The root canvas above (or on) `object`, if any.
    const Canvas* RootCanvasOf(const GameObject& object) const;
    // Set when something may have changed since the last pass (events sent).
    void MarkStale() { stale_ = true; }
    bool stale() const { return stale_; }
    // Counts the passes that changed what is drawn: the draw list or a mesh. A renderer
    // that keeps geometry from the last pass rebuilds it only when this moved.
    uint64_t drawVersion() const { return draw_version_; }

private:
    // What canvas groups, ray-cast filters and nested canvases hand down a subtree.
    struct GroupState {
        float alpha = 1;
        bool blocks = true;
        bool interactable = true;
        bool filtered = false;
        int sortKey = 0;
        friend bool operator==(const GroupState&, const GroupState&) = default;
    };
    struct WalkState {
        Affine2 matrix;
        Rect rect;
        GroupState groups;
    };
    // What a component is to the pass, by its exact type.
    enum : uint8_t {
        kRectRole = 1,
        kLayoutRole = 2,
        kGroupRole = 4,
        kFilterRole = 8,
        kCanvasRole = 16,
        kGraphicRole = 32,
        kImageRole = 64,
    };
    uint8_t RolesOf(const Component& component) const;
    void Walk(GameObject& object, const WalkState& parent, const Canvas& root, bool isRoot,
              int parentNode);
    // The canvas groups, ray-cast filters and nested canvases on `object`, into `state`.
    void ApplyGroups(const GameObject& object, GroupState& state, bool isRoot);
    // Whether every input the last full walk read is still what it saw; runs the same
    // layouts, sprite lookups and mesh checks the walk would, so an idle pass ends here.
    bool Unchanged();
    static uint8_t FlagsOf(const Component& component, uint8_t roles);
    void ResolveSprites(Image& image) const;
    // Screen boxes of the items that can be hit, for a hit test that reads little.
    void BuildHitBoxes();
    // The last box before `end` that holds the point, or kNoCandidate.
    size_t NextCandidate(size_t end, Vector2 screen) const;
    static constexpr size_t kNoCandidate = static_cast<size_t>(-1);
    bool HitTest(size_t index, Vector2 screen, RaycastResult& hit) const;
    bool CanvasPoint(const Canvas& root, Vector2 screen, Vector3& canvasLocal) const;

    // Compared bit for bit: a value that stays NaN is no change, and -0 for 0 costs no
    // more than one extra walk.
    struct TransformInputs {
        Vector3 position, scale;
        float rotation = 0;
    };
    struct RectInputs {
        Vector2 anchorMin, anchorMax, pivot, sizeDelta;
    };
    // What the last full walk read of one object, in walk order.
    struct Node {
        GameObject* object = nullptr;
        RectTransform* rt = nullptr;  // the one the walk used; null: parent's rect passed on
        int parent = -1;              // node index; -1 for a root canvas's object
        uint32_t firstComponent = 0, componentCount = 0;  // into watched_components_
        uint32_t firstChild = 0, childCount = 0;          // into watched_children_
        uint8_t present = 0;
        bool isRoot = false;
        TransformInputs transform;
        RectInputs rect;
        Rect area;  // its rectangle as laid out
        GroupState groups;
    };
    struct Watched {
        ObjectId id;
        // A component's enabled (and a graphic's raycastTarget), a child's active flag.
        uint8_t flags;
        uint8_t roles;
    };
    static constexpr uint8_t kEnabledFlag = 1, kRaycastFlag = 2;
    struct RootSeen {
        Canvas* canvas;
        ObjectId id;
        int sortingOrder;
        Vector2 screen;
        Vector2 referenceResolution;
        float match;
    };
    struct HitBox {
        float x0, y0, x1, y1;  // screen pixels, a little larger than the item
    };

    Engine& engine_;
    Vector2 screen_{1080, 1920};
    std::vector<Node> nodes_;
    std::vector<Watched> watched_components_, watched_children_;
    std::vector<RootSeen> roots_seen_;
    std::vector<HitBox> hit_boxes_;
    std::vector<uint32_t> hit_items_;  // the draw item of each box, kept apart for a dense scan
    bool walked_ = false;              // nodes_ describe the current draw list
    bool structure_ = true;            // canvases came or went since the last full walk
    uint64_t draw_version_ = 0;
    std::vector<Canvas*> canvases_;
    std::vector<Canvas*> roots_;  // reused by each pass
    std::vector<UiDrawItem> items_;
    // Roles by exact type; grows by one entry per new type, never per pass.
    mutable std::vector<std::pair<const std::type_info*, uint8_t>> roles_;
    SpriteResolver resolve_sprite_;
    uint64_t sprite_generation_ = 1;
    bool needs_sort_ = false;
    bool stale_ = true;
    EventSystem events_;
    ImmediateGui gui_;
    Engine::HookId events_hook_ = 0, render_hook_ = 0;
};

}  // namespace engine
