#pragma once
// What the desktop stand-in shows while its "video" plays: a dark screen over the game
// with the seconds left, drawn as an immediate-mode label (over everything, taking no
// pointer events), as a real ad covers the game.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/ImmediateGui.h"
#include "services/DesktopAdService.h"

class DesktopAdOverlay : public engine::Component, public engine::GuiDrawer {
public:
    // `ads` must outlive the component.
    explicit DesktopAdOverlay(const DesktopAdService& ads) : ads_(ads) {}
    const char* TypeName() const override { return "DesktopAdOverlay"; }
    bool WantsUpdate() const override { return false; }

    void OnEnable() override;
    void OnDisable() override;
    void OnGUI(engine::ImmediateGui& gui) override;

    // The overlay's text for `state`: empty when nothing plays.
    static std::string Text(const AdOverlayState& state);

private:
    const DesktopAdService& ads_;
};
