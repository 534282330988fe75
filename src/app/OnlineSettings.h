#pragma once
// Which leaderboard server a launch plays on, and what its online client is told: the same for
// the desktop's client and the page's.

#include "online/OnlineOptions.h"

#include <optional>
#include <string>

namespace zelk {

struct LaunchBasics;

// The server's address for this launch (--online, over the settings' online.server), or
// nothing for the local profile: none set, or --offline.
std::optional<std::string> onlineServerOf(const LaunchBasics& launch);

// The client's options: the display name of the settings, the replay files of the launch's
// data folder, the achievements' titles and the real clock, which signed requests carry (the
// server judges their freshness by its own).
online::OnlineOptions onlineOptionsOf(const LaunchBasics& launch, const std::string& server);

} // namespace zelk
