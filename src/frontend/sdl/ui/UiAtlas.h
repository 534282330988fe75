#pragma once
// The one texture every UI quad samples: a solid block for plain rectangles, a disc for
// rounded corners, the procedural icons, and the glyphs the glyph cache adds as text needs
// them. Reset starts over with the fixed pictures when glyphs have filled it.

#include "frontend/sdl/text/ShelfPacker.h"
#include "frontend/sdl/ui/AtlasImage.h"
#include "frontend/sdl/ui/Icons.h"

#include <array>

namespace zelk::window {

class UiAtlas {
public:
    static constexpr int defaultSize = 1024;
    static constexpr int iconSize = 96;
    static constexpr int discSize = 64;

    explicit UiAtlas(int size = defaultSize);

    AtlasImage& image() { return image_; }
    const AtlasImage& image() const { return image_; }
    ShelfPacker& packer() { return packer_; }

    PixelRect solid() const { return solid_; }
    PixelRect disc() const { return disc_; }
    PixelRect icon(Icon which) const { return icons_[static_cast<std::size_t>(which)]; }

    // Clears the glyphs away; the fixed pictures are packed again at the same places.
    void reset();

private:
    void packFixed();

    AtlasImage image_;
    ShelfPacker packer_;
    PixelRect solid_{}, disc_{};
    std::array<PixelRect, static_cast<std::size_t>(Icon::Count)> icons_{};
    std::array<std::vector<std::uint8_t>, static_cast<std::size_t>(Icon::Count)> iconPixels_{};
    std::vector<std::uint8_t> discPixels_;
};

} // namespace zelk::window
