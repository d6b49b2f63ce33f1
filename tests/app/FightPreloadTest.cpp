// The fight's panels are read while the fight loads: once the first wave is out, the
// game's UI bundle already holds the decoded template of every panel the fight may open,
// before any of them opens.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/Application.h"
#include "combat/CombatServices.h"
#include "combat/monsters/MonsterManager.h"
#include "engine/core/Scene.h"
#include "luahost/registry/ManagerRegistry.h"
#include "resources/ResourceManager.h"
#include "support/TempDir.h"

namespace luagame {
namespace {

TEST(FightPreloadTest, ThePanelsAFightOpensAreDecodedBeforeItsFirstWave) {
    testsupport::TempDir dir;
    // Straight into the fight as Play does; the HUD's codes open no panel.
    std::ofstream(dir.File("play.lua")) << R"(
        Combat.PanelHandler = function() end
        Game.PlayNow()
        while true do coroutine.yield() end
    )";
    LaunchOptions o;
    o.headless = true;
    o.dataDir = dir.File("data");
    o.prefsFile = dir.File("prefs.sqlite");
    o.script = dir.File("play.lua");
    auto app = std::make_unique<Application>(o);
    ASSERT_EQ(app->LockDataPath(), "");
    app->StartGame();
    for (int i = 0; i < 60 * 30; ++i) {
        combat::MonsterManager* monsters = app->combat().services().monsters();
        if (monsters && !monsters->MonsterList.empty()) {
            break;
        }
        app->RunFrame();
    }
    ASSERT_NE(app->combat().services().monsters(), nullptr);
    ASSERT_FALSE(app->combat().services().monsters()->MonsterList.empty());

    auto* registry = luahost::ManagerRegistry::Find(app->engine().scene());
    ASSERT_NE(registry, nullptr);
    auto* resources = registry->GetManager<ResourceManager>("ResourceManager");
    ASSERT_NE(resources, nullptr);
    const AssetBundleInfo* ui = nullptr;
    for (const auto& [path, info] : resources->m_LoadedAssetBundles) {
        if (path.rfind("gameui", 0) == 0) {
            ui = &info;
        }
    }
    ASSERT_NE(ui, nullptr);
    for (const char* name : {"SkillDropPanel", "AnswerPanel", "GiftWeaponPanel", "SkillOfferPanel",
                             "PausePanel", "SettlementPanel", "PauseButton"}) {
        auto entry = ui->m_Entries.find(name);
        ASSERT_NE(entry, ui->m_Entries.end()) << name;
        EXPECT_EQ(ui->m_Assets.count(entry->second), 1u) << name << " was not read ahead";
    }
}

}  // namespace
}  // namespace luagame
