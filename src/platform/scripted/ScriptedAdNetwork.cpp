/*
 * Answers ad calls from scripted settings and records them, showing nothing; outcomes reach the
 * caller later, through the queue.
 */
#include "platform/scripted/ScriptedAdNetwork.h"

#include "engine/MainThreadQueue.h"

namespace zelk::services {

void ScriptedAdNetwork::initialize(std::string_view gameId, bool testMode) {
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
}

bool ScriptedAdNetwork::isReady(std::string_view) {
    return initialized_ && ready_;
}

void ScriptedAdNetwork::showBanner(std::string_view placementId) {
    bannerShown_ = true;
    bannerPlacement_ = placementId;
    ++bannerShows_;
}

const PlacementContent* ScriptedAdNetwork::placementContent(std::string_view placementId) {
    // Content needs both an earlier initialize and a script that set ready; the placement id plays
    // no part.
    if (!isReady(placementId)) {
        return nullptr;
    }
    // The pointer leads to one shared member, which the next successful call overwrites.
    content_ = {std::string(placementId), true};
    return &content_;
}

void ScriptedAdNetwork::show(const PlacementContent&, std::function<void(ShowResult)> done) {
    // Copied now, so a later setNextResult does not change this showing.
    const ShowResult result = nextResult_;
    rewardedShows_.push_back(result);
    mainThread_.post([done = std::move(done), result] { done(result); });
}

} // namespace zelk::services
