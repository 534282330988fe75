#pragma once
// A glyph source with exact, simple metrics, so layout can be checked to the pixel: every
// glyph is half the pixel size wide (a space has no ink), with the pixel size as line height.

#include "frontend/sdl/text/GlyphCache.h"

#include <map>

class FakeGlyphs : public zelk::window::GlyphSource {
public:
    bool rasterise(char32_t c, int px, zelk::window::GlyphBitmap& out) override {
        ++calls[{c, px}];
        if (c == U'\u2603') {
            return false; // a glyph the font does not have
        }
        out.advance = px / 2;
        out.bearingX = 0;
        out.width = c == U' ' ? 0 : px / 2;
        out.height = c == U' ' ? 0 : px * 7 / 10;
        out.top = out.height;
        out.coverage.assign(static_cast<std::size_t>(out.width) * out.height, 200);
        return true;
    }
    zelk::window::LineMetrics metrics(int px) override { return {px * 8 / 10, -px * 2 / 10, px}; }

    std::map<std::pair<char32_t, int>, int> calls;
};
