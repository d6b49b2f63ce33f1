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

bool SetAnimation(SkeletonAnimation& s, int track, std::string_view name,
                  std::optional<bool> loop) {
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
    const engine::TrackEntry* e = state ? state->GetCurrent(track) : nullptr;
    return e ? std::optional<std::string>(e->animationName()) : std::nullopt;
}

std::string SkinName(SkeletonAnimation& s) {
    engine::Skeleton* skeleton = s.skeleton();
    return skeleton ? skeleton->skinName() : std::string();
}

// Built (or buildable now): what "has an animation state" means to a script.
bool Valid(SkeletonAnimation& s) {
    return s.Initialize();
}

// fn(track, animationName) on every complete; the id for RemoveCompleteListener, or nil
// when the skeleton cannot be built.
std::optional<double> AddCompleteListener(SkeletonAnimation& s, LuaFunction fn) {
    engine::AnimationState* state = s.state();
    if (!state) {
        return std::nullopt;
    }
    auto kept = std::make_shared<LuaFunction>(std::move(fn));
    auto id = state->AddCompleteListener(
        [kept](const engine::TrackEntry& e) { kept->Call(e.track, e.animationName()); });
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
    ClassBinder<SkeletonAnimation>(L, "SkeletonAnimation")
        .Base<engine::Component>()
        .Property<&SkeletonAnimation::flipX, &SkeletonAnimation::SetFlipX>("flipX")
        .Property<&SkinName>("skinName")
        .Property<&Valid>("valid")
        .Method<&SkeletonAnimation::Initialize>("Initialize")
        .Method<&SetAnimation>("SetAnimation")
        .Method<&CurrentAnimation>("CurrentAnimation")
        .Method<&ClearTrack>("ClearTrack")
        .Method<&SkeletonAnimation::ClearTracks>("ClearTracks")
        .Method<&SkeletonAnimation::SetSkin>("SetSkin")
        .Method<&SetToSetupPose>("SetToSetupPose")
        .Method<&AddCompleteListener>("AddCompleteListener")
        .Method<&RemoveCompleteListener>("RemoveCompleteListener");
}

}  // namespace luahost
