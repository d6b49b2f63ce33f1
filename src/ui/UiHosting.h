#pragma once
// Joins the game's UI hosting to a running engine: the game's UI component types are
// registered, components find the tweens and the built-in resources through their scene,
// sprites named in templates ("Texture/RO_lv0") come from the built-in resources, and
// pointer events reach world objects with colliders where no UI element takes them.
// Everything handed over must outlive the scene's objects.

#include "engine/core/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"
#include "resources/BuiltinResources.h"

namespace luagame {

void InstallUiHosting(engine::Scene& scene, engine::TweenManager& tweens, engine::UiSystem& ui,
                      BuiltinResources& builtins);

}  // namespace luagame
