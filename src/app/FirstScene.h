#pragma once
// The first scene: the start object with `Main`, the root holder with
// `DefultObjectManager` and every root, the loading screen under "LoadingRoot", and the
// empty "GameManager" object the registry fills. Built here in one place until scenes
// are loaded from content files.

#include "app/AppServices.h"
#include "engine/core/Scene.h"
#include "services/SocialSdk.h"

namespace luagame {

// The tips layer under `uiRoot`: a canvas drawn over the panels with the inactive tip
// template "TipItem" (a bar with a child "Text") and the TipsComponent.
engine::GameObject& BuildTipsLayer(engine::Scene& scene, engine::GameObject& uiRoot);

// `social` and `services` must outlive the scene's objects.
void BuildFirstScene(engine::Scene& scene, AppServices& services, SocialSdk& social);

}  // namespace luagame
