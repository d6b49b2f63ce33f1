#pragma once
// Registers the UI components, their enums and structs with the type registry, so
// scenes and templates can hold them and Instantiate copies them. Run once at start-up,
// before any loading (again is harmless).

namespace engine {

class TypeRegistry;

void RegisterUiTypes(TypeRegistry& registry);
void RegisterUiTypes();

}  // namespace engine
