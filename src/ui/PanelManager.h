#pragma once
// The scripts' panels: a panel named N is the template "NPanel" of the bundle "n.unity3d"
// (or of a bundle the caller names), copied under the UI root and handed to the script.
// Also the pop-in effect, the main-screen check, weighted random picks and delayed
// calls. Registered as "PanelManager"; every public operation is open to the scripts.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Manager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/task/Task.h"
#include "engine/tween/TweenManager.h"

namespace luagame {

class PanelManager : public Manager {
public:
    using PanelCallback = std::function<void(engine::GameObject& panel)>;
    // What StartDelayedCall hands out; never reused, 0 is none.
    using DelayedCallHandle = uint64_t;

    // `tweens` runs the pop-in effect; `random` is the game's one random source, which
    // every pick reseeds. Both must outlive the manager.
    PanelManager(engine::TweenManager& tweens, engine::Random& random)
        : tweens_(tweens), random_(random) {}
    const char* TypeName() const override { return "PanelManager"; }

    // Opens the panel `name` from its bundle; `func` receives the new panel, once. Nothing
    // happens when the UI root already has a child (or path) named exactly `name`.
    void CreatePanel(const std::string& name, PanelCallback func,
                     const std::optional<std::string>& assetBundleName = std::nullopt);
    // Destroys the UI root's child named `name` + "Panel", if there is one.
    void ClosePanel(const std::string& name);
    // Kept for the scripts; panels need no behaviour of their own.
    void AddLuaBehaviour(engine::GameObject*) {}
    // Shows or hides the UI root, once a panel has been opened (before that, nothing).
    void SetShowGUI(bool isShow);
    // Sizes a UI object's rectangle relative to its anchors; -1 keeps that dimension.
    void ResizeImage(engine::GameObject* window, float width, float height);
    // Whether the main screen is uncovered: no panel loading, "MainPanel" under the UI
    // camera not switched off, and none of the UI camera's children from the fourth on
    // switched on.
    bool IsBeMainPanel() const;
    // Pops the panel in from 1% to `nScale` (1 when below 0) in 0.2 s, out-back easing.
    void ShowOpenEffect(engine::GameObject* panel, float nScale);

    // One of 1..4 picked with the four weights.
    int GetRandomByWidgets(int widget1, int widget2, int widget3, int widget4);
    // One of 1..num, equally likely; `num` must be at least 1.
    int GetRandomByNum(int num);

    // Calls `func` once after `time` seconds of scaled time, unless stopped first.
    DelayedCallHandle StartDelayedCall(float time, std::function<void()> func);
    // A handle that has finished, was stopped or was never given is ignored.
    void StopDelayedCall(DelayedCallHandle routine);
    // Stops every task of the panel manager.
    void StopAllDelayedCalls();

    // The keys of the `count` best-scoring entries, a score being a fresh draw of 1..99
    // (after reseeding the random source from a new GUID) times the entry's weight.
    std::vector<int> GetDatas(const std::vector<int>& datas, const std::vector<int>& widgets,
                              int count);
    // The pairs sorted by value, highest first; empty for an absent map.
    static std::vector<std::pair<int, int>> SortByValue(const std::map<int, int>* dict);

    // Set from the start of a panel load until a panel has been placed.
    bool IsLoadPaneling = false;
    // The UI root's transform, looked up on first use and again when it is gone.
    engine::Ref<engine::Transform> parent;

    // Delayed calls still waiting; for tests.
    size_t PendingDelayedCalls() const { return delayed_.size(); }

private:
    // A pick's draw: the shared source reseeded from a fresh GUID, then 1 to kTopDraw.
    int SeededDraw();
    static constexpr int kTopDraw = 99;
    engine::Transform* Parent();
    void PlacePanel(const engine::GameObject& original, const std::string& name,
                    const PanelCallback& func);
    engine::Task DelayedCall(DelayedCallHandle handle, float time, std::function<void()> func);

    engine::TweenManager& tweens_;
    engine::Random& random_;
    std::map<DelayedCallHandle, engine::TaskId> delayed_;
    DelayedCallHandle next_handle_ = 1;
};

}  // namespace luagame
