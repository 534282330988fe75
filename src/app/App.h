#pragma once
// The whole program behind main(): reads the command line and the settings, opens the saves,
// builds the world and its scene, then hands it to the console or the window.
//
// Errors, for the whole app: every failure is reported on AppIo::err, one line naming what is
// wrong, and ends the launch with an exit_code constant (config/ExitCodes.h): badInput for the
// user's arguments, script or settings, failure for the rest. Nothing is thrown past runApp.

#include <iosfwd>
#include <span>
#include <string_view>

namespace zelk {

struct AppIo {
    std::istream& in;  // --script -
    std::ostream& out; // JSON dumps and the help text
    std::ostream& err; // errors, the chosen seed, notes
};

// `args` excludes the program name. Returns the process exit code; never throws.
int runApp(std::span<const std::string_view> args, AppIo io);

} // namespace zelk
