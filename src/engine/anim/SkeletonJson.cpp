// Skeleton data from JSON: every key checked, every name resolved, every fault a message
// with the file and the path of the value (docs/skeleton-format.md).

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/SkeletonData.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Thrown inside the loader only; LoadSkeletonData turns it into the failed outcome.
struct Fault {
    std::string message;
};

// Builds one SkeletonData from one parsed document and is used once. The readers append to data_
// and look names up in it, so their order is fixed: bones before slots, slots before skins, skins
// before animations. A Fault anywhere abandons the half-built data along with the loader.
class Loader {
public:
    explicit Loader(std::string_view name) : data_(std::make_shared<SkeletonData>()) {
        data_->name = std::string(name);
    }

    // Slots and animations store indices instead of names, so whatever they refer to must already
    // be in data_ when they are read. Only "bones" is required; the other three sections may be
    // absent and then leave their lists empty.
    std::shared_ptr<SkeletonData> Load(const json& doc) {
        Expect(doc.is_object(), "", "the file must hold one JSON object");
        Keys(doc, "", {"bones", "slots", "skins", "animations"});
        Bones(Member(doc, "bones", ""));
        // operator[] on a const json must not be asked for an absent key, as it cannot insert one.
        // That is why contains() comes first here and at the other optional keys.
        if (doc.contains("slots")) {
            Slots(doc["slots"]);
        }
        if (doc.contains("skins")) {
            Skins(doc["skins"]);
        }
        // A slot's starting attachment can be checked only now, because Slots runs before any skin
        // exists. In a file without skins, a slot that names an attachment therefore fails here.
        for (const SlotData& slot : data_->slots) {
            if (!slot.attachment.empty()) {
                // Slot names are unique, so the search by name gives back this slot's own index.
                CheckAttachment(FindSlotIndex(slot.name), slot.attachment,
                                "slots." + slot.name + ".attachment");
            }
        }
        if (doc.contains("animations")) {
            Animations(doc["animations"]);
        }
        // Windows appended one path per window, repeats included. Sorting and removing repeats
        // gives each path one index shared by all animations: windows on "B", "A/C", "B" leave the
        // list "A/C", "B" and get the indices 1, 0, 1.
        auto& paths = data_->colliderPaths;
        std::sort(paths.begin(), paths.end());
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
        for (Animation& anim : data_->animations) {
            for (ColliderWindow& w : anim.colliders) {
                // The indices are set after the last animation is read, since a later path could
                // still shift the sorted positions. lower_bound lands on an exact match because
                // every window put its own path in the list.
                w.colliderIndex = static_cast<int>(
                    std::lower_bound(paths.begin(), paths.end(), w.collider) - paths.begin());
            }
        }
        return data_;
    }

private:
    // Gives messages such as "hero: bones[2].parent: no bone 'arm' before this one". An empty path
    // stands for the document itself and leaves out the middle part. Being noreturn, it lets
    // callers go on without a return value of their own.
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw Fault{data_->name + ": " + (path.empty() ? "" : path + ": ") + what};
    }
    // The arguments are evaluated even when ok is true, so a message expression must be valid on
    // the good path as well.
    void Expect(bool ok, const std::string& path, const std::string& what) const {
        if (!ok) {
            Fail(path, what);
        }
    }
    // Callers check is_object() first: items() on an array would hand out its positions as keys.
    // Refusing unknown keys turns a misspelt optional key into an error instead of a silently used
    // default.
    void Keys(const json& object, const std::string& path,
              std::initializer_list<std::string_view> known) const {
        for (const auto& [key, value] : object.items()) {
            if (std::find(known.begin(), known.end(), key) == known.end()) {
                Fail(path, "unknown key '" + key + "'");
            }
        }
    }
    // The reference points into the parsed document, so it is good only while that document lives.
    const json& Member(const json& object, const char* key, const std::string& path) const {
        Expect(object.contains(key), path, std::string("'") + key + "' is missing");
        return object[key];
    }
    static std::string Join(const std::string& path, const std::string& key) {
        return path.empty() ? key : path + "." + key;
    }
    static std::string Index(const std::string& path, size_t i) {
        return path + "[" + std::to_string(i) + "]";
    }

    // The fallback is for an absent key alone. A key that is present with null, or any other value
    // that is no number, fails in FloatOf.
    float Number(const json& object, const char* key, const std::string& path,
                 float fallback) const {
        if (!object.contains(key)) {
            return fallback;
        }
        const json& v = object[key];
        std::string where = Join(path, key);
        return FloatOf(v, where);
    }
    // A JSON number as a float; one beyond the float range is refused, not turned to inf.
    float FloatOf(const json& v, const std::string& path) const {
        Expect(v.is_number(), path, "expected a number");
        double d = v.get<double>();
        // The test is made on the double, before narrowing. The limit lies a little under the
        // largest float, about 3.4e38, so 3.2e38 is refused too although it would fit.
        Expect(std::isfinite(d) && std::fabs(d) <= 3.0e38, path, "the number is out of range");
        return static_cast<float>(d);
    }
    // For sizes that have no sensible default. The test runs on the narrowed float, so a value
    // such as 1e-50, which becomes 0 as a float, is refused like a plain 0.
    float Positive(const json& object, const char* key, const std::string& path) const {
        Expect(object.contains(key), path, std::string("'") + key + "' is missing");
        float f = Number(object, key, path, 0);
        Expect(f > 0, Join(path, key), "must be greater than 0");
        return f;
    }
    std::string Name(const json& object, const char* key, const std::string& path) const {
        const json& v = Member(object, key, path);
        // is_string() has to come first: get<std::string>() on another type throws the JSON
        // library's own exception, which LoadSkeletonData does not catch.
        Expect(v.is_string() && !v.get<std::string>().empty(), Join(path, key),
               "expected a non-empty name");
        return v.get<std::string>();
    }
    Color ColorOf(const json& v, const std::string& path) const {
        Expect(v.is_array() && (v.size() == 3 || v.size() == 4), path,
               "expected a colour [r, g, b] or [r, g, b, a]");
        // Alpha starts at 1 and is overwritten only by a fourth element: [0.5, 0, 0] gives 0.5, 0,
        // 0, 1. The size check above keeps i inside the array.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            c[i] = FloatOf(v[i], Index(path, i));
            Expect(c[i] >= 0 && c[i] <= 1, Index(path, i), "a channel lies in 0..1");
        }
        return {c[0], c[1], c[2], c[3]};
    }

    int FindSlotIndex(const std::string& name) const { return data_->FindSlot(name); }

    // A bone's position in the array becomes its index. A parent must stand earlier, so its index
    // is smaller than the child's, cycles cannot occur, and one pass in index order meets every
    // parent before its children.
    void Bones(const json& bones) {
        Expect(bones.is_array() && !bones.empty(), "bones", "expected a non-empty array");
        for (size_t i = 0; i < bones.size(); ++i) {
            const json& b = bones[i];
            std::string path = Index("bones", i);
            Expect(b.is_object(), path, "expected an object");
            Keys(b, path, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY", "length"});
            BoneData bone;
            bone.name = Name(b, "name", path);
            Expect(data_->FindBone(bone.name) < 0, path, "a second bone named '" + bone.name + "'");
            // An explicit null means the same as no "parent" key: bone.parent keeps its initial
            // value.
            if (b.contains("parent") && !b["parent"].is_null()) {
                std::string parent = Name(b, "parent", path);
                // The bone being read is not in data_ yet, so naming itself as parent fails just
                // like naming a later bone.
                bone.parent = data_->FindBone(parent);
                Expect(bone.parent >= 0, Join(path, "parent"),
                       "no bone '" + parent + "' before this one");
            }
            bone.x = Number(b, "x", path, 0);
            bone.y = Number(b, "y", path, 0);
            bone.rotation = Number(b, "rotation", path, 0);
            // Scales default to 1 and the other numbers to 0, so a bone with just a name adds no
            // offset, turn or stretch. Zero and negative scales are accepted.
            bone.scaleX = Number(b, "scaleX", path, 1);
            bone.scaleY = Number(b, "scaleY", path, 1);
            bone.length = Number(b, "length", path, 0);
            data_->bones.push_back(std::move(bone));
        }
    }

    // Array order fixes the slot indices that skins and timelines store. Slots may share a bone,
    // but not a name.
    void Slots(const json& slots) {
        Expect(slots.is_array(), "slots", "expected an array");
        for (size_t i = 0; i < slots.size(); ++i) {
            const json& s = slots[i];
            std::string path = Index("slots", i);
            Expect(s.is_object(), path, "expected an object");
            Keys(s, path, {"name", "bone", "attachment", "color"});
            SlotData slot;
            slot.name = Name(s, "name", path);
            Expect(data_->FindSlot(slot.name) < 0, path, "a second slot named '" + slot.name + "'");
            std::string bone = Name(s, "bone", path);
            slot.bone = data_->FindBone(bone);
            Expect(slot.bone >= 0, Join(path, "bone"), "no bone '" + bone + "'");
            // Absent and null both leave the name empty, which Load takes as nothing to check. An
            // empty string in the file is an error, because Name refuses it.
            if (s.contains("attachment") && !s["attachment"].is_null()) {
                slot.attachment = Name(s, "attachment", path);
            }
            if (s.contains("color")) {
                slot.color = ColorOf(s["color"], Join(path, "color"));
            }
            data_->slots.push_back(std::move(slot));
        }
    }

    // "type" is read before the other keys are checked, because each kind has its own set of them:
    // "radius" on a box is an unknown key, not a value to ignore. A new kind needs its own Keys
    // call and its own entry in the error text.
    Attachment AttachmentOf(const json& a, const std::string& name, const std::string& path) {
        Expect(a.is_object(), path, "expected an object");
        Attachment att;
        att.name = name;
        const json& type = Member(a, "type", path);
        Expect(type.is_string(), Join(path, "type"), "expected \"box\", \"circle\" or \"image\"");
        std::string kind = type.get<std::string>();
        if (kind == "box") {
            Keys(a, path, {"type", "width", "height", "x", "y", "rotation", "color"});
            att.kind = Attachment::Kind::Box;
            att.width = Positive(a, "width", path);
            att.height = Positive(a, "height", path);
        } else if (kind == "circle") {
            Keys(a, path, {"type", "radius", "x", "y", "rotation", "color"});
            att.kind = Attachment::Kind::Circle;
            att.radius = Positive(a, "radius", path);
        } else if (kind == "image") {
            Keys(a, path, {"type", "image", "width", "height", "x", "y", "rotation", "color"});
            att.kind = Attachment::Kind::Image;
            att.image = Name(a, "image", path);
            att.width = Positive(a, "width", path);
            att.height = Positive(a, "height", path);
        } else {
            Fail(Join(path, "type"), "unknown attachment type '" + kind +
                                         "' (expected \"box\", \"circle\" or \"image\")");
        }
        // Placement and colour are common to all kinds and are read once here. An unknown type
        // never gets this far, since Fail throws.
        att.x = Number(a, "x", path, 0);
        att.y = Number(a, "y", path, 0);
        att.rotation = Number(a, "rotation", path, 0);
        if (a.contains("color")) {
            att.color = ColorOf(a["color"], Join(path, "color"));
        }
        return att;
    }

    // The file nests skin, slot and attachment; each Skin holds one flat list of slot index and
    // attachment instead. The same attachment name may appear under several slots or skins.
    void Skins(const json& skins) {
        Expect(skins.is_object(), "skins", "expected an object of skins by name");
        for (const auto& [skinName, slots] : skins.items()) {
            std::string path = Join("skins", skinName);
            Expect(!skinName.empty(), "skins", "a skin needs a name");
            Expect(slots.is_object(), path, "expected an object of slots by name");
            Skin skin;
            skin.name = skinName;
            for (const auto& [slotName, attachments] : slots.items()) {
                std::string slotPath = Join(path, slotName);
                int slot = data_->FindSlot(slotName);
                Expect(slot >= 0, slotPath, "no slot '" + slotName + "'");
                Expect(attachments.is_object(), slotPath,
                       "expected an object of attachments by name");
                for (const auto& [attName, att] : attachments.items()) {
                    Expect(!attName.empty(), slotPath, "an attachment needs a name");
                    skin.attachments.push_back(
                        {slot, AttachmentOf(att, attName, Join(slotPath, attName))});
                }
            }
            data_->skins.push_back(std::move(skin));
        }
        // Skin::Find is a binary search, so this must happen before the first lookup. The JSON
        // object yields its keys by name, not by slot index: with slot 0 "leg" and slot 1 "arm",
        // the entries arrive as 1, 0 and are put in order here.
        for (Skin& skin : data_->skins) {
            std::sort(skin.attachments.begin(), skin.attachments.end(), Skin::Before);
        }
        // The fallback skin goes first, so lookups find it without a search by name.
        std::stable_partition(data_->skins.begin(), data_->skins.end(),
                              [](const Skin& s) { return s.name == "default"; });
    }

    // One skin that has the attachment is enough; the others may lack it. The slot must be a valid
    // index, as the message reads its name, and the skins must be sorted already.
    void CheckAttachment(int slot, const std::string& name, const std::string& path) const {
        for (const Skin& skin : data_->skins) {
            if (skin.Find(slot, name)) {
                return;
            }
        }
        Fail(path, "no skin has an attachment '" + name + "' for slot '" +
                       data_->slots[static_cast<size_t>(slot)].name + "'");
    }

    // Keys of one timeline: times in order, values by `read`.
    template <class Read>
    std::vector<Keyframe> Keyframes(const json& keys, const std::string& path,
                                    std::initializer_list<std::string_view> known, Read read) {
        // An empty timeline is an error, so callers may use back() on the result without a check.
        Expect(keys.is_array() && !keys.empty(), path, "expected a non-empty array of keys");
        std::vector<Keyframe> out;
        for (size_t i = 0; i < keys.size(); ++i) {
            const json& k = keys[i];
            std::string keyPath = Index(path, i);
            Expect(k.is_object(), keyPath, "expected an object");
            Keys(k, keyPath, known);
            Keyframe key;
            // The first key is compared with 0, each later one with the key before it. A missing
            // "time" reads as 0 and so passes only while no earlier key has a time above 0.
            key.time = KeyTime(k, keyPath, out.empty() ? 0 : out.back().time);
            if (k.contains("curve")) {
                const json& c = k["curve"];
                // Without "curve" the Keyframe keeps its initial curve. Any other text is refused,
                // so the choice below has just two cases.
                Expect(c.is_string() && (c == "linear" || c == "stepped"), Join(keyPath, "curve"),
                       "expected \"linear\" or \"stepped\"");
                key.curve = c == "stepped" ? Curve::Stepped : Curve::Linear;
            }
            // The caller's function fills key.values; time and curve are already set when it runs.
            read(k, keyPath, key);
            out.push_back(key);
        }
        return out;
    }

    float KeyTime(const json& k, const std::string& path, float previous) const {
        float t = Number(k, "time", path, 0);
        Expect(t >= 0, Join(path, "time"), "a time is 0 or more");
        // Equal times are allowed, so a value can jump: 0, 0.5, 0.5 passes, while 0.5, 0.4 fails.
        Expect(t >= previous, Join(path, "time"), "keys must be in time order");
        return t;
    }

    void Animations(const json& animations) {
        Expect(animations.is_object(), "animations", "expected an object of animations by name");
        for (const auto& [animName, a] : animations.items()) {
            std::string path = Join("animations", animName);
            Expect(!animName.empty(), "animations", "an animation needs a name");
            Expect(a.is_object(), path, "expected an object");
            Keys(a, path, {"duration", "bones", "slots", "colliders"});
            Animation anim;
            anim.name = animName;
            // The three readers below raise this to the latest key time or window end they meet.
            // It serves as the default duration and as the lower limit for a given one.
            float latest = 0;
            if (a.contains("bones")) {
                BoneTimelines(a["bones"], Join(path, "bones"), anim, latest);
            }
            if (a.contains("slots")) {
                SlotTimelines(a["slots"], Join(path, "slots"), anim, latest);
            }
            if (a.contains("colliders")) {
                Windows(a["colliders"], Join(path, "colliders"), anim, latest);
            }
            // With a last key at 0.8 and a window ending at 1.2, a missing duration becomes 1.2
            // and a duration of 1 is refused. An animation with no timelines and no duration gets
            // 0, which is allowed.
            anim.duration = Number(a, "duration", path, latest);
            Expect(anim.duration >= 0, Join(path, "duration"), "a duration is 0 or more");
            Expect(latest <= anim.duration, Join(path, "duration"),
                   "a key or window ends at " + Text(latest) + ", past the duration " +
                       Text(anim.duration));
            data_->animations.push_back(std::move(anim));
        }
    }

    // std::to_string always writes six decimals, so the zeros at the end are cut for messages:
    // "1.500000" becomes "1.5" and "2.000000" becomes "2.", then "2". The decimal point stops the
    // cut, so 10 does not shrink to 1.
    static std::string Text(float f) {
        std::string s = std::to_string(f);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') {
            s.pop_back();
        }
        return s;
    }

    // Each bone and property pair becomes its own BoneTimeline in anim.bones, so a bone with
    // "rotate" and "scale" adds two entries.
    void BoneTimelines(const json& bones, const std::string& path, Animation& anim, float& latest) {
        Expect(bones.is_object(), path, "expected an object of bones by name");
        for (const auto& [boneName, timelines] : bones.items()) {
            std::string bonePath = Join(path, boneName);
            int bone = data_->FindBone(boneName);
            Expect(bone >= 0, bonePath, "no bone '" + boneName + "'");
            Expect(timelines.is_object(), bonePath, "expected an object of timelines");
            Keys(timelines, bonePath, {"rotate", "translate", "scale"});
            for (const auto& [kind, keys] : timelines.items()) {
                BoneTimeline t;
                t.bone = bone;
                std::string tPath = Join(bonePath, kind);
                if (kind == "rotate") {
                    t.property = BoneTimeline::Property::Rotate;
                    t.keys = Keyframes(keys, tPath, {"time", "angle", "curve"},
                                       [this](const json& k, const std::string& p, Keyframe& f) {
                                           f.values[0] = Number(k, "angle", p, 0);
                                       });
                } else {
                    // Keys has let through only three kinds, so whatever is not "rotate" or
                    // "scale" here is "translate".
                    bool scale = kind == "scale";
                    t.property =
                        scale ? BoneTimeline::Property::Scale : BoneTimeline::Property::Translate;
                    // A key may give one axis only, and the other gets the value that changes
                    // nothing. In a scale timeline {"x": 2} reads as 2, 1; in a translate timeline
                    // as 2, 0.
                    float fallback = scale ? 1 : 0;
                    t.keys = Keyframes(keys, tPath, {"time", "x", "y", "curve"},
                                       [&](const json& k, const std::string& p, Keyframe& f) {
                                           f.values[0] = Number(k, "x", p, fallback);
                                           f.values[1] = Number(k, "y", p, fallback);
                                       });
                }
                // Keys are in time order, so the last one has the greatest time.
                latest = std::max(latest, t.keys.back().time);
                anim.bones.push_back(std::move(t));
            }
        }
    }

    // Colour and attachment timelines go to separate lists of the animation, because their keys
    // hold different data: four floats against a name.
    void SlotTimelines(const json& slots, const std::string& path, Animation& anim, float& latest) {
        Expect(slots.is_object(), path, "expected an object of slots by name");
        for (const auto& [slotName, timelines] : slots.items()) {
            std::string slotPath = Join(path, slotName);
            int slot = data_->FindSlot(slotName);
            Expect(slot >= 0, slotPath, "no slot '" + slotName + "'");
            Expect(timelines.is_object(), slotPath, "expected an object of timelines");
            Keys(timelines, slotPath, {"color", "attachment"});
            if (timelines.contains("color")) {
                SlotColorTimeline t;
                t.slot = slot;
                t.keys = Keyframes(timelines["color"], Join(slotPath, "color"),
                                   {"time", "color", "curve"},
                                   [this](const json& k, const std::string& p, Keyframe& f) {
                                       // Unlike a bone key's numbers, the colour has no fallback:
                                       // a key without "color" is an error.
                                       Color c = ColorOf(Member(k, "color", p), Join(p, "color"));
                                       f.values[0] = c.r;
                                       f.values[1] = c.g;
                                       f.values[2] = c.b;
                                       f.values[3] = c.a;
                                   });
                latest = std::max(latest, t.keys.back().time);
                anim.colors.push_back(std::move(t));
            }
            if (timelines.contains("attachment")) {
                const json& keys = timelines["attachment"];
                std::string tPath = Join(slotPath, "attachment");
                Expect(keys.is_array() && !keys.empty(), tPath,
                       "expected a non-empty array of keys");
                SlotAttachmentTimeline t;
                t.slot = slot;
                // These keys carry a name and no curve, so Keyframes does not fit and its checks
                // are repeated here, with KeyTime shared.
                for (size_t i = 0; i < keys.size(); ++i) {
                    const json& k = keys[i];
                    std::string keyPath = Index(tPath, i);
                    Expect(k.is_object(), keyPath, "expected an object");
                    Keys(k, keyPath, {"time", "name"});
                    SlotAttachmentTimeline::Key key;
                    key.time = KeyTime(k, keyPath, t.keys.empty() ? 0 : t.keys.back().time);
                    const json& name = Member(k, "name", keyPath);
                    // The "name" key must be present even when no attachment is meant. Null and an
                    // empty string both leave key.name empty and skip the skin lookup.
                    Expect(name.is_null() || name.is_string(), Join(keyPath, "name"),
                           "expected an attachment name or null");
                    if (name.is_string()) {
                        key.name = name.get<std::string>();
                        if (!key.name.empty()) {
                            CheckAttachment(slot, key.name, Join(keyPath, "name"));
                        }
                    }
                    t.keys.push_back(std::move(key));
                }
                latest = std::max(latest, t.keys.back().time);
                anim.attachments.push_back(std::move(t));
            }
        }
    }

    // Windows may overlap and come in any order, since only start and end within one window are
    // compared. colliderIndex is left alone here, and Load sets it once all the paths are known.
    void Windows(const json& windows, const std::string& path, Animation& anim, float& latest) {
        Expect(windows.is_array(), path, "expected an array of collider windows");
        for (size_t i = 0; i < windows.size(); ++i) {
            const json& w = windows[i];
            std::string wPath = Index(path, i);
            Expect(w.is_object(), wPath, "expected an object");
            Keys(w, wPath, {"collider", "start", "end"});
            ColliderWindow window;
            window.collider = Name(w, "collider", wPath);
            // front() and back() need a non-empty string, which Name has ensured.
            Expect(window.collider.front() != '/' && window.collider.back() != '/', wPath,
                   "a collider is a path of child names, \"Arm/AttackArea\"");
            // Number would turn a missing "end" into 0 and the fault would then read as a wrong
            // order of times, so absence is reported by itself. "start" may be left out and means
            // 0.
            Expect(w.contains("end"), wPath, "'end' is missing");
            window.start = Number(w, "start", wPath, 0);
            window.end = Number(w, "end", wPath, 0);
            Expect(window.start >= 0, Join(wPath, "start"), "a time is 0 or more");
            Expect(window.end > window.start, Join(wPath, "end"),
                   "the window ends after it starts");
            latest = std::max(latest, window.end);
            // The path is copied before the next line moves the window away.
            data_->colliderPaths.push_back(window.collider);
            anim.colliders.push_back(std::move(window));
        }
    }

    // Shared so that the result outlives the loader. It is changed only during Load;
    // LoadSkeletonData hands it out as pointer to const.
    std::shared_ptr<SkeletonData> data_;
};

}  // namespace

Outcome<std::shared_ptr<const SkeletonData>> LoadSkeletonData(std::string_view text,
                                                              std::string_view name) {
    using Result = Outcome<std::shared_ptr<const SkeletonData>>;
    // With exceptions turned off, bad syntax comes back as a discarded value instead of a throw.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        return Result::Fail(std::string(name) + ": malformed JSON");
    }
    // Only Fault is caught, so the loader must test a value's type before converting it; a type
    // error from the JSON library would pass through to the caller.
    try {
        return Result::Ok(Loader(name).Load(doc));
    } catch (const Fault& fault) {
        return Result::Fail(fault.message);
    }
}

// Slot index first, then name. Find's comparison must keep to this same order, or its binary
// search misses entries that exist.
bool Skin::Before(const Entry& a, const Entry& b) {
    return a.slot != b.slot ? a.slot < b.slot : a.attachment.name < b.attachment.name;
}

// lower_bound gives the first entry not before the key, which need not be a match. With (0,
// "hand"), (2, "axe"), (2, "sword"), a search for (2, "bow") lands on "sword", and the final
// comparison turns that into null. The pointer leads into the attachments vector and is good only
// while that stays unchanged.
const Attachment* Skin::Find(int slot, std::string_view name) const {
    auto it = std::lower_bound(attachments.begin(), attachments.end(), std::pair(slot, name),
                               [](const Entry& e, const std::pair<int, std::string_view>& key) {
                                   return e.slot != key.first ? e.slot < key.first
                                                              : e.attachment.name < key.second;
                               });
    return it != attachments.end() && it->slot == slot && it->attachment.name == name
               ? &it->attachment
               : nullptr;
}

// The result is the index that slots and timelines store, or -1. During loading it sees only the
// bones added so far, which Bones relies on to refuse duplicates and late parents.
int SkeletonData::FindBone(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// As with bones, the result is a position in the list or -1, so test it before using it as an
// index.
int SkeletonData::FindSlot(std::string_view name) const {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The pointer leads into the skins vector, so it must not outlive this data. An unknown name gives
// null, with no fallback to another skin.
const Skin* SkeletonData::FindSkin(std::string_view name) const {
    for (const Skin& s : skins) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

// Null for an unknown name; otherwise a pointer that is good as long as this data.
const Animation* SkeletonData::FindAnimation(std::string_view name) const {
    for (const Animation& a : animations) {
        if (a.name == name) {
            return &a;
        }
    }
    return nullptr;
}

}  // namespace engine
