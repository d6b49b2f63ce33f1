#pragma once
// The words the autoplay goes by, read from the content's guide table `PlayGuide` in the
// game's Lua state (content-src/lua/Logic/PlayGuide.lua): which buttons lead on and which
// are left alone, by the texts they show, and the offers by what they do for the player,
// the skills by their labels in the skill table.

#include <string>
#include <vector>

#include "engine/core/Outcome.h"

struct lua_State;

namespace autoplay {

struct PlayWords {
    // Tapped as soon as one shows, the first of these found first (any part of the text).
    std::vector<std::string> onward;
    // Never tapped.
    std::vector<std::string> leaveAlone;
    // The revive video (counted) and the restart (a new run: what was taken is gone).
    std::string revive;
    std::string restart;
    // Offers by what they do, the preferred first; lower case, matched in any case.
    std::vector<std::string> strikes;   // skills that strike
    std::vector<std::string> guards;    // what wards off or heals over time
    std::vector<std::string> stronger;  // harder hits
    std::vector<std::string> sturdier;  // more or restored HP
};

// The guide of state `L`, or what is missing or malformed in it. Reads raw fields only,
// so nothing of the scripts runs.
engine::Outcome<PlayWords> ReadPlayWords(lua_State* L);

}  // namespace autoplay
