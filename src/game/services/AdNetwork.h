#pragma once
// The ad network: a banner placement and a rewarded-video placement. Completions of a
// showing arrive on the main thread, through the world's main-thread queue, once per showing.

#include <functional>
#include <string>
#include <string_view>

namespace zelk {

enum class ShowResult { Finished, Skipped, Failed };

std::string_view showResultName(ShowResult result);

// What a placement holds once it has content.
struct PlacementContent {
    std::string placementId;
    bool showable = false; // an ad that can be shown now (not some other kind of content)
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // Starts fetching content for the app's placements. Initialising again changes nothing.
    virtual void initialize(std::string_view gameId, bool testMode) = 0;
    virtual bool isReady(std::string_view placementId) = 0;
    virtual void showBanner(std::string_view placementId) = 0;
    // The banner stays loaded.
    virtual void hideBanner() = 0;
    // Null when the placement holds nothing. Valid until the next call on the network.
    virtual const PlacementContent* placementContent(std::string_view placementId) = 0;
    virtual void show(const PlacementContent& content, std::function<void(ShowResult)> done) = 0;
};

} // namespace zelk
