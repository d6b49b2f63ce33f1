#pragma once
// Shows the frame rate at the top of the screen: frames counted over windows of
// UpdateInterval seconds of real time, drawn as "FPS:" and two decimals.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/ImmediateGui.h"

namespace luagame {

class ShowFPS : public engine::Component, public engine::GuiDrawer {
public:
    const char* TypeName() const override { return "ShowFPS"; }

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnGUI(engine::ImmediateGui& gui) override;

    // "FPS:" followed by `fps` with two decimals.
    static std::string Label(float fps);

    float UpdateInterval = 0.5f;  // seconds of one measuring window
    float _lastInterval = 0;      // real time the current window began
    int _frames = 0;
    float _fps = 0;  // of the last finished window
    engine::GuiStyle fontStyle;

private:
    double Now() const;
};

}  // namespace luagame
