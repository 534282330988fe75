/*
 * Turns one font file into glyph bitmaps, advances and line metrics through SDL_ttf. The single
 * font handle has one current size, so each query first goes through useSize and then reads the
 * font at that size. open has to succeed before glyphs can be had; until then rasterise and
 * advance return false and metrics answers from the pixel size alone.
 */
#include "frontend/sdl/text/TtfGlyphSource.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cstdint>

namespace zelk::window {

// The font is closed first because SDL_ttf needs to be running still when it frees a font.
TtfGlyphSource::~TtfGlyphSource() {
    if (font_) {
        TTF_CloseFont(font_);
    }
    if (ttfStarted_) {
        TTF_Quit();
    }
}

bool TtfGlyphSource::open(const std::string& fontPath, std::string& error) {
    // A failed font load leaves the library started, so another open with a different path goes
    // straight to loading.
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            error = std::string("cannot start the font renderer: ") + TTF_GetError();
            return false;
        }
        ttfStarted_ = true;
    }
    font_ = TTF_OpenFont(fontPath.c_str(), 32);
    if (!font_) {
        error = "cannot open the font '" + fontPath + "': " + TTF_GetError() +
                " (set the font path in the settings file)";
        return false;
    }
    currentSize_ = 32;
    return true;
}

bool TtfGlyphSource::useSize(int pixelSize) {
    if (!font_) {
        return false;
    }
    if (pixelSize != currentSize_) {
        if (TTF_SetFontSize(font_, pixelSize) != 0) {
            return false;
        }
        // Recorded only after the resize worked, so a failed size is tried again on the next
        // request.
        currentSize_ = pixelSize;
    }
    return true;
}

bool TtfGlyphSource::rasterise(char32_t codePoint, int pixelSize, GlyphBitmap& out) {
    if (!useSize(pixelSize) || !TTF_GlyphIsProvided32(font_, codePoint)) {
        return false;
    }
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font_, codePoint, &minX, &maxX, &minY, &maxY, &advance) != 0) {
        return false;
    }
    out.advance = advance;
    out.coverage.clear();
    if (maxX <= minX || maxY <= minY) { // a space
        out.width = out.height = 0;
        out.bearingX = out.top = 0;
        return true;
    }
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font_, codePoint, white);
    if (!rendered) {
        return false;
    }
    // RGBA32 means the bytes lie in the order R, G, B, A on either endianness, so alpha is the
    // fourth byte of a pixel.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!surface) {
        return false;
    }
    // The rendered surface spans the advance and the font's full height with the baseline at
    // the ascent; keep only the box with ink, so the atlas holds tight rectangles.
    SDL_LockSurface(surface);
    const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
    const auto alpha = [&](int x, int y) { return pixels[y * surface->pitch + x * 4 + 3]; };
    // The box starts inside out and grows around each inked pixel, with x1 and y1 exclusive. With
    // no ink it stays inside out and becomes empty below.
    int x0 = surface->w, x1 = 0, y0 = surface->h, y1 = 0;
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            if (alpha(x, y) != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
        }
    }
    if (x1 <= x0 || y1 <= y0) {
        x0 = x1 = y0 = y1 = 0;
    }
    const int ascent = TTF_FontAscent(font_);
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.bearingX = x0 + std::min(minX, 0); // a glyph reaching left of the pen is shifted right
    // With an ascent of 30 and the first inked row at 8, the bitmap's top is 22 above the
    // baseline.
    out.top = ascent - y0;
    out.coverage.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Surface rows may be padded to the pitch, while coverage is packed tight at out.width
            // bytes a row.
            out.coverage[static_cast<std::size_t>(y) * out.width + x] = alpha(x + x0, y + y0);
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
}

bool TtfGlyphSource::advance(char32_t codePoint, int pixelSize, int& out) {
    if (!useSize(pixelSize) || !TTF_GlyphIsProvided32(font_, codePoint)) {
        return false;
    }
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    return TTF_GlyphMetrics32(font_, codePoint, &minX, &maxX, &minY, &maxY, &out) == 0;
}

LineMetrics TtfGlyphSource::metrics(int pixelSize) {
    if (!useSize(pixelSize)) {
        // Without a usable font size, a line is as high as the pixel size and lies wholly above
        // the baseline.
        return {pixelSize, 0, pixelSize};
    }
    return {TTF_FontAscent(font_), TTF_FontDescent(font_), TTF_FontLineSkip(font_)};
}

} // namespace zelk::window
