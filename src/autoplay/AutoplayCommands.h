#pragma once
// The console's `autoplay on|off`, and the built-in player's turn before every frame.

namespace zelk::console {
class Console;
}

namespace zelk::autoplay {

class Autoplay;

void addAutoplayCommands(console::Console& console, Autoplay& autoplay);

} // namespace zelk::autoplay
