#pragma once
// Where the game is heard from; the audio back end uses the enabled listener. It holds
// no data beyond the component's enabled flag.

#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    const char* TypeName() const override { return "AudioListener"; }
    bool WantsUpdate() const override { return false; }
};

}  // namespace engine
