/*
 * Turns engine floats and vectors into JSON numbers by way of their shortest decimal text.
 */
#include "console/dumps/JsonValues.h"

#include "compat/FloatText.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace zelk::dumps {

double jsonReal(float value) {
    if (!std::isfinite(value)) {
        return static_cast<double>(value); // nlohmann writes null
    }
    char buffer[32];
    // No terminator is needed: the text is read back as a double between `buffer` and `end`.
    char* const end = compat::writeShortest(buffer, buffer + sizeof buffer, value);
    double shortest = 0;
    compat::readFloat(buffer, end, shortest);
    return shortest;
}

nlohmann::json jsonVec3(engine::Vec3 v) {
    return nlohmann::json::array({jsonReal(v.x), jsonReal(v.y), jsonReal(v.z)});
}

} // namespace zelk::dumps
