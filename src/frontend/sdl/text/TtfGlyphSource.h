#pragma once
// Glyphs from a TrueType font through SDL2_ttf: one font handle, resized per raster size.

#include "frontend/sdl/text/GlyphCache.h"

#include <string>

struct _TTF_Font;

namespace zelk::window {

class TtfGlyphSource : public GlyphSource {
public:
    ~TtfGlyphSource() override;
    // False with a reason when the font cannot be opened.
    bool open(const std::string& fontPath, std::string& error);

    bool rasterise(char32_t codePoint, int pixelSize, GlyphBitmap& out) override;
    LineMetrics metrics(int pixelSize) override;
    bool advance(char32_t codePoint, int pixelSize, int& out) override; // without rendering

private:
    bool useSize(int pixelSize);
    _TTF_Font* font_ = nullptr;
    int currentSize_ = 0;
    bool ttfStarted_ = false;
};

} // namespace zelk::window
