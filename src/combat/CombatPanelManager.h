#pragma once
// The combat HUD: the tap areas' target, the level, monsters-left and best texts, the
// sliding level banner, the screen flash, and the bridge through which the fight asks
// the scripts to open their panels (callback codes 1 to 8).

#include <functional>
#include <optional>
#include <string>

#include "combat/FightParts.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace combat {

class Player;

// Shows the level, the best level and the monsters left as the fight's events report
// them, and opens the settlement when the hero falls.
class CombatPanelManager : public engine::Component, public FightHud {
public:
    const char* TypeName() const override { return "CombatPanelManager"; }
    bool WantsUpdate() const override { return false; }

    static inline engine::Ref<CombatPanelManager> _instance;
    static CombatPanelManager* Instance() { return _instance.Get(); }

    // The script's callback: a code, and a skill id for codes 7 and 8.
    using LuaHandle = std::function<void(int code, std::optional<int> skillId)>;

    engine::Ref<engine::GameObject> RestartPanel;
    engine::Ref<engine::Transform> transLevelPrompt;  // the banner, with a child "Text"
    engine::Ref<engine::Image> imgFlashScreen;        // full-screen flash, transparent at rest
    engine::Ref<engine::Text> bestTxt;
    engine::Ref<engine::Text> levelTxt;
    engine::Ref<engine::Text> monsterTxt;
    engine::Ref<Player> player;
    bool IsInit = false;  // declared, not used
    LuaHandle luaHandle;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Stores the callback and sends it code 4 at once.
    void AddPanelLuaHandle(LuaHandle handle);
    void OnLuaHandle(int nType);
    // A tap of the left (1) or right (2) area.
    void OnClick(int type) override;
    void SetBestTxt(int bsetRecord);
    void SetLevelTxt(const std::string& str);
    void SetMonsterTxt(const std::string& str);
    // The banner for the fight's current level.
    void LevelPrompt();
    void FlashScreen() override;
    void OpenSkillDrop() override { Send(1); }
    void OpenAnswer() override { Send(3); }
    void GiftWeapon() override { Send(6); }
    void GiveSkill(int skillId) override { Send(8, skillId); }
    void OnLuaAddSkill(int skillId) override { Send(7, skillId); }
    // Code 5 two seconds from now (once, however often it is asked within them).
    void OpenSettltment();
    bool IsOpenGuidPanele() override;
    void OnReStart();
    void OnSuspend() { Send(2); }
    void OnTest() { Send(1); }

private:
    void ShowLevelBanner(int level);
    void Send(int code, std::optional<int> skillId = std::nullopt);
    engine::Task Settlement(float seconds);
};

}  // namespace combat
