#pragma once
// How the console writes engine values as JSON. A float goes out as the shortest decimal that
// reads back as the same float (0.1f prints as 0.1, not 0.10000000149011612); NaN and
// infinities, which JSON cannot hold, print as null.

#include "engine/Math.h"

#include <nlohmann/json_fwd.hpp>

namespace zelk::dumps {

double jsonReal(float value);
nlohmann::json jsonVec3(engine::Vec3 v); // [x, y, z]

} // namespace zelk::dumps
