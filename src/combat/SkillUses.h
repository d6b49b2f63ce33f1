#pragma once
// How often the skills, buffs and special attacks acted in this run: the summary line
// reports it, and the log tells each use as it happens.

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace combat {

struct SkillUses {
    int picks = 0;       // skills and buffs added to the registry
    int blasts = 0;      // Gempower casts
    int strikes = 0;     // Telepathy casts
    int volleys = 0;     // ThorsHammer volleys started
    int hammers = 0;     // single hammers dropped
    int shieldUses = 0;  // hits the shield cancelled
    int heals = 0;       // serum heals
    int falls = 0;       // the monkey's falling attacks that fell

    // Name and count of each, in this order, for the summary.
    std::vector<std::pair<std::string, int>> Entries() const {
        return {{"picks", picks},     {"blasts", blasts},   {"strikes", strikes},
                {"volleys", volleys}, {"hammers", hammers}, {"shieldUses", shieldUses},
                {"heals", heals},     {"falls", falls}};
    }
    // The same into `into`, reusing its storage: nothing allocated once it has held them.
    void FillEntries(std::vector<std::pair<std::string, int>>& into) const {
        const std::pair<const char*, int> entries[] = {
            {"picks", picks},     {"blasts", blasts},   {"strikes", strikes},
            {"volleys", volleys}, {"hammers", hammers}, {"shieldUses", shieldUses},
            {"heals", heals},     {"falls", falls}};
        into.resize(std::size(entries));
        for (size_t i = 0; i < std::size(entries); ++i) {
            into[i].first = entries[i].first;
            into[i].second = entries[i].second;
        }
    }
};

}  // namespace combat
