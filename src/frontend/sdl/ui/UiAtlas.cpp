/*
 * Draws the icons and the disc once into buffers of their own, then packs and copies them into the
 * atlas. A reset only repeats the second step, so no picture has to be drawn again.
 */
#include "frontend/sdl/ui/UiAtlas.h"

#include <algorithm>
#include <cmath>

namespace zelk::window {

UiAtlas::UiAtlas(int size) : image_(size, size), packer_(size, size, 2) {
    // Index 0 is Icon::None, which has no picture.
    for (std::size_t i = 1; i < iconPixels_.size(); ++i) {
        rasteriseIcon(static_cast<Icon>(i), iconSize, iconPixels_[i]);
    }
    discPixels_.resize(static_cast<std::size_t>(discSize) * discSize);
    const float r = discSize * 0.5f;
    for (int y = 0; y < discSize; ++y) {
        for (int x = 0; x < discSize; ++x) {
            const float dx = x + 0.5f - r, dy = y + 0.5f - r;
            // The fade lies inside the radius, so the disc is not clipped by its square: with r =
            // 32, a distance of 31.5 gives 0.5.
            const float coverage = std::clamp(r - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            discPixels_[static_cast<std::size_t>(y) * discSize + x] =
                static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    }
    packFixed();
}

void UiAtlas::packFixed() {
    static const std::uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                           255, 255, 255, 255, 255, 255, 255, 255};
    solid_ = packer_.pack(4, 4).value_or(PixelRect{});
    if (solid_.w > 0) {
        image_.write(solid_, white, 4);
    }
    disc_ = packer_.pack(discSize, discSize).value_or(PixelRect{});
    if (disc_.w > 0) {
        image_.write(disc_, discPixels_.data(), discSize);
    }
    for (std::size_t i = 1; i < iconPixels_.size(); ++i) {
        icons_[i] = packer_.pack(iconSize, iconSize).value_or(PixelRect{});
        if (icons_[i].w == 0) {
            continue; // an atlas too small for every picture leaves the rest blank
        }
        image_.write(icons_[i], iconPixels_[i].data(), iconSize);
    }
}

// The same packing order on an empty packer gives the same places. Glyph rectangles handed out
// earlier are void, so the glyph cache must be cleared too.
void UiAtlas::reset() {
    packer_.reset();
    image_.clear();
    packFixed();
}

} // namespace zelk::window
