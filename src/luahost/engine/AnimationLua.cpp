// SkeletonAnimation: start and clear animations, skins and the flip from a script. Its
// template fields (skeletonData, timeScale, ...) are reflected.

#include <memory>
#include <optional>
#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "luahost/LuaFunction.h"
#include "luahost/binding/ClassBinder.h"
#include "luahost/engine/ComponentHandles.h"
#include "luahost/engine/EngineLua.h"

namespace luahost {

namespace {

using engine::SkeletonAnimation;

// Lets scripts drive a skeleton component: small adapters turn C++ results into values that Lua
// can take, and BindAnimation registers them beside the component's own methods. Most adapters ask
// the component for its animation state or skeleton on every call and keep no pointer; where there
// is none, they do nothing or return nil or an empty string. The id that AddCompleteListener
// returns is what RemoveCompleteListener takes back.
bool SetAnimation(SkeletonAnimation& s, int track, std::string_view name,
                  std::optional<bool> loop) {
    // Leaving out the loop argument means no looping. The returned track entry is reduced to a
    // bool, so a script never holds a pointer to it.
    return s.SetAnimation(track, name, loop.value_or(false)) != nullptr;
}

void ClearTrack(SkeletonAnimation& s, int track) {
    if (engine::AnimationState* state = s.state()) {
        state->ClearTrack(track);
    }
}

// The animation playing on `track`, or nil.
std::optional<std::string> CurrentAnimation(SkeletonAnimation& s, int track) {
    engine::AnimationState* state = s.state();
    // Both a missing state and a track without a current entry end as null here, so a script gets
    // nil in either case.
    const engine::TrackEntry* e = state ? state->GetCurrent(track) : nullptr;
    return e ? std::optional<std::string>(e->animationName()) : std::nullopt;
}

std::string SkinName(SkeletonAnimation& s) {
    engine::Skeleton* skeleton = s.skeleton();
    return skeleton ? skeleton->skinName() : std::string();
}

// Built (or buildable now): what "has an animation state" means to a script.
bool Valid(SkeletonAnimation& s) {
    // Reading this property runs Initialize, so a mere read can do the loading and set-up.
    return s.Initialize();
}

// fn(track, animationName) on every complete; the id for RemoveCompleteListener, or nil
// when the skeleton cannot be built.
std::optional<double> AddCompleteListener(SkeletonAnimation& s, LuaFunction fn) {
    engine::AnimationState* state = s.state();
    if (!state) {
        return std::nullopt;
    }
    // The listener holds the function through a shared pointer: copies of the lambda share one
    // LuaFunction, which lives until the last copy is gone.
    auto kept = std::make_shared<LuaFunction>(std::move(fn));
    auto id = state->AddCompleteListener(
        [kept](const engine::TrackEntry& e) { kept->Call(e.track, e.animationName()); });
    // The id travels as a Lua number. A double holds whole numbers exactly up to 2^53, so ids
    // within that range come back unchanged in RemoveCompleteListener.
    return static_cast<double>(id);
}

void RemoveCompleteListener(SkeletonAnimation& s, double id) {
    if (engine::AnimationState* state = s.state()) {
        state->RemoveCompleteListener(static_cast<engine::AnimationState::ListenerId>(id));
    }
}

void SetToSetupPose(SkeletonAnimation& s) {
    if (engine::Skeleton* skeleton = s.skeleton()) {
        skeleton->SetToSetupPose();
    }
}

}  // namespace

void BindAnimation(lua_State* L) {
    // Component must already be bound, because it is named as the base here. skinName has a getter
    // only; scripts change the skin through SetSkin.
    ClassBinder<SkeletonAnimation>(L, "SkeletonAnimation")
        .Doc("A skeleton with its animation tracks, drawn as a sprite skeleton.")
        .Base<engine::Component>()
        .Property<&SkeletonAnimation::flipX, &SkeletonAnimation::SetFlipX>("flipX")
        .Doc("Mirrors the skeleton left to right.")
        .Property<&SkinName>("skinName")
        .Doc("The name of the skin shown.")
        .Property<&Valid>("valid")
        .Doc("True once the skeleton data is loaded and set up.")
        .Method<&SkeletonAnimation::Initialize>("Initialize")
        .Doc("Loads the skeleton data and sets it up; false when it cannot.")
        .Method<&SetAnimation>("SetAnimation")
        .Doc("Plays an animation on a track (looping when true); false for an unknown name.")
        .Method<&CurrentAnimation>("CurrentAnimation")
        .Doc("The name of the animation playing on the track, or nil.")
        .Method<&ClearTrack>("ClearTrack")
        .Doc("Stops the animation of one track.")
        .Method<&SkeletonAnimation::ClearTracks>("ClearTracks")
        .Doc("Stops the animations of all tracks.")
        .Method<&SkeletonAnimation::SetSkin>("SetSkin")
        .Doc("Shows the named skin; false for an unknown skin.")
        .Method<&SetToSetupPose>("SetToSetupPose")
        .Doc("Puts every bone and slot back in its setup pose.")
        .Method<&AddCompleteListener>("AddCompleteListener")
        .Doc(
            "Calls f(track, animationName) each time an animation completes; returns an id (nil "
            "before set-up).")
        .Method<&RemoveCompleteListener>("RemoveCompleteListener")
        .Doc("Removes the listener with that id.");
}

}  // namespace luahost
