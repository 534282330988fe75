#pragma once
// Turns the scene's UI draw list into textured, coloured quads in drawable pixels, in draw
// order, all sampling the UI atlas, so the renderer draws the whole UI in one call. Pure CPU:
// no GL here. The vertex buffer is kept and refilled each frame.
//
// What each element looks like:
//   Panel         a surface in its colour: rounded (a circle when the sprite says round)
//   Image         its sprite's icon, fitted and centred, tinted by its colour; else a surface,
//                 or a plain rectangle when it has no sprite. Anything covering the whole
//                 reference area covers the whole window, so dimming layers leave no bands.
//   Button        a face in its colour (round when it carries an icon), the icon on it in
//                 the caption colour, then the caption; dimmed when not interactable
//   Text          the label in its text colour, shrunk to fit its rectangle
//   Slider        a track and a fill to the value
//   Hold control  nothing: it is the invisible full-screen press area

#include "engine/Math.h"
#include "engine/Ui.h"
#include "frontend/sdl/text/GlyphCache.h"
#include "frontend/sdl/ui/Letterbox.h"
#include "frontend/sdl/ui/UiAtlas.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelk::window {

struct UiVertex {
    float x, y; // drawable pixels, y down
    float u, v;
    std::uint8_t r, g, b, a;
};

class UiBatch {
public:
    UiBatch(UiAtlas& atlas, GlyphCache& glyphs);

    void build(const std::vector<engine::UiElement*>& drawList, const Letterbox& box);
    // After build: a ring around `rect` (reference units), over everything, that shows which
    // button a gamepad's A would click.
    void focusRing(const engine::UiRect& rect, const Letterbox& box);
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    std::size_t quadCount() const { return vertices_.size() / 6; }
    // Where a label's or a button caption's text is laid, in reference units: the box of its
    // lines as drawn (after shrinking to fit), from the baseline's ascent to its descent.
    engine::UiRect textBox(const engine::UiElement& e);

private:
    // Laid-out width of the widest line of text in drawable pixels, for fitting, from the
    // glyphs' advances: measuring puts nothing in the atlas.
    float lineWidth(std::string_view text, float pixelSize);
    struct TextFit {
        int lines = 1, raster = 0;
        float size = 0, k = 1, widest = 0, lineHeight = 0, baseline = 0;
        bool resized = false;
        LineMetrics metrics;
    };
    TextFit fitText(std::string_view s, float x0, float y0, float x1, float y1, float pixelSize);
    void buildOnce(const std::vector<engine::UiElement*>& drawList, const Letterbox& box);
    void element(const engine::UiElement& e, const Letterbox& box);
    void quad(float x0, float y0, float x1, float y1, PixelRect uv, engine::Colour c);
    void quadUv(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                engine::Colour c);
    void roundedRect(float x0, float y0, float x1, float y1, float radius, engine::Colour c);
    void icon(Icon which, float x0, float y0, float x1, float y1, engine::Colour c);
    void text(std::string_view s, float x0, float y0, float x1, float y1, float pixelSize,
              engine::TextAlign align, engine::Colour c);

    UiAtlas& atlas_;
    GlyphCache& glyphs_;
    std::vector<UiVertex> vertices_;
    struct SpriteMemo {
        const char* data;
        std::size_t size;
        SpriteArt art;
    };
    std::vector<SpriteMemo> sprites_;
    const SpriteArt& art(std::string_view sprite);
};

} // namespace zelk::window
