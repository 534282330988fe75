#pragma once
// What the console needs from a front end: run one frame of the loop (and, with a window, draw
// and present it), and take a picture of what is shown. Both front ends implement it.

#include <string>

namespace engine {
class World;
}

namespace zelk {

class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    // Runs one frame whose real length is `realDeltaTime` seconds.
    virtual void runFrame(float realDeltaTime) = 0;
    // False when the user closed the window (the script stops).
    virtual bool open() const { return true; }
    // Writes a PNG of the window as drawn; false with a reason when there is no window.
    virtual bool screenshot(const std::string& path, std::string& error) {
        (void)path;
        error = "screenshot needs the window (run without --headless)";
        return false;
    }
};

} // namespace zelk
