#pragma once
// The share of a verified run: the text names the score (and whose run it is) and carries the
// link that plays it in the browser, then the store listing as every share does.

#include "game/services/RunLink.h"
#include "game/services/ShareAndLinks.h"

#include <optional>
#include <string_view>

namespace zelk {

struct Settings;

// Nothing when no link can be made for the run (RunLink.h): the caller shares as before.
std::optional<ShareIntent> runShareIntent(std::string_view subject, std::string_view pageAddress,
                                          const SharedRun& run, std::string_view storeListing);
// The same with the game's title, page address and store listing of `settings`.
std::optional<ShareIntent> runShareIntent(const Settings& settings, const SharedRun& run);

} // namespace zelk
