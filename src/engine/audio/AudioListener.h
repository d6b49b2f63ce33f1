#pragma once
// Where the game is heard from. Only one listener hears: the one enabled last among
// those active and enabled; with none, every sound plays silent. Positioned sounds are
// attenuated and panned by their distance from it.

#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    const char* TypeName() const override { return "AudioListener"; }
    bool WantsUpdate() const override { return false; }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
