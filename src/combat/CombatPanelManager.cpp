/*
 * Drives the fight's on-screen panel and passes numbered codes to the script's callback. Awake
 * puts the panel in the services' HUD slot and subscribes to the fight's events, whose handlers
 * fill the level, best and monster texts, slide the banner and, when the hero dies, start the
 * delayed settlement. Start then shows the stored best level. Codes reach the script through Send,
 * which drops them until AddPanelLuaHandle has stored a callback. Taps go the other way, from
 * OnClick to the hero.
 */
#include "combat/CombatPanelManager.h"

#include "base/DefultObjectManager.h"
#include "combat/CombatServices.h"
#include "combat/player/Player.h"
#include "engine/log/Log.h"

namespace combat {
namespace {

constexpr float kSettlementSeconds = 2;
constexpr float kBannerX = 1080;
constexpr float kBannerY = 312;

}  // namespace

void CombatPanelManager::Awake() {
    _instance = this;
    CombatServices* services = CombatServices::Find(scene());
    if (!services) {
        return;
    }
    // `this` goes in as the FightHud and `*this` as the owner whose id the slot checks, so hud()
    // gives null once this component is gone.
    services->hudSlot().Set(this, *this);
    FightEvents& events = services->events();
    events.Listen<LevelChanged>(this, [this](const LevelChanged& changed) {
        ShowLevelBanner(changed.level);
        OnLuaHandle(4);
        SetLevelTxt(std::to_string(changed.level));
    });
    events.Listen<BestLevelChanged>(
        this, [this](const BestLevelChanged& best) { SetBestTxt(best.level); });
    events.Listen<MonstersLeftChanged>(this, [this](const MonstersLeftChanged& left) {
        SetMonsterTxt(std::to_string(left.count));
    });
    events.Listen<HeroHurt>(this, [this](const HeroHurt& hurt) {
        if (hurt.died) {
            OpenSettltment();
        }
    });
}

void CombatPanelManager::OnDestroy() {
    // Another panel may have replaced this one in _instance; resetting without the check would
    // drop the live one.
    if (_instance.Get() == this) {
        _instance.Reset();
    }
    if (CombatServices* services = CombatServices::Find(scene())) {
        services->hudSlot().Clear(this);
    }
}

void CombatPanelManager::Start() {
    CombatServices* services = CombatServices::Of(*this);
    // The key must match the one in SetBestTxt letter for letter, or the stored record reads as 0.
    const int best = services && services->prefs() ? services->prefs()->GetInt("BsetRecord", 0) : 0;
    if (engine::Text* text = bestTxt.Get()) {
        text->SetText("Your Best:" + std::to_string(best));
    }
    if (!player) {
        engine::Log::Error("CombatPanelManager on " + gameObject().name() +
                           ": no hero (field 'player'); taps go nowhere");
    }
}

void CombatPanelManager::AddPanelLuaHandle(LuaHandle handle) {
    luaHandle = std::move(handle);
    Send(4);
}

void CombatPanelManager::OnLuaHandle(int nType) {
    Send(nType);
}

void CombatPanelManager::Send(int code, std::optional<int> skillId) {
    // Calling an empty std::function throws, so codes sent before the script registers are
    // dropped, not queued. AddPanelLuaHandle makes up for this with a code 4 of its own.
    if (!luaHandle) {
        return;
    }
    // A copy: the callback may replace itself.
    LuaHandle handle = luaHandle;
    handle(code, skillId);
}

void CombatPanelManager::OnClick(int type) {
    if (Player* hero = player.Get()) {
        hero->OnOperation(type);
    }
}

void CombatPanelManager::SetBestTxt(int bsetRecord) {
    if (CombatServices* services = CombatServices::Of(*this); services && services->prefs()) {
        services->prefs()->SetInt("BsetRecord", bsetRecord);
    }
    if (engine::Text* text = bestTxt.Get()) {
        text->SetText("Your Best:" + std::to_string(bsetRecord));
    }
}

void CombatPanelManager::SetLevelTxt(const std::string& str) {
    if (engine::Text* text = levelTxt.Get()) {
        text->SetText(str);
    }
}

void CombatPanelManager::SetMonsterTxt(const std::string& str) {
    if (engine::Text* text = monsterTxt.Get()) {
        text->SetText(str);
    }
}

void CombatPanelManager::LevelPrompt() {
    const CombatServices* services = CombatServices::Find(scene());
    const FightLevel* fight = services ? services->fight() : nullptr;
    ShowLevelBanner(fight ? fight->CurrentLevel() : 0);
}

void CombatPanelManager::ShowLevelBanner(int level) {
    engine::Transform* banner = transLevelPrompt.Get();
    if (!banner) {
        return;
    }
    banner->gameObject().SetActive(true);
    if (engine::Transform* label = banner->Find("Text")) {
        if (auto* text = label->gameObject().GetComponent<engine::Text>()) {
            text->SetText("LEVEL " + std::to_string(level));
        }
    }
    // The banner starts at x 1080 and reaches 0 in 0.5 s. The second move, delayed by 2 s, ends at
    // -1080 after 2.5 s, so the banner rests at 0 for about 1.5 s.
    banner->SetLocalPosition({kBannerX, kBannerY, 0});
    CombatServices* services = CombatServices::Of(*this);
    if (!services || !services->tweens()) {
        return;
    }
    engine::TweenManager& tweens = *services->tweens();
    tweens.LocalMoveX(*banner, 0, 0.5f).SetEase(engine::Ease::OutSine);
    // A Ref and not a pointer, because the banner may be destroyed before the tween completes; Get
    // then gives null and the callback does nothing.
    engine::Ref<engine::GameObject> bannerObject = &banner->gameObject();
    tweens.LocalMoveX(*banner, -kBannerX, 0.5f)
        .SetEase(engine::Ease::OutSine)
        .SetDelay(2)
        .OnComplete(
            [bannerObject] {
                if (engine::GameObject* object = bannerObject.Get()) {
                    object->SetActive(false);
                }
            },
            bannerObject.Get());
}

void CombatPanelManager::FlashScreen() {
    engine::Image* flash = imgFlashScreen.Get();
    CombatServices* services = CombatServices::Of(*this);
    if (!flash || !services || !services->tweens()) {
        return;
    }
    services->tweens()->Fade(*flash, 0.6f, 0.5f);
    // The delay equals the length of the first fade, so alpha climbs to 0.6 by 0.5 s and is back
    // at 0 by 2 s.
    services->tweens()->Fade(*flash, 0, 1.5f).SetDelay(0.5f);
}

void CombatPanelManager::OpenSettltment() {
    StartTask(Settlement(kSettlementSeconds));
}

engine::Task CombatPanelManager::Settlement(float seconds) {
    co_await engine::WaitSeconds{seconds};
    Send(5);
    // The first task to wake stops those still waiting: requests at 0 s and 1 s give a single code
    // 5, at 2 s.
    StopAllTasks();
}

bool CombatPanelManager::IsOpenGuidPanele() {
    luagame::DefultObjectManager* roots = luagame::DefultObjectManager::getInstance();
    engine::GameObject* uiRoot = roots ? roots->GetUIRoot() : nullptr;
    if (uiRoot) {
        if (engine::Transform* guide = uiRoot->transform().Find("GuidePanel")) {
            if (guide->gameObject().activeSelf()) {
                return true;
            }
        }
    }
    engine::Log::Info("检测1111111111111111111111111111111111111");
    return false;
}

void CombatPanelManager::OnReStart() {
    if (engine::GameObject* panel = RestartPanel.Get()) {
        panel->SetActive(false);
    }
    CombatServices* services = CombatServices::Find(scene());
    if (FightLevel* fight = services ? services->fight() : nullptr) {
        fight->ReStart();
    }
}

}  // namespace combat
