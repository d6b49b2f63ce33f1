/*
 * Turns the scene's canvas trees into a flat draw list once a pass, and answers pointer hits and
 * screen-to-world questions. Refresh sorts the root canvases and first lets Unchanged compare the
 * scene with what the last walk recorded; on a difference, Walk goes down each tree, lays out
 * rectangles, records its inputs and adds draw items. BuildHitBoxes then derives screen boxes from
 * the finished list. Raycast and RaycastAll scan those boxes from the back of the list and confirm
 * candidates with HitTest, so they answer from the last pass. The point conversions use the live
 * transforms instead.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Bit for bit, and without a branch per value: non-zero when they differ.
uint32_t Differ(float a, float b) {
    // XOR leaves zero only for identical bits, so 0.0f against -0.0f gives 0x80000000 although ==
    // calls them equal. Callers join several results with | and test once.
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x ^ y;
}
uint32_t Differ(Vector2 a, Vector2 b) {
    return Differ(a.x, b.x) | Differ(a.y, b.y);
}
uint32_t Differ(Vector3 a, Vector3 b) {
    return Differ(a.x, b.x) | Differ(a.y, b.y) | Differ(a.z, b.z);
}

}  // namespace

// Both hooks capture this, so the object must stay at one address, and the destructor has to
// remove them before the members go.
UiSystem::UiSystem(Engine& engine) : engine_(engine), events_(*this, engine.time()) {
    engine.scene().Provide<UiSystem>(this);
    events_hook_ = engine.AddHook(FramePhase::Events, [this] {
        const auto& pointers = engine_.input().pointerEvents();
        if (!pointers.empty()) {
            events_.Process(pointers);
        }
    });
    render_hook_ = engine.AddHook(FramePhase::Render, [this] {
        // The canvas pass comes before the immediate-mode labels, so gui_.Run() works after this
        // frame's layout.
        Refresh();
        gui_.Run();
    });
}

UiSystem::~UiSystem() {
    engine_.RemoveHook(events_hook_);
    engine_.RemoveHook(render_hook_);
    // Another UiSystem may have provided itself since; only a registration that is still this one
    // is withdrawn.
    if (engine_.scene().Service<UiSystem>() == this) {
        engine_.scene().Provide<UiSystem>(nullptr);
    }
}

void UiSystem::SetScreenSize(int width, int height) {
    // Clamped to one pixel so the canvas sizes derived from it do not collapse to zero: (0, 720)
    // becomes 1 x 720. The next pass notices the new size through the screen stored in
    // roots_seen_.
    screen_ = {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
    stale_ = true;
}

void UiSystem::SetSpriteResolver(SpriteResolver resolver) {
    resolve_sprite_ = std::move(resolver);
    // Moving the generation on defeats the early return in ResolveSprites, so images go through
    // their lookups again with the new resolver.
    InvalidateSprites();
}

void UiSystem::Register(Canvas& canvas) {
    // A canvas listed twice would be walked twice and its elements drawn twice, so a repeated call
    // adds nothing.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) {
        canvases_.push_back(&canvas);
    }
    stale_ = true;
    structure_ = true;
}

void UiSystem::Unregister(Canvas& canvas) {
    std::erase(canvases_, &canvas);
    // nodes_ holds plain pointers into the canvases' trees. Setting structure_ makes Refresh skip
    // Unchanged, which would follow them, and walk afresh.
    stale_ = true;
    structure_ = true;
}

// The climb goes on to the top of the hierarchy, and the last match wins. For a button under
// canvas B, itself under canvas A, the result is A; if A is disabled it is B.
const Canvas* UiSystem::RootCanvasOf(const GameObject& object) const {
    const Canvas* root = nullptr;
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (auto* c = o->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) {
            root = c;
        }
    }
    return root;
}

void UiSystem::Refresh() {
    // Cleared at the start, so a MarkStale() made while the pass runs still stands when it ends.
    stale_ = false;
    roots_.clear();
    for (Canvas* c : canvases_) {
        if (c->IsActiveAndEnabled() && c->isRootCanvas()) {
            roots_.push_back(c);
        }
    }
    // Few canvases: an insertion sort keeps equal orders in registration order and
    // allocates nothing.
    for (size_t i = 1; i < roots_.size(); ++i) {
        // The strict comparison stops at equal orders: 2, 0, 2 becomes 0, 2, 2 with the first 2
        // still ahead of the second.
        for (size_t j = i; j > 0 && roots_[j - 1]->sortingOrder > roots_[j]->sortingOrder; --j) {
            std::swap(roots_[j - 1], roots_[j]);
        }
    }
    // The order of the tests matters: Unchanged follows stored pointers, so it may run only after
    // a walk and while no canvas has come or gone.
    if (walked_ && !structure_ && Unchanged()) {
        return;
    }
    // These lists are refilled together by Walk and refer to each other by index, so they must be
    // emptied together. Clearing keeps their capacity for the next pass.
    items_.clear();
    nodes_.clear();
    watched_components_.clear();
    watched_children_.clear();
    roots_seen_.clear();
    needs_sort_ = false;
    for (Canvas* canvas : roots_) {
        float scale = canvas->ScaleFor(screen_);
        // The canvas's size in design units: a 1080 x 1920 screen at scale 0.5 is 2160 x 3840
        // units.
        Vector2 size{screen_.x / scale, screen_.y / scale};
        canvas->scale_factor_ = scale;
        canvas->size_ = size;
        Vector2 pivot{0.5f, 0.5f};
        if (auto* rt = canvas->gameObject().GetComponent<RectTransform>()) {
            // Driven before the walk, so the rect inputs Walk stores are the ones that hold after
            // this call.
            rt->DriveSize(size);
            pivot = rt->pivot;
        }
        roots_seen_.push_back({canvas, canvas->Id(), canvas->sortingOrder, screen_,
                               canvas->referenceResolution, canvas->matchWidthOrHeight});
        WalkState state;
        // Puts the design space's origin at the lower left corner. With size 1080 x 1920 and pivot
        // 0.5 the rectangle starts at (-540, -960) and the translation is (540, 960), so that
        // corner lands on (0, 0).
        state.matrix = Affine2::Translate({pivot.x * size.x, pivot.y * size.y});
        state.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
        state.groups.sortKey = canvas->sortingOrder;
        Walk(canvas->gameObject(), state, *canvas, true, -1);
    }
    if (needs_sort_) {
        // Nested canvases that sort themselves: by key, tree order kept within a key.
        std::sort(items_.begin(), items_.end(), [](const UiDrawItem& a, const UiDrawItem& b) {
            // std::sort may reorder equal elements, but treeOrder is unique to each item, so the
            // result is fully determined.
            return a.sortKey != b.sortKey ? a.sortKey < b.sortKey : a.treeOrder < b.treeOrder;
        });
    }
    walked_ = true;
    structure_ = false;
    // Must follow the sort: hit boxes refer to items by their position in the final list.
    BuildHitBoxes();
    ++draw_version_;
}

void UiSystem::ResolveSprites(Image& image) const {
    // A lookup repeated with the same names at the same generation finds what it found.
    if (image.resolved_revision_ == image.revision_ &&
        image.resolved_generation_ == sprite_generation_) {
        return;
    }
    image.Resolve(image.sprite_, resolve_sprite_, sprite_generation_);
    image.Resolve(image.override_, resolve_sprite_, sprite_generation_);
    // Recorded after both lookups, so a revision moved by them does not ask for another round.
    image.resolved_revision_ = image.revision_;
    image.resolved_generation_ = sprite_generation_;
}

uint8_t UiSystem::FlagsOf(const Component& component, uint8_t roles) {
    uint8_t flags = component.enabled() ? kEnabledFlag : 0;
    // The cast is unchecked: roles must be what RolesOf returned for this same component.
    if ((roles & kGraphicRole) && static_cast<const Graphic&>(component).raycastTarget) {
        flags |= kRaycastFlag;
    }
    return flags;
}

// Goes through nodes_ in walk order, parents before children, and repeats the walk's steps in the
// same sequence. It may return false after some layouts have run or meshes were rebuilt; nothing
// is lost, since Refresh then walks everything and moves draw_version_ itself.
bool UiSystem::Unchanged() {
    if (roots_.size() != roots_seen_.size()) {
        return false;
    }
    for (size_t i = 0; i < roots_.size(); ++i) {
        const RootSeen& seen = roots_seen_[i];
        const Canvas& c = *roots_[i];
        // The id is compared as well as the address, because a new canvas can be allocated where a
        // destroyed one was.
        if (&c != seen.canvas || c.Id() != seen.id || c.sortingOrder != seen.sortingOrder ||
            !(screen_ == seen.screen) || !(c.referenceResolution == seen.referenceResolution) ||
            c.matchWidthOrHeight != seen.match) {
            return false;
        }
    }
    // Objects are reached through their parents' checked child lists (roots through the
    // checked canvases), so every pointer below is to the object the walk saw.
    bool meshes = false;
    size_t item = 0, root = 0;
    for (Node& node : nodes_) {
        GameObject& object = *node.object;
        // The counter advances only for root nodes, so for the rest of this iteration root - 1 is
        // the current root's index.
        if (node.isRoot &&
            (root >= roots_.size() || node.object != &roots_[root++]->gameObject())) {
            return false;
        }
        const auto& components = object.components();
        // Equal counts are what make indexing watched[k] in step with components[k] valid below.
        if (components.size() != node.componentCount) {
            return false;
        }
        const Watched* watched = &watched_components_[node.firstComponent];
        // The first is the object's Transform, which it keeps for life.
        for (size_t k = 1; k < components.size(); ++k) {
            Component& c = *components[k];
            const Watched& w = watched[k];
            if (c.Id() != w.id) {
                return false;
            }
            // Components with no role, or only the rect role, need no more than the id check; rect
            // values are compared further down. An image has at least 32 + 64 = 96, which passes
            // the mask.
            if (!(w.roles & ~kRectRole)) {
                continue;
            }
            if (FlagsOf(c, w.roles) != w.flags) {
                return false;
            }
            // Walk adds no draw item for a disabled graphic, so skipping it here keeps item in
            // step with items_.
            if (!(w.roles & kGraphicRole) || !(w.flags & kEnabledFlag)) {
                continue;
            }
            auto& graphic = static_cast<Graphic&>(c);
            if (w.roles & kImageRole) {
                ResolveSprites(static_cast<Image&>(graphic));
            }
            // The mesh was built from the colour the item holds, so an unchanged mesh
            // means an unchanged item colour.
            if (graphic.RefreshMesh(node.area)) {
                meshes = true;
                Color color = graphic.GetColor();
                // The same multiplication as in Walk, so unchanged inputs give exactly the stored
                // value and == is enough.
                color.a *= node.groups.alpha;
                // A sorted list no longer follows the walk's order: walk again.
                if (needs_sort_ || item >= items_.size() || !(items_[item].color == color)) {
                    return false;
                }
            }
            ++item;
        }
        // A root's matrix comes from the canvas size and pivot, not from its own Transform, so
        // that one is not compared.
        if (!node.isRoot) {
            const Transform& t = object.transform();
            const TransformInputs& was = node.transform;
            const Vector3 p = t.localPosition(), s = t.localScale();
            // Seven floats are joined with | into a single branch.
            if (Differ(p, was.position) | Differ(s, was.scale) |
                Differ(t.localRotation(), was.rotation)) {
                return false;
            }
            // Fit gets the rectangle to adjust, so it runs before the comparison below, where any
            // change it makes to the stored inputs shows up.
            if (node.rt && (node.present & kLayoutRole)) {
                for (size_t k = 0; k < components.size(); ++k) {
                    if ((watched[k].roles & kLayoutRole) && (watched[k].flags & kEnabledFlag)) {
                        static_cast<LayoutGroup*>(components[k].get())
                            ->Fit(*node.rt, nodes_[node.parent].area);
                    }
                }
            }
        }
        // Roots are included: their pivot shifts the matrix and rectangle the whole tree starts
        // from.
        if (node.rt) {
            const RectTransform& rt = *node.rt;
            const RectInputs& was = node.rect;
            if (Differ(rt.anchorMin, was.anchorMin) | Differ(rt.anchorMax, was.anchorMax) |
                Differ(rt.pivot, was.pivot) | Differ(rt.sizeDelta, was.sizeDelta)) {
                return false;
            }
        }
        if (node.present & (kLayoutRole | kGroupRole | kFilterRole | kCanvasRole)) {
            for (size_t k = 0; k < components.size(); ++k) {
                if ((watched[k].roles & kLayoutRole) && (watched[k].flags & kEnabledFlag)) {
                    // Children have later nodes, so whatever Arrange moves is caught when their
                    // transforms and rects are compared.
                    static_cast<LayoutGroup*>(components[k].get())->Arrange(node.area);
                }
            }
            // The parent's stored state has already been verified by this point. Objects without
            // these roles pass it on unaltered and need no check of their own.
            GroupState groups = node.parent < 0 ? GroupState{} : nodes_[node.parent].groups;
            if (node.isRoot) {
                groups.sortKey = roots_[root - 1]->sortingOrder;
            }
            ApplyGroups(object, groups, node.isRoot);
            if (!(groups == node.groups)) {
                return false;
            }
        }
        const auto& children = object.children();
        if (children.size() != node.childCount) {
            return false;
        }
        const Watched* seen = &watched_children_[node.firstChild];
        for (size_t k = 0; k < children.size(); ++k) {
            // Ids are compared position by position, so reordered siblings also force a walk, as
            // they change the drawing order. Inactive children are recorded too, though they have
            // no node.
            if (children[k]->Id() != seen[k].id ||
                children[k]->activeInHierarchy() != (seen[k].flags != 0)) {
                return false;
            }
        }
    }
    // Leftover items or roots mean the last walk saw more than this one reached.
    if (item != items_.size() || root != roots_.size()) {
        return false;
    }
    // Some geometry is new while the list still holds, so only the version moves and a renderer
    // knows to rebuild.
    if (meshes) {
        ++draw_version_;
    }
    return true;
}

void UiSystem::BuildHitBoxes() {
    hit_boxes_.clear();
    hit_items_.clear();
    constexpr float kHuge = std::numeric_limits<float>::max();
    for (size_t i = 0; i < items_.size(); ++i) {
        const UiDrawItem& item = items_[i];
        // Left out here so the scan never meets them; boxes keep the draw list's order, later ones
        // on top.
        if (!item.raycastTarget || !item.invertible) {
            continue;
        }
        const Rect& r = item.rect;
        float x0 = kHuge, y0 = kHuge, x1 = -kHuge, y1 = -kHuge;
        bool finite = true;
        // All four corners are needed because the map can rotate. A 100 x 100 square centred on
        // its pivot and turned 45 degrees has corners about 70.7 away along the axes, giving a box
        // about 141 wide.
        for (Vector2 corner : {Vector2{r.x, r.y}, Vector2{r.x, r.yMax()},
                               Vector2{r.xMax(), r.yMax()}, Vector2{r.xMax(), r.y}}) {
            const Vector2 p = item.toCanvas.Apply(corner);
            // Tested after scaling, since the product can overflow even when both factors are
            // finite.
            finite = finite && std::isfinite(p.x * item.scaleFactor) &&
                     std::isfinite(p.y * item.scaleFactor);
            x0 = std::min(x0, p.x * item.scaleFactor);
            y0 = std::min(y0, p.y * item.scaleFactor);
            x1 = std::max(x1, p.x * item.scaleFactor);
            y1 = std::max(y1, p.y * item.scaleFactor);
        }
        // The exact test maps the point back through the inverse, whose rounding differs
        // from this forward map: the box is a little larger, never smaller. A box out of
        // float range stays a candidate everywhere and the exact test decides.
        float margin =
            0.01f + 1e-4f * std::max({std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1)});
        // The margin is dropped too, as it was computed from values that may be infinite or NaN.
        if (!finite) {
            x0 = y0 = -kHuge;
            x1 = y1 = kHuge;
            margin = 0;
        }
        // The margin grows with distance from the origin: a box reaching 1000 pixels gets 0.01 +
        // 0.1 = 0.11 on each side.
        hit_boxes_.push_back({x0 - margin, y0 - margin, x1 + margin, y1 + margin});
        hit_items_.push_back(static_cast<uint32_t>(i));
    }
}

uint8_t UiSystem::RolesOf(const Component& component) const {
    // The exact type's entry; a cast per type, once, rather than per component per pass.
    const std::type_info* type = &typeid(component);
    for (const auto& [known, roles] : roles_) {
        if (known == type) {
            return roles;
        }
    }
    // Roles are bits, so one type can have several. A type with none is stored as 0 and is not
    // cast again either.
    uint8_t roles = 0;
    roles |= dynamic_cast<const RectTransform*>(&component) ? kRectRole : 0;
    roles |= dynamic_cast<const LayoutGroup*>(&component) ? kLayoutRole : 0;
    roles |= dynamic_cast<const CanvasGroup*>(&component) ? kGroupRole : 0;
    roles |= dynamic_cast<const RaycastFilter*>(&component) ? kFilterRole : 0;
    roles |= dynamic_cast<const Canvas*>(&component) ? kCanvasRole : 0;
    roles |= dynamic_cast<const Graphic*>(&component) ? kGraphicRole : 0;
    roles |= dynamic_cast<const Image*>(&component) ? kImageRole : 0;
    roles_.emplace_back(type, roles);
    return roles;
}

void UiSystem::ApplyGroups(const GameObject& object, GroupState& state, bool isRoot) {
    for (const auto& c : object.components()) {
        Component* component = c.get();
        const uint8_t roles = RolesOf(*component);
        if (roles & kGroupRole) {
            auto* group = static_cast<CanvasGroup*>(component);
            if (!group->enabled()) {
                continue;
            }
            // With an inherited alpha of 0.5, a group alpha of 0.4 gives 0.2, or 0.4 when parent
            // groups are ignored. The filter flag and sort key are inherited in both cases.
            if (group->ignoreParentGroups) {
                state.alpha = group->alpha;
                state.blocks = group->blocksRaycasts;
                state.interactable = group->interactable;
            } else {
                state.alpha *= group->alpha;
                state.blocks = state.blocks && group->blocksRaycasts;
                state.interactable = state.interactable && group->interactable;
            }
        } else if (roles & kFilterRole) {
            state.filtered = state.filtered || component->enabled();
        } else if (roles & kCanvasRole) {
            auto* nested = static_cast<Canvas*>(component);
            // A root's key is set by the caller before this runs. A nested override applies to the
            // canvas's own object and its subtree, and makes Refresh sort the list.
            if (!isRoot && nested->enabled() && nested->overrideSorting) {
                state.sortKey = nested->sortingOrder;
                needs_sort_ = true;
            }
        }
    }
}

void UiSystem::Walk(GameObject& object, const WalkState& parent, const Canvas& root, bool isRoot,
                    int parentNode) {
    // Kept as an index, not a reference: the recursion below appends to nodes_ and can move its
    // storage.
    const auto self = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    // A copy, so what this object changes reaches its descendants but not its siblings.
    WalkState state = parent;
    RectTransform* rt = nullptr;
    uint8_t present = 0;  // the roles of all the object's components
    const auto firstComponent = static_cast<uint32_t>(watched_components_.size());
    for (const auto& c : object.components()) {
        const uint8_t roles = RolesOf(*c);
        present |= roles;
        if (!rt && (roles & kRectRole)) {
            rt = static_cast<RectTransform*>(c.get());
        }
        watched_components_.push_back({c->Id(), FlagsOf(*c, roles), roles});
    }
    const Transform& t = object.transform();
    if (!isRoot) {
        Vector3 p = t.localPosition(), s = t.localScale();
        // Local values are applied first, then the parent's map. Under a parent translation of
        // (540, 960), a child at (100, 0) with scale 2 takes local (10, 0) to (660, 960).
        state.matrix = parent.matrix * Affine2::Trs({p.x, p.y}, t.localRotation(), {s.x, s.y});
        // Without a RectTransform the object still moves the matrix, but its children are laid out
        // in the rectangle it inherited.
        if (rt) {
            if (present & kLayoutRole) {
                for (const auto& c : object.components()) {
                    if (RolesOf(*c) & kLayoutRole) {
                        if (auto* layout = static_cast<LayoutGroup*>(c.get()); layout->enabled()) {
                            // Has to come before the size is computed from this rect's fields.
                            layout->Fit(*rt, parent.rect);
                        }
                    }
                }
            }
            // Anchors take a share of the parent and sizeDelta is added. In a parent 1000 wide,
            // anchors 0 and 1 with sizeDelta -40 give 960; two equal anchors with sizeDelta 200
            // give 200. With pivot 0.5 the 960 wide rectangle starts at x = -480.
            Vector2 size{
                rt->sizeDelta.x + parent.rect.width * (rt->anchorMax.x - rt->anchorMin.x),
                rt->sizeDelta.y + parent.rect.height * (rt->anchorMax.y - rt->anchorMin.y)};
            state.rect = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
        }
    } else {
        // The root's rectangle comes from the canvas; the pass read this one's pivot.
        rt = object.GetComponent<RectTransform>();
    }
    if (present & (kLayoutRole | kGroupRole | kFilterRole | kCanvasRole)) {
        // Layout groups place the children before the children are walked.
        for (const auto& c : object.components()) {
            if (RolesOf(*c) & kLayoutRole) {
                if (auto* layout = static_cast<LayoutGroup*>(c.get()); layout->enabled()) {
                    layout->Arrange(state.rect);
                }
            }
        }
        // Applied before the node is stored and the items are made, so a group or nested canvas
        // also governs graphics on its own object.
        ApplyGroups(object, state.groups, isRoot);
    }
    {
        Node& node = nodes_[static_cast<size_t>(self)];
        node.object = &object;
        node.rt = rt;
        node.parent = parentNode;
        node.firstComponent = firstComponent;
        node.componentCount = static_cast<uint32_t>(watched_components_.size()) - firstComponent;
        node.present = present;
        node.isRoot = isRoot;
        // Read after Fit and Arrange, so values they set on this object count as seen and do not
        // by themselves look like a change in the next pass.
        node.transform = {t.localPosition(), t.localScale(), t.localRotation()};
        if (rt) {
            node.rect = {rt->anchorMin, rt->anchorMax, rt->pivot, rt->sizeDelta};
        }
        node.area = state.rect;
        node.groups = state.groups;
    }
    if (present & kGraphicRole) {
        // Hit tests map screen points back through this.
        Affine2 inverse;
        // Shared by all graphics on the object. When this is false, inverse is still the identity
        // and must not be used.
        const bool invertible = state.matrix.Invert(inverse);
        for (const auto& c : object.components()) {
            const uint8_t roles = RolesOf(*c);
            if (!(roles & kGraphicRole)) {
                continue;
            }
            auto* graphic = static_cast<Graphic*>(c.get());
            if (!graphic->enabled()) {
                continue;
            }
            if (roles & kImageRole) {
                ResolveSprites(*static_cast<Image*>(graphic));
            }
            // The result is not needed here, because a full walk moves draw_version_ anyway.
            graphic->RefreshMesh(state.rect);
            UiDrawItem& item = items_.emplace_back();
            item.graphic = graphic;
            item.graphicId = graphic->Id();
            item.canvas = &root;
            item.toCanvas = state.matrix;
            item.fromCanvas = inverse;
            item.invertible = invertible;
            item.rect = state.rect;
            item.alpha = state.groups.alpha;
            Color color = graphic->GetColor();
            color.a *= state.groups.alpha;
            item.color = color;
            item.scaleFactor = root.scaleFactor();
            item.raycastTarget = graphic->raycastTarget && state.groups.blocks;
            item.interactable = state.groups.interactable;
            item.filtered = state.groups.filtered;
            item.sortKey = state.groups.sortKey;
            // The index before any sorting, which serves as the tie-break within a sort key.
            item.treeOrder = static_cast<int>(items_.size()) - 1;
        }
    }
    // All direct children are recorded before any is walked, since the recursion appends to the
    // same vector. With children A and B and a grandchild C under A, the order is A, B, C, and
    // each object's entries stay contiguous.
    const auto firstChild = static_cast<uint32_t>(watched_children_.size());
    for (GameObject* child : object.children()) {
        watched_children_.push_back(
            {child->Id(), static_cast<uint8_t>(child->activeInHierarchy() ? 1 : 0), 0});
    }
    nodes_[static_cast<size_t>(self)].firstChild = firstChild;
    nodes_[static_cast<size_t>(self)].childCount =
        static_cast<uint32_t>(watched_children_.size()) - firstChild;
    for (GameObject* child : object.children()) {
        if (child->activeInHierarchy()) {
            Walk(*child, state, root, false, self);
        }
    }
}

bool UiSystem::HitTest(size_t index, Vector2 screen, RaycastResult& hit) const {
    const UiDrawItem& item = items_[index];
    if (!item.raycastTarget) {
        return false;
    }
    if (!item.invertible) {
        return false;
    }
    // Undoes the two steps of drawing in reverse. At scale factor 0.5, pixel (270, 480) is design
    // point (540, 960), and fromCanvas takes that into the element's local space.
    Vector2 design{screen.x / item.scaleFactor, screen.y / item.scaleFactor};
    Vector2 local = item.fromCanvas.Apply(design);
    if (!item.rect.Contains(local)) {
        return false;
    }
    // Destroys at the end of a frame come after its pass: the next frame's first events
    // see graphics that are gone.
    if (ObjectTable::Resolve(item.graphicId) != item.graphic) {
        return false;
    }
    GameObject& object = item.graphic->gameObject();
    // The filters are asked now, not as the last pass saw them: one added since (a
    // dragged card's copy made transparent in its begin-drag) already lets the pointer by.
    for (GameObject* o = &object; o; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (!(RolesOf(*c) & kFilterRole) || !c->enabled()) {
                continue;
            }
            auto* filter = dynamic_cast<const RaycastFilter*>(c.get());
            if (filter && !filter->IsRaycastLocationValid(screen)) {
                return false;
            }
        }
        // Tested after the object's components, so filters on the root canvas's own object are
        // asked and those above it are not.
        if (&o->transform() == &item.canvas->transform()) {
            break;
        }
    }
    hit.gameObject = Ref<GameObject>(object);
    hit.graphic = Ref<Graphic>(const_cast<Graphic*>(item.graphic));
    // The position in the draw list, so a larger depth was drawn later and lies in front.
    hit.depth = static_cast<int>(index);
    hit.screenPosition = screen;
    // Goes through the object's scene transform, because toCanvas leads to design space and not to
    // world space.
    hit.worldPosition = object.transform().TransformPoint({local.x, local.y, 0});
    return true;
}

size_t UiSystem::NextCandidate(size_t end, Vector2 screen) const {
    // A tight scan over local copies: nothing in it can change the boxes.
    const HitBox* boxes = hit_boxes_.data();
    const float x = screen.x, y = screen.y;
    // The decrement happens inside the test, so end itself is excluded and an end of 0 finds
    // nothing without wrapping. Callers pass the last index found as the next end, which makes the
    // search move strictly towards the back.
    for (size_t i = end; i-- > 0;) {
        const HitBox& b = boxes[i];
        if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) {
            return i;
        }
    }
    return kNoCandidate;
}

RaycastResult UiSystem::Raycast(Vector2 screen) const {
    RaycastResult hit;
    for (size_t i = NextCandidate(hit_boxes_.size(), screen); i != kNoCandidate;
         i = NextCandidate(i, screen)) {
        // A box hit is only a candidate: a rotated element leaves the corners of its box empty,
        // and a filter may let the point by, so the search goes on behind it.
        if (HitTest(hit_items_[i], screen, hit)) {
            return hit;
        }
    }
    return {};
}

void UiSystem::RaycastAll(Vector2 screen, std::vector<RaycastResult>& out) const {
    out.clear();
    RaycastResult hit;
    for (size_t i = NextCandidate(hit_boxes_.size(), screen); i != kNoCandidate;
         i = NextCandidate(i, screen)) {
        if (HitTest(hit_items_[i], screen, hit)) {
            // One result object is reused; HitTest fills it only after every check has passed, and
            // a copy is stored.
            out.push_back(hit);
        }
    }
}

bool UiSystem::CanvasPoint(const Canvas& root, Vector2 screen, Vector3& canvasLocal) const {
    // Computed from the current screen size and not read from the draw list, so it works before
    // the first pass and right after SetScreenSize.
    float scale = root.ScaleFor(screen_);
    Vector2 size{screen_.x / scale, screen_.y / scale};
    Vector2 pivot{0.5f, 0.5f};
    if (auto* rt = root.gameObject().GetComponent<RectTransform>()) {
        pivot = rt->pivot;
    }
    // The reverse of the root matrix in Refresh. On a 1080 x 1920 screen at scale 0.5 with pivot
    // 0.5, pixel (540, 960) becomes 1080 - 1080 and 1920 - 1920, the canvas's pivot at (0, 0).
    canvasLocal = {screen.x / scale - pivot.x * size.x, screen.y / scale - pivot.y * size.y, 0};
    return true;
}

bool UiSystem::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screen,
                                                  Vector3& world) const {
    const Canvas* root = RootCanvasOf(rect.gameObject());
    Vector3 local;
    if (!root || !CanvasPoint(*root, screen, local)) {
        return false;
    }
    world = root->transform().TransformPoint(local);
    // The point was found on the canvas's plane; it keeps its x and y and takes the rectangle's
    // depth. On failure world is left untouched.
    world.z = rect.transform().position().z;
    return true;
}

bool UiSystem::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen,
                                                  Vector2& local) const {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screen, world)) {
        return false;
    }
    // Inverts the rectangle's whole scene transform, so its rotation and scale, and those of its
    // parents, are accounted for.
    Vector3 p = rect.transform().InverseTransformPoint(world);
    local = {p.x, p.y};
    return true;
}

bool UiSystem::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen) const {
    Vector2 local;
    // Pure geometry: elements in front, ray-cast filters and raycastTarget play no part. The
    // answer is false when no enabled canvas lies on or above the rectangle.
    return ScreenPointToLocalPointInRectangle(rect, screen, local) && rect.rect().Contains(local);
}

}  // namespace engine
