#pragma once
// The social SDK as the start object uses it: initialise with a completion, activate.

#include <functional>
#include <string>

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual void ActivateApp() = 0;
};

// Desktop stand-in: initialisation completes at once; activation is counted.
class DesktopSocialSdk : public SocialSdk {
public:
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitComplete) override;
    void ActivateApp() override { ++activations_; }

    int Activations() const { return activations_; }

private:
    bool initialized_ = false;
    int activations_ = 0;
};

// What the start object does when created: activate when already initialised, else
// initialise and activate on completion, logging the completion line. The application
// identifier is a setting and is kept out of the log.
void StartSocialSdk(SocialSdk& sdk);
