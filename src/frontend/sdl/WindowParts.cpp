/*
 * Builds a throwaway UI batch for its side effect alone: laying out the list fills the glyph
 * cache, which outlives it.
 */
#include "frontend/sdl/WindowParts.h"

#include "frontend/sdl/ui/Letterbox.h"
#include "frontend/sdl/ui/UiBatch.h"

namespace zelk::window {

void UiArt::drawGlyphsOf(const std::vector<engine::UiElement*>& drawList, int drawableWidth,
                         int drawableHeight) {
    UiBatch batch(atlas, glyphs);
    batch.build(drawList, Letterbox::fit(drawableWidth, drawableHeight));
}

} // namespace zelk::window
