#pragma once
// The application's pause and focus state as the platform reports it: pause and resume
// (the activity lifecycle on phones; a window that loses focus may count as paused on the
// desktop, the platform decides), and focus (the window). A change is delivered at once to
// every enabled component on an active object, in scene order, as OnApplicationPause or
// OnApplicationFocus. Reporting the state already held sends nothing.
//
//   engine.application().SetFocused(false);   // the window lost focus
//   engine.application().SetPaused(true);     // the activity went to the background

namespace engine {

class Scene;

class ApplicationEvents {
public:
    explicit ApplicationEvents(Scene& scene) : scene_(scene) {}

    void SetPaused(bool paused);
    void SetFocused(bool focused);
    // False until the platform reports a pause.
    bool paused() const { return paused_; }
    // True until the platform reports a loss of focus.
    bool focused() const { return focused_; }

private:
    template <class Hook>
    void Deliver(Hook hook);

    Scene& scene_;
    bool paused_ = false;
    bool focused_ = true;
};

}  // namespace engine
