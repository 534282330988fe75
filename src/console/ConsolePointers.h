#pragma once
// The pointer the console holds the hold control with. Clicks and taps go through the UI's
// console pointer (engine::UiSystem::consolePointer); a press on a pointer ends whatever that
// pointer held, so holding on the same one would let a click cut a hold short without its
// release ever reaching the game. The `press` and `release` commands and the built-in player
// all hold on this one instead.

#include "engine/Ui.h"

namespace zelk::console {

inline constexpr int holdPointer = engine::UiSystem::consoleHoldPointer;

} // namespace zelk::console
