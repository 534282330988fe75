/*
 * Turns the frame's list of UI elements into one flat list of coloured triangles that all sample
 * the same atlas. build walks the list in order, so later elements are drawn over earlier ones.
 * Each element's rectangle goes from reference units to drawable pixels through the Letterbox,
 * then becomes rounded rectangles, icons and text, which end up as quads in quadUv. Text asks the
 * glyph cache for glyphs as it goes, and if that fills the atlas the whole list is built again.
 * focusRing appends to the finished list, so it has to come after build, which clears it.
 */
#include "frontend/sdl/ui/UiBatch.h"

#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace zelk::window {

namespace {

// The clamp comes before the narrowing: 1.2 would otherwise become 306 and wrap to 50.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(engine::clamp01(v) * 255.0f));
}

// True when the rectangle spans the whole reference area, edges included. element stretches such
// backgrounds over the entire drawable.
bool coversReference(const engine::UiRect& r) {
    return r.x <= 0 && r.y <= 0 && r.x + r.w >= engine::referenceWidth &&
           r.y + r.h >= engine::referenceHeight;
}

constexpr float cornerRadius = 22; // reference units

} // namespace

// The glyph cache has to pack into this same atlas, because text divides glyph positions by this
// atlas's size. The first reserve holds 4096 quads of six vertices; larger frames still work but
// reallocate.
UiBatch::UiBatch(UiAtlas& atlas, GlyphCache& glyphs) : atlas_(atlas), glyphs_(glyphs) {
    vertices_.reserve(6 * 4096);
    sprites_.reserve(64);
}

// Remembers the keyword search per sprite name. The key is the address and length, not the
// characters, so a name must keep its storage and contents while the batch is in use. The returned
// reference lasts until a new name is added, since that may move the entries.
const SpriteArt& UiBatch::art(std::string_view sprite) {
    for (const SpriteMemo& m : sprites_) {
        if (m.data == sprite.data() && m.size == sprite.size()) {
            return m.art;
        }
    }
    sprites_.push_back({sprite.data(), sprite.size(), spriteArt(sprite)});
    return sprites_.back().art;
}

// A frame normally takes one pass. The check comes after the pass because only laying out the text
// shows which glyphs are needed.
void UiBatch::build(const std::vector<engine::UiElement*>& drawList, const Letterbox& box) {
    buildOnce(drawList, box);
    if (glyphs_.full()) {
        // The atlas ran out of room for this frame's glyphs: start it over with only what
        // this frame needs.
        atlas_.reset();
        // The cached glyphs still refer to places in the old atlas, which the reset has given up,
        // so they must be forgotten before anything is drawn again.
        glyphs_.clear();
        glyphs_.clearFull();
        // Starts from an empty vertex list, which also drops the first pass's quads with their
        // outdated atlas positions.
        buildOnce(drawList, box);
        // There is one retry only. If this frame alone overfills the atlas, the second result
        // stands and the next build starts with the flag down.
        glyphs_.clearFull();
    }
}

void UiBatch::focusRing(const engine::UiRect& rect, const Letterbox& box) {
    // A bright band with a dark edge, so it shows on light and dark faces alike.
    constexpr float gap = 10, band = 12, edge = 5; // reference units
    constexpr engine::Colour bright{1.0f, 0.86f, 0.25f, 1}, dark{0.05f, 0.05f, 0.1f, 0.85f};
    // out is how far the band's outer edge lies from the rectangle, and the width runs inwards
    // from there. The dark band covers 22 to 27 units, the bright one 10 to 22, and the first 10
    // stay free.
    const auto ring = [&](float out, float width, engine::Colour c) {
        const Point p0 = box.toPixels(rect.x - out, rect.y - out);
        const Point p1 = box.toPixels(rect.x + rect.w + out, rect.y + rect.h + out);
        // At least one pixel thick, so the ring doesn't vanish at small scales: 5 units at scale
        // 0.1 would be half a pixel.
        const float t = std::max(1.0f, width * box.scale);
        quad(p0.x, p0.y, p1.x, p0.y + t, atlas_.solid(), c);
        quad(p0.x, p1.y - t, p1.x, p1.y, atlas_.solid(), c);
        // The side strips stop short of the top and bottom ones. Overlapping corners would show,
        // because the dark colour is translucent and would blend twice.
        quad(p0.x, p0.y + t, p0.x + t, p1.y - t, atlas_.solid(), c);
        quad(p1.x - t, p0.y + t, p1.x, p1.y - t, atlas_.solid(), c);
    };
    ring(gap + band + edge, edge, dark);
    ring(gap + band, band, bright);
}

// The list must hold no null pointers. Clearing keeps the vertex storage, so later frames can
// reuse it.
void UiBatch::buildOnce(const std::vector<engine::UiElement*>& drawList, const Letterbox& box) {
    vertices_.clear();
    for (const engine::UiElement* e : drawList) {
        element(*e, box);
    }
}

void UiBatch::element(const engine::UiElement& e, const Letterbox& box) {
    using engine::UiKind;
    // These two kinds have no picture of their own, so they add no vertices.
    if (e.kind == UiKind::Canvas || e.kind == UiKind::HoldControl) {
        return;
    }
    const engine::UiRect r = e.absoluteRect();
    Point p0 = box.toPixels(r.x, r.y);
    Point p1 = box.toPixels(r.x + r.w, r.y + r.h);
    const float radius = cornerRadius * box.scale;
    const float fontPixels = e.fontSize * box.scale;

    // Mixing a temporary with the remembered entry makes the conditional yield a copy, which this
    // reference keeps alive until the function returns. It does not point into sprites_.
    const SpriteArt& a = e.sprite.empty() ? SpriteArt{} : art(e.sprite);
    // Half the shorter side gives a circle for a square and a pill otherwise: 200 x 80 pixels gets
    // a radius of 40.
    const float surfaceRadius = a.round ? std::min(p1.x - p0.x, p1.y - p0.y) * 0.5f : radius;

    switch (e.kind) {
    case UiKind::Text:
        text(e.text, p0.x, p0.y, p1.x, p1.y, fontPixels, e.align, e.textColour);
        return;
    case UiKind::Button: {
        engine::Colour face = e.colour;
        engine::Colour caption = e.textColour;
        // A disabled button keeps its colours and loses half its opacity, caption and picture
        // included.
        if (!e.interactable) {
            face.a *= 0.5f;
            caption.a *= 0.5f;
        }
        // A face in the button's colour, with its picture (if any) on it in the caption colour.
        roundedRect(p0.x, p0.y, p1.x, p1.y,
                    a.picture() ? std::min(p1.x - p0.x, p1.y - p0.y) * 0.5f : surfaceRadius, face);
        if (a.icon != Icon::None) {
            // 18% free on each side leaves 64% for the picture: on a 100 pixel button the icon is
            // 64 pixels wide.
            const float inset = std::min(p1.x - p0.x, p1.y - p0.y) * 0.18f;
            icon(a.icon, p0.x + inset, p0.y + inset, p1.x - inset, p1.y - inset, caption);
        } else if (!a.label.empty()) {
            text(a.label, p0.x, p0.y, p1.x, p1.y, (p1.y - p0.y) * 0.45f, engine::TextAlign::Centre,
                 caption);
        }
        // Not an alternative to the picture: a button with both gets its text drawn over the icon.
        if (!e.text.empty()) {
            text(e.text, p0.x, p0.y, p1.x, p1.y, fontPixels, e.align, caption);
        }
        return;
    }
    case UiKind::Slider: {
        const float range = e.maxValue - e.minValue;
        // An empty or reversed range counts as zero instead of dividing by it, and a value outside
        // the range stops at the ends.
        const float t = range > 0 ? engine::clamp01((e.value() - e.minValue) / range) : 0.0f;
        const engine::Colour track{e.colour.r * 0.3f, e.colour.g * 0.3f, e.colour.b * 0.3f,
                                   e.colour.a * 0.6f};
        roundedRect(p0.x, p0.y, p1.x, p1.y, radius, track);
        if (t > 0) {
            // The margin between track and fill grows with the scale but never takes more than a
            // quarter of the height, so a thin slider keeps a visible fill. At scale 1, a 200 x 40
            // pixel slider has an inset of 4, and at half value the fill ends at 4 + 192 * 0.5 =
            // 100.
            const float inset = std::min(3.0f * box.scale + 1.0f, (p1.y - p0.y) * 0.25f);
            const float fillEnd = p0.x + inset + (p1.x - p0.x - 2 * inset) * t;
            // Taking the inset off the radius keeps the fill's corners concentric with the
            // track's.
            roundedRect(p0.x + inset, p0.y + inset, fillEnd, p1.y - inset, radius - inset,
                        e.colour);
        }
        return;
    }
    default:
        break;
    }
    // Images: their picture, or a surface. Panels are always surfaces (a cover named after
    // what it covers, such as "ad_video", is not that picture).
    const bool picture = e.kind == UiKind::Image;
    if (picture && a.icon != Icon::None) {
        icon(a.icon, p0.x, p0.y, p1.x, p1.y, e.colour);
    } else if (picture && !a.label.empty()) {
        text(a.label, p0.x, p0.y, p1.x, p1.y, (p1.y - p0.y) * 0.6f, engine::TextAlign::Centre,
             e.colour);
    } else if (coversReference(r)) {
        // Uses the drawable's size and not p0 and p1, so a full-screen cover also fills the bars
        // beside or above the reference area.
        quad(0, 0, static_cast<float>(box.drawableWidth), static_cast<float>(box.drawableHeight),
             atlas_.solid(), e.colour);
    } else if (e.kind == UiKind::Panel || !e.sprite.empty()) {
        roundedRect(p0.x, p0.y, p1.x, p1.y, surfaceRadius, e.colour);
    } else {
        // An image with no sprite name is a plain square-cornered rectangle; naming a sprite is
        // what rounds it.
        quad(p0.x, p0.y, p1.x, p1.y, atlas_.solid(), e.colour);
    }
    if (e.kind == UiKind::Panel && !e.text.empty()) {
        text(e.text, p0.x, p0.y, p1.x, p1.y, fontPixels, e.align, e.textColour);
    }
}

// The one place that adds vertices. Positions are drawable pixels and texture coordinates are
// fractions of the atlas.
void UiBatch::quadUv(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                     engine::Colour c) {
    // Invisible and empty quads are dropped here, so callers can pass pieces that have shrunk to
    // nothing.
    if (c.a <= 0 || x1 <= x0 || y1 <= y0) {
        return;
    }
    const std::uint8_t r = toByte(c.r), g = toByte(c.g), b = toByte(c.b), a = toByte(c.a);
    const UiVertex tl{x0, y0, u0, v0, r, g, b, a}, tr{x1, y0, u1, v0, r, g, b, a};
    const UiVertex bl{x0, y1, u0, v1, r, g, b, a}, br{x1, y1, u1, v1, r, g, b, a};
    // Two triangles, tl-bl-tr and tr-bl-br, wound the same way and sharing the diagonal.
    vertices_.push_back(tl);
    vertices_.push_back(bl);
    vertices_.push_back(tr);
    vertices_.push_back(tr);
    vertices_.push_back(bl);
    vertices_.push_back(br);
}

void UiBatch::quad(float x0, float y0, float x1, float y1, PixelRect uv, engine::Colour c) {
    const float w = static_cast<float>(atlas_.image().width());
    const float h = static_cast<float>(atlas_.image().height());
    // The solid block is recognised by place and by its size of 4. If it were packed at another
    // size, the test would fail and rectangles would sample the block right up to its edges.
    if (uv.w == 4 && uv.h == 4 && uv.x == atlas_.solid().x && uv.y == atlas_.solid().y) {
        // Sample the middle of the solid block, so filtering never reaches its edge.
        const float u = (uv.x + 2.0f) / w, v = (uv.y + 2.0f) / h;
        quadUv(x0, y0, x1, y1, u, v, u, v, c);
        return;
    }
    quadUv(x0, y0, x1, y1, uv.x / w, uv.y / h, (uv.x + uv.w) / w, (uv.y + uv.h) / h, c);
}

void UiBatch::roundedRect(float x0, float y0, float x1, float y1, float radius, engine::Colour c) {
    // Corners never reach past the middle: a rectangle narrower than two radii (a nearly
    // empty slider fill) is a pill of its own size, not corners sticking out of it.
    radius = std::min({radius, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f});
    // Also catches rectangles with no width or height, whose radius has come out as zero or less;
    // quadUv then drops them.
    if (radius < 1.0f) {
        quad(x0, y0, x1, y1, atlas_.solid(), c);
        return;
    }
    // Nine pieces: the disc's quarters make the corners, the solid block the rest.
    const PixelRect d = atlas_.disc();
    const float w = static_cast<float>(atlas_.image().width());
    const float h = static_cast<float>(atlas_.image().height());
    // The disc's left, right and middle in atlas fractions. The middle is where the four quarters
    // meet, so each corner stretches one quarter to the radius.
    const float du0 = d.x / w, du1 = (d.x + d.w) / w, dum = (d.x + d.w * 0.5f) / w;
    const float dv0 = d.y / h, dv1 = (d.y + d.h) / h, dvm = (d.y + d.h * 0.5f) / h;
    const float ix0 = x0 + radius, ix1 = x1 - radius, iy0 = y0 + radius, iy1 = y1 - radius;
    quadUv(x0, y0, ix0, iy0, du0, dv0, dum, dvm, c);
    quadUv(ix1, y0, x1, iy0, dum, dv0, du1, dvm, c);
    quadUv(x0, iy1, ix0, y1, du0, dvm, dum, dv1, c);
    quadUv(ix1, iy1, x1, y1, dum, dvm, du1, dv1, c);
    // The middle column runs the full height and the two side strips fill the space between the
    // corners. Nothing overlaps, so a translucent colour blends once. In a circle the column has
    // no width and is dropped.
    quad(ix0, y0, ix1, y1, atlas_.solid(), c);
    quad(x0, iy0, ix0, iy1, atlas_.solid(), c);
    quad(ix1, iy0, x1, iy1, atlas_.solid(), c);
}

// Icons stay square: the picture takes the shorter side and is centred along the longer one.
void UiBatch::icon(Icon which, float x0, float y0, float x1, float y1, engine::Colour c) {
    const float side = std::min(x1 - x0, y1 - y0);
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    quad(cx - side * 0.5f, cy - side * 0.5f, cx + side * 0.5f, cy + side * 0.5f, atlas_.icon(which),
         c);
}

// Accepts several lines and returns the width of the widest. It uses the same raster size and
// scale as text, so that what is measured matches what is drawn.
float UiBatch::lineWidth(std::string_view text, float pixelSize) {
    const int raster = GlyphCache::rasterSize(pixelSize);
    // Glyphs exist at certain raster sizes and are scaled to the wanted one. With a raster of 32
    // for a size of 24, k is 0.75 and an advance of 20 counts as 15.
    const float k = pixelSize / static_cast<float>(raster);
    float width = 0, widest = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = nextCodePoint(text.data(), text.size(), i);
        if (cp == U'\n') {
            widest = std::max(widest, width);
            width = 0;
            continue;
        }
        width += static_cast<float>(glyphs_.advance(cp, raster)) * k;
    }
    // The last line has no newline to close it, so it is compared here.
    return std::max(widest, width);
}

// Finds the size, scale and first baseline at which the text fits, shrinking first by width and
// then by height and never enlarging. Units are those of the rectangle passed in: text uses
// pixels, textBox reference units.
UiBatch::TextFit UiBatch::fitText(std::string_view s, float x0, float y0, float x1, float y1,
                                  float pixelSize) {
    TextFit f;
    for (char ch : s) {
        f.lines += ch == '\n' ? 1 : 0;
    }
    // Shrink to fit the rectangle, as a label with "best fit" would.
    const float boxW = x1 - x0, boxH = y1 - y0;
    f.size = pixelSize;
    f.widest = lineWidth(s, f.size);
    if (f.widest > boxW && f.widest > 0) {
        // Text 300 wide in a box of 200 is set at two thirds of its size.
        f.size *= boxW / f.widest;
        f.resized = true;
    }
    // Read after the width step, because a smaller size may use another raster with its own
    // metrics.
    f.raster = GlyphCache::rasterSize(f.size);
    f.metrics = glyphs_.metrics(f.raster);
    f.k = f.size / static_cast<float>(f.raster);
    // Works on the size left by the width step: three lines of 40 in a box 90 high shrink by 90 /
    // 120.
    if (f.metrics.lineSkip * f.k * f.lines > boxH && boxH > 0 && f.metrics.lineSkip > 0) {
        f.size *= boxH / (f.metrics.lineSkip * f.k * f.lines);
        f.raster = GlyphCache::rasterSize(f.size);
        f.metrics = glyphs_.metrics(f.raster);
        f.k = f.size / static_cast<float>(f.raster);
        f.resized = true;
    }
    if (f.resized) {
        // Measured again instead of scaled, since advances at a different raster need not be in
        // exact proportion.
        f.widest = lineWidth(s, f.size);
    }
    f.lineHeight = static_cast<float>(f.metrics.lineSkip) * f.k;
    // Centres the block of lines, then moves down to the first baseline with the spare line height
    // split above and below. For a box from 0 to 100, one line of 40, ascent 30 and descent -6 at
    // k = 1, that is 50 - 20 + 30 + 2 = 62.
    f.baseline =
        (y0 + y1) * 0.5f - f.lineHeight * static_cast<float>(f.lines) * 0.5f +
        static_cast<float>(f.metrics.ascent) * f.k +
        (f.lineHeight - static_cast<float>(f.metrics.ascent - f.metrics.descent) * f.k) * 0.5f;
    return f;
}

// Where the element's text lies, in reference units, using the same fit and alignment as the
// drawing. Without text the result is an empty rectangle at the origin.
engine::UiRect UiBatch::textBox(const engine::UiElement& e) {
    if (e.text.empty()) {
        return {};
    }
    const engine::UiRect r = e.absoluteRect();
    const TextFit f = fitText(e.text, r.x, r.y, r.x + r.w, r.y + r.h, e.fontSize);
    float x = r.x;
    if (e.align == engine::TextAlign::Centre) {
        x = r.x + (r.w - f.widest) * 0.5f;
    } else if (e.align == engine::TextAlign::Right) {
        x = r.x + r.w - f.widest;
    }
    const float top = f.baseline - static_cast<float>(f.metrics.ascent) * f.k;
    // Full line heights between baselines plus the height of one line's glyphs, so the spare space
    // around the block is left out.
    const float height = f.lineHeight * static_cast<float>(f.lines - 1) +
                         static_cast<float>(f.metrics.ascent - f.metrics.descent) * f.k;
    return {x, top, f.widest, height};
}

void UiBatch::text(std::string_view s, float x0, float y0, float x1, float y1, float pixelSize,
                   engine::TextAlign align, engine::Colour c) {
    if (s.empty() || c.a <= 0 || pixelSize <= 0) {
        return;
    }
    const TextFit f = fitText(s, x0, y0, x1, y1, pixelSize);
    const int lines = f.lines, raster = f.raster;
    const float size = f.size, k = f.k, widest = f.widest, lineHeight = f.lineHeight;
    const bool resized = f.resized;
    float baseline = f.baseline;
    const float aw = static_cast<float>(atlas_.image().width());
    const float ah = static_cast<float>(atlas_.image().height());

    std::size_t lineStart = 0;
    // The <= lets an empty last line through; the step past the end of the final line then ends
    // the loop.
    while (lineStart <= s.size()) {
        std::size_t lineEnd = s.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = s.size();
        }
        const std::string_view line = s.substr(lineStart, lineEnd - lineStart);
        // One line at the size it was measured at has the width already measured.
        const float width = lines == 1 && !resized ? widest : lineWidth(line, size);
        float pen = x0;
        if (align == engine::TextAlign::Centre) {
            pen = (x0 + x1 - width) * 0.5f;
        } else if (align == engine::TextAlign::Right) {
            pen = x1 - width;
        }
        for (std::size_t i = 0; i < line.size();) {
            const char32_t cp = nextCodePoint(line.data(), line.size(), i);
            const Glyph* g = glyphs_.glyph(cp, raster);
            // A character without a glyph is skipped and takes no space.
            if (!g) {
                continue;
            }
            // Glyphs with no picture, such as a space, still move the pen below.
            if (g->atlas.w > 0) {
                // Only the drawn position is rounded to whole pixels. The pen keeps its fraction,
                // so errors don't add up: advances of 10.4 put glyphs at 0, 10 and 21.
                const float gx = std::round(pen + static_cast<float>(g->bearingX) * k);
                const float gy = std::round(baseline - static_cast<float>(g->top) * k);
                quadUv(gx, gy, gx + static_cast<float>(g->atlas.w) * k,
                       gy + static_cast<float>(g->atlas.h) * k, g->atlas.x / aw, g->atlas.y / ah,
                       (g->atlas.x + g->atlas.w) / aw, (g->atlas.y + g->atlas.h) / ah, c);
            }
            pen += static_cast<float>(g->advance) * k;
        }
        baseline += lineHeight;
        lineStart = lineEnd + 1;
    }
}

} // namespace zelk::window
