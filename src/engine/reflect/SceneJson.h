#pragma once
// Scenes and templates as JSON (docs/scene-format.md), read and written through the
// type registry. A load either builds the whole file or nothing: errors name the file
// and the object path ("ui.json: UIRoot/Panel: unknown field 'sped' on Mover"), are
// logged, and leave no object of the file in the scene and no hook run.

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Outcome.h"
#include "engine/core/Scene.h"

namespace engine {

// Creates the file's objects ({"objects": [...]}) as roots of `scene`, sets every field,
// then activates them as one: every active object wakes (Awake, OnEnable) before any
// Start, which runs in the frame loop. `fileName` names the text in messages.
Outcome<std::vector<GameObject*>> LoadScene(Scene& scene, std::string_view json,
                                            std::string_view fileName);
Outcome<std::vector<GameObject*>> LoadSceneFile(Scene& scene, const std::filesystem::path& path);

// Creates a template's single root object with its root inactive, whatever the file
// says: a tree to copy with Instantiate, waking in a copy at its first activation.
Outcome<GameObject*> LoadTemplate(Scene& scene, std::string_view json, std::string_view fileName);

// Trees as a scene file. References into them are written as paths starting at these
// roots; those leaving them are written as null, with a warning.
nlohmann::json SaveScene(std::span<GameObject* const> roots);

}  // namespace engine
