#pragma once
// Registers the audio components with the type registry (scenes and templates hold
// them, Instantiate copies them). Clips are assets and are set in code, not in files.

namespace engine {

class TypeRegistry;

void RegisterAudioTypes(TypeRegistry& registry);
void RegisterAudioTypes();

}  // namespace engine
