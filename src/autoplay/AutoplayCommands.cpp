/*
 * Lets a console switch the built-in player on and off, and gives that player its turn before each
 * frame. The hook stays registered in both states, so `autoplay` must outlive the console's
 * frames.
 */
#include "autoplay/AutoplayCommands.h"

#include "builtinplayer/Autoplay.h"
#include "console/Console.h"

namespace zelk::autoplay {

void addAutoplayCommands(console::Console& console, Autoplay& autoplay) {
    using console::ArgRule;
    console.addCommand("autoplay", {ArgRule::choice("STATE", {"on", "off"})},
                       "the built-in player plays (on) or lets go (off)",
                       [&autoplay](const console::CommandArgs& args) {
                           autoplay.setEnabled(args.word(0) == "on");
                       });
    console.addBeforeFrame([&autoplay] { autoplay.beforeFrame(); });
}

} // namespace zelk::autoplay
