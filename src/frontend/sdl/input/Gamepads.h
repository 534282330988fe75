#pragma once
// The game controllers that are plugged in, opened through SDL_GameController as SDL reports
// them (at start-up and whenever one is plugged in or pulled out). Each gets a small slot
// number so the input mapper can keep per-pad state in fixed arrays.

#include <array>
#include <cstdint>

struct _SDL_GameController;

namespace zelk::window {

class Gamepads {
public:
    static constexpr int maxPads = 4;

    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts SDL's game controller subsystem; SDL then reports the pads already plugged in as
    // added. False (and no pads) when it cannot start.
    bool start();

    // The pad SDL reported as added at `deviceIndex`; its slot, or -1 when it cannot be opened
    // or every slot is taken. A pad already open keeps its slot.
    int open(int deviceIndex);
    // The pad with SDL's instance id `instanceId` was pulled out; its former slot, or -1.
    int close(std::int32_t instanceId);
    // The slot of an open pad, or -1 (events of pads we did not open are ignored).
    int slotOf(std::int32_t instanceId) const;
    int count() const;

private:
    struct Pad {
        _SDL_GameController* controller = nullptr;
        std::int32_t instanceId = -1;
    };
    std::array<Pad, maxPads> pads_{};
    bool started_ = false;
};

} // namespace zelk::window
