#pragma once
// The start object of the first scene: starts the social SDK when created and the
// manager registry when first run; relays the application's pause state to the ads.

#include "app/AppServices.h"
#include "engine/core/Component.h"
#include "services/SocialSdk.h"

namespace luagame {

class Main : public engine::Component {
public:
    // Both must outlive the component.
    Main(SocialSdk& social, AppServices& services) : social_(social), services_(services) {}
    const char* TypeName() const override { return "Main"; }
    // Needs its Start.
    bool WantsUpdate() const override { return true; }

    void Awake() override;
    // Sends the registry its "StartUp" notification.
    void Start() override;
    // The platform paused or resumed the application: the ads hear it as "playing".
    void OnApplicationPause(bool isPaused) override;

private:
    SocialSdk& social_;
    AppServices& services_;
};

}  // namespace luagame
