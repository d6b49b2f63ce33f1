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
    // Called by the platform when the application is paused or resumed.
    void OnApplicationPause(bool isPaused);

private:
    SocialSdk& social_;
    AppServices& services_;
};

}  // namespace luagame
