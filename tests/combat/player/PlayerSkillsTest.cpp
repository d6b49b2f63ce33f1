// The hero's active skills in the demo's scene: blasts and strikes on swings with their
// half-second cooldown, the hammer volleys' places and timing, and effect copies that
// remove themselves after one pass of their animation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "../SkillWorld.h"
#include "combat/CollisionData.h"
#include "combat/monsters/KillOnceSkill.h"
#include "combat/monsters/MonsterBase.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/ui/Image.h"

namespace combat::testing {
namespace {

TEST(PlayerSkillsTest, GempowerBlastsAtMostEveryHalfSecond) {
    struct Case {
        double gap;
        int blasts;
    };
    for (const Case& c : {Case{0.3, 1}, Case{0.6, 2}}) {
        SCOPED_TRACE(c.gap);
        SkillWorld world;
        world.Add(7, 0, 5);
        world.hero().ReleaseSkillGempower();
        world.Seconds(c.gap);
        world.hero().ReleaseSkillGempower();
        EXPECT_EQ(world.uses().blasts, c.blasts);
    }
}

TEST(PlayerSkillsTest, ASwingSetsOffABlastInFrontAndAStrikeThatHurtsOneMonster) {
    SkillWorld world;
    world.hero().transform().SetLocalPosition({2, 0, 0});
    world.Add(7, 0, 5);
    world.Add(8);
    world.Tap(1);  // no monster anywhere: a free hop 3 to the left, swinging left
    const auto blasts = world.Copies("Skill_Gempower_Anim");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_FLOAT_EQ(blasts[0]->transform().localPosition().x, 2 - 1.2f)
        << "in front of where the swing began";
    EXPECT_FLOAT_EQ(blasts[0]->transform().localPosition().z, -1);
    EXPECT_GT(blasts[0]->transform().localScale().x, 0) << "striking left: not turned";
    EXPECT_EQ(blasts[0]->GetComponent<CollisionData>()->attackValue, 50);
    const auto strikes = world.Copies("Skill_Telepathy_Anim");
    ASSERT_EQ(strikes.size(), 1u);
    EXPECT_LT(strikes[0]->transform().localScale().x, 0) << "striking left: turned";
    EXPECT_TRUE(strikes[0]->GetComponent<CollisionData>()->IsAttackOneTarget);

    // A strike that reaches two monsters hurts the first and goes.
    world.Seconds(1);
    EXPECT_TRUE(world.Copies("Skill_Telepathy_Anim").empty()) << "gone after its animation";
    world.monsters().AddMonster(false, 2);  // three foxes on the right
    world.Frames(1);
    const float x = world.hero().LocalX();
    for (size_t i = 0; i < world.Living().size(); ++i) {
        world.Living()[i]->transform().SetLocalPosition({x + 1.5f + 0.2f * i, 0, 0});
    }
    world.Seconds(0.6);  // the cooldowns run out
    world.hero().curDirection = 2;
    world.hero().ReleaseSkillTelepathy();
    world.Frames(3);
    int hurt = 0;
    for (RoleBase* fox : world.Living()) {
        hurt += fox->HP < fox->TotHP ? 1 : 0;
    }
    EXPECT_EQ(hurt + (3 - static_cast<int>(world.Living().size())), 1);
    EXPECT_TRUE(world.Copies("Skill_Telepathy_Anim").empty()) << "destroyed on its first hit";
}

// Telepathy picked as the panels add it, a wave walking in, the hero tapping toward the
// nearest monster: strikes are cast and one lands on a monster of the wave.
TEST(PlayerSkillsTest, TelepathyPickedBeforeAWaveStrikesItsMonsters) {
    SkillWorld world;
    world.hero().TotHP = world.hero().HP = 1e9;
    world.monsters().AddLuaMonsterHandle([&](int) { world.monsters().OnAddMonsterList("1|0"); });
    world.skills().AddSkill(8, 3, "Telepathy", 0, 0, 1, "Strikes from afar");
    // A strike lives for its half-second animation unless its first hit ends it sooner.
    std::map<uint64_t, int> born;  // strike id -> frame first seen
    int landed = 0;
    for (int frame = 0; frame < 60 * 30 && landed == 0; ++frame) {
        if (frame % 18 == 0 && !world.Living().empty()) {
            const float x = world.hero().LocalX();
            RoleBase* nearest = world.Living().front();
            for (RoleBase* m : world.Living()) {
                if (std::fabs(m->LocalX() - x) < std::fabs(nearest->LocalX() - x)) {
                    nearest = m;
                }
            }
            world.Tap(nearest->LocalX() < x ? 1 : 2);
        } else {
            world.Frames(1);
        }
        const auto now = world.Copies("Skill_Telepathy_Anim");
        for (auto it = born.begin(); it != born.end();) {
            const bool gone = std::none_of(now.begin(), now.end(), [&](engine::GameObject* o) {
                return o->Id() == it->first;
            });
            landed += gone && frame - it->second < 20 ? 1 : 0;
            it = gone ? born.erase(it) : std::next(it);
        }
        for (engine::GameObject* strike : now) {
            born.emplace(strike->Id(), frame);
        }
    }
    EXPECT_GT(world.uses().strikes, 0);
    EXPECT_GT(landed, 0) << world.uses().strikes << " strikes cast, none landed";
}

TEST(PlayerSkillsTest, ThorsHammerDropsThreeWavesAroundTheHeroAndRepeats) {
    SkillWorld world;
    world.hero().transform().SetLocalPosition({3, 0, 0});
    engine::Image& flash = *world.hud().imgFlashScreen.Get();
    const float alphaBefore = flash.GetColor().a;
    world.Add(12);
    EXPECT_EQ(world.uses().volleys, 1);

    // Frame by frame: when each hammer appears, where, and how long it lives.
    std::map<uint64_t, std::pair<double, double>> life;  // id -> first seen, last seen
    std::map<uint64_t, float> place;
    std::vector<double> volleyTimes{0};
    double t = 0;
    bool flashed = false;
    for (int frame = 0; frame < 60 * 34; ++frame) {  // the second volley ends by 33
        world.Frames(1);
        t += 1.0 / 60;
        flashed = flashed || flash.GetColor().a > alphaBefore + 0.1f;
        if (world.uses().volleys > static_cast<int>(volleyTimes.size())) {
            volleyTimes.push_back(t);
        }
        for (engine::GameObject* hammer : world.Copies("Skill_ThorsHammer_Anim")) {
            auto [it, fresh] = life.try_emplace(hammer->Id(), t, t);
            it->second.second = t;
            if (fresh) {
                place[hammer->Id()] = hammer->transform().localPosition().x;
            }
        }
        if (frame == 60 * 2) {
            world.hero().transform().SetLocalPosition({-4, 0, 0});  // the next volley follows
        }
    }
    EXPECT_TRUE(flashed);
    ASSERT_EQ(volleyTimes.size(), 2u);
    EXPECT_NEAR(volleyTimes[1], 31.2, 0.15);

    std::vector<std::pair<double, float>> drops;  // time, x
    for (const auto& [id, span] : life) {
        drops.emplace_back(span.first, place[id]);
        EXPECT_NEAR(span.second - span.first, 0.8, 0.05) << "one pass of the looping animation";
    }
    std::sort(drops.begin(), drops.end());
    ASSERT_EQ(drops.size(), 12u) << "two volleys of three pairs";
    for (int volley = 0; volley < 2; ++volley) {
        const float x = volley == 0 ? 3 : -4;  // where the hero stood at its first wave
        for (int wave = 0; wave < 3; ++wave) {
            SCOPED_TRACE(::testing::Message() << "volley " << volley << " wave " << wave);
            const auto& a = drops[volley * 6 + wave * 2];
            const auto& b = drops[volley * 6 + wave * 2 + 1];
            EXPECT_NEAR(a.first, volleyTimes[volley] + 0.4 * (wave + 1), 1.5 / 60);
            EXPECT_EQ(a.first, b.first) << "a pair falls together";
            EXPECT_FLOAT_EQ(std::min(a.second, b.second), x - 2.5f * (wave + 1));
            EXPECT_FLOAT_EQ(std::max(a.second, b.second), x + 2.5f * (wave + 1));
        }
    }
}

TEST(PlayerSkillsTest, ArmedCopiesGoAfterOnePassOfALoopingAnimation) {
    SkillWorld world;
    auto make = [&](bool arm) {
        engine::GameObject& object = world.engine.scene().CreateGameObject("Spark");
        auto& anim = object.AddComponent<engine::SkeletonAnimation>();
        anim.skeletonData = "hitspark";  // one pass: 0.3 s
        auto& kill = object.AddComponent<KillOnceSkill>();
        if (arm) {
            kill.EndKill();
            kill.EndKill();  // armed once
        }
        anim.SetAnimation(1, "animation", true);
        return engine::Ref<engine::GameObject>(&object);
    };
    engine::Ref<engine::GameObject> armed = make(true);
    engine::Ref<engine::GameObject> loose = make(false);
    world.Seconds(0.25);
    EXPECT_TRUE(armed.Get());
    world.Seconds(0.1);
    EXPECT_FALSE(armed.Get()) << "removed at the end of the first pass";
    ASSERT_TRUE(loose.Get()) << "an unarmed copy loops on";
    world.Seconds(1);
    EXPECT_TRUE(loose.Get());
}

}  // namespace
}  // namespace combat::testing
