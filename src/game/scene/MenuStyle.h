#pragma once
// Colours, text sizes and layer order of the menu screens, in one place.

#include "engine/Math.h"

namespace zelk::style {

inline constexpr int hudSortOrder = 20;
inline constexpr int menuSortOrder = 30;
inline constexpr int tutorialSortOrder = 40;
inline constexpr int noticeSortOrder = 50; // over everything: the saves' notice

inline constexpr float titleSize = 88;
inline constexpr float buttonSize = 56;
inline constexpr float bodySize = 50;
inline constexpr float smallSize = 38;

inline constexpr engine::Colour textLight{1, 1, 1, 1};
inline constexpr engine::Colour buttonFace{0.22f, 0.45f, 0.85f, 1};
inline constexpr engine::Colour rewardFace{0.95f, 0.62f, 0.12f, 1};
inline constexpr engine::Colour buyFace{0.2f, 0.7f, 0.35f, 1};
inline constexpr engine::Colour windowFace{0.12f, 0.14f, 0.24f, 1}; // opaque: no text shows through
inline constexpr engine::Colour panelFace{0.16f, 0.18f, 0.3f, 1};
inline constexpr engine::Colour rowFace{0.22f, 0.24f, 0.38f, 1};
inline constexpr engine::Colour coverDark{0.05f, 0.06f, 0.12f, 1};
inline constexpr engine::Colour coverDim{0, 0, 0, 0.6f};
inline constexpr engine::Colour bonusFace{0.1f, 0.1f, 0.1f, 0.6f};
inline constexpr engine::Colour tabSelected{0.23f, 0.47f, 0.86f, 1}; // the captions are white
inline constexpr engine::Colour gold{1.0f, 0.84f, 0.3f, 1};
inline constexpr engine::Colour warning{1.0f, 0.42f, 0.36f, 1};
inline constexpr engine::Colour textDim{0.75f, 0.78f, 0.88f, 1};
inline constexpr engine::Colour tabUnselected{0.45f, 0.45f, 0.5f, 1};

} // namespace zelk::style
