/*
 * Shows a banner and a full-screen video on overlay canvases, each built on first use and
 * afterwards only shown or hidden. A call to show stores the caller's callback and activates the
 * video. The countdown or the skip button then reaches endVideo, which hides the canvas and posts
 * the result to the main thread. Nothing reports ready until initialize has run.
 */
#include "platform/services/HouseAdNetwork.h"

#include "engine/World.h"
#include "platform/services/Overlay.h"

#include <cmath>
#include <string>

namespace zelk::platform {

namespace {

// Counts the video down in real time (the game may be slowed under it).
class VideoCountdown : public engine::Behaviour {
public:
    HouseAdNetwork* network = nullptr;
    engine::UiElement* label = nullptr;

    // Runs on each activation, so every video starts again from the full length.
    void enabled() override { left_ = HouseAdNetwork::videoSeconds; }
    void update() override {
        left_ -= world().time().unscaledDeltaTime;
        if (left_ <= 0) {
            network->endVideo(ShowResult::Finished);
            return;
        }
        // Rounds up, so 4.2 seconds left reads 5 and 0.3 reads 1; zero is never displayed.
        label->text = std::to_string(static_cast<int>(std::ceil(left_)));
    }

private:
    float left_ = 0;
};

} // namespace

void HouseAdNetwork::initialize(std::string_view, bool) {
    // A repeated call keeps the first start time, so it cannot push readiness back.
    if (!initialized_) {
        initialized_ = true;
        initializedAt_ = world_.time().unscaledTime;
    }
}

// The placement id plays no part. Initialised at 12.0, every placement is ready from 13.0 on,
// except while a video covers the screen.
bool HouseAdNetwork::isReady(std::string_view) {
    return initialized_ && !videoShowing() &&
           world_.time().unscaledTime - initializedAt_ >= readyAfterSeconds;
}

void HouseAdNetwork::showBanner(std::string_view) {
    if (!banner_) {
        banner_ = &makeOverlayCanvas(world_, "HouseBanner", overlaySortOrder);
        engine::UiElement& strip =
            addElement(world_, *banner_, "HouseBannerStrip", engine::UiKind::Image,
                       {0, engine::referenceHeight - 150, engine::referenceWidth, 150},
                       {0.15f, 0.12f, 0.3f, 1}, "ad_banner");
        // In a run the strip is no dead zone: a press there is a press of the hold control.
        strip.passesPressesToHoldControl = true;
        addLabel(world_, strip.gameObject(), "HouseBannerText", {0, 0, engine::referenceWidth, 150},
                 "Zelk Drift: five skins to unlock!", 44)
            .passesPressesToHoldControl = true;
    }
    banner_->setActive(true);
}

void HouseAdNetwork::hideBanner() {
    if (banner_) {
        banner_->setActive(false);
    }
}

bool HouseAdNetwork::bannerShown() const {
    return banner_ && banner_->activeInHierarchy();
}

const PlacementContent* HouseAdNetwork::placementContent(std::string_view placementId) {
    if (!isReady(placementId)) {
        return nullptr;
    }
    // The returned pointer refers to this single member, so the next successful call overwrites
    // what an earlier caller was given.
    content_ = {std::string(placementId), true};
    return &content_;
}

void HouseAdNetwork::buildVideo() {
    // Over every other overlay: while it plays nothing else is drawn or pressed.
    video_ = &makeOverlayCanvas(world_, "HouseVideo", overlaySortOrder + 3);
    // Covers the whole screen, so nothing of the game beneath can be pressed meanwhile.
    engine::GameObject& cover =
        addElement(world_, *video_, "HouseVideoCover", engine::UiKind::Panel,
                   {0, 0, engine::referenceWidth, engine::referenceHeight},
                   {0.02f, 0.02f, 0.05f, 1}, "ad_video")
            .gameObject();
    addLabel(world_, cover, "HouseVideoTitle", {0, 600, engine::referenceWidth, 120},
             "Zelk Drift: slide, turn, jump!", 64);
    countdown_ = &addLabel(world_, cover, "HouseVideoCountdown",
                           {0, 800, engine::referenceWidth, 240}, "5", 180);
    engine::UiElement& skip =
        addElement(world_, cover, "HouseVideoSkip", engine::UiKind::Button, {740, 80, 280, 110},
                   {0.3f, 0.3f, 0.35f, 1}, "button_skip");
    skip.action = "SkipVideo";
    skip.text = "SKIP";
    skip.onClick = [this] { endVideo(ShowResult::Skipped); };
    auto& timer = video_->addBehaviour<VideoCountdown>();
    timer.network = this;
    timer.label = countdown_;
    // Left inactive so that the activation in show is what starts the countdown.
    video_->setActive(false);
}

void HouseAdNetwork::show(const PlacementContent&, std::function<void(ShowResult)> done) {
    // A second request during a video is answered as failed and leaves the running video's
    // callback untouched.
    if (videoShowing()) {
        world_.mainThread().post([done = std::move(done)] { done(ShowResult::Failed); });
        return;
    }
    if (!video_) {
        buildVideo();
    }
    pending_ = std::move(done);
    // Clears away the last number of an earlier video before the first update writes a new one.
    countdown_->text = "5";
    video_->setActive(true);
}

bool HouseAdNetwork::videoShowing() const {
    return video_ && video_->activeInHierarchy();
}

void HouseAdNetwork::endVideo(ShowResult result) {
    // Whichever of countdown and skip comes second finds the video hidden and stops here, so a
    // result is reported once.
    if (!videoShowing()) {
        return;
    }
    video_->setActive(false);
    auto done = std::move(pending_);
    // A moved-from function has an unspecified state, so it is emptied explicitly.
    pending_ = nullptr;
    if (done) {
        world_.mainThread().post([done = std::move(done), result] { done(result); });
    }
}

} // namespace zelk::platform
