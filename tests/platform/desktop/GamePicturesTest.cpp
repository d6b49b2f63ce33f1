// The running game drawn headless to PNG at fixed points of a scripted run, as
// --screenshot draws it: the loading screen, a panel over the fight, the fight with
// monsters on both sides, the HUD. Each picture is checked for what must be on it, at
// the places the engine says things are.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>

#include "PictureBoxes.h"
#include "PngPicture.h"
#include "app/Application.h"
#include "autoplay/AutoPlayer.h"
#include "combat/CombatManager.h"
#include "combat/CombatPanelManager.h"
#include "combat/RoleBase.h"
#include "combat/monsters/MonsterManager.h"
#include "combat/player/Player.h"
#include "engine/core/Scene.h"
#include "engine/render/DrawList.h"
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

// Opens the test panel once the fight runs, keeps it a second, closes it.
constexpr const char* kPanelScript = R"(
    while not CombatPanelManager.Instance() do coroutine.yield() end
    for i = 1, 30 do coroutine.yield() end
    local panels = ManagerRegistry.GetManager("PanelManager")
    local panel
    panels:CreatePanel("Test", function(p) panel = p end)
    while not panel do coroutine.yield() end
    for i = 1, 60 do coroutine.yield() end
    panels:ClosePanel("Test")
    while true do coroutine.yield() end
)";

class GamePicturesTest : public ::testing::Test {
protected:
    GamePicturesTest() {
        std::ofstream(dir.File("panel.lua")) << kPanelScript;
        luagame::LaunchOptions o;
        o.headless = true;
        o.autoplay = true;
        o.dataDir = dir.File("data");
        o.prefsFile = dir.File("prefs.sqlite");
        o.script = dir.File("panel.lua");
        app = std::make_unique<luagame::Application>(o);
        player.emplace(*app);
        // Pictures are drawn in the frame's render phase, as --screenshot draws them.
        app->engine().AddHook(engine::FramePhase::Render, [this] {
            if (!shot_.empty()) {
                renderer.Draw(scene(), offscreen.painter());
                EXPECT_TRUE(offscreen.WritePng(dir.File(shot_)));
                shot_.clear();
            }
        });
        app->StartGame();
    }
    engine::Scene& scene() { return app->engine().scene(); }
    void Frame() { app->engine().Frame(); }
    // Frames until `done` (at most `limit`); false on the limit.
    bool RunUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            Frame();
        }
        return done();
    }
    // Runs a frame, draws it as --screenshot does, writes it and reads the file back.
    PngPicture Shot(const std::string& name) {
        shot_ = name;
        Frame();
        PngPicture picture(dir.File(name));
        EXPECT_TRUE(picture.ok()) << name;
        EXPECT_EQ(picture.width(), 1080);
        EXPECT_EQ(picture.height(), 1920);
        return picture;
    }
    // Where the world camera draws a world point, in picture pixels.
    engine::Vector2 OnPicture(engine::Vector3 world) { return testing::OnPicture(scene(), world); }
    // The picture's box around a text of the UI, from the UI's draw list.
    std::optional<Box> BoxOf(const engine::Text* text) { return testing::UiBoxOf(app->ui(), text); }
    // The colour most of row `y` has: the sky, ground or page behind whatever stands there.
    static Rgba Behind(const PngPicture& p, int y) {
        std::map<uint32_t, int> counts;
        for (int x = 0; x < p.width(); x += 2) {
            Rgba c = p.At(x, y);
            ++counts[uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b];
        }
        uint32_t best = 0;
        int most = 0;
        for (auto [colour, n] : counts) {
            if (n > most) {
                most = n;
                best = colour;
            }
        }
        return {static_cast<uint8_t>(best >> 16), static_cast<uint8_t>(best >> 8),
                static_cast<uint8_t>(best), 255};
    }
    // Pixels of the box that are not what is behind them.
    static int Drawn(const PngPicture& p, Box b) {
        int n = 0;
        for (int y = std::max(0, b.y0); y < std::min(p.height(), b.y1); ++y) {
            n += p.Differing(std::max(0, b.x0), y, std::min(p.width(), b.x1), y + 1, Behind(p, y));
        }
        return n;
    }
    // A box standing on a figure's feet: `half` pixels to each side, `height` up.
    Box Standing(const combat::RoleBase& role, int half = 40, int height = 160) {
        engine::Vector2 feet = OnPicture(role.transform().position());
        int x = static_cast<int>(feet.x), y = static_cast<int>(feet.y);
        return {x - half, y - height, x + half, y};
    }

    testsupport::TempDir dir;
    SdlLibraries sdl{false};
    FontLibrary fonts;
    Offscreen offscreen{fonts};
    SceneRenderer renderer;
    std::unique_ptr<luagame::Application> app;
    std::optional<autoplay::AutoPlayer> player;  // goes before the application
    std::string shot_;
};

TEST_F(GamePicturesTest, LoadingPanelFightAndHudShowWhatTheEngineHolds) {
    ASSERT_TRUE(offscreen.ok());
    ASSERT_FALSE(fonts.fontFile().empty());

    // The loading screen: a page, the progress text and its bar.
    Frame();
    Frame();
    Frame();
    PngPicture loading = Shot("loading.png");
    EXPECT_GE(loading.Colours(0, 0, 1080, 1920), 4u) << "not blank";
    EXPECT_GT(Drawn(loading, {90, 1060, 990, 1160}), 300) << "the progress text";
    const Rgba page = loading.At(20, 1220);
    EXPECT_GT(loading.Differing(140, 1206, 940, 1234, page), 20000) << "the progress bar";

    // A panel over the fight: its picture differs from the fight's where it stands.
    auto panelOpen = [&] { return scene().Find("TestPanel") != nullptr; };
    ASSERT_TRUE(RunUntil([&] { return combat::CombatPanelManager::Instance() != nullptr; }, 600));
    PngPicture before = Shot("before-panel.png");
    ASSERT_TRUE(RunUntil(panelOpen, 300)) << "the script opens the test panel";
    Frame();
    PngPicture panel = Shot("panel.png");
    int changed = 0;
    for (int y = 560; y < 1360; y += 2) {
        for (int x = 140; x < 940; x += 2) {
            Rgba a = panel.At(x, y), b = before.At(x, y);
            changed += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    }
    EXPECT_GT(changed, 10000) << "the panel covers the middle of the screen";
    EXPECT_GE(panel.Colours(140, 560, 940, 1360), 3u);
    ASSERT_TRUE(RunUntil([&] { return !panelOpen(); }, 300)) << "the script closes it";

    // The fight with monsters on both sides of the hero, each where the engine has it.
    combat::Player* hero = nullptr;
    const combat::RoleBase* left = nullptr;
    const combat::RoleBase* right = nullptr;
    auto bothSides = [&] {
        combat::CombatManager* fight = combat::CombatManager::Instance();
        combat::MonsterManager* monsters = combat::MonsterManager::Instance();
        hero = fight ? fight->player.Get() : nullptr;
        left = right = nullptr;
        if (!hero || !monsters) {
            return false;
        }
        for (const auto& ref : monsters->MonsterList) {
            const combat::RoleBase* m = ref.Get();
            float x = m ? OnPicture(m->transform().position()).x : -1;
            if (!m || x < 60 || x > 1020) {
                continue;  // not (yet) on the screen
            }
            (m->transform().position().x < hero->transform().position().x ? left : right) = m;
        }
        return left && right;
    };
    ASSERT_TRUE(RunUntil(bothSides, 60 * 120)) << "autoplay meets monsters on both sides";
    PngPicture fight = Shot("fight.png");
    EXPECT_GE(fight.Colours(0, 0, 1080, 1920), 8u);
    for (const combat::RoleBase* role : {static_cast<const combat::RoleBase*>(hero), left, right}) {
        Box b = Standing(*role);
        EXPECT_GT(Drawn(fight, b), 1500)
            << role->gameObject().name() << " at " << b.x0 << "," << b.y0 << " is not drawn";
    }
    // Sky above the fight, where no one stands, is empty.
    engine::Vector2 feet = OnPicture(hero->transform().position());
    EXPECT_LT(
        Drawn(fight, {440, static_cast<int>(feet.y) - 900, 640, static_cast<int>(feet.y) - 700}),
        50);

    // The HUD's texts ink their own rectangles.
    combat::CombatPanelManager* hud = combat::CombatPanelManager::Instance();
    ASSERT_NE(hud, nullptr);
    for (const engine::Text* text :
         {hud->bestTxt.Get(), hud->levelTxt.Get(), hud->monsterTxt.Get()}) {
        ASSERT_NE(text, nullptr);
        std::optional<Box> b = BoxOf(text);
        ASSERT_TRUE(b) << text->gameObject().name() << " is not in the UI's draw list";
        EXPECT_GT(Drawn(fight, *b), 100)
            << text->gameObject().name() << " '" << text->text() << "' shows no ink";
    }
}

}  // namespace
}  // namespace desktop
