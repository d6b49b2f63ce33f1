#pragma once
// What colour and alpha tweens drive: any component with a colour (images, texts,
// sprites) implements it beside its Component base.

#include "engine/core/Math.h"

namespace engine {

class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color color) = 0;
};

}  // namespace engine
