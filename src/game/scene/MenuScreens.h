#pragma once
// The screens around a run, added to the game scene after the run's own objects exist: the
// tutorial, the start screen's settings, share, rate, leaderboard, achievements and shop
// buttons, the reward button, the pause button, the menu window, the shop with its popup, the
// bonus labels and the frame-rate label, and the managers that drive them (LevelManager, and
// the launch-long GooglePlayManager and NotificationManager). It returns what the player needs
// from them (the level manager, the ad network, the reward button) and adds pinch zoom to the
// camera. The shop's swatches take their tints from the cube's skin materials in `palette`.

#include <string>

namespace engine {
class GameObject;
class UiElement;
class World;
} // namespace engine

namespace zelk {

class AdNetwork;
class LevelManager;

struct GameContext;
struct Palette;
struct SceneObjects;

// What the menus hand the player: all null, and no game identifier, when there are no menus.
struct PlayerMenuLinks {
    LevelManager* levelManager = nullptr;
    AdNetwork* ads = nullptr;
    std::string gameId;
    engine::GameObject* rewardingAdsButton = nullptr;
    engine::UiElement* rewardingAmtText = nullptr;
};

PlayerMenuLinks addMenuScreens(engine::World& world, GameContext& context,
                               const SceneObjects& objects, const Palette& palette);

} // namespace zelk
