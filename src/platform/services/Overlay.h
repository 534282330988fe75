#pragma once
// Screens that the desktop stand-ins draw over the game (banner strip, video, game-services
// screens, toast). Each lives on its own canvas that survives scene loads, above the game's.

#include "engine/Math.h"
#include "engine/Ui.h"

#include <string>
#include <string_view>

namespace engine {
class GameObject;
class World;
} // namespace engine

namespace zelk::platform {

inline constexpr int overlaySortOrder = 100;

// A full-screen canvas kept across loads; it takes no pointer input itself.
engine::GameObject& makeOverlayCanvas(engine::World& world, std::string_view name, int sortOrder);
engine::UiElement& addElement(engine::World& world, engine::GameObject& parent,
                              std::string_view name, engine::UiKind kind, engine::UiRect rect,
                              engine::Colour colour, std::string_view sprite = {});
engine::UiElement& addLabel(engine::World& world, engine::GameObject& parent, std::string_view name,
                            engine::UiRect rect, std::string text, float fontSize = 48);

} // namespace zelk::platform
