#pragma once
// Every preference key the game uses, once. Keys are case-sensitive and used as written.

#include <array>
#include <string_view>

namespace zelk::keys {

enum class Store { Plain, Encrypted };

// Encrypted store.
inline constexpr std::string_view CoinCountPP = "CoinCountPP";
inline constexpr std::string_view HighScore = "HighScore";

// Plain store.
inline constexpr std::string_view RewardingCoin = "RewardingCoin";
inline constexpr std::string_view TutieDone = "TutieDone";
inline constexpr std::string_view SoundOffSettings = "SoundOffSettings";
inline constexpr std::string_view NotifOffSettings = "NotifOffSettings";
inline constexpr std::string_view FPS30 = "FPS30";
inline constexpr std::string_view FirstTimeLogin = "FirstTimeLogin";
inline constexpr std::string_view BasicZelk2 = "BasicZelk2";
inline constexpr std::string_view BasicZelk3 = "BasicZelk3";
inline constexpr std::string_view BasicZelk4 = "BasicZelk4";
inline constexpr std::string_view BasicZelk5 = "BasicZelk5";
inline constexpr std::string_view BasicZelkEQ1 = "BasicZelkEQ1";
inline constexpr std::string_view BasicZelkEQ2 = "BasicZelkEQ2";
inline constexpr std::string_view BasicZelkEQ3 = "BasicZelkEQ3";
inline constexpr std::string_view BasicZelkEQ4 = "BasicZelkEQ4";
inline constexpr std::string_view BasicZelkEQ5 = "BasicZelkEQ5";

// The equip keys of skins 1 to 5, in skin order.
inline constexpr std::array<std::string_view, 5> SkinEquip = {
    BasicZelkEQ1, BasicZelkEQ2, BasicZelkEQ3, BasicZelkEQ4, BasicZelkEQ5};

struct KeyInfo {
    std::string_view name;
    Store store;
};

// The whole key table, in a fixed order (dumps and scans walk it).
inline constexpr std::array<KeyInfo, 17> All = {{
    {CoinCountPP, Store::Encrypted},
    {HighScore, Store::Encrypted},
    {RewardingCoin, Store::Plain},
    {TutieDone, Store::Plain},
    {SoundOffSettings, Store::Plain},
    {NotifOffSettings, Store::Plain},
    {FPS30, Store::Plain},
    {FirstTimeLogin, Store::Plain},
    {BasicZelk2, Store::Plain},
    {BasicZelk3, Store::Plain},
    {BasicZelk4, Store::Plain},
    {BasicZelk5, Store::Plain},
    {BasicZelkEQ1, Store::Plain},
    {BasicZelkEQ2, Store::Plain},
    {BasicZelkEQ3, Store::Plain},
    {BasicZelkEQ4, Store::Plain},
    {BasicZelkEQ5, Store::Plain},
}};

} // namespace zelk::keys
