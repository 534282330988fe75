#pragma once
// The screens around a run, added to the game scene after the run's own objects exist: the
// tutorial, the start screen's settings, share, rate, leaderboard, achievements and shop
// buttons, the reward button, the pause button, the menu window, the shop with its popup, the
// bonus labels and the frame-rate label, and the managers that drive them (LevelManager, and
// the launch-long GooglePlayManager and NotificationManager). It also wires the player to
// the level manager and the ad network, and the camera to pinch zoom. The shop's swatches take
// their tints from the cube's skin materials in `palette`.

namespace engine {
class World;
}

namespace zelk {

struct GameContext;
struct Palette;
struct SceneRefs;

void addMenuScreens(engine::World& world, GameContext& context, SceneRefs& refs,
                    const Palette& palette);

} // namespace zelk
