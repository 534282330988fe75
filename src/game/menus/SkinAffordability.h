#pragma once
// Shows in the shop which skins the balance cannot buy: the price in a warning colour and the
// buy button dimmed. The button still works: pressing it opens the not-enough-coins popup, as
// the shop's own rule says. Presentation only: it writes colours, nothing else.

#include "engine/Behaviour.h"
#include "engine/Math.h"

#include <array>
#include <cstdint>

namespace engine {
class UiElement;
}

namespace zelk {

class PlayerController;

class SkinAffordability : public engine::Behaviour {
public:
    const PlayerController* player = nullptr;
    // Skins 2 to 5.
    std::array<engine::UiElement*, 4> priceTexts{};
    std::array<engine::UiElement*, 4> buyButtons{};
    std::array<std::int32_t, 4> prices{};
    engine::Colour priceColour{1, 1, 1, 1}, warningColour{1, 0.4f, 0.35f, 1};
    engine::Colour buyFace{0.2f, 0.7f, 0.35f, 1}, dimmedFace{0.22f, 0.26f, 0.3f, 1};

    void lateUpdate() override;
};

} // namespace zelk
