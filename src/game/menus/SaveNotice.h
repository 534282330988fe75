#pragma once
// Tells the player, once, when the game's progress stops being saved ("Progress is not being
// saved: the disk is full") and once when it is saved again, on a strip along the top of the
// screen over every other layer, for a few seconds of real time. It lives for the whole launch
// (the copy a reloaded scene brings removes itself), so a restart does not tell it again.

#include "engine/Behaviour.h"

#include <cstdint>

namespace engine {
class GameObject;
class UiElement;
} // namespace engine

namespace zelk {

class SaveStatus;

class SaveNotice : public engine::Behaviour {
public:
    // Set before creation. Null status: nothing is ever told.
    const SaveStatus* status = nullptr;
    engine::GameObject* strip = nullptr; // shown while something is told
    engine::UiElement* text = nullptr;   // on the strip
    float problemSeconds = 6;
    float recoverySeconds = 3;

    void created() override;
    void update() override;

private:
    std::uint64_t told_ = 0; // the status's changes told so far
    float left_ = 0;         // of the strip's time on screen
};

} // namespace zelk
