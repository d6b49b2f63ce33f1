#pragma once
// The fight's switches that every part reads: the pause, a running tutorial and the
// vibration. They belong to the combat manager (the scripts reach them through it);
// they stand here so that the parts below it read them without including it.

namespace combat {

struct FightFlags {
    static inline bool IsGameSuspend = false;  // the fight is paused: monsters stand still
    static inline bool IsGuideIng = false;     // a tutorial runs: no resuming
    static inline bool IsUseVibrate = true;    // vibrate on kills and the hero's death
};

}  // namespace combat
