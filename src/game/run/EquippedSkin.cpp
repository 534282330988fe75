/*
 * Walks the equip keys from index 1, which stands for skin 2, and returns at the lowest index that
 * holds 1.
 */
#include "game/run/EquippedSkin.h"

#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"

namespace zelk {

int equippedSkin(PlainPreferenceStore& store) {
    for (std::size_t i = 1; i < keys::SkinEquip.size(); ++i) {
        if (store.GetInt(keys::SkinEquip[i]) == 1) {
            return static_cast<int>(i) + 1;
        }
    }
    return 1;
}

} // namespace zelk
