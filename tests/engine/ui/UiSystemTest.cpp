/*
 * Checks the pass that turns a scene's canvases into a flat draw list, and the hit test that
 * answers from that list. For the pass, each listed change is made to a fresh tree that has
 * already been refreshed; the result must equal a full walk of the same tree, and the draw version
 * must rise with the change and then rest. A second test counts sprite lookups across passes. The
 * last one compares Raycast with a plain front-to-back search of the same list, for points around
 * each element's edges and on a grid over the screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"

namespace engine::testing {
namespace {

// What a renderer and the hit test read of one draw item.
struct Drawn {
    // The id tells a new image from the destroyed one it replaces, even where every other field is
    // equal.
    ObjectId graphic;
    Affine2 toCanvas;
    Rect rect;
    Color color;
    float scaleFactor;
    bool raycastTarget, interactable, filtered;
    int sortKey;
    // Floats are compared exactly, so a pass that updates only a part must arrive at the very same
    // numbers as a full walk.
    friend bool operator==(const Drawn&, const Drawn&) = default;
};

// Values are copied because a later refresh may rewrite the list. Sprites, texts and fill amounts
// are not among them, so a change to one of those leaves two snapshots equal.
std::vector<Drawn> Snapshot(const UiSystem& ui) {
    std::vector<Drawn> out;
    for (const UiDrawItem& i : ui.drawList()) {
        out.push_back({i.graphicId, i.toCanvas, i.rect, i.color, i.scaleFactor, i.raycastTarget,
                       i.interactable, i.filtered, i.sortKey});
    }
    return out;
}

// A canvas with a panel of rows; each row holds an icon, the first an inactive badge,
// the second a label. A second panel is laid out by a layout group.
struct Tree {
    Tree() {
        RegisterUiTypes();
        canvas = &scene().CreateGameObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        panel = &Box(*canvas, "Panel", 0, 0, 800, 1200);
        for (int i = 0; i < 3; ++i) {
            GameObject& row = Box(*panel, "Row" + std::to_string(i), 0,
                                  300.0f - 200.0f * static_cast<float>(i), 600, 150);
            rows.push_back(&row);
            icons.push_back(&Box(row, "Icon", -200, 0, 80, 80));
        }
        badge = &Box(*rows[0], "Badge", 250, 50, 30, 30);
        badge->SetActive(false);
        // The first row's icon stretches across its row.
        auto* stretched = icons[0]->GetComponent<RectTransform>();
        // With the anchors on the row's opposite corners the size follows the row: -20 leaves 580
        // x 130 in a row of 600 x 150. An icon of fixed size would give the parent-resize case
        // nothing to pass down.
        stretched->anchorMin = {0, 0};
        stretched->anchorMax = {1, 1};
        stretched->sizeDelta = {-20, -20};
        icons[0]->transform().SetLocalPosition({0, 0, 0});
        list = &Box(*canvas, "List", 0, -700, 900, 200);
        list->AddComponent<LayoutGroup>().spacing = 10;
        list->AddComponent<CanvasGroup>();
        rows[2]->AddComponent<Canvas>();  // nested, sorted with its tree for now
        for (int i = 0; i < 3; ++i) {
            // All items are created at (0, 0) and the layout group spreads them out, so the size
            // of one affects where the others go.
            items.push_back(&Box(*list, "Item" + std::to_string(i), 0, 0, 100, 100));
        }
        label = &scene().CreateGameObject("Label", rows[1]);
        label->AddComponent<RectTransform>();
        label->AddComponent<Text>().SetText("one");
    }
    // This body runs before the members are destroyed, so the components go while the engine and
    // the UI system still exist. The roots are read afresh each turn because every destruction
    // changes them.
    ~Tree() {
        while (!scene().roots().empty()) {
            scene().DestroyImmediate(*scene().roots().back());
        }
    }

    Scene& scene() { return engine.scene(); }
    GameObject& Box(GameObject& parent, const std::string& name, float x, float y, float w,
                    float h) {
        GameObject& go = scene().CreateGameObject(name, &parent);
        go.AddComponent<RectTransform>().sizeDelta = {w, h};
        go.transform().SetLocalPosition({x, y, 0});
        go.AddComponent<Image>();
        return go;
    }

    // What a walk from scratch makes of the scene as it is now (a canvas switched off and
    // on is always walked again in full).
    std::vector<Drawn> FromScratch() {
        // This switches the canvas and refreshes, so a snapshot of the ordinary pass has to be
        // taken before the call.
        auto* c = canvas->GetComponent<Canvas>();
        c->SetEnabled(false);
        c->SetEnabled(true);
        ui.Refresh();
        return Snapshot(ui);
    }

    // The UI system is built from the engine and must be declared after it; destruction then runs
    // in the opposite order.
    Engine engine;
    UiSystem ui{engine};
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    GameObject* list = nullptr;
    GameObject* badge = nullptr;
    GameObject* label = nullptr;
    std::vector<GameObject*> rows, icons, items;
};

TEST(CanvasPassTest, EveryChangeAPassReadsReachesTheDrawList) {
    struct Change {
        const char* name;
        std::function<void(Tree&)> apply;
        bool drawn = true;  // false: only the drawn version moves (a mesh's input)
    };
    const Change changes[] = {
        {"a deep element moved",
         [](Tree& t) {
             t.icons[2]->transform().SetLocalPosition({-190, 5, 0});
         }},
        {"a parent moved, its subtree with it",
         [](Tree& t) {
             t.panel->transform().SetLocalPosition({30, 0, 0});
         }},
        {"rotated", [](Tree& t) { t.rows[1]->transform().SetLocalRotation(15); }},
        {"scaled",
         [](Tree& t) {
             t.rows[2]->transform().SetLocalScale({2, 2, 1});
         }},
        {"a parent resized, a stretched child follows",
         [](Tree& t) {
             // A plain assignment, with no call after it to announce the change. The row shrinks
             // from 600 to 500 and its stretched icon from 580 to 480, though nothing wrote to the
             // icon.
             t.rows[0]->GetComponent<RectTransform>()->sizeDelta = {500, 150};
         }},
        {"anchors",
         [](Tree& t) {
             t.icons[1]->GetComponent<RectTransform>()->anchorMax = {1, 0.5f};
         }},
        {"pivot",
         [](Tree& t) {
             t.icons[1]->GetComponent<RectTransform>()->pivot = {0, 0};
         }},
        {"a subtree deactivated", [](Tree& t) { t.rows[1]->SetActive(false); }},
        {"an inactive child activated", [](Tree& t) { t.badge->SetActive(true); }},
        {"an image disabled",
         [](Tree& t) { t.icons[0]->GetComponent<Image>()->SetEnabled(false); }},
        {"raycastTarget cleared",
         [](Tree& t) { t.icons[2]->GetComponent<Image>()->raycastTarget = false; }},
        {"a colour",
         [](Tree& t) {
             t.icons[1]->GetComponent<Image>()->SetColor({1, 0, 0, 1});
         }},
        {"a canvas group added",
         [](Tree& t) {
             auto& g = t.panel->AddComponent<CanvasGroup>();
             g.alpha = 0.5f;
             g.blocksRaycasts = false;
         }},
        {"siblings reordered",
         [](Tree& t) { t.rows[0]->transform().SetParent(&t.panel->transform()); }},
        {"reparented",
         [](Tree& t) { t.icons[2]->transform().SetParent(&t.rows[0]->transform(), false); }},
        {"destroyed and another made in its place",
         [](Tree& t) {
             // The new icon has the old one's place and size, so comparing geometry alone could
             // miss the swap. From here on icons[1] points to a destroyed object, and no later
             // step of the case may use it.
             t.scene().DestroyImmediate(*t.icons[1]);
             t.Box(*t.rows[1], "Icon", -200, 0, 80, 80);
         }},
        {"an image replaced by a new one",
         [](Tree& t) {
             // Same object, same place, same default colour: only the image's id differs.
             t.scene().DestroyImmediate(*t.icons[2]->GetComponent<Image>());
             t.icons[2]->AddComponent<Image>();
         }},
        {"a laid-out item grows, its neighbours move",
         [](Tree& t) {
             // Item 0 grows from 100 to 300 wide. Items 1 and 2 are not written to and move only
             // if the layout runs again.
             t.items[0]->GetComponent<RectTransform>()->sizeDelta = {300, 100};
         }},
        {"a layout's spacing", [](Tree& t) { t.list->GetComponent<LayoutGroup>()->spacing = 40; }},
        {"a laid-out item deactivated", [](Tree& t) { t.items[1]->SetActive(false); }},
        {"the screen resized", [](Tree& t) { t.ui.SetScreenSize(540, 960); }},
        {"the reference resolution",
         [](Tree& t) {
             // Both 1080 / 720 and 1920 / 1280 are 1.5, so the scale factor rises from 1 to 1.5
             // whichever axis decides it.
             t.canvas->GetComponent<Canvas>()->referenceResolution = {720, 1280};
         }},
        {"a nested canvas sorting itself",
         [](Tree& t) {
             auto* nested = t.rows[2]->GetComponent<Canvas>();
             nested->overrideSorting = true;
             nested->sortingOrder = 5;
         }},
        {"a group's alpha", [](Tree& t) { t.list->GetComponent<CanvasGroup>()->alpha = 0.25f; }},
        {"a group lets the pointer through",
         [](Tree& t) { t.list->GetComponent<CanvasGroup>()->blocksRaycasts = false; }},
        {"a sprite set",
         [](Tree& t) {
             // A snapshot has no sprite in it, so only the draw version can show this change.
             auto sprite = std::make_shared<Sprite>();
             sprite->name = "dot";
             t.icons[1]->GetComponent<Image>()->SetSprite(sprite);
         },
         false},
        {"an image filled in part",
         [](Tree& t) {
             auto* image = t.icons[2]->GetComponent<Image>();
             image->filled = true;
             image->SetFillAmount(0.5f);
         },
         false},
        {"a text changed", [](Tree& t) { t.label->GetComponent<Text>()->SetText("two"); }, false},
        {"a font size", [](Tree& t) { t.label->GetComponent<Text>()->fontSize = 48; }, false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // A fresh tree for each case, so that no change can hide or cause another.
        Tree t;
        t.ui.Refresh();
        const std::vector<Drawn> before = Snapshot(t.ui);
        // A pass with nothing changed must leave the list as it was; the version read after it is
        // the mark the change has to exceed.
        t.ui.Refresh();
        const uint64_t idle = t.ui.drawVersion();
        ASSERT_EQ(Snapshot(t.ui), before);
        change.apply(t);
        t.ui.Refresh();
        const std::vector<Drawn> after = Snapshot(t.ui);
        // Checked before FromScratch, whose switching of the canvas could raise the version by
        // itself.
        EXPECT_GT(t.ui.drawVersion(), idle);
        const std::vector<Drawn> scratch = t.FromScratch();
        EXPECT_EQ(after, scratch);
        // The case must be one the pass could miss: the drawn list itself moved.
        EXPECT_EQ(change.drawn, !(scratch == before));
        // Once caught up, the next pass is idle again.
        const uint64_t settled = t.ui.drawVersion();
        t.ui.Refresh();
        EXPECT_EQ(t.ui.drawVersion(), settled);
        EXPECT_EQ(Snapshot(t.ui), scratch);
    }
}

// Sprite names are looked up once per name and per generation, not in every pass, and
// what a later lookup finds reaches the mesh.
TEST(CanvasPassTest, SpriteNamesAreLookedUpOnceAndFoundAfterInvalidation) {
    Tree t;
    std::map<std::string, SpritePtr> known;
    int lookups = 0;
    // An unknown name gives null and still counts as a lookup.
    t.ui.SetSpriteResolver([&](const std::string& name) {
        ++lookups;
        auto it = known.find(name);
        return it == known.end() ? nullptr : it->second;
    });
    auto* image = t.icons[1]->GetComponent<Image>();
    image->SetSpriteName("star");
    for (int i = 0; i < 3; ++i) {
        t.ui.Refresh();
    }
    // Three passes but one lookup: a failure is remembered too, so a missing sprite is not asked
    // for in every pass.
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(image->sprite(), nullptr);

    auto star = std::make_shared<Sprite>();
    star->name = "star";
    star->width = star->height = 10;
    // The name could now be found, but no pass asks again until InvalidateSprites is called.
    known["star"] = star;
    t.ui.Refresh();
    EXPECT_EQ(image->sprite(), nullptr) << "a failed name waits for new sprites";
    const uint64_t before = t.ui.drawVersion();
    t.ui.InvalidateSprites();
    t.ui.Refresh();
    EXPECT_EQ(image->sprite(), star);
    EXPECT_GT(t.ui.drawVersion(), before) << "the mesh follows the new sprite";
    EXPECT_EQ(lookups, 2);

    image->SetOverrideSpriteName("moon");  // unknown: the colour is drawn over nothing
    t.ui.Refresh();
    t.ui.Refresh();
    EXPECT_EQ(lookups, 3);
    // An override that is not found does not fall back to the star. The miss is remembered as
    // well: two passes raise the count only from 2 to 3.
    EXPECT_EQ(image->activeSprite(), nullptr);
    image->SetOverrideSpriteName("");
    t.ui.Refresh();
    // The star found earlier is still held, so it is back without a fourth lookup.
    EXPECT_EQ(image->activeSprite(), star.get());
    EXPECT_EQ(lookups, 3);
}

// The hit test only looks closely at elements whose screen box holds the point: the
// boxes must never leave out a point the element itself contains, rotated, scaled or on
// its very edge, on a screen that scales the canvas.
class HitBoxTest : public UiFixture {};

TEST_F(HitBoxTest, TheFrontHitIsTheSameAsTheExactTestOfEveryElement) {
    // 1000 / 1080 and 1777 / 1920 are both about 0.926, so positions in pixels are seldom round
    // numbers and rounding at the edges is put to the test.
    ui.SetScreenSize(1000, 1777);
    GameObject& canvas = MakeCanvas();
    GameObject& diamond = Box(canvas, "Diamond", -200, 300, 200, 200);
    diamond.transform().SetLocalRotation(45);
    // Turned by 45 - 17.5 = 27.5 degrees in all and scaled unevenly, so its screen box is much
    // larger than the element.
    GameObject& tilted = Box(diamond, "Tilted", 90, 0, 120, 40);
    tilted.transform().SetLocalRotation(-17.5f);
    tilted.transform().SetLocalScale({1.5f, 0.5f, 1});
    Box(canvas, "Under", 0, 0, 700, 700);
    // 0.7 high and scaled by 3, this is about 2 pixels on screen, thinner than the grid's step, so
    // the points made from its own edges matter most.
    GameObject& thin = Box(canvas, "Thin", 123.4f, -56.7f, 333.3f, 0.7f);
    thin.transform().SetLocalScale({-1, 3, 1});  // mirrored
    Box(canvas, "Far", 480, -900, 77.7f, 91.1f);
    GameObject& flat = Box(canvas, "Flat", 0, 500, 50, 50);
    // A scale of 0 leaves no inverse transform, which is why the exact search checks `invertible`
    // before it uses fromCanvas.
    flat.transform().SetLocalScale({0, 1, 1});  // nothing can hit it
    ui.Refresh();

    auto exact = [&](Vector2 p) -> const Graphic* {
        const auto& items = ui.drawList();
        // The list is in drawing order, so the last item that holds the point is the front one.
        // Comparing before the decrement lets the unsigned index end at 0 and copes with an empty
        // list.
        for (size_t i = items.size(); i-- > 0;) {
            const UiDrawItem& item = items[i];
            const Vector2 design{p.x / item.scaleFactor, p.y / item.scaleFactor};
            if (item.raycastTarget && item.invertible &&
                item.rect.Contains(item.fromCanvas.Apply(design))) {
                return item.graphic;
            }
        }
        return nullptr;
    };
    // Every element's corners and edge midpoints, a hair inside and outside, and a grid.
    std::vector<Vector2> points;
    for (const UiDrawItem& item : ui.drawList()) {
        const Rect& r = item.rect;
        for (float fx : {0.0f, 0.5f, 1.0f}) {
            for (float fy : {0.0f, 0.5f, 1.0f}) {
                const Vector2 local{r.x + r.width * fx, r.y + r.height * fy};
                const Vector2 design = item.toCanvas.Apply(local);
                const Vector2 p{design.x * item.scaleFactor, design.y * item.scaleFactor};
                // Nine positions with nine offsets each make 81 points per element. 0.001 pixel is
                // still well above the step of a float here, about 0.0001 near 1777, so the
                // shifted points really differ.
                for (float dx : {-1e-3f, 0.0f, 1e-3f}) {
                    for (float dy : {-1e-3f, 0.0f, 1e-3f}) {
                        points.push_back({p.x + dx, p.y + dy});
                    }
                }
            }
        }
    }
    // 137 by 244 steps, some 33,000 points.
    for (float x = 0; x <= 1000; x += 7.3f) {
        for (float y = 0; y <= 1777; y += 7.3f) {
            points.push_back({x, y});
        }
    }
    int hits = 0;
    std::vector<RaycastResult> all;
    for (Vector2 p : points) {
        const Graphic* want = exact(p);
        const RaycastResult got = ui.Raycast(p);
        ASSERT_EQ(got.graphic.Get(), want) << p.x << ", " << p.y;
        ui.RaycastAll(p, all);
        // The vector is reused, so a miss must leave it empty rather than holding the previous
        // point's results.
        ASSERT_EQ(all.empty(), want == nullptr);
        hits += want != nullptr;
    }
    // Two searches that found nothing would agree as well. Under alone is about 648 pixels square,
    // some 7,800 grid points, so 1000 is well within reach.
    EXPECT_GT(hits, 1000);
    // Plainly: the diamond's tip is in it, the corner of its box is not.
    const UiDrawItem& item = ui.drawList()[0];
    ASSERT_EQ(item.graphic, diamond.GetComponent<Image>());
    const float scale = item.scaleFactor;
    // The rect is centred on the element's origin, so the translation of its transform is its
    // centre.
    const Vector2 centre{item.toCanvas.tx * scale, item.toCanvas.ty * scale};
    // Half the diagonal of a 200 x 200 square: 141.4 design units, or about 131 pixels. It is the
    // distance from centre to tip and also half the side of the screen box.
    const float half = 100 * std::sqrt(2.0f) * scale;
    EXPECT_EQ(ui.Raycast({centre.x, centre.y + half - 0.5f}).gameObject.Get(), &diamond);
    // Two pixels inside the corner of the box, yet far beyond the diamond's slanted side. Under
    // ends at y = 350 and this point lies near 439, so nothing else takes the hit.
    EXPECT_EQ(ui.Raycast({centre.x + half - 2, centre.y + half - 2}).gameObject.Get(), nullptr);
}

}  // namespace
}  // namespace engine::testing
