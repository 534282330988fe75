/*
 * Builds the share message for one run: a sentence with the score, the link that plays it and,
 * when there is one, the store listing. The overload taking settings fills in the title and
 * addresses and calls the other.
 */
#include "game/menus/RunShare.h"

#include "config/Settings.h"
#include "game/menus/StoreLinks.h"

#include <string>

namespace zelk {

std::optional<ShareIntent> runShareIntent(std::string_view subject, std::string_view pageAddress,
                                          const SharedRun& run, std::string_view storeListing) {
    const auto link = runLink(pageAddress, run.server, run.replayId);
    if (!link) {
        return std::nullopt;
    }
    const std::string score = std::to_string(run.score);
    ShareIntent intent;
    intent.subject = std::string(subject);
    // An own run is worded as such even if it has a display name. With a score of 120 the others
    // read "Watch NAME score 120", or "A run of 120" when the name is empty.
    if (run.own || run.displayName.empty()) {
        intent.text = (run.own ? "Yo! I scored " : "A run of ") + score +
                      " in Zelk Drift! Watch it, then beat it on the same track:\n";
    } else {
        intent.text = "Watch " + run.displayName + " score " + score +
                      " in Zelk Drift, then beat it on the same track:\n";
    }
    intent.text += *link;
    if (!storeListing.empty()) {
        intent.text += "\n" + std::string(storeListing);
    }
    return intent;
}

std::optional<ShareIntent> runShareIntent(const Settings& settings, const SharedRun& run) {
    const auto listing = storeListingUrl(settings.storeWebHost, settings.packageId);
    return runShareIntent("Zelk Drift", settings.pageAddress, run, listing.value_or(""));
}

} // namespace zelk
