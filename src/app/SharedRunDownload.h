#pragma once
// `--replay LINK`: a shared run's link (RunLink.h) in place of a replay file. The run is fetched
// from the server the link names (no more bytes than a replay can hold), re-simulated as
// --verify does, and kept in a file of `folder` for the launch to play as --replay FILE.

#include "game/services/RunLink.h"

#include <filesystem>
#include <string>

namespace zelk {

struct Settings;

struct SharedRunFile {
    std::filesystem::path file; // set when the run can be played
    int exitCode = 0;           // otherwise: 1 when it could not be had, 3 when it does not check
    std::string problem;
};

SharedRunFile downloadSharedRun(const RunLinkTarget& target, const Settings& settings,
                                const std::filesystem::path& folder);

} // namespace zelk
