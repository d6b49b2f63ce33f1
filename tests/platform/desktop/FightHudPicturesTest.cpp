// The fight screen's aids to a new player, drawn headless as --screenshot draws them:
// named HUD numbers, HP bars kept apart in a crowded fight, the edge markers for
// monsters out of view, the first fight's hint (gone after two hits, and for good), the
// camera's jolt and the burst of sparks on a kill. Each check compares the picture with
// where the engine has things.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PictureBoxes.h"
#include "PngPicture.h"
#include "app/Application.h"
#include "combat/CombatManager.h"
#include "combat/CombatPanelManager.h"
#include "combat/CombatServices.h"
#include "combat/FightHint.h"
#include "combat/RoleBase.h"
#include "combat/monsters/MonsterManager.h"
#include "combat/player/Player.h"
#include "engine/core/Scene.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "platform/desktop/Offscreen.h"
#include "platform/desktop/SceneRenderer.h"
#include "platform/desktop/SdlLibraries.h"
#include "support/TempDir.h"

namespace desktop {
namespace {

using testing::PngPicture;
using testing::Rgba;

using Box = testing::PictureBox;

// Straight into the fight, as the menu's Play does, with no reward panels, then idle.
constexpr const char* kPlayScript = R"(
    Combat.PanelHandler = function() end
    Game.PlayNow()
    while true do coroutine.yield() end
)";

const Rgba kMonsterBar{217, 38, 38}, kHeroBar{51, 204, 77}, kSpark{255, 210, 58},
    kMarkerArrow{255, 106, 61}, kCaption{255, 235, 153};

class FightHudPicturesTest : public ::testing::Test {
protected:
    FightHudPicturesTest() { std::ofstream(dir.File("play.lua")) << kPlayScript; }
    ~FightHudPicturesTest() override { app.reset(); }

    // A run of the game on the test's own data and preferences, into its first level.
    void Start() {
        app.reset();
        luagame::LaunchOptions o;
        o.headless = true;
        o.dataDir = dir.File("data");
        o.prefsFile = dir.File("prefs.sqlite");
        o.script = dir.File("play.lua");
        app = std::make_unique<luagame::Application>(o);
        app->engine().AddHook(engine::FramePhase::Render, [this] {
            if (!shot_.empty()) {
                renderer.Draw(scene(), offscreen.painter());
                EXPECT_TRUE(offscreen.WritePng(dir.File(shot_)));
                shot_.clear();
            }
        });
        app->StartGame();
        ASSERT_TRUE(RunUntil(
            [] {
                const combat::CombatManager* c = combat::CombatManager::Instance();
                return c && c->curLevel >= 1 && c->player.Get();
            },
            60 * 30))
            << "the fight starts";
    }
    engine::Scene& scene() { return app->engine().scene(); }
    combat::Player& hero() { return *combat::CombatManager::Instance()->player.Get(); }
    combat::MonsterManager& monsters() { return *combat::MonsterManager::Instance(); }
    void Frame() { app->engine().Frame(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    bool RunUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            Frame();
        }
        return done();
    }
    PngPicture Shot(const std::string& name) {
        shot_ = name;
        Frame();
        PngPicture picture(dir.File(name));
        EXPECT_TRUE(picture.ok()) << name;
        return picture;
    }
    engine::Vector2 OnPicture(engine::Vector3 world) { return testing::OnPicture(scene(), world); }
    // The picture's box of a sprite drawn in Tiled mode at its size.
    Box BoxOf(const engine::SpriteRenderer& s) {
        const engine::Transform& t = s.transform();
        const engine::Vector3 scale = t.lossyScale();
        const float w = s.size.x * scale.x, h = s.size.y * scale.y;
        const engine::Vector3 p = t.position();
        const engine::Vector3 lo{p.x - s.pivot.x * w, p.y - s.pivot.y * h, 0};
        const engine::Vector2 a = OnPicture(lo), b = OnPicture({lo.x + w, lo.y + h, 0});
        return {static_cast<int>(std::lround(std::min(a.x, b.x))),
                static_cast<int>(std::lround(std::min(a.y, b.y))),
                static_cast<int>(std::lround(std::max(a.x, b.x))),
                static_cast<int>(std::lround(std::max(a.y, b.y)))};
    }
    // The picture's box of a UI graphic, from the UI's draw list.
    std::optional<Box> BoxOf(const engine::Graphic* graphic) {
        return testing::UiBoxOf(app->ui(), graphic);
    }
    // A component of the HUD's object at `path` under it.
    template <class T>
    T* Named(const std::string& path) {
        combat::CombatPanelManager* hud = combat::CombatPanelManager::Instance();
        engine::Transform* t = hud ? hud->transform().Find(path) : nullptr;
        return t ? t->gameObject().GetComponent<T>() : nullptr;
    }
    // The share of the box (clipped to the picture) that has the colour.
    static double Share(const PngPicture& p, Box b, Rgba colour, int tolerance = 24) {
        b = {std::max(0, b.x0), std::max(0, b.y0), std::min(p.width(), b.x1),
             std::min(p.height(), b.y1)};
        if (b.x1 <= b.x0 || b.y1 <= b.y0) {
            return 0;
        }
        return double(b.Area() - p.Differing(b.x0, b.y0, b.x1, b.y1, colour, tolerance)) / b.Area();
    }
    // The living monsters, in their manager's list.
    std::vector<combat::RoleBase*> Living() {
        std::vector<combat::RoleBase*> list;
        for (const auto& ref : monsters().MonsterList) {
            if (combat::RoleBase* m = ref.Get(); m && m->HP > 0) {
                list.push_back(m);
            }
        }
        return list;
    }
    // A tap in the middle of the left (1) or right (2) half, as a finger gives it.
    void Tap(int direction) {
        const engine::Vector2 at{direction == 1 ? 270.0f : 810.0f, 960};
        app->engine().input().QueuePointer({0, engine::PointerEvent::Phase::Down, at});
        Frames(3);
        app->engine().input().QueuePointer({0, engine::PointerEvent::Phase::Up, at});
        Frames(3);
    }

    testsupport::TempDir dir;
    SdlLibraries sdl{false};
    FontLibrary fonts;
    Offscreen offscreen{fonts};
    SceneRenderer renderer;
    std::unique_ptr<luagame::Application> app;
    std::string shot_;
};

TEST_F(FightHudPicturesTest, ACrowdedFightKeepsBarsApartNamesTheNumbersAndMarksTheEdges) {
    ASSERT_TRUE(offscreen.ok());
    Start();
    // A hero who outlasts the crowd, and two big groups on each side.
    combat::CombatManager& fight = *combat::CombatManager::Instance();
    fight.SetPlayerTotHP(1000000);
    fight.SetPlayerHP(1000000);
    monsters().AddMonster(true, 14);
    monsters().AddMonster(false, 15);
    monsters().AddMonster(true, 4);
    monsters().AddMonster(false, 5);
    Frame();

    // The groups enter far off: each edge's marker counts the monsters beyond it.
    PngPicture entering = Shot("entering.png");
    const float heroX = hero().transform().position().x;
    int left = 0, right = 0;
    for (const combat::RoleBase* m : Living()) {
        (m->transform().position().x < heroX ? left : right) += 1;
    }
    ASSERT_GT(left, 3);
    ASSERT_GT(right, 3);
    auto* leftCount = Named<engine::Text>("LeftMarker/Count");
    auto* rightCount = Named<engine::Text>("RightMarker/Count");
    ASSERT_TRUE(leftCount && rightCount);
    EXPECT_EQ(leftCount->text(), std::to_string(left));
    EXPECT_EQ(rightCount->text(), std::to_string(right));
    for (const char* marker : {"LeftMarker", "RightMarker"}) {
        std::optional<Box> b = BoxOf(Named<engine::Image>(marker));
        ASSERT_TRUE(b) << marker << " is not drawn";
        EXPECT_GT(Share(entering, *b, kMarkerArrow), 0.04) << marker << "'s arrow";
        EXPECT_GT(Share(entering, *b, {255, 255, 255}), 0.05) << marker << "'s count and rim";
    }

    // The HUD's numbers are named.
    for (const auto& [path, caption] :
         {std::pair{"LevelCaption", "LEVEL"}, std::pair{"MonsterCaption", "ENEMIES"}}) {
        auto* text = Named<engine::Text>(path);
        ASSERT_NE(text, nullptr) << path;
        EXPECT_EQ(text->text(), caption);
        std::optional<Box> b = BoxOf(text);
        ASSERT_TRUE(b) << path;
        EXPECT_GT(Share(entering, *b, kCaption), 0.03) << caption << " shows no ink";
    }

    // Lined up at the hero: every bar on the screen is drawn where the engine has it, and
    // no two bars share a pixel.
    ASSERT_TRUE(RunUntil(
        [&] {
            int near = 0;
            for (const combat::RoleBase* m : Living()) {
                near += std::fabs(m->transform().position().x - heroX) < 3.5f;
            }
            return near >= 4;
        },
        60 * 20))
        << "the crowd arrives";
    combat::CombatManager::IsGameSuspend = true;
    Frames(2);
    PngPicture crowd = Shot("crowd.png");
    std::vector<std::pair<std::string, Box>> bars;
    auto addBar = [&](const combat::RoleBase& role, Rgba fill) {
        const engine::Transform* bg = role.hpSprBG.Get();
        const auto* sprite = bg ? bg->gameObject().GetComponent<engine::SpriteRenderer>() : nullptr;
        ASSERT_NE(sprite, nullptr) << role.gameObject().name();
        Box b = BoxOf(*sprite);
        if (b.x1 < 0 || b.x0 > 1080) {
            return;  // off the screen
        }
        Box inner{b.x0 + 3, b.y0 + 3, b.x1 - 3, b.y1 - 3};
        EXPECT_GT(Share(crowd, inner, fill), 0.8)
            << role.gameObject().name() << "'s bar at " << b.x0 << "," << b.y0;
        bars.emplace_back(role.gameObject().name(), b);
    };
    addBar(hero(), kHeroBar);
    for (const combat::RoleBase* m : Living()) {
        addBar(*m, kMonsterBar);
    }
    EXPECT_GE(bars.size(), 5u) << "the hero's bar and four monsters' at least";
    for (size_t i = 0; i < bars.size(); ++i) {
        for (size_t j = i + 1; j < bars.size(); ++j) {
            EXPECT_FALSE(bars[i].second.Overlaps(bars[j].second))
                << bars[i].first << " and " << bars[j].first;
        }
    }
}

TEST_F(FightHudPicturesTest, TheHintShowsUntilTwoStrikesLandThenNeverAgain) {
    ASSERT_TRUE(offscreen.ok());
    Start();
    auto* hint = Named<engine::Image>("FightHint");
    ASSERT_NE(hint, nullptr);
    Frame();
    PngPicture first = Shot("hint.png");
    std::optional<Box> box = BoxOf(hint);
    ASSERT_TRUE(box) << "the hint is drawn in the first fight";
    const Rgba plate = first.At(box->x0 + 6, box->y0 + 6);
    EXPECT_GT(Share(first, *box, plate, 4), 0.5) << "its plate";
    EXPECT_GT(Share(first, *box, {255, 255, 255}, 40), 0.03) << "its words";

    // One strike that lands leaves it; the second takes it away.
    combat::CombatManager::IsGameSuspend = true;  // the fox stands where it is put
    combat::CombatServices* services = combat::CombatServices::Find(scene());
    ASSERT_NE(services, nullptr);
    const int landed = services->strikesLanded;
    monsters().AddMonster(false, 11);  // a bird: two strikes do not kill it
    Frame();
    combat::RoleBase* bird = Living().back();
    bird->transform().SetLocalPosition({hero().LocalX() + 1.0f, 0, 0});
    Frames(2);
    Tap(2);
    ASSERT_TRUE(RunUntil([&] { return services->strikesLanded == landed + 1; }, 60));
    Frames(40);
    EXPECT_TRUE(hint->gameObject().activeInHierarchy()) << "one hit is not yet enough";
    Tap(2);
    ASSERT_TRUE(RunUntil([&] { return services->strikesLanded == landed + 2; }, 60));
    Frame();
    PngPicture after = Shot("after.png");
    EXPECT_FALSE(hint->gameObject().activeInHierarchy());
    EXPECT_LT(Share(after, *box, plate, 4), 0.05) << "the plate is gone from the picture";

    // The next start remembers it.
    Start();
    Frames(30);
    hint = Named<engine::Image>("FightHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->gameObject().activeInHierarchy()) << "shown once, never again";
}

TEST_F(FightHudPicturesTest, AKillJoltsTheDrawnPictureAndBurstsIntoSparks) {
    ASSERT_TRUE(offscreen.ok());
    Start();
    combat::CombatManager::IsGameSuspend = true;
    monsters().AddMonster(false, 1);
    Frame();
    std::vector<combat::RoleBase*> foxes = Living();
    ASSERT_FALSE(foxes.empty());
    for (combat::RoleBase* fox : foxes) {
        fox->transform().SetLocalPosition({hero().LocalX() + 1.0f, 0, 0});
    }
    Frames(30);  // the camera settles on the hero
    PngPicture still = Shot("still.png");
    const engine::Vector3 killAt = foxes.front()->transform().position();

    // The strike kills the fox in front; the frames after it are drawn one by one.
    Tap(2);
    ASSERT_TRUE(RunUntil([&] { return foxes.front()->HP <= 0; }, 60));
    std::vector<PngPicture> after;
    for (int i = 0; i < 8; ++i) {
        after.push_back(Shot("kill" + std::to_string(i) + ".png"));
    }
    // The jolt: the ground's pebbles move sideways and come back. The shift of a row is
    // where it matches the still picture best.
    auto shift = [&](const PngPicture& p) {
        const int y = 1500;
        int best = 0;
        long bestCost = -1;
        for (int dx = -80; dx <= 80; ++dx) {
            long cost = 0;
            for (int x = 100; x < 980; ++x) {
                const Rgba a = p.At(x, y), b = still.At(x - dx, y);
                cost += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best = dx;
            }
        }
        return best;
    };
    int largest = 0;
    for (const PngPicture& p : after) {
        const int s = shift(p);
        largest = std::abs(s) > std::abs(largest) ? s : largest;
    }
    // 0.4 units at 137 pixels a unit: about 55 pixels.
    EXPECT_GE(std::abs(largest), 45) << "the shake shows in the picture";
    EXPECT_EQ(shift(after.back()), 0) << "and is over within a few frames";

    // The burst: sparks around the fox's middle just after the kill.
    const engine::Vector2 c = OnPicture({killAt.x, killAt.y + 0.8f, 0});
    const Box around{static_cast<int>(c.x) - 200, static_cast<int>(c.y) - 200,
                     static_cast<int>(c.x) + 200, static_cast<int>(c.y) + 200};
    double sparks = 0;
    for (size_t i = 0; i < 4; ++i) {
        sparks = std::max(sparks, Share(after[i], around, kSpark, 30));
    }
    EXPECT_GT(sparks, Share(still, around, kSpark, 30) + 0.01) << "sparks fly out";
}

}  // namespace
}  // namespace desktop
