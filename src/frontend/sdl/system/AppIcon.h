#pragma once
// The game's icon, drawn by code so that no picture file has to be found at run time: a cube
// seen from above a corner, in the game's teal, on a dark rounded square. The window shows it
// (SDL_SetWindowIcon) and tools/make-icons.cpp writes the installed sizes from it. No SDL here.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelk::window {

// The name the desktop knows the game by: its .desktop entry, icon and AppStream record.
inline constexpr std::string_view desktopAppId = "com.zelkdrift.game";

// size x size pixels, RGBA with straight alpha, rows top-down; smoothed edges. size >= 1.
std::vector<std::uint8_t> drawAppIcon(int size);

} // namespace zelk::window
