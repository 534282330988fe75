// Packing the UI atlas and caching glyphs in it, without GL.

#include "FakeGlyphs.h"
#include "frontend/sdl/text/GlyphCache.h"
#include "frontend/sdl/text/ShelfPacker.h"
#include "frontend/sdl/ui/UiAtlas.h"

#include <gtest/gtest.h>
#include <random>

using namespace zelk::window;

namespace {

// Random rectangles go into the packer until it refuses one, and each placement is checked against
// the earlier ones with overlap(), whose strict comparisons let neighbours share an edge. The
// glyph tests draw from FakeGlyphs, whose exact metrics and call counts show what the cache asked
// the font for. Cache and atlas share one image and one packer, so a reset of the atlas goes
// together with clearing the cache. The last test decodes UTF-8 text one code point at a time.
bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

} // namespace

TEST(ShelfPacker, PlacesRectanglesInsideWithoutOverlapUntilFullThenResetReusesTheSpace) {
    ShelfPacker packer(256, 256, 1);
    // The fixed seed repeats the same sizes on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(3, 40);
    std::vector<PixelRect> placed;
    for (;;) {
        const int w = side(random), h = side(random);
        const auto r = packer.pack(w, h);
        if (!r) {
            break;
        }
        ASSERT_EQ(r->w, w);
        ASSERT_EQ(r->h, h);
        ASSERT_GE(r->x, 0);
        ASSERT_GE(r->y, 0);
        ASSERT_LE(r->x + r->w, 256);
        ASSERT_LE(r->y + r->h, 256);
        for (const PixelRect& other : placed) {
            ASSERT_FALSE(overlap(*r, other));
        }
        placed.push_back(*r);
    }
    // Reasonably dense before it gave up.
    long area = 0;
    for (const PixelRect& r : placed) {
        area += static_cast<long>(r.w) * r.h;
    }
    // A third of the atlas is 21845 pixels; a packer that gave up early would fall below it.
    EXPECT_GT(area, 256L * 256 / 3);
    EXPECT_FALSE(packer.pack(300, 10)) << "wider than the atlas";
    packer.reset();
    const auto again = packer.pack(40, 40);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->x, 0);
    EXPECT_EQ(again->y, 0);
}

TEST(GlyphCache, RasterisesEachGlyphOncePerSizeAndCopiesItIntoTheAtlas) {
    FakeGlyphs font;
    UiAtlas atlas;
    GlyphCache cache(font, atlas.image(), atlas.packer());
    const Glyph* a = cache.glyph(U'A', 20);
    ASSERT_TRUE(a);
    const PixelRect at = a->atlas;
    // FakeGlyphs makes a 20 pixel glyph 20 / 2 = 10 wide and 20 * 7 / 10 = 14 high.
    EXPECT_EQ(at.w, 10);
    EXPECT_EQ(at.h, 14);
    EXPECT_EQ(atlas.image().pixels()[at.y * atlas.image().width() + at.x], 200);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cache.glyph(U'A', 20), a);
    }
    EXPECT_TRUE(cache.glyph(U'A', 30));
    // The inner parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((font.calls[{U'A', 20}]), 1);
    EXPECT_EQ((font.calls[{U'A', 30}]), 1);
    // A glyph the font lacks shows the replacement, looked up once.
    const Glyph* missing = cache.glyph(U'\u2603', 20);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->advance, cache.glyph(U'?', 20)->advance);
    cache.glyph(U'\u2603', 20);
    // The font refused this glyph, yet two lookups asked it once: the failure is remembered too.
    EXPECT_EQ((font.calls[{U'\u2603', 20}]), 1);
}

TEST(GlyphCache, SizesAreRoundedAndCappedSoTheAtlasIsNotFloodedByResizes) {
    EXPECT_EQ(GlyphCache::rasterSize(20.4f), 20);
    EXPECT_EQ(GlyphCache::rasterSize(20.6f), 21);
    EXPECT_EQ(GlyphCache::rasterSize(2.0f), GlyphCache::minPixelSize);
    EXPECT_EQ(GlyphCache::rasterSize(400.0f), GlyphCache::maxPixelSize);
}

TEST(GlyphCache, ReportsFullWhenTheAtlasHasNoRoomAndWorksAgainAfterAReset) {
    FakeGlyphs font;
    UiAtlas atlas;
    GlyphCache cache(font, atlas.image(), atlas.packer());
    char32_t c = U'A';
    // Each new character takes another 48 by 67 pixels. The limit of 2000 also stays below U+2603,
    // the one glyph the fake font refuses, so the loop can only end for lack of room.
    while (cache.glyph(c, 96)) {
        ++c;
        ASSERT_LT(c, U'A' + 2000) << "never filled";
    }
    EXPECT_TRUE(cache.full());
    atlas.reset();
    // Cached glyphs hold rectangles of the atlas, which the reset has just given back for reuse,
    // so they must be dropped with it.
    cache.clear();
    cache.clearFull();
    EXPECT_TRUE(cache.glyph(c, 96));
    EXPECT_FALSE(cache.full());
    // The fixed pictures are back where they were, with their pixels.
    const PixelRect solid = atlas.solid();
    EXPECT_EQ(atlas.image().pixels()[solid.y * atlas.image().width() + solid.x], 255);
}

TEST(Utf8, DecodesCodePointsAndReplacesMalformedBytes) {
    struct Case {
        std::string text;
        std::u32string expected;
    } cases[] = {
        {"Az", U"Az"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x8E\xAE", U"\U0001F3AE"},
        {"\xFF"
         "a",
         U"\uFFFD"
         "a"},
        {"\xE2\x82", U"\uFFFD"}, // cut short at the end
        {"\xC3"
         "a",
         U"\uFFFD"
         "a"}, // a lead byte without its continuation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - &*std::begin(cases)));
        std::u32string decoded;
        // nextCodePoint moves i on itself. It has to advance on malformed bytes as well, or this
        // loop would not end.
        for (std::size_t i = 0; i < c.text.size();) {
            decoded += nextCodePoint(c.text.data(), c.text.size(), i);
        }
        EXPECT_EQ(decoded, c.expected) << c.text;
    }
}
