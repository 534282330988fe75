#pragma once
// The end of a run in the player's words, from the cube's `deathCause` ("<what it touched>
// after <the last track tag>"): the death zone below the track, a platform's spike bed, or a
// platform that sank and became a death zone.

#include <string_view>

namespace zelk {

std::string_view deathCauseInWords(std::string_view deathCause);

} // namespace zelk
