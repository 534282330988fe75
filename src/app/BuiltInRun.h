#pragma once
// The run that `--headless` (or the demo without a window) plays when no script is given:
// let the scene settle, press start, play S seconds, print the run summary. It is written as a
// console script, so it goes exactly the way a scripted run goes.

#include <string>

namespace zelk {

struct AppOptions;

inline constexpr double defaultRunSeconds = 60;

std::string builtInRunScript(const AppOptions& options);

} // namespace zelk
