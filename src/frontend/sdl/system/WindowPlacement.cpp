/*
 * Keeps the window's placement as five integers in the preference store. Saving writes the values
 * as given; loading does the checking, and gives back either a complete, plausible placement or
 * nothing.
 */
#include "frontend/sdl/system/WindowPlacement.h"

#include "game/run/PreferenceStores.h"

namespace zelk::window {

namespace {
constexpr int farthestPosition = 1 << 20; // beyond any desktop made of real screens
}

std::optional<WindowPlacement> loadWindowPlacement(PlainPreferenceStore& store) {
    // All five keys must be there, so a partly stored placement is never filled up with default
    // values.
    for (std::string_view key : {placement_key::x, placement_key::y, placement_key::width,
                                 placement_key::height, placement_key::fullscreen}) {
        if (!store.HasKey(key)) {
            return std::nullopt;
        }
    }
    WindowPlacement p;
    p.x = store.GetInt(placement_key::x);
    p.y = store.GetInt(placement_key::y);
    p.width = store.GetInt(placement_key::width);
    p.height = store.GetInt(placement_key::height);
    p.fullscreen = store.GetInt(placement_key::fullscreen) != 0;
    // The size limits are inclusive: a width of 180 passes and 179 does not.
    const bool sizeFits = p.width >= smallestWidth && p.width <= largestSide &&
                          p.height >= smallestHeight && p.height <= largestSide;
    // Negative positions are allowed, since a screen left of or above the main one has them.
    const bool positionFits = p.x > -farthestPosition && p.x < farthestPosition &&
                              p.y > -farthestPosition && p.y < farthestPosition;
    if (!sizeFits || !positionFits) {
        return std::nullopt;
    }
    return p;
}

void saveWindowPlacement(PlainPreferenceStore& store, const WindowPlacement& placement) {
    store.SetInt(placement_key::x, placement.x);
    store.SetInt(placement_key::y, placement.y);
    store.SetInt(placement_key::width, placement.width);
    store.SetInt(placement_key::height, placement.height);
    store.SetInt(placement_key::fullscreen, placement.fullscreen ? 1 : 0);
}

} // namespace zelk::window
