#pragma once
// One skill or buff the hero has picked up in this fight, as the registry keeps it.

#include <cstdint>
#include <string>

namespace combat {

struct Skill {
    int Id = 0;
    int Type = 0;           // the scripts' skill type; stored only
    std::string Name;       // display name from the scripts; stored only
    int Overlay = 0;        // 1: a new pick stacks (Count + 1); else Count restarts at 1
    int Actualeffect = 0;   // levels left of a level-bound skill (Gempower, PowerofMonster)
    int Unit = 0;           // the scripts' unit; stored only
    std::string Tips;       // description from the scripts; stored only
    double _addAttack = 0;  // the attack this skill granted or uses
    double _addHp = 0;      // the hit points this skill granted or uses
    int Count = 0;          // how many times the skill is stacked
    float CDTime = 0;       // cooldown length in seconds, 0 for none
    float CDTimer = 0;      // cooldown progress in seconds
    // Which registration of the id this record is (the registry numbers them), so a
    // script's handle never mistakes a record added again under the id for its own.
    uint64_t registration = 0;

    bool IsContinueding() const { return Actualeffect > 0; }
    double GetAttack() const { return _addAttack; }
    double GetHp() const { return _addHp; }
    // Advances the cooldown; it wraps to 0 once CDTime is reached.
    void UpdateCDTime(float pastTime) {
        if (CDTime <= 0) {
            return;
        }
        CDTimer = CDTimer + pastTime >= CDTime ? 0 : CDTimer + pastTime;
    }
};

}  // namespace combat
