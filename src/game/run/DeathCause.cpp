#include "game/run/DeathCause.h"

namespace zelk {

std::string_view deathCauseInWords(std::string_view deathCause) {
    const std::string_view touched = deathCause.substr(0, deathCause.find(" after "));
    if (touched == "DeathZoneBelow") {
        return "Fell off the track";
    }
    if (touched == "Spikes") {
        return "Hit the spikes";
    }
    if (touched.empty()) {
        return {};
    }
    return "The platform sank"; // every other death zone is a platform that has sunk
}

} // namespace zelk
