#pragma once
// Where the window was and how large, and whether it was fullscreen, kept between launches in
// the plain preference store under keys of the desktop window's own (the game's keys are
// untouched). The size and position are those of the window when last not fullscreen, so
// leaving fullscreen after a launch gives the window back as it was.

#include <optional>
#include <string_view>

namespace zelk {
class PlainPreferenceStore;
}

namespace zelk::window {

namespace placement_key {
inline constexpr std::string_view x = "DesktopWindowX";
inline constexpr std::string_view y = "DesktopWindowY";
inline constexpr std::string_view width = "DesktopWindowWidth";
inline constexpr std::string_view height = "DesktopWindowHeight";
inline constexpr std::string_view fullscreen = "DesktopWindowFullscreen";
} // namespace placement_key

struct WindowPlacement {
    int x = 0, y = 0; // top-left of the window's inside, in desktop coordinates
    int width = 0, height = 0;
    bool fullscreen = false;
};

// Sizes a window can be given back: from the window's minimum to a size no screen has.
inline constexpr int smallestWidth = 180, smallestHeight = 320, largestSide = 16384;

// Nothing when nothing was kept, or when what is there is not a window (a size out of range, a
// position far outside any desktop): the window then opens at its default place.
std::optional<WindowPlacement> loadWindowPlacement(PlainPreferenceStore& store);
void saveWindowPlacement(PlainPreferenceStore& store, const WindowPlacement& placement);

} // namespace zelk::window
