#pragma once
// The desktop's ad network: house ads for the game itself. Placements are ready about a second
// of real time after initialising; the banner is a strip at the bottom of the screen; the
// rewarded "video" covers the screen with a 5-second countdown and a skip button, and ends
// finished or skipped.

#include "game/services/AdNetwork.h"

namespace engine {
class GameObject;
class UiElement;
class World;
} // namespace engine

namespace zelk::platform {

class HouseAdNetwork : public AdNetwork {
public:
    static constexpr double readyAfterSeconds = 1.0;
    static constexpr float videoSeconds = 5.0f;

    explicit HouseAdNetwork(engine::World& world) : world_(world) {}

    void initialize(std::string_view gameId, bool testMode) override;
    bool isReady(std::string_view placementId) override;
    void showBanner(std::string_view placementId) override;
    void hideBanner() override;
    const PlacementContent* placementContent(std::string_view placementId) override;
    void show(const PlacementContent& content, std::function<void(ShowResult)> done) override;

    bool bannerShown() const;
    bool videoShowing() const;
    // Ends the video now, as its own countdown or skip button does.
    void endVideo(ShowResult result);

private:
    void buildVideo();

    engine::World& world_;
    bool initialized_ = false;
    double initializedAt_ = 0;
    PlacementContent content_;
    engine::GameObject* banner_ = nullptr;
    engine::GameObject* video_ = nullptr;
    engine::UiElement* countdown_ = nullptr;
    std::function<void(ShowResult)> pending_;
};

} // namespace zelk::platform
