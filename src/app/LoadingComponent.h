#pragma once
// The loading screen that covers start-up: a progress text ("TextProgress"), a progress
// bar ("ImgProgress", by fill amount) and a three-frame loop ("LoadAnimation" with the
// children "1", "2", "3"), all named children of the component's object.

#include "engine/core/Component.h"
#include "engine/task/Task.h"

#include <string>

namespace engine {
class GameObject;
}

namespace luagame {

class LoadingComponent : public engine::Component {
public:
    static constexpr float kFrameSeconds = 0.3f;

    const char* TypeName() const override { return "LoadingComponent"; }
    bool WantsUpdate() const override { return false; }

    void SetProgress(const std::string& txt);
    // Fill amount nowIdx / totIdx; totIdx must be positive (otherwise nothing changes).
    void SetProgressImg(double nowIdx, double totIdx);
    // Shows frame "1" and starts the frame loop, when the object is active in itself.
    void PlayAnimation();
    // The frame task: after 0.3 s shows frame `idx` alone and starts the next one.
    engine::Task ExcPlayAnimation(int idx);
    void StopAnimation() { StopAllTasks(); }
    void CloseLoading();
    // Does not restart the animation.
    void ShowLoading();

private:
    engine::GameObject* Frame(int k) const;
};

}  // namespace luagame
