#pragma once
// The launch in a web page: the browser runs the frames, one per display refresh, after main
// has returned, so everything the game uses is made once here and kept for the life of the
// page. Only in the browser build with the window front end.

namespace zelk {

struct AppIo;
struct LaunchBasics;

// 0 once the page's frame loop is started; 1 (with the reason on io.err) when the canvas
// cannot be used.
int runInBrowser(const LaunchBasics& launch, AppIo io);

} // namespace zelk
