#pragma once
// Where a window goes so that all of it, frame included, is on the usable part of a screen
// (the screen less its panels and docks): shrunk, keeping its shape, when it is taller or wider
// than that area, and moved in when it would stick out. Pure arithmetic, for the window to
// apply once it knows its frame.

namespace zelk::window {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The window manager's frame around the window's inside (title bar on top, usually).
struct FrameBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// The inside of the window (what SDL's position and size name) when `wanted` is put on
// `usable` with `borders` around it. `centre` places it in the middle of the area; otherwise
// it stays where it is unless part of it would be off the area. A window smaller than
// `minWidth` x `minHeight` is not made (a screen smaller than that gets the minimum, top-left).
ScreenRect fitOnScreen(const ScreenRect& wanted, const ScreenRect& usable,
                       const FrameBorders& borders, bool centre, int minWidth, int minHeight);

} // namespace zelk::window
