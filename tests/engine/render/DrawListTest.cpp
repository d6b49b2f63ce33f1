/*
 * Checks the order in which CollectDrawList lists a scene's sprites and texts, and the conversions
 * between viewport and world of a Camera. Draw items are compared by the names of their objects,
 * so one list shows all sorting keys at work together. The second test converts a viewport point
 * to the world and back, then checks which point of its box a TextMesh anchor stands for.
 */
#include "engine/render/DrawList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"

namespace engine {
namespace {

TEST(DrawListTest, LayerThenOrderThenDepthThenHierarchy) {
    Scene scene;
    // Returns a pointer so that a sprite can serve as parent for others or be deactivated after
    // creation.
    auto sprite = [&](const char* name, int layer, int order, float z, GameObject* parent) {
        GameObject& o = scene.CreateGameObject(name, parent);
        o.transform().SetLocalPosition({0, 0, z});
        auto& s = o.AddComponent<SpriteRenderer>();
        s.sortingLayer = layer;
        s.sortingOrder = order;
        return &o;
    };
    GameObject* map = sprite("map", 0, 0, 0, nullptr);
    sprite("hp", 1, 5, 0, map);
    sprite("near", 1, 0, -2, map);
    sprite("far", 1, 0, 2, map);
    sprite("first", 1, 0, 0, map);
    sprite("second", 1, 0, 0, map);
    // Layer 9 would put it last in the list, so its absence there comes from being inactive.
    sprite("hidden", 9, 0, 0, map)->SetActive(false);
    GameObject& label = scene.CreateGameObject("label");
    label.AddComponent<TextMesh>().sortingLayer = 1;
    label.GetComponent<TextMesh>()->sortingOrder = 2;

    std::vector<DrawItem> items;
    CollectDrawList(scene, items);
    std::vector<std::string> names;
    for (const DrawItem& i : items) {
        names.push_back(i.component->gameObject().name());
    }
    // Layer 0 puts map first. Within layer 1, order 0 comes before label's 2 and hp's 5, and among
    // the four sprites of order 0 the larger z comes first: far at 2, near at -2. First and second
    // tie at z 0 and keep the order of creation.
    EXPECT_EQ(names,
              (std::vector<std::string>{"map", "far", "first", "second", "near", "label", "hp"}));
    EXPECT_EQ(items[5].kind, DrawItem::Kind::Text);
}

TEST(DrawListTest, CameraViewportMapsToItsViewAndAnchorsToTheirBox) {
    Scene scene;
    GameObject& o = scene.CreateGameObject("cam");
    o.transform().SetLocalPosition({3, 1, -10});  // a shake is just a position
    auto& cam = o.AddComponent<Camera>();
    cam.orthographicSize = 5;
    // The half height is 5 and the half width 5 * 0.5 = 2.5. Viewport {1, 0} is the lower right
    // corner, so it lies at x 3 + 2.5 = 5.5 and y 1 - 5 = -4.
    Vector2 corner = cam.ViewportToWorldPoint({1, 0}, 0.5f);
    EXPECT_FLOAT_EQ(corner.x, 3 + 2.5f);
    EXPECT_FLOAT_EQ(corner.y, 1 - 5);
    Vector2 back = cam.WorldToViewportPoint({corner.x, corner.y, 0}, 0.5f);
    EXPECT_FLOAT_EQ(back.x, 1);
    EXPECT_FLOAT_EQ(back.y, 0);

    TextMesh text;
    struct Case {
        TextMesh::Anchor anchor;
        Vector2 point;
    };
    for (Case c : {Case{TextMesh::Anchor::UpperLeft, {0, 1}},
                   Case{TextMesh::Anchor::MiddleCenter, {0.5f, 0.5f}},
                   Case{TextMesh::Anchor::LowerRight, {1, 0}}}) {
        text.anchor = c.anchor;
        EXPECT_EQ(text.AnchorPoint(), c.point);
    }
}

}  // namespace
}  // namespace engine
