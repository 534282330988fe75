#pragma once
// Glyphs rasterised once per (code point, pixel size) and kept in the UI atlas. Text is laid
// out from the cached glyphs every frame; no string is ever rendered as a whole. Sizes are
// rounded to whole pixels and capped, larger text scales the capped glyphs up, so a resize or
// a big title does not flood the atlas. When the atlas is full anyway, the owner resets it
// and the cache starts again (see UiAtlas).

#include "frontend/sdl/text/ShelfPacker.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zelk::window {

class AtlasImage;

struct GlyphBitmap {
    int width = 0, height = 0;
    int bearingX = 0; // pen to the bitmap's left edge
    int top = 0;      // baseline to the bitmap's top edge (up is positive)
    int advance = 0;
    std::vector<std::uint8_t> coverage; // width x height
};

struct LineMetrics {
    int ascent = 0, descent = 0, lineSkip = 0; // descent is negative, as fonts report it
};

// What rasterises glyphs: the TTF font in the game, a fake in tests.
class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    virtual bool rasterise(char32_t codePoint, int pixelSize, GlyphBitmap& out) = 0;
    virtual LineMetrics metrics(int pixelSize) = 0;
    // How far the pen moves after the glyph, for measuring text; false when the font has no
    // such glyph. A source that can tell without drawing the glyph says so here.
    virtual bool advance(char32_t codePoint, int pixelSize, int& out);
};

struct Glyph {
    PixelRect atlas;
    int bearingX = 0, top = 0, advance = 0;
};

class GlyphCache {
public:
    static constexpr int minPixelSize = 6;
    static constexpr int maxPixelSize = 96;

    GlyphCache(GlyphSource& source, AtlasImage& atlas, ShelfPacker& packer)
        : source_(source), atlas_(atlas), packer_(packer) {}

    static int rasterSize(float wantedPixels);

    // The glyph at a raster size (from rasterSize); null when the atlas is full (reset and
    // ask again) or the font has no such glyph and no replacement.
    const Glyph* glyph(char32_t codePoint, int pixelSize);
    // The glyph's advance at a raster size, the replacement's when the font lacks it, without
    // putting it in the atlas: text is measured at sizes it is not drawn at.
    int advance(char32_t codePoint, int pixelSize);
    const LineMetrics& metrics(int pixelSize);

    // Forgets every glyph; the atlas space is the owner's to reuse. Advances are kept: they
    // do not depend on the atlas.
    void clear();
    bool full() const { return full_; }
    void clearFull() { full_ = false; }

private:
    static std::uint64_t key(char32_t c, int size) {
        return (static_cast<std::uint64_t>(size) << 32) | static_cast<std::uint32_t>(c);
    }

    GlyphSource& source_;
    AtlasImage& atlas_;
    ShelfPacker& packer_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::unordered_map<std::uint64_t, int> advances_; // glyphs measured without being drawn
    std::unordered_map<int, LineMetrics> metrics_;
    GlyphBitmap scratch_;
    bool full_ = false;
};

// Decodes one UTF-8 code point at `i` and advances it; malformed bytes give U+FFFD.
char32_t nextCodePoint(const char* text, std::size_t size, std::size_t& i);

} // namespace zelk::window
