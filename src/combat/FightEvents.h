#pragma once
// What happened in the fight, published for whoever shows or counts it: the HUD, the
// camera shake, the sounds and the run's summary. A part publishes a plain value and
// knows nothing of its listeners; a listener is registered once (while its part lives)
// and publishing builds nothing, so a frame full of hits allocates nothing here.

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/Object.h"

namespace combat {

class RoleBase;

// A strike of the hero's side that landed on a monster: his swing, or a skill's
// projectile (`side` then is the monster's side of him).
struct HitLanded {
    RoleBase* target = nullptr;
    int side = 1;          // the side struck toward: 1 left, 2 right
    double amount = 0;     // the damage shown (0 when the scripts report the hit)
    bool armed = false;    // the hero held the axe
    bool bySkill = false;  // a skill's effect, not the hero's own swing
};

// A fighter left the field: a monster killed, or the hero fallen (he leaves the line
// the same way; `isMonster` tells them apart).
struct MonsterRemoved {
    RoleBase* role = nullptr;
    bool isMonster = false;
    float x = 0;       // where it fell, in the monsters' frame
    int heroSide = 1;  // the side of the hero's last operation: 1 left, 2 right
};

// The hero took a monster's hit, or a shield or the revive guard blocked it.
struct HeroHurt {
    double amount = 0;
    bool blocked = false;
    bool died = false;
};

// The current level changed (a level began, or a restart went back to a checkpoint).
struct LevelChanged {
    int level = 0;
};

// A new best level was reached.
struct BestLevelChanged {
    int level = 0;
};

// The count of monsters of the wave not yet killed changed.
struct MonstersLeftChanged {
    int count = 0;
};

// One kind of event: its listeners in the order they came. A listener added during a
// publish hears the next one; one removed during a publish hears nothing more.
template <class Event>
class FightChannel {
public:
    using Listener = std::function<void(const Event&)>;

    // `owner` (may be null: as long as the channel) ends the listening when it is gone,
    // also without a Remove.
    uint64_t Add(const engine::Object* owner, Listener listener) {
        auto entry = std::make_unique<Entry>();
        entry->id = ++last_id_;
        entry->owner = owner ? owner->Id() : engine::kNoObject;
        entry->bound = owner != nullptr;
        entry->listener = std::move(listener);
        entry->live = static_cast<bool>(entry->listener);
        entries_.push_back(std::move(entry));
        return last_id_;
    }

    void Remove(uint64_t id) {
        for (auto& entry : entries_) {
            if (entry->id == id) {
                entry->live = false;  // a listener may remove itself while it runs
            }
        }
        Compact();
    }

    void Publish(const Event& event) {
        ++depth_;
        // By index: a listener may add another, which may move the vector.
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            Entry& entry = *entries_[i];
            if (entry.live && entry.bound && !engine::ObjectTable::Resolve(entry.owner)) {
                entry.live = false;
            }
            if (entry.live) {
                entry.listener(event);
            }
        }
        --depth_;
        Compact();
    }

    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        uint64_t id = 0;
        engine::ObjectId owner = engine::kNoObject;
        bool bound = false;
        bool live = true;
        Listener listener;
    };

    void Compact() {
        if (depth_ == 0) {
            std::erase_if(entries_, [](const auto& entry) { return !entry->live; });
        }
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t last_id_ = 0;
    int depth_ = 0;
};

// Every kind of the fight's events, one channel each.
class FightEvents {
public:
    template <class Event>
    FightChannel<Event>& Channel() {
        return std::get<FightChannel<Event>>(channels_);
    }

    template <class Event>
    uint64_t Listen(const engine::Object* owner, typename FightChannel<Event>::Listener listener) {
        return Channel<Event>().Add(owner, std::move(listener));
    }

    template <class Event>
    void Publish(const Event& event) {
        Channel<Event>().Publish(event);
    }

private:
    std::tuple<FightChannel<HitLanded>, FightChannel<MonsterRemoved>, FightChannel<HeroHurt>,
               FightChannel<LevelChanged>, FightChannel<BestLevelChanged>,
               FightChannel<MonstersLeftChanged>>
        channels_;
};

}  // namespace combat
