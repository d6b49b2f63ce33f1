#pragma once
// The scene-root registry: the fixed objects every other part parents its objects under,
// and the reference screen size. One per scene; the last one created is `instance`.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"

namespace luagame {

class DefultObjectManager : public engine::Component {
public:
    // `prefs` receives "StartPageTime" when the holder is created; both must outlive it.
    DefultObjectManager(engine::Prefs& prefs, engine::Input& input)
        : prefs_(prefs), input_(input) {}
    const char* TypeName() const override { return "DefultObjectManager"; }
    bool WantsUpdate() const override { return false; }

    static inline engine::Ref<DefultObjectManager> instance;
    static DefultObjectManager* getInstance() { return instance.Get(); }

    engine::Ref<engine::GameObject> GameRoot;
    engine::Ref<engine::GameObject> UIRoot;
    engine::Ref<engine::GameObject> GuiCameraGameObject;
    engine::Ref<engine::GameObject> MapContainer;
    engine::Ref<engine::GameObject> MainGameParent;
    engine::Ref<engine::GameObject> GoMainCamera;
    engine::Ref<engine::GameObject> TipsRoot;
    engine::Ref<engine::GameObject> LoadingRoot;
    engine::Ref<engine::Transform> GuideUI;
    engine::Ref<engine::Transform> GuideGame;
    int width = 1080;
    int height = 1920;

    // Stores "StartPageTime", publishes the instance and switches multi-touch off.
    void Awake() override;

    engine::GameObject* GetGuiCamera() const { return GuiCameraGameObject.Get(); }
    engine::GameObject* GetTipsRoot() const { return TipsRoot.Get(); }
    engine::GameObject* GetUIRoot() const { return UIRoot.Get(); }
    // The UI camera when its own active flag is set (whatever its parents), else the
    // world camera.
    engine::GameObject* GetUseCamera() const;
    // Hears through the UI camera while the world camera is active, else through the
    // world camera.
    void UpdateAudioListn();

private:
    engine::Prefs& prefs_;
    engine::Input& input_;
};

}  // namespace luagame
