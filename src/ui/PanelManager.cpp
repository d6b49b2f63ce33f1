/*
 * Opens, closes and sizes panels, and gives scripts weighted random picks and delayed calls.
 * Opening has two halves: CreatePanel starts a bundle load, and the load's callback checks the
 * template and hands it to PlacePanel, which copies it and calls the script back. IsLoadPaneling
 * spans both halves and makes IsBeMainPanel answer false meanwhile. The picks score their keys
 * with SeededDraw, and delayed calls are tracked in a map from handle to task.
 */
#include "ui/PanelManager.h"

#include <algorithm>
#include <cstring>

#include "base/AppConst.h"
#include "base/DefultObjectManager.h"
#include "engine/bundle/TemplateAsset.h"
#include "engine/core/Scene.h"
#include "engine/core/Text.h"
#include "engine/crypto/Guid.h"
#include "engine/log/Log.h"
#include "engine/ui/RectTransform.h"
#include "resources/ResourceManager.h"
#include "ui/widgets/NeedsSetUp.h"

namespace luagame {
namespace {

// The first four bytes of a new GUID's byte form, read as a little-endian integer.
uint32_t GuidSeed() {
    // Each byte is widened before its shift, since a plain byte would be shifted as a signed int.
    // Bytes 78 56 34 12 (hex) give 0x12345678.
    const std::array<uint8_t, 16> bytes = engine::Guid::NewGuid().ToByteArray();
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

// May return null when there is no UI root, so callers have to check.
engine::Transform* PanelManager::Parent() {
    if (!parent) {
        if (DefultObjectManager* roots = DefultObjectManager::getInstance()) {
            if (engine::GameObject* uiRoot = roots->UIRoot.Get()) {
                parent = &uiRoot->transform();
            }
        }
    }
    return parent.Get();
}

void PanelManager::CreatePanel(const std::string& name, PanelCallback func,
                               const std::optional<std::string>& assetBundleName) {
    // For the name "Shop" the asset is "ShopPanel" and the bundle "shop" plus the extension; only
    // the bundle name is lowercased.
    const std::string assetName = name + "Panel";
    const std::string bundle =
        engine::Lower(assetBundleName.value_or(name)) + std::string(AppConst::ExtName);
    engine::Transform* root = Parent();
    if (root && root->Find(name)) {
        return;
    }
    ResourceManager* resources = ResManager();
    if (!resources) {
        return;
    }
    // Set before the load starts, because PlacePanel clears it and a callback run at once would
    // otherwise be overtaken by this line.
    IsLoadPaneling = true;
    // The manager may be gone when the load finishes; the callback can test this reference, while
    // a captured this would dangle.
    engine::Ref<PanelManager> self(this);
    resources->LoadPrefab(
        bundle, assetName,
        [self, bundle, assetName, func = std::move(func)](const ResourceManager::Assets& assets) {
            PanelManager* manager = self.Get();
            if (!manager || assets.empty() || !assets[0]) {
                return;
            }
            const engine::GameObject* original = assets[0]->Template();
            if (!original) {
                return;
            }
            // A widget without the objects it works on would fail later, piece by piece;
            // such a panel is not created at all.
            if (const std::string missing = MissingSetUp(*original); !missing.empty()) {
                engine::Log::Error("CreatePanel--->>>" + bundle + ": " + assetName + ": " +
                                   missing);
                return;
            }
            manager->PlacePanel(*original, assetName, func);
        });
}

void PanelManager::PlacePanel(const engine::GameObject& original, const std::string& name,
                              const PanelCallback& func) {
    // Looked up again, as the root may have changed during the load.
    engine::Transform* root = Parent();
    // A template's copy is active as its file says, and goes into the game's scene.
    engine::GameObject* panel =
        engine::InstantiateObject(original, scene(), root ? &root->gameObject() : nullptr);
    if (!panel) {
        return;
    }
    // This is the full asset name, such as "ShopPanel", which ClosePanel searches for.
    panel->SetName(name);
    panel->SetLayer(0);  // "Default"
    panel->transform().SetLocalScale({1, 1, 1});
    panel->transform().SetLocalPosition({0, 0, 100});
    // Cleared before the callback, so a script that asks IsBeMainPanel from there is not told that
    // this panel is still loading.
    IsLoadPaneling = false;
    engine::Log::Info("panel " + name + " opened");
    if (func) {
        func(*panel);
    }
}

// Takes the same short name as CreatePanel and closes at most one direct child.
void PanelManager::ClosePanel(const std::string& name) {
    engine::Transform* root = Parent();
    if (!root) {
        return;
    }
    const std::string panelName = name + "Panel";
    for (int i = 0; i < root->childCount(); ++i) {
        engine::Transform* child = root->GetChild(i);
        // Passing over a child already being destroyed lets a newer panel of the same name be
        // found.
        if (child->gameObject().name() == panelName && !child->gameObject().IsDestroying()) {
            scene().Destroy(child->gameObject());
            return;
        }
    }
}

// Reads the cached reference instead of calling Parent, so it never looks the root up itself.
void PanelManager::SetShowGUI(bool isShow) {
    if (engine::Transform* root = parent.Get()) {
        root->gameObject().SetActive(isShow);
    }
}

// A window that is null or has no RectTransform is ignored. Width 200 with height -1 changes the
// width alone.
void PanelManager::ResizeImage(engine::GameObject* window, float width, float height) {
    auto* rect = window ? window->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) {
        return;
    }
    // Exactly -1 is the scripts' way of saying "keep this one".
    if (width != -1) {
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, width);
    }
    if (height != -1) {
        rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, height);
    }
}

bool PanelManager::IsBeMainPanel() const {
    if (IsLoadPaneling) {
        return false;
    }
    DefultObjectManager* roots = DefultObjectManager::getInstance();
    engine::GameObject* camera = roots ? roots->GuiCameraGameObject.Get() : nullptr;
    // Without a UI camera there is nothing to cover the main screen.
    if (!camera) {
        return true;
    }
    engine::Transform& cameraTransform = camera->transform();
    // A missing "MainPanel" does not count as covered, only one that is switched off itself.
    if (engine::Transform* main = cameraTransform.Find("MainPanel")) {
        if (!main->gameObject().activeSelf()) {
            return false;
        }
    }
    // The first three children are the camera's own furniture, never panels.
    for (int i = 3; i < cameraTransform.childCount(); ++i) {
        if (cameraTransform.GetChild(i)->gameObject().activeSelf()) {
            return false;
        }
    }
    return true;
}

void PanelManager::ShowOpenEffect(engine::GameObject* panel, float nScale) {
    if (!panel) {
        return;
    }
    panel->SetActive(true);
    engine::Transform& transform = panel->transform();
    transform.SetLocalScale({0.01f, 0.01f, 0.01f});
    // Completing an earlier pop-in may leave its end scale; the new one starts from there.
    tweens_.KillTarget(transform, /*complete=*/true);
    // Only negative values are replaced; 0 is kept.
    if (nScale < 0) {
        nScale = 1;
    }
    tweens_.Scale(transform, {nScale, nScale, 1}, 0.2f).SetEase(engine::Ease::OutBack);
}

// Reseeding affects every user of the shared source: a sequence seeded elsewhere does not survive
// a pick.
int PanelManager::SeededDraw() {
    random_.Seed(GuidSeed());
    return random_.RangeInt(1, kTopDraw + 1);  // the upper bound is excluded
}

// With keys {1, 2}, weights {10, 20} and draws 60 and 40, the scores are 600 and 800, so key 2
// comes first.
std::vector<int> PanelManager::GetDatas(const std::vector<int>& datas,
                                        const std::vector<int>& widgets, int count) {
    std::vector<std::pair<int, int64_t>> scored;
    scored.reserve(datas.size());
    for (size_t i = 0; i < datas.size(); ++i) {
        const int draw = SeededDraw();
        // Keys without a weight score 0. The 64-bit type keeps 99 times a large weight from
        // overflowing.
        const int64_t weight = i < widgets.size() ? widgets[i] : 0;
        scored.emplace_back(datas[i], draw * weight);
    }
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<int> keys;
    // A count of 0 or less gives an empty list, one beyond the size gives every key.
    for (size_t i = 0; i < scored.size() && static_cast<int>(i) < count; ++i) {
        keys.push_back(scored[i].first);
    }
    return keys;
}

// Equal values stay in ascending key order: {1:5, 2:9, 3:5} gives (2,9), (1,5), (3,5).
std::vector<std::pair<int, int>> PanelManager::SortByValue(const std::map<int, int>* dict) {
    std::vector<std::pair<int, int>> pairs;
    if (!dict) {
        return pairs;
    }
    pairs.assign(dict->begin(), dict->end());
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return pairs;
}

// Four keys and a count of 1 always yield one element, so front is valid; if all weights are 0,
// the tie gives 1.
int PanelManager::GetRandomByWidgets(int widget1, int widget2, int widget3, int widget4) {
    return GetDatas({1, 2, 3, 4}, {widget1, widget2, widget3, widget4}, 1).front();
}

int PanelManager::GetRandomByNum(int num) {
    // The same pick as GetDatas over the keys 1..num with equal weights, streamed: a script
    // may pass a huge num, so no list of keys is built. Ties go to the lower key, as the
    // stable sort gives, so the first top draw wins and the scan can stop there.
    int best_key = 0;
    // Draws start at 1, so the first key always beats this; 0 is returned only when num is below
    // 1.
    int best_draw = 0;
    // A 64-bit key lets the loop end even when num is the largest int.
    for (int64_t key = 1; key <= num; ++key) {
        const int draw = SeededDraw();
        // Strictly greater keeps the lower key on a tie: draws 40, 77, 77 pick key 2.
        if (draw > best_draw) {
            best_key = static_cast<int>(key);
            best_draw = draw;
            if (draw == kTopDraw) {
                break;
            }
        }
    }
    return best_key;
}

PanelManager::DelayedCallHandle PanelManager::StartDelayedCall(float time,
                                                               std::function<void()> func) {
    const DelayedCallHandle handle = next_handle_++;
    const engine::TaskId task = StartTask(DelayedCall(handle, time, std::move(func)));
    // A task id of 0 is not recorded, so stopping its handle later does nothing.
    if (task != 0) {
        delayed_[handle] = task;
    }
    return handle;
}

// The parameters are taken by value because the coroutine outlives the call that starts it.
engine::Task PanelManager::DelayedCall(DelayedCallHandle handle, float time,
                                       std::function<void()> func) {
    co_await engine::WaitSeconds{time};
    // Erased before func runs, so a func that stops its own handle finds nothing and does not stop
    // the task it runs in.
    delayed_.erase(handle);
    if (func) {
        func();
    }
}

void PanelManager::StopDelayedCall(DelayedCallHandle routine) {
    auto it = delayed_.find(routine);
    if (it == delayed_.end()) {
        return;
    }
    // Copied first, since erasing invalidates the iterator.
    const engine::TaskId task = it->second;
    delayed_.erase(it);
    StopTask(task);
}

void PanelManager::StopAllDelayedCalls() {
    // Stopped tasks never reach their own erase, so their entries are dropped here.
    delayed_.clear();
    StopAllTasks();
}

}  // namespace luagame
