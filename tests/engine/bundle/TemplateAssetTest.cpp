/*
 * Loads UI templates from JSON, copies them into scenes and checks how the copies relate to the
 * kept original. Load builds one inactive tree that lives as long as its asset; Instantiate then
 * makes separate copies, whose internal references point at the copy's own objects.
 * InstantiateObject takes either a template root or an ordinary scene object. The UI component
 * types must be registered before Load, or their names in the JSON would be unknown.
 */
#include <gtest/gtest.h>

#include "engine/bundle/TemplateAsset.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"

namespace engine {
namespace {

// The button's target path starts at the template's own root and names Body, which comes later in
// the text, so it can only be resolved once Body has been built.
constexpr const char* kPanel = R"({
  "name": "ShopPanel",
  "components": [{"type": "RectTransform", "fields": {"sizeDelta": [600, 800]}}],
  "children": [
    {"name": "Close", "position": [250, 350, 0],
     "components": [
       {"type": "RectTransform", "fields": {"sizeDelta": [80, 80]}},
       {"type": "Image", "fields": {"sprite": "close_btn", "color": [1, 0, 0, 1]}},
       {"type": "Button", "fields": {"onClick": [
          {"target": "ShopPanel/Body", "message": "SetActive", "argument": "false"}]}}
     ]},
    {"name": "Body", "components": [{"type": "RectTransform"}]}
  ]
})";

TEST(TemplateAssetTest, CopiesGoIntoTheGameSceneWithReferencesRemapped) {
    RegisterUiTypes();
    auto asset = TemplateAsset::Load(kPanel, "ShopPanel");
    ASSERT_TRUE(asset.ok()) << asset.error();
    Scene scene;
    GameObject& uiRoot = scene.CreateGameObject("UIRoot");
    // The template's own tree is in no scene the game sees.
    EXPECT_EQ(scene.Find("ShopPanel"), nullptr);
    EXPECT_FALSE(asset.value()->root().activeSelf());

    GameObject* first = asset.value()->Instantiate(scene, &uiRoot);
    GameObject* second = asset.value()->Instantiate(scene, &uiRoot);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(&first->scene(), &scene);
    EXPECT_EQ(first->parent(), &uiRoot);
    // Copies are active as the file says (the kept tree is not).
    EXPECT_TRUE(first->activeInHierarchy());
    EXPECT_NE(scene.Find("UIRoot/ShopPanel/Close"), nullptr);
    EXPECT_EQ(TemplateAsset::Of(asset.value()->root()), asset.value().get());
    EXPECT_EQ(TemplateAsset::Of(*first), nullptr);
    // Through the scripts' entry: a template root, and an ordinary object.
    GameObject* third = InstantiateObject(asset.value()->root(), scene, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->activeSelf());
    GameObject* copyOfCopy = InstantiateObject(*third, scene, &uiRoot);
    ASSERT_NE(copyOfCopy, nullptr);
    EXPECT_EQ(copyOfCopy->parent(), &uiRoot);
    auto hidden = TemplateAsset::Load(R"({"name": "Tip", "active": false})", "Tip");
    ASSERT_TRUE(hidden.ok());
    EXPECT_FALSE(hidden.value()->Instantiate(scene)->activeSelf());

    // Looked up from the first copy, because the scene holds several trees named ShopPanel and a
    // scene path would not tell them apart.
    auto* button = first->transform().Find("Close")->gameObject().GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->persistentCalls().size(), 1u);
    GameObject* body = &first->transform().Find("Body")->gameObject();
    // Must be the Body of this very copy, not that of the template or of another copy.
    EXPECT_EQ(button->persistentCalls()[0].target.Get(), body);
    auto* image = first->transform().Find("Close")->gameObject().GetComponent<Image>();
    EXPECT_EQ(image->spriteName(), "close_btn");
    EXPECT_EQ(image->GetColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(first->transform().Find("Close")->localPosition(), (Vector3{250, 350, 0}));

    // A copy parented into another scene is refused.
    Scene other;
    // uiRoot belongs to scene, so a copy made for other can't be put under it and the result is
    // null.
    EXPECT_EQ(asset.value()->Instantiate(other, &uiRoot), nullptr);

    // The template root reads as gone with its asset.
    ObjectId rootId = asset.value()->root().Id();
    asset.value().reset();
    EXPECT_EQ(ObjectTable::Resolve(rootId), nullptr);
    EXPECT_NE(scene.Find("UIRoot/ShopPanel"), nullptr);  // copies stay
}

TEST(TemplateAssetTest, BadTemplatesAreLoggedErrorsNamingTheAsset) {
    RegisterUiTypes();
    struct Case {
        const char* json;
        const char* error;
    };
    // The cases go from text to content: bad syntax, a number too large for a double, then an
    // unknown type, path and enum value. The last two rely on Button and Image being registered.
    const Case cases[] = {
        {"{", "malformed JSON"},
        {R"({"name": "P", "layer": 6e111111111})", "number overflow"},
        {R"({"name": "P", "components": [{"type": "Wobbler"}]})",
         "unknown component type 'Wobbler'"},
        {R"({"name": "P", "components": [{"type": "Button", "fields": {"onClick": [{"target": "P/Nope"}]}}]})",
         "no object at path 'P/Nope'"},
        {R"({"name": "P", "components": [{"type": "Image", "fields": {"fillMethod": "Spiral"}}]})",
         "'Spiral' is not a value of enum FillMethod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Made inside the loop and before Load, so that it is in place when this case logs its
        // error.
        CapturedLog log;
        auto asset = TemplateAsset::Load(c.json, "BadPanel");
        ASSERT_FALSE(asset.ok());
        EXPECT_NE(asset.error().find("BadPanel"), std::string::npos) << asset.error();
        EXPECT_NE(asset.error().find(c.error), std::string::npos) << asset.error();
        EXPECT_TRUE(log.Contains(LogLevel::Error, "BadPanel"));
    }
}

}  // namespace
}  // namespace engine
