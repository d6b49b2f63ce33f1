// Tips: each one a copy of "TipItem" that grows, rises, fades and goes by itself after
// about 2.2 s; a tips layer without its template is an error in the calling script.

#include <gtest/gtest.h>

#include "UiWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace luagame::testing {
namespace {

// Follows tips through their whole life and then breaks their template piece by piece. Tips
// gathers the live copies under the tips root by the name "tempTip", leaving out those already
// marked for destruction, so a count does not depend on when the scene removes them. The first
// test steps through the animation with Seconds, which turns time into 60 frames a second, and
// each check relies on the frames run before it. The second calls ShowTips from Lua and matches
// the error text.
std::vector<engine::GameObject*> Tips(engine::GameObject& root) {
    std::vector<engine::GameObject*> found;
    for (engine::GameObject* child : root.children()) {
        if (child->name() == "tempTip" && !child->IsDestroying()) {
            found.push_back(child);
        }
    }
    return found;
}

TEST(TipsManagerTest, TwoTipsGrowRiseFadeAndAreGoneAfterTheirTime) {
    UiWorld w;
    // Starts with the layer hidden, so the later activeSelf check proves that ShowTips switches it
    // on.
    w.tipsRoot->SetActive(false);
    ASSERT_TRUE(w.tips->ShowTips("第一条"));
    ASSERT_TRUE(w.tips->ShowTips(""));  // an empty text still shows a bar
    EXPECT_TRUE(w.tipsRoot->activeSelf());
    auto shown = Tips(*w.tipsRoot);
    ASSERT_EQ(shown.size(), 2u);
    engine::GameObject& first = *shown[0];
    EXPECT_TRUE(first.activeSelf());
    EXPECT_EQ(first.transform().Find("Text")->gameObject().GetComponent<engine::Text>()->text(),
              "第一条");
    // A new tip has full width but no height, so it grows in y alone.
    EXPECT_EQ(first.transform().localScale(), (engine::Vector3{1, 0, 1}));
    EXPECT_EQ(first.GetComponent<engine::RectTransform>()->rect().width, 1080);

    w.Seconds(0.25);  // grown
    EXPECT_EQ(first.transform().localScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_LT(first.transform().localPosition().y, 60);  // the rise has just begun
    w.Seconds(1.0);                                      // risen
    EXPECT_NEAR(first.transform().localPosition().y, 400, 0.01);
    const float alphaBefore = first.GetComponent<engine::Image>()->GetColor().a;
    w.Seconds(0.5);  // fading
    const float alphaHalf = first.GetComponent<engine::Image>()->GetColor().a;
    EXPECT_LT(alphaHalf, alphaBefore);
    EXPECT_GT(alphaHalf, 0);
    EXPECT_EQ(Tips(*w.tipsRoot).size(), 2u);
    // The steps add up to 15 + 60 + 30 + 33 = 138 frames, or 2.3 s, just past a tip's lifetime.
    w.Seconds(0.55);
    EXPECT_TRUE(Tips(*w.tipsRoot).empty());
    EXPECT_TRUE(w.tipsRoot->activeSelf());
    // The template itself stays, inactive.
    EXPECT_FALSE(w.tipsRoot->transform().Find("TipItem")->gameObject().activeSelf());
}

// The layer hangs on all four corners of the UI root, which is sized in the canvas pass
// after the first frame's Start; sized before it, the layer came out 2060 x 3740.
TEST(TipsManagerTest, TheTipsLayerCoversTheScreenFromTheFirstFrame) {
    UiWorld w;
    w.Frames(1);
    const engine::Rect layer = w.tipsRoot->GetComponent<engine::RectTransform>()->rect();
    EXPECT_EQ(layer.width, 1080);
    EXPECT_EQ(layer.height, 1920);
    EXPECT_EQ(w.uiRoot->GetComponent<engine::RectTransform>()->rect().width, 1080);
}

TEST(TipsManagerTest, ABrokenTipsLayerIsAScriptErrorAndShowsNothing) {
    UiWorld w;
    ASSERT_TRUE(w.Run("tips = ManagerRegistry.GetManager('TipsManager'); tips:ShowTips('ok')"));
    engine::Scene& scene = w.engine.scene();
    // The inner child goes first, because destroying "TipItem" would take "Text" with it and leave
    // the first error untested. DestroyImmediate lets the next call see the change without a frame
    // in between.
    scene.DestroyImmediate(w.tipsRoot->transform().Find("TipItem")->Find("Text")->gameObject());
    EXPECT_NE(luahost::testing::LuaErrorOf(w.Lua(), "tips:ShowTips('no text')")
                  .find("'TipItem' has no child 'Text'"),
              std::string::npos);
    scene.DestroyImmediate(w.tipsRoot->transform().Find("TipItem")->gameObject());
    EXPECT_NE(luahost::testing::LuaErrorOf(w.Lua(), "tips:ShowTips('no item')")
                  .find("the tips root has no child 'TipItem'"),
              std::string::npos);
    // The one tip left is "ok", shown while the template was whole: neither failed call may leave
    // a half-made copy behind.
    EXPECT_EQ(Tips(*w.tipsRoot).size(), 1u);
    // The earlier tip still finishes and goes, though its template no longer exists.
    w.Seconds(2.5);
    EXPECT_TRUE(Tips(*w.tipsRoot).empty());
}

}  // namespace
}  // namespace luagame::testing
