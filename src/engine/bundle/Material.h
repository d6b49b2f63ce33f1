#pragma once
// A material: the colour and texture a renderer draws with, and its drawing queue. Shared
// by every renderer that uses it, so a change (a new render queue) shows on all of them.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Outcome.h"

namespace engine {

struct Material {
    std::string name;
    Color color;             // tints what is drawn; white by default
    std::string texture;     // the texture's asset name; empty for none
    int renderQueue = 3000;  // lower queues draw first
};
using MaterialPtr = std::shared_ptr<Material>;

// {"color": [r, g, b, a], "texture": "name", "renderQueue": 3000}, every key optional and
// no other key allowed. Errors name `name`.
Outcome<MaterialPtr> ParseMaterial(std::span<const uint8_t> bytes, std::string_view name);

}  // namespace engine
