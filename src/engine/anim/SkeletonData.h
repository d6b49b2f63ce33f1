#pragma once
// Skeleton data: the shared, read-only description of a figure (bones, slots, skins of
// attachments, animations). Loaded once from JSON (docs/skeleton-format.md) and shared by
// every skeleton made from it. Indices into `bones` and `slots` are what timelines and
// slots refer to; a parent always comes before its children.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Outcome.h"

namespace engine {

struct BoneData {
    std::string name;
    int parent = -1;  // index into SkeletonData::bones; -1 for a root
    // Setup pose, relative to the parent: units, degrees, factors.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float length = 0;  // drawn by debug views only
};

// What a slot shows: a shape or an image, placed in its bone's space.
struct Attachment {
    enum class Kind { Box, Circle, Image };
    std::string name;
    Kind kind = Kind::Box;
    std::string image;                 // Image: the sprite's asset name
    float width = 0, height = 0;       // Box and Image, units
    float radius = 0;                  // Circle, units
    float x = 0, y = 0, rotation = 0;  // centre and turn in the bone's space
    Color color;                       // multiplied with the slot's colour
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  // shown in the setup pose; empty shows nothing
    Color color;
};

// Attachments by slot and name. A skeleton looks a name up in its current skin, then in
// the skin named "default".
struct Skin {
    struct Entry {
        int slot;
        Attachment attachment;
    };
    std::string name;
    std::vector<Entry> attachments;  // by slot, then name

    const Attachment* Find(int slot, std::string_view name) const;
    static bool Before(const Entry& a, const Entry& b);
};

enum class Curve {
    Linear,   // straight towards the next key
    Stepped,  // holds until the next key
};

// A key of a bone or colour timeline: up to four values at a time in seconds.
struct Keyframe {
    float time = 0;
    float values[4] = {0, 0, 0, 0};
    Curve curve = Curve::Linear;
};

struct BoneTimeline {
    enum class Property {
        Rotate,     // degrees added to the setup rotation (values[0])
        Translate,  // units added to the setup position (values[0], values[1])
        Scale,      // factors multiplying the setup scale (values[0], values[1])
    };
    int bone = 0;
    Property property = Property::Rotate;
    std::vector<Keyframe> keys;  // at least one, in time order
};

// The slot's colour (r, g, b, a in values), replacing the setup colour.
struct SlotColorTimeline {
    int slot = 0;
    std::vector<Keyframe> keys;
};

// The slot's attachment from each key's time on; an empty name hides the slot.
struct SlotAttachmentTimeline {
    struct Key {
        float time = 0;
        std::string name;
    };
    int slot = 0;
    std::vector<Key> keys;
};

// The colliders on the object at `collider` (a path of child names below the skeleton's
// object) are enabled while the animation's time is in [start, end), and disabled
// otherwise.
struct ColliderWindow {
    std::string collider;
    float start = 0, end = 0;
    int colliderIndex = 0;  // into SkeletonData::colliderPaths
};

struct Animation {
    std::string name;
    float duration = 0;  // seconds; one pass of a looping animation
    std::vector<BoneTimeline> bones;
    std::vector<SlotColorTimeline> colors;
    std::vector<SlotAttachmentTimeline> attachments;
    std::vector<ColliderWindow> colliders;
};

struct SkeletonData {
    std::string name;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;  // in draw order, back to front
    std::vector<Skin> skins;      // "default" first when present
    std::vector<Animation> animations;
    // Every collider path named by a window of any animation, sorted, once each.
    std::vector<std::string> colliderPaths;

    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    const Skin* FindSkin(std::string_view name) const;
    const Animation* FindAnimation(std::string_view name) const;
};

// Parses skeleton JSON. `name` labels the data and the error messages: "hero.json:
// animations.attack1.bones.arm.rotate[2]: key time 0.7 is past the duration 0.5". Every
// fault in the file fails the whole load.
Outcome<std::shared_ptr<const SkeletonData>> LoadSkeletonData(std::string_view json,
                                                              std::string_view name);

}  // namespace engine
