/*
 * Checks how skeleton JSON becomes SkeletonData and how a Skeleton poses it. The figure file
 * covers a good load, and a table of small inline documents covers refusals, compared with the
 * exact error text. The last test changes the flip and then the skin of a single Skeleton and
 * collects the draw list after a change, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonData.h"

namespace engine {
namespace {

// A file that cannot be opened gives an empty string and no error here, so the failure only shows
// in what the loader makes of it.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(LUAGAME_SOURCE_DIR) + "/tests/engine/anim/data/" + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SkeletonDataTest, LoadsTheFigure) {
    auto loaded = LoadSkeletonData(Fixture("figure.json"), "figure.json");
    ASSERT_TRUE(loaded) << loaded.error();
    const SkeletonData& d = *loaded.value();
    ASSERT_EQ(d.bones.size(), 3u);
    // Parents are indices into bones, and a parent has to come before its child in the file, so a
    // single pass from front to back can work out world transforms.
    EXPECT_EQ(d.bones[2].parent, 1);
    EXPECT_FLOAT_EQ(d.bones[1].y, 0.5f);
    EXPECT_EQ(d.skins.front().name, "default") << "the fallback skin comes first";
    EXPECT_FLOAT_EQ(d.FindAnimation("fade")->duration, 0.4f) << "duration from the last key";
    EXPECT_FLOAT_EQ(d.FindAnimation("attack")->duration, 0.5f);
    EXPECT_EQ(d.colliderPaths, std::vector<std::string>{"AttackArea"});
    // An attachment is found by slot index and name together, so the slot's name is turned into
    // its index first.
    const Attachment* fist = d.FindSkin("default")->Find(d.FindSlot("arm"), "fist");
    ASSERT_NE(fist, nullptr);
    EXPECT_EQ(fist->kind, Attachment::Kind::Circle);
    EXPECT_FLOAT_EQ(d.slots[1].color.g, 0.5f);
}

TEST(SkeletonDataTest, BadFilesFailWholeWithThePathOfTheFault) {
    // These fragments are valid but lack the outer braces. A case joins them between "{" and "}"
    // and adds the part that is wrong, so the error can only come from that part.
    const std::string bones = R"("bones": [{"name": "root"}])";
    const std::string slot = R"("slots": [{"name": "s", "bone": "root"}])";
    struct Case {
        std::string json;
        // The whole message is compared: the source name, the path to the value and the reason.
        // Paths give list elements by index, as in bones[0].x, and members of an object by name,
        // as in skins.default.s.a.
        std::string error;
    };
    // Several cases sit just past a rule. 1e39 is a valid double but exceeds the largest float,
    // about 3.4e38. A parent that exists but comes later in the list is refused like a missing
    // one. A window from 0.3 to 0.3 is empty and refused, since the end must be greater than the
    // start. A stated duration of 0.5 may not cut off a key at 0.7; without one, the duration
    // comes from the keys.
    const std::vector<Case> cases = {
        {"{", "f: malformed JSON"},
        {"[]", "f: the file must hold one JSON object"},
        {"{}", "f: 'bones' is missing"},
        {R"({"bones": []})", "f: bones: expected a non-empty array"},
        {R"({"bones": [{"name": "root"}], "bnoes": 1})", "f: unknown key 'bnoes'"},
        {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})",
         "f: bones[0].parent: no bone 'b' before this one"},
        {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "f: bones[1]: a second bone named 'a'"},
        {R"({"bones": [{"name": "a", "x": 1e39}]})", "f: bones[0].x: the number is out of range"},
        {R"({"bones": [{"name": "a", "x": "1"}]})", "f: bones[0].x: expected a number"},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "arm"}]})",
         "f: slots[0].bone: no bone 'arm'"},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "root", "attachment": "x"}]})",
         "f: slots.s.attachment: no skin has an attachment 'x' for slot 's'"},
        {"{" + bones + "," + slot + R"(, "skins": {"default": {"s": {"a": {"type": "cone"}}}}})",
         "f: skins.default.s.a.type: unknown attachment type 'cone' (expected \"box\", "
         "\"circle\" or \"image\")"},
        {"{" + bones + "," + slot +
             R"(, "skins": {"default": {"s": {"a": {"type": "box", "width": 1}}}}})",
         "f: skins.default.s.a: 'height' is missing"},
        {"{" + bones + "," + slot +
             R"(, "skins": {"default": {"s": {"a": {"type": "circle", "radius": 1, "width": 2}}}}})",
         "f: skins.default.s.a: unknown key 'width'"},
        {"{" + bones + "," + slot +
             R"(, "skins": {"default": {"s": {"a": {"type": "box", "width": 1, "height": 1, "color": [2, 0, 0]}}}}})",
         "f: skins.default.s.a.color[0]: a channel lies in 0..1"},
        {"{" + bones +
             R"(, "animations": {"a": {"bones": {"root": {"rotate": [{"time": 0.5}, {"time": 0.2}]}}}}})",
         "f: animations.a.bones.root.rotate[1].time: keys must be in time order"},
        {"{" + bones +
             R"(, "animations": {"a": {"duration": 0.5, "bones": {"root": {"rotate": [{"time": 0.7}]}}}}})",
         "f: animations.a.duration: a key or window ends at 0.7, past the duration 0.5"},
        {"{" + bones + R"(, "animations": {"a": {"bones": {"root": {"spin": []}}}}})",
         "f: animations.a.bones.root: unknown key 'spin'"},
        {"{" + bones + R"(, "animations": {"a": {"bones": {"leg": {"rotate": [{}]}}}}})",
         "f: animations.a.bones.leg: no bone 'leg'"},
        {"{" + bones +
             R"(, "animations": {"a": {"bones": {"root": {"rotate": [{"curve": "bezier"}]}}}}})",
         "f: animations.a.bones.root.rotate[0].curve: expected \"linear\" or \"stepped\""},
        {"{" + bones + "," + slot +
             R"(, "animations": {"a": {"slots": {"s": {"attachment": [{"time": 0, "name": "x"}]}}}}})",
         "f: animations.a.slots.s.attachment[0].name: no skin has an attachment 'x' for slot 's'"},
        {"{" + bones +
             R"(, "animations": {"a": {"colliders": [{"collider": "Hit", "start": 0.3, "end": 0.3}]}}})",
         "f: animations.a.colliders[0].end: the window ends after it starts"},
        {"{" + bones +
             R"(, "animations": {"a": {"colliders": [{"collider": "/Hit", "end": 0.3}]}}})",
         "f: animations.a.colliders[0]: a collider is a path of child names, \"Arm/AttackArea\""},
        {"{" + bones + R"(, "animations": {"a": {"duration": -1}}})",
         "f: animations.a.duration: a duration is 0 or more"},
    };
    for (const Case& c : cases) {
        // The second argument is the name put in front of a message, hence the "f: " throughout
        // the table.
        auto loaded = LoadSkeletonData(c.json, "f");
        // Stops at the first document that loads by mistake, since there would be no error to
        // compare.
        ASSERT_FALSE(loaded) << c.json;
        EXPECT_EQ(loaded.error(), c.error) << c.json;
    }
}

TEST(SkeletonTest, PoseFlipSkinsAndDrawList) {
    auto data = LoadSkeletonData(Fixture("figure.json"), "figure").value();
    Skeleton s(data);
    std::vector<PosedAttachment> draw;
    s.CollectDrawList(draw);
    ASSERT_EQ(draw.size(), 2u);
    // The torso comes before the fist in the list; the checks below rely on these two positions.
    EXPECT_EQ(draw[0].attachment->name, "torso");
    // The fist: arm bone at (0.3, 0.5), the attachment 0.1 further along x.
    Vector2 fist = draw[1].transform.Apply({0, 0});
    EXPECT_FLOAT_EQ(fist.x, 0.4f);
    EXPECT_FLOAT_EQ(fist.y, 0.5f);
    EXPECT_FLOAT_EQ(draw[1].color.g, 0.5f) << "slot colour times attachment colour";

    s.scaleX = -1;
    // scaleX is a plain field, so the world transforms have to be worked out again before the draw
    // list can show the flip.
    s.UpdateWorldTransform();
    s.CollectDrawList(draw);
    EXPECT_FLOAT_EQ(draw[1].transform.Apply({0, 0}).x, -0.4f) << "the flip mirrors the figure";
    // The mirroring stays visible as a negative scale, so it differs from a half turn, which would
    // also move the fist to the other side.
    EXPECT_LT(draw[1].transform.Scale().x, 0);

    // A skin replaces what it has and falls back to "default" for the rest.
    ASSERT_TRUE(s.SetSkin("Green"));
    // No UpdateWorldTransform is needed after SetSkin: a skin changes what a slot shows, while the
    // bones stay where they are.
    s.CollectDrawList(draw);
    EXPECT_EQ(draw[0].attachment->kind, Attachment::Kind::Image);
    EXPECT_EQ(draw[0].attachment->image, "green_torso");
    EXPECT_EQ(draw[1].attachment->name, "fist");
    // An unknown skin is refused with false and the current one stays in use.
    EXPECT_FALSE(s.SetSkin("Blue"));
    EXPECT_EQ(s.skinName(), "Green");
    ASSERT_TRUE(s.SetSkin(""));
    s.CollectDrawList(draw);
    EXPECT_EQ(draw[0].attachment->kind, Attachment::Kind::Box);
}

}  // namespace
}  // namespace engine
