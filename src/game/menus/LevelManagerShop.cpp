/*
 * Keeps the stored skin keys, the player's charging flags and the shop's buttons and labels in
 * step. Equipping writes the chosen key and then runs applySkin, which clears the other keys and
 * redraws; ZELKEQChecker joins at the same place with the skin read back from the store. Buying
 * goes through unlockSkin, which moves coins and ownership but equips nothing. Skin numbers start
 * at 1, so the code shifts them to index the table and the button arrays.
 */
#include "engine/World.h"
#include "game/menus/LevelManager.h"
#include "game/menus/SkinTable.h"
#include "game/run/EquippedSkin.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/run/SaveGroups.h"

#include <string>

namespace zelk {

// Leaves the chosen skin's own key alone: equipSkin has set it before the call, and ZELKEQChecker
// passes on what the store already says.
void LevelManager::applySkin(int skin) {
    const std::size_t chosen = static_cast<std::size_t>(skin - 1);
    for (std::size_t i = 0; i < 5; ++i) {
        if (EQButtText[i]) {
            EQButtText[i]->text = i == chosen ? "EQUIPPED" : "EQUIP";
        }
    }
    for (std::size_t i = 0; i < 5; ++i) {
        show(EQSign[i], i == chosen);
    }
    // Every other equip key ends up present and 0. Only keys that are not so already are
    // written: each write is a commit, and this runs at every scene load.
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string_view key = skinTable[i].equipKey;
        if (i != chosen && (plainStore->GetInt(key) != 0 || !plainStore->HasKey(key))) {
            plainStore->SetInt(key, 0);
        }
    }
    thePlayah->CharacterSelector();

    // Skin 1 hides both bonus texts. Both charging flags are rewritten on each call, so going from
    // skin 5 to skin 4 clears energyCharging10 as it sets energyCharging5.
    const bool coinBonus = skin == 2 || skin == 3;
    const bool chargeBonus = skin == 4 || skin == 5;
    thePlayah->energyCharging5 = skin == 4;
    thePlayah->energyCharging10 = skin == 5;
    show(AdditionalCoinEffectTextGO, coinBonus);
    show(AdditionalChargingTextGO, chargeBonus);
    if (coinBonus && additionalCoinEffectText) {
        additionalCoinEffectText->text = skin == 2 ? "+5%" : "+10%";
    }
    if (chargeBonus && additionalChargingText) {
        additionalChargingText->text = skin == 4 ? "+5%" : "+10%";
    }
}

void LevelManager::equipSkin(int skin) {
    // The new key is set before applySkin clears the old one, so a stop between the writes leaves
    // two skins marked rather than none.
    plainStore->SetInt(skinTable[static_cast<std::size_t>(skin - 1)].equipKey, 1);
    applySkin(skin);
}

void LevelManager::EQBasicZelk1() {
    equipSkin(1);
}
void LevelManager::EQBasicZelk2() {
    equipSkin(2);
}
void LevelManager::EQBasicZelk3() {
    equipSkin(3);
}
void LevelManager::EQBasicZelk4() {
    equipSkin(4);
}
void LevelManager::EQBasicZelk5() {
    equipSkin(5);
}

void LevelManager::ZELKEQChecker() {
    applySkin(equippedSkin(*plainStore));
}

void LevelManager::ZelkUnlockChecker() {
    for (std::size_t i = 0; i < 4; ++i) {
        // Slot i stands for skin i + 2, as skin 1 is never sold: slot 0 reads skinTable[1], the
        // 500-coin skin.
        const bool owned = flagOn(*plainStore, skinTable[i + 1].unlockKey);
        show(CoinAmtGO[i], !owned);
        show(EQButt[i], owned);
        show(UnlockButt[i], !owned);
    }
}

// Takes skins 2 to 5 only: the slot index below is skin - 2, which would wrap for skin 1.
void LevelManager::unlockSkin(int skin) {
    const SkinEntry& entry = skinTable[static_cast<std::size_t>(skin - 1)];
    const std::int32_t price = entry.price;
    // A balance equal to the price is enough: 500 coins buy skin 2 and leave 0, while 499 open the
    // popup and change nothing.
    if (thePlayah->CoinCount < price) {
        show(notEnoughCoinsYo, true);
        return;
    }
    thePlayah->CoinCount -= price;
    {
        // The balance and the skin are kept together or not at all, in this order.
        const SaveGroup purchase(saveGroups);
        // The group ends with this block, before the buttons and the coin texts are redrawn.
        encryptedStore->SetInt(keys::CoinCountPP, thePlayah->CoinCount);
        plainStore->SetInt(entry.unlockKey, 1);
    }
    const std::size_t i = static_cast<std::size_t>(skin - 2);
    show(CoinAmtGO[i], false);
    show(EQButt[i], true);
    show(UnlockButt[i], false);
    thePlayah->updateCoinStringText();
    if (themesCoinCountText) {
        themesCoinCountText->text = std::to_string(thePlayah->CoinCount);
    }
}

void LevelManager::UnlockBasicZelk2() {
    unlockSkin(2);
}
void LevelManager::UnlockBasicZelk3() {
    unlockSkin(3);
}
void LevelManager::UnlockBasicZelk4() {
    unlockSkin(4);
}
void LevelManager::UnlockBasicZelk5() {
    unlockSkin(5);
}

void LevelManager::OpenTotalThemeMastah() {
    show(TotalThemesMastah, true);
    ZelkUnlockChecker();
    if (themesCoinCountText) {
        themesCoinCountText->text = std::to_string(thePlayah->CoinCount);
    }
}

void LevelManager::CloseTotalThemeMastah() {
    show(TotalThemesMastah, false);
}

void LevelManager::zelkTab() {
    ZelkTab->colour = selectedTabColr;
    ThemesTab->colour = unSelectedTabColr;
    show(ZelkMastah, true);
    show(ThemeMastah, false);
}

void LevelManager::themeTab() {
    ThemesTab->colour = selectedTabColr;
    ZelkTab->colour = unSelectedTabColr;
    show(ThemeMastah, true);
    show(ZelkMastah, false);
}

void LevelManager::CloseNotEnoughCoinsYo() {
    show(notEnoughCoinsYo, false);
}

} // namespace zelk
