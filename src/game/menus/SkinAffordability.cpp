/*
 * Recolours the prices and buy buttons from the current balance on every late update, so a
 * purchase shows without any notification. A balance equal to the price counts as affordable,
 * matching the test in unlockSkin.
 */
#include "game/menus/SkinAffordability.h"

#include "engine/Ui.h"
#include "game/run/PlayerController.h"

namespace zelk {

void SkinAffordability::lateUpdate() {
    if (!player) {
        return;
    }
    for (std::size_t i = 0; i < prices.size(); ++i) {
        const bool affordable = player->CoinCount >= prices[i];
        if (priceTexts[i]) {
            priceTexts[i]->textColour = affordable ? priceColour : warningColour;
        }
        if (engine::UiElement* button = buyButtons[i]) {
            button->colour = affordable ? buyFace : dimmedFace;
            button->textColour =
                affordable ? engine::Colour{1, 1, 1, 1} : engine::Colour{0.6f, 0.62f, 0.68f, 1};
        }
    }
}

} // namespace zelk
