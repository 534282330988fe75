#pragma once
// The SDL window and its OpenGL ES 3.0 context: portrait, resizable, high-DPI aware. Owns SDL's
// video subsystem for its lifetime, or starts it for the rest of the process (SdlOnClose.h).

#include "frontend/sdl/system/ScreenFit.h"
#include "frontend/sdl/system/SdlOnClose.h"
#include "frontend/sdl/system/WindowPlacement.h"

#include <string>

struct SDL_Window;

namespace zelk::window {

struct WindowConfig {
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool hidden = false; // benchmarks and tests may not want to show it
    // Where to open: a kept position, used when it is on one of today's screens; else centred.
    bool positioned = false;
    int x = 0, y = 0;
    SdlOnClose onClose = SdlOnClose::Quit; // for the video subsystem
    std::string title = "Zelk Drift";
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False with a reason: no display, no GL ES 3.0 context.
    bool open(const WindowConfig& config, std::string& error);
    // The first part of open, which may be called before it: starts SDL's video subsystem and
    // refuses the drivers that draw nowhere. False with a reason (no display).
    bool startVideo(SdlOnClose onClose, std::string& error);

    SDL_Window* handle() const { return window_; }
    void drawableSize(int& width, int& height) const;
    void windowSize(int& width, int& height) const;
    void toggleFullscreen();
    // Call once a frame: remembers the size and position while not fullscreen, minimised or
    // maximised, for placement(). Reads what SDL already knows; asks the system nothing.
    void noteGeometry();
    // What to keep for the next launch.
    WindowPlacement placement() const;
    // Vsync when asked and the driver can; false when it cannot.
    bool setVsync(bool on);
    void present();

private:
    void setIcon();
    // Moves and shrinks the shown window so that its frame is on the usable area too.
    void fitFrame(const ScreenRect& want, const ScreenRect& usable);

    SDL_Window* window_ = nullptr;
    WindowPlacement windowed_;
    void* context_ = nullptr;
    bool videoStarted_ = false;
    std::string videoProblem_; // why the started video subsystem is of no use
    SdlOnClose onClose_ = SdlOnClose::Quit;
};

} // namespace zelk::window
