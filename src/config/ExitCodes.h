#pragma once
// The process exit codes, the same whichever front end runs: the app returns them from main()
// and the window front end returns them from its interactive loop.

namespace zelk::exit_code {

inline constexpr int success = 0;
inline constexpr int failure = 1;  // anything that is not the user's input
inline constexpr int badInput = 2; // bad arguments, script or settings

} // namespace zelk::exit_code
