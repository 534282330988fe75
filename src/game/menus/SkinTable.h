#pragma once
// The five skins of the shop: the price in coins, the plain-store key that marks a skin bought
// (skin 1 is always owned and has none) and the key that marks it equipped.

#include "game/run/PreferenceKeys.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace zelk {

struct SkinEntry {
    std::int32_t price;
    std::string_view unlockKey; // empty for skin 1
    std::string_view equipKey;
};

// Skin n (1 to 5) is skinTable[n - 1].
inline constexpr std::array<SkinEntry, 5> skinTable = {{
    {0, {}, keys::SkinEquip[0]},
    {500, keys::BasicZelk2, keys::SkinEquip[1]},
    {1000, keys::BasicZelk3, keys::SkinEquip[2]},
    {2000, keys::BasicZelk4, keys::SkinEquip[3]},
    {4000, keys::BasicZelk5, keys::SkinEquip[4]},
}};

} // namespace zelk
