#pragma once
// The pictures behind sprite names: small flat icons drawn by code as coverage masks (tinted
// by the element's colour when drawn), a few sprites that are just a short label in the
// game's font ("30", "60"), and surfaces (panels, button faces, tabs, swatches), which are
// rounded rectangles, or circles when the name says round. Sprite names are matched by
// keyword, case-insensitively, so "SoundOff", "icon_sound_off" and "MusicMuted" all find the
// crossed-out speaker, and "panel_menu" is a panel, not a menu icon.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelk::window {

enum class Icon : std::uint8_t {
    None,
    SoundOn,
    SoundOff,
    BellOn,
    BellOff,
    Share,
    Star,
    Trophy,
    Podium,
    Medal,
    Pause,
    Play,
    Coin,
    Lock,
    Home,
    Restart,
    Close,
    Cart,
    Video,
    Check,
    ArrowLeft,
    ArrowRight,
    Gear,
    Slash,
    // Pictures of the game's shapes: a cube's three faces and a platform's top and sides (each
    // a separate mask, so each face takes its own shade), and the marks the platforms carry.
    CubeTop,
    CubeLeft,
    CubeRight,
    TileTop,
    TileSide,
    Spikes,
    Ramp,
    Sink,
    Hold,
    Bolt, // energy: the charge bonus
    Count
};

struct SpriteArt {
    Icon icon = Icon::None;
    std::string_view label; // drawn as text when there is no icon
    bool round = false;     // a surface drawn as a circle (or a pill)
    bool picture() const { return icon != Icon::None || !label.empty(); }
};

SpriteArt spriteArt(std::string_view spriteName);

// Draws `icon` as a size x size coverage mask (0 transparent .. 255 solid) into `out`.
void rasteriseIcon(Icon icon, int size, std::vector<std::uint8_t>& out);

} // namespace zelk::window
