/*
 * Runs a platform's life with two routines that share sink as their ending. AnimatorDesu starts at
 * each enable and sinks an untouched platform by time once the run has begun; TouchCO starts when
 * the player lands and first reports to the generator. Neither cancels the other, so the shorter
 * remaining wait sinks the platform first.
 */
#include "game/pieces/BasicPlatformJibun.h"

#include "engine/World.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/track/PlatformManager.h"

namespace zelk {

namespace {
constexpr std::int32_t chargingNombor = 8;
}

void BasicPlatformJibun::created() {
    if (!thePlatformManager) {
        if (engine::GameObject* found = world().findWithTag(tags::PlatformManager)) {
            thePlatformManager = found->behaviour<PlatformManager>();
        }
    }
}

void BasicPlatformJibun::enabled() {
    if (jibunGO) {
        const std::string_view tag = tags::forPlatformNombor(PlatformNombor);
        if (!tag.empty()) {
            jibunGO->setTag(tag);
        }
    }
    // The charging platform is left out because ChargingPlatformJibun restores that piece's own
    // material when enabled.
    if (PlatformNombor != chargingNombor) {
        setMaterial(0);
    }
    if (jibunAnim) {
        jibunAnim->setFloat("Speed", 1);
    }
    startRoutine(AnimatorDesu());
}

void BasicPlatformJibun::collisionEnter(engine::GameObject& other) {
    if (other.compareTag(tags::Player)) {
        startRoutine(TouchCO());
    }
}

// False without a generator or player, so such a platform sinks only after a touch.
bool BasicPlatformJibun::runHasBegun() const {
    return thePlatformManager && thePlatformManager->thePlayah &&
           thePlatformManager->thePlayah->beginGame;
}

engine::Routine BasicPlatformJibun::AnimatorDesu() {
    co_await DeactivateJibun1WFS;
    if (jibunAnim) {
        jibunAnim->setEnabled(false);
    }
    if (!runHasBegun()) {
        co_return; // laid before the run: lives until it is touched
    }
    // Counted from laying, a common platform sinks after 5 + 2.6 = 7.6 seconds and the charging
    // one after 5 + 10 = 15; both switch off 5 seconds later.
    if (PlatformNombor == chargingNombor) {
        co_await DeactivateJibunJiShin2WFS;
    } else {
        co_await DeactivateJibunJiShinWFS;
    }
    sink();
    co_await DeactivateJibun1WFS;
    if (jibunGO) {
        jibunGO->setActive(false);
    }
}

engine::Routine BasicPlatformJibun::TouchCO() {
    if (PlatformNombor != chargingNombor) {
        setMaterial(1);
    }
    // A platform without a generator has nobody to report to; it still lives and sinks.
    std::int32_t level = 0;
    if (thePlatformManager) {
        thePlatformManager->totalPlatformNombor -= 1;
        thePlatformManager->CheckingTotalPlatformNombor();
        level = thePlatformManager->currentLevel;
    }
    // Level 1 waits 5 seconds, levels 2 to 4 wait 4.45, and the rest, including 0 for no
    // generator, 8.5. Go by the fields' values, not the numbers in their names.
    if (level == 1) {
        co_await DeactivateJibun1WFS;
    } else if (level >= 2 && level <= 4) {
        co_await DeactivateJibunp85WFS;
    } else {
        co_await DeactivateJibun1p5WFS;
    }
    sink();
    co_await DeactivateJibun1WFS;
    if (jibunGO) {
        jibunGO->setActive(false);
    }
}

void BasicPlatformJibun::sink() {
    setMaterial(2);
    if (jibunGO) {
        jibunGO->setTag(tags::DeathZone);
    }
    if (jibunAnim) {
        jibunAnim->setFloat("Speed", -2);
        // AnimatorDesu may have disabled the animator already, so it is enabled again here.
        jibunAnim->setEnabled(true);
    }
}

void BasicPlatformJibun::setMaterial(std::size_t index) {
    if (jibunRenderer && jibunMAT[index]) {
        jibunRenderer->material = jibunMAT[index];
    }
}

} // namespace zelk
