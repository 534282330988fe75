#pragma once
// What closing the window or the audio device does with the SDL subsystem it started.
//
// Closing joins threads, and some are slow to stop: ALSA's device hot-plug thread (quitting
// the audio subsystem) wakes every 100 ms and then lists the devices once more; the audio
// device's thread finishes its buffer; the GL driver's shader-cache thread (closed with the
// display connection when the video subsystem quits) runs at the lowest priority, so on a busy
// machine it waits for a free core. When the process ends right after the close, as the game's
// own windowed launch does, there is nothing to wait for: the process's end stops the threads
// and closes the connections. The window and its GL context are still destroyed, and the
// sounds stopped, at once.

namespace zelk::window {

enum class SdlOnClose {
    Quit,             // quit the subsystem (another window or device may start it afresh)
    LeaveToProcessEnd // leave it (and an audio device) running: the process ends next
};

} // namespace zelk::window
