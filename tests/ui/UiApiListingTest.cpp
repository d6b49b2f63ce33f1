// The API listing of the binary holds every operation the UI hosting opens to the scripts
// (panels, sound, tips, the event relays) and the fields of the engine's UI types that
// they use.

#include <gtest/gtest.h>

#include "support/Luagame.h"
#include "support/TempDir.h"

namespace luagame {
namespace {

// Runs the built binary with --dump-lua-api and looks for a fixed list of signatures in what it
// prints. The check goes one way: a listed operation that is missing or whose signature changed
// fails the test, while additional operations in the output pass unnoticed. Whoever renames a
// bound method, or changes its parameters, its result or whether an argument may be nil, has to
// change the matching entry here too. The entries are compared as plain text, so spacing and
// punctuation count as much as names.
TEST(UiApiListingTest, EveryScriptOperationOfTheUiHostingIsListed) {
    testsupport::TempDir dir;
    using testsupport::operator+;
    // The dump comes from the real program in a separate process, so it shows what that binary
    // binds and not what a test state was given. The scratch folder lives until the end of the
    // test and so outlasts the run.
    auto r = testsupport::RunLuagame(testsupport::HeadlessIn(dir.Path()) +
                                     std::vector<std::string>{"--dump-lua-api"});
    // Stops here if the run failed, as otherwise every entry below would be reported missing and
    // bury the error output.
    ASSERT_EQ(r.code, 0) << r.err;
    // Each entry is searched for as a substring. The opening backtick pins the start of the name,
    // so "`Image.color" cannot match inside "`UISkewImage.color". A closing backtick pins the end
    // as well. Entries without one, such as "`RectTransform.sizeDelta: Vector2", accept whatever
    // follows the type, and would also accept a longer type name that begins the same way. Add the
    // closing backtick when the full line matters.
    const char* entries[] = {
        // Panels.
        "`PanelManager:CreatePanel(string, function?, string?)`",
        "`PanelManager:ClosePanel(string)`",
        "`PanelManager:AddLuaBehaviour(GameObject?)`",
        "`PanelManager:SetShowGUI(boolean)`",
        "`PanelManager:ResizeImage(GameObject?, number, number)`",
        "`PanelManager:IsBeMainPanel() -> boolean`",
        "`PanelManager:ShowOpenEffect(GameObject?, number)`",
        "`PanelManager:GetRandomByWidgets(integer, integer, integer, integer) -> integer`",
        "`PanelManager:GetRandomByNum(integer) -> integer`",
        "`PanelManager:StartDelayedCall(number, function) -> number`",
        "`PanelManager:StopDelayedCall(any)`",
        "`PanelManager:StopAllDelayedCalls(any?)`",
        "`PanelManager.IsLoadPaneling: boolean",
        // Sound.
        "`SoundManager:LoadAudioClip(string) -> AudioClip?`",
        "`SoundManager:AsyLoadAudioClip(string[], function?)`",
        "`SoundManager:PlaySound(string)`",
        "`SoundManager:Play(AudioClip?, Vector3)`",
        "`SoundManager:CanPlayBackSound() -> boolean`",
        "`SoundManager:CanPlaySoundEffect() -> boolean`",
        "`SoundManager:PlayBacksound(string, boolean)`",
        "`SoundManager:PauseBacksound()`",
        "`SoundManager:UnPauseBacksound()`",
        "`SoundManager.IsUseSound: boolean`",
        "`SoundManager.IsUseMusic: boolean`",
        // Tips.
        "`TipsManager:ShowTips(string)`",
        // The relays.
        "`GameEventHandles:AddPointerClick(function)`",
        "`GameEventHandles:AddPointerDown(function)`",
        "`GameEventHandles:AddPointerUp(function)`",
        "`GameEventHandles:AddPointerEnter(function)`",
        "`GameEventHandles:AddPointerExit(function)`",
        "`GameEventHandles:AddOnSelect(function)`",
        "`GameEventHandles:AddDeselect(function)`",
        "`GameEventHandles:AddBeginDrag(function)`",
        "`GameEventHandles:AddDrag(function)`",
        "`GameEventHandles:AddEndDrag(function)`",
        "`GameEventHandles:RemoveEvent()`",
        "`GameEventHandles:OnPointerClick(PointerEventData)`",
        "`GameEventHandles:OnSelect(BaseEventData)`",
        "`GameEventHandles.IsPressDown: boolean`",
        "`GameEventHandles.onPointerClick: function`",
        "`GameEventHandles.onEndDrag: function`",
        "`LuaUIEvent:AddClick(function?)`",
        "`LuaUIEvent:RemoveClick()`",
        "`LuaUIEvent.onClickFuc: function`",
        "`LuaMonoComponent:SetLuaCallback(function?)`",
        "`EventUtil.AddClickEvent(GameObject, function)`",
        // Copies of templates.
        "`GameObject.Instantiate(GameObject, GameObject|Transform?) -> GameObject?`",
        "`newObject(GameObject, GameObject|Transform?) -> GameObject?`",
        // The engine's UI as the scripts use it.
        "`RectTransform:SetSizeWithCurrentAnchors(integer, number)`",
        "`RectTransform.sizeDelta: Vector2",
        "`RectTransform.anchorMin: Vector2",
        "`RectTransform.rect: Rect",
        "`Image.sprite: Sprite?`",
        "`Image.overrideSprite: Sprite?`",
        "`Image.color: Color",
        "`Image.fillAmount: number",
        "`Image.raycastTarget: boolean",
        "`Text.text: string",
        "`Button.onClick: ButtonClickedEvent",
        "`ButtonClickedEvent:AddListener(function)",
        "`ScrollRect:StopMovement()`",
        "`ScrollRect.horizontalNormalizedPosition: number`",
        "`ScrollRect.velocity: Vector2`",
        "`CanvasGroup.alpha: number",
        "`CanvasGroup.interactable: boolean",
        "`CanvasGroup.blocksRaycasts: boolean",
        "`EventTrigger:AddListener(string, function)`",
        "`PointerEventData.position: Vector2`",
        "`PointerEventData.delta: Vector2`",
        "`PointerEventData.pressPosition: Vector2`",
        "`PointerEventData.pointerDrag: GameObject?",
        // The widgets' data, as templates and scripts set it.
        "`UISkewImage.OffsetLeftTop: Vector3`",
        "`CFixGridRect.itemWidth: number",
        "`SZUIRenderQueue.renderQueue: integer",
        "`ShowFPS.UpdateInterval: number",
    };
    // EXPECT keeps the loop going after a miss, so one run names all the absent entries, each
    // printed by its own failure.
    for (const char* entry : entries) {
        EXPECT_NE(r.out.find(entry), std::string::npos) << entry;
    }
}

}  // namespace
}  // namespace luagame
