// Skeleton files, then what a game does with an accepted one: build a figure, play every
// animation (looping and not) on a few tracks, switch skins, flip, pose and draw.
#include <cmath>
#include <vector>

#include "FuzzSupport.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto loaded = engine::LoadSkeletonData(fuzz::Text(data, size), "fuzz.json");
    if (!loaded) {
        if (loaded.error().empty()) {
            __builtin_trap();  // a refusal always says why
        }
        return 0;
    }
    const auto& d = loaded.value();
    engine::Skeleton skeleton(d);
    engine::AnimationState state(d);
    std::vector<engine::TrackEntry> completes;
    std::vector<engine::PosedAttachment> draw;
    int track = 0;
    for (const engine::Animation& a : d->animations) {
        state.SetAnimation(track % 3, a.name, track % 2 == 0);
        for (float step : {0.0f, 1.0f / 60, 0.25f, 1.0f / 3}) {
            state.Update(step, completes);
            state.Apply(skeleton);
        }
        if (completes.size() > 64 * engine::AnimationState::kMaxPassesPerUpdate) {
            __builtin_trap();  // the cap on loop passes per update must hold
        }
        completes.clear();
        ++track;
    }
    for (const engine::Skin& skin : d->skins) {
        skeleton.SetSkin(skin.name);
        skeleton.scaleX = -skeleton.scaleX;
        state.Apply(skeleton);
        skeleton.CollectDrawList(draw);
        for (const auto& p : draw) {
            if (!p.attachment || p.slot < 0 || static_cast<size_t>(p.slot) >= d->slots.size()) {
                __builtin_trap();
            }
        }
    }
    state.ClearTracks();
    return 0;
}
