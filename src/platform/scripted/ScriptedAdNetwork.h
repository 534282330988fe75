#pragma once
// The ad network of headless runs and tests: placements are ready only when the script says so
// (never, by default), and each showing ends with the outcome the script chose (finished by
// default). The outcome arrives through the world's main-thread queue.

#include "game/services/AdNetwork.h"

#include <string>
#include <vector>

namespace engine {
class MainThreadQueue;
}

namespace zelk::services {

class ScriptedAdNetwork : public AdNetwork {
public:
    explicit ScriptedAdNetwork(engine::MainThreadQueue& mainThread) : mainThread_(mainThread) {}

    void setReady(bool ready) { ready_ = ready; }
    void setNextResult(ShowResult result) { nextResult_ = result; }

    void initialize(std::string_view gameId, bool testMode) override;
    bool isReady(std::string_view placementId) override;
    void showBanner(std::string_view placementId) override;
    void hideBanner() override { bannerShown_ = false; }
    const PlacementContent* placementContent(std::string_view placementId) override;
    void show(const PlacementContent& content, std::function<void(ShowResult)> done) override;

    bool ready() const { return ready_; }
    ShowResult nextResult() const { return nextResult_; }
    bool initialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    bool bannerShown() const { return bannerShown_; }
    const std::string& bannerPlacement() const { return bannerPlacement_; }
    int bannerShows() const { return bannerShows_; }
    // Each rewarded showing with the outcome it was given.
    const std::vector<ShowResult>& rewardedShows() const { return rewardedShows_; }

private:
    engine::MainThreadQueue& mainThread_;
    bool ready_ = false;
    ShowResult nextResult_ = ShowResult::Finished;
    bool initialized_ = false;
    std::string gameId_;
    bool testMode_ = false;
    bool bannerShown_ = false;
    std::string bannerPlacement_;
    int bannerShows_ = 0;
    PlacementContent content_;
    std::vector<ShowResult> rewardedShows_;
};

} // namespace zelk::services
