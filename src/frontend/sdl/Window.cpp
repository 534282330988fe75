#include "frontend/sdl/Window.h"

#include "frontend/sdl/system/AppIcon.h"
#include "frontend/sdl/system/ScreenFit.h"

#include <SDL.h>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk::window {

namespace {

// A kept position is used only when enough of the window's top lands on a screen of today's
// desktop to grab it (a screen may have been unplugged since).
bool onSomeScreen(int x, int y, int width) {
    constexpr int grabbable = 48;
    const int screens = SDL_GetNumVideoDisplays();
    for (int i = 0; i < screens; ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayUsableBounds(i, &bounds) != 0) {
            continue;
        }
        const int left = std::max(x, bounds.x), right = std::min(x + width, bounds.x + bounds.w);
        if (right - left >= grabbable && y >= bounds.y && y + grabbable <= bounds.y + bounds.h) {
            return true;
        }
    }
    return false;
}

// The screen a point is on, else the first one.
int displayAt(int x, int y) {
    const SDL_Point point{x, y};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&point, &bounds)) {
            return i;
        }
    }
    return 0;
}

ScreenRect usableArea(int display) {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 && SDL_GetDisplayBounds(display, &r) != 0) {
        return {};
    }
    return {r.x, r.y, r.w, r.h};
}

} // namespace

Window::~Window() {
    if (context_) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    if (videoStarted_ && onClose_ == SdlOnClose::Quit) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool Window::startVideo(SdlOnClose onClose, std::string& error) {
    if (videoStarted_) {
        error = videoProblem_;
        return videoProblem_.empty();
    }
    onClose_ = onClose;
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // A phone turns touches into mouse events too; the pointer code reads touches itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Android's back key reaches the game as SDLK_AC_BACK instead of closing the activity: the
    // input mapper decides (pause during a run, leave from the start screen).
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // The click that brings the window back from another is a press too (RESUME after a
    // window switch), not only a focus change.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display available (") + SDL_GetError() +
                "); run with --headless to play through the console instead";
        return false;
    }
    videoStarted_ = true;
    // Without a display SDL falls back to drivers that draw nowhere; a player would get an
    // invisible game that never ends. Only take them when asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        videoProblem_ = "no display available (only SDL's " + driver +
                        " video driver started); run with --headless to play through the "
                        "console instead";
        error = videoProblem_;
        return false;
    }
    return true;
}

bool Window::open(const WindowConfig& config, std::string& error) {
    if (!startVideo(config.onClose, error)) {
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (config.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    const bool placed = config.positioned && onSomeScreen(config.x, config.y, config.width);
    // SDL's own centring uses the whole screen: on a small one a tall window would open with
    // its title bar above the top. The usable area leaves out the panels.
    const ScreenRect usable = usableArea(placed ? displayAt(config.x, config.y) : 0);
    ScreenRect want{config.x, config.y, config.width, config.height};
    if (usable.width > 0 && usable.height > 0) {
        want = fitOnScreen(want, usable, {}, !placed, smallestWidth, smallestHeight);
    }
    window_ = SDL_CreateWindow(
        config.title.c_str(), usable.width > 0 ? want.x : SDL_WINDOWPOS_CENTERED,
        usable.width > 0 ? want.y : SDL_WINDOWPOS_CENTERED, want.width, want.height, flags);
    if (!window_) {
        error = std::string("cannot open a window (") + SDL_GetError() +
                "); run with --headless to play through the console instead";
        return false;
    }
    SDL_SetWindowMinimumSize(window_, smallestWidth, smallestHeight);
    setIcon();
    if (!config.hidden && !config.fullscreen && usable.width > 0) {
        fitFrame(want, usable);
    }
    windowed_ = {0, 0, want.width, want.height, false};
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    noteGeometry();
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("cannot create an OpenGL ES 3.0 context (") + SDL_GetError() +
                "); run with --headless to play through the console instead";
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    return true;
}

void Window::fitFrame(const ScreenRect& want, const ScreenRect& usable) {
    // A window manager frames a new window with its inside where the frame was asked to be,
    // and says how large the frame is only once it is mapped: until then the window may be
    // lower by its title bar (each launch would drift by that much) or hang off the bottom.
    SDL_PumpEvents();
    FrameBorders borders;
    if (SDL_GetWindowBordersSize(window_, &borders.top, &borders.left, &borders.bottom,
                                 &borders.right) != 0) {
        borders = {};
    }
    const ScreenRect fit = fitOnScreen(want, usable, borders, false, smallestWidth, smallestHeight);
    ScreenRect now;
    SDL_GetWindowPosition(window_, &now.x, &now.y);
    SDL_GetWindowSize(window_, &now.width, &now.height);
    if (fit.width != now.width || fit.height != now.height) {
        SDL_SetWindowSize(window_, fit.width, fit.height);
    }
    if (fit.x != now.x || fit.y != now.y) {
        SDL_SetWindowPosition(window_, fit.x, fit.y);
    }
}

void Window::setIcon() {
    constexpr int size = 64; // what window managers show; they scale it for other places
    std::vector<std::uint8_t> pixels = drawAppIcon(size);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), size, size, 32, size * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (icon) { // without one the window keeps the system's default icon
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
}

void Window::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

void Window::windowSize(int& width, int& height) const {
    SDL_GetWindowSize(window_, &width, &height);
}

void Window::toggleFullscreen() {
    const bool isFullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, isFullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::noteGeometry() {
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0) {
        return;
    }
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

WindowPlacement Window::placement() const {
    WindowPlacement p = windowed_;
    p.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    return p;
}

bool Window::setVsync(bool on) {
    return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
}

void Window::present() {
    SDL_GL_SwapWindow(window_);
}

} // namespace zelk::window
