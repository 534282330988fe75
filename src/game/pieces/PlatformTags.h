#pragma once
// The tags that platforms and pickups show; the cube's contact handling tests these strings.

#include <cstdint>
#include <string_view>

namespace zelk::tags {

inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view PlatformManager = "PlatformManager";
inline constexpr std::string_view DeathZone = "DeathZone";
inline constexpr std::string_view Coin = "Coin";
inline constexpr std::string_view LevelUpPU = "LevelUpPU";
inline constexpr std::string_view MainCamera = "MainCamera";
// The launch-long GooglePlayManager; start-up finds the surviving copy by it.
inline constexpr std::string_view theGP = "theGP";

inline constexpr std::string_view BasicPlatform = "BasicPlatform";
inline constexpr std::string_view BasicPlatformTurnRight = "BasicPlatformTurnRight";
inline constexpr std::string_view BasicPlatformTurnLeft = "BasicPlatformTurnLeft";
inline constexpr std::string_view BasicPlatformJump = "BasicPlatformJump";
inline constexpr std::string_view BasicPlatformJumpDown = "BasicPlatformJumpDown";
inline constexpr std::string_view SpikePlatform = "SpikePlatform";
inline constexpr std::string_view FakePlatformTurnRight = "FakePlatformTurnRight";
inline constexpr std::string_view FakePlatformTurnLeft = "FakePlatformTurnLeft";
inline constexpr std::string_view ChargingPlatform = "ChargingPlatform";

// The tag a platform shows for its PlatformNombor; empty for a number outside 0 to 8.
inline constexpr std::string_view forPlatformNombor(std::int32_t nombor) {
    switch (nombor) {
    case 0:
        return BasicPlatform;
    case 1:
        return BasicPlatformTurnRight;
    case 2:
        return BasicPlatformTurnLeft;
    case 3:
        return BasicPlatformJump;
    case 4:
        return BasicPlatformJumpDown;
    case 5:
        return SpikePlatform;
    case 6:
        return FakePlatformTurnRight;
    case 7:
        return FakePlatformTurnLeft;
    case 8:
        return ChargingPlatform;
    default:
        return {};
    }
}

inline constexpr bool isPlatformTag(std::string_view tag) {
    for (std::int32_t nombor = 0; nombor <= 8; ++nombor) {
        if (tag == forPlatformNombor(nombor)) {
            return true;
        }
    }
    return false;
}

} // namespace zelk::tags
