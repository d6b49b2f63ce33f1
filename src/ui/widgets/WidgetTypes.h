#pragma once
// Registers the UI components of the game with the engine's type table, so scenes and
// templates can carry them, Instantiate copies them and scripts reach their fields.
// Runs at start-up after the engine's own UI types; running it again starts afresh.

namespace luagame {

void RegisterWidgetTypes();

}  // namespace luagame
