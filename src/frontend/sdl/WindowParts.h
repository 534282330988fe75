#pragma once
// The two halves of what a window needs before it can show a world, made apart so that a
// launch can make them while another thread builds the world: the UI's pictures (the atlas
// with its icons drawn, the font opened), which need no window and may be made on any thread,
// and the surface (the SDL window, its GL context and the compiled programs), made on the
// thread that runs SDL. GameWindow puts them together with the world.

#include "frontend/sdl/Window.h"
#include "frontend/sdl/render/SceneRenderer.h"
#include "frontend/sdl/text/TtfGlyphSource.h"
#include "frontend/sdl/ui/UiAtlas.h"
#include "frontend/sdl/ui/UiRenderer.h"

#include <filesystem>
#include <string>

namespace zelk::window {

struct UiArt {
    // False with a reason when the font cannot be opened.
    bool open(const std::filesystem::path& fontPath, std::string& error) {
        return font.open(fontPath.string(), error);
    }

    UiAtlas atlas;
    TtfGlyphSource font;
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
