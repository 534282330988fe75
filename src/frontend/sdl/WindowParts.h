#pragma once
// The two halves of what a window needs before it can show a world, made apart so that a
// launch can make them while another thread builds the world: the UI's pictures (the atlas
// with its icons drawn, the font opened, the glyphs drawn so far), which need no window and
// may be made on any thread, and the surface (the SDL window, its GL context and the compiled
// programs), made on the thread that runs SDL. GameWindow puts them together with the world.

#include "frontend/sdl/Window.h"
#include "frontend/sdl/render/SceneRenderer.h"
#include "frontend/sdl/text/GlyphCache.h"
#include "frontend/sdl/text/TtfGlyphSource.h"
#include "frontend/sdl/ui/UiAtlas.h"
#include "frontend/sdl/ui/UiRenderer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class UiElement;
}

namespace zelk::window {

struct UiArt {
    UiArt() = default;
    UiArt(const UiArt&) = delete;
    UiArt& operator=(const UiArt&) = delete;

    // False with a reason when the font cannot be opened.
    bool open(const std::filesystem::path& fontPath, std::string& error) {
        return font.open(fontPath.string(), error);
    }
    // Draws the glyphs the UI in `drawList` shows on a drawable of that size into the atlas
    // ahead of the first frame, which then only lays them out. The list must not change
    // meanwhile.
    void drawGlyphsOf(const std::vector<engine::UiElement*>& drawList, int drawableWidth,
                      int drawableHeight);

    UiAtlas atlas;
    TtfGlyphSource font;
    GlyphCache glyphs{font, atlas.image(), atlas.packer()};
};

struct WindowSurface {
    // False with a reason: no display, no GL ES 3.0 context, a program that does not build.
    // The video subsystem may have been started before (window.startVideo).
    bool open(const WindowConfig& config, std::string& error) {
        return window.open(config, error) && sceneRenderer.init(error) && uiRenderer.init(error);
    }

    // Declared first: the renderers give their GL objects back while the context still exists.
    Window window;
    SceneRenderer sceneRenderer;
    UiRenderer uiRenderer;
};

} // namespace zelk::window
