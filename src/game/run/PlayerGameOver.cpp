// The end of a run. For now a collision with a death zone only records that the run is over
// and what ended it; the full game-over sequence (saving the balance and best score, the
// game-over menu, achievements) replaces the body of GameOver.
#include "engine/World.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"

namespace zelk {

void PlayerController::collisionEnter(engine::GameObject& other) {
    if (other.compareTag(tags::DeathZone)) {
        GameOver(other);
        return;
    }
    for (std::int32_t nombor = 0; nombor <= 8; ++nombor) {
        if (other.tag() == tags::forPlatformNombor(nombor)) {
            lastTrackTag = tags::forPlatformNombor(nombor);
            return;
        }
    }
}

void PlayerController::GameOver(engine::GameObject& other) {
    if (!alive) {
        return;
    }
    alive = false;
    deathCause = other.name();
    deathCause += " after ";
    deathCause += lastTrackTag;
}

} // namespace zelk
