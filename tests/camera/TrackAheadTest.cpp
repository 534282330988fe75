// How much road the player sees: the scene's own camera (its lens, angles and follow rates)
// follows a cube sliding at the start and the top speed on each heading the track takes, and
// the view is measured from the projection in portrait, 4:3 and wide windows. Each case must
// show at least 1.2 s of track ahead, also just after a turn and a jump up. The table printed is
// the one in bench/README.md.
#include "engine/World.h"
#include "game/camera/CameraController.h"
#include "game/camera/ViewReach.h"
#include "run/RunFixture.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

constexpr float frame = 1.0f / 60;
constexpr float reachLimit = 40; // beyond the fog: shown as "all"

struct SceneLens {
    float fieldOfView, speed1, speed2;
    engine::Vec3 angles;
};

SceneLens sceneLens() {
    GameWorld game;
    game.frames(1);
    engine::GameObject& camera = *game.world.findWithTag("MainCamera");
    const CameraController& follow = *camera.behaviour<CameraController>();
    return {camera.camera()->fieldOfView, follow.speed1, follow.speed2, camera.eulerAngles()};
}

float topSpeed(float start) {
    float speed = start; // a level-up adds 0.1 while below 7
    while (speed < 7.0f) {
        speed += 0.1f;
    }
    return speed;
}

enum class Event { None, Turn, JumpUp };

// A cube slides at `speed` along `heading` with the scene's camera behind it, long enough for
// the follow to settle; then the event happens. Returns the least track ahead over the second
// after it, in seconds of sliding.
float secondsAhead(const SceneLens& scene, float aspect, float speed, engine::Vec3 heading,
                   Event event) {
    engine::World world;
    engine::GameObject* cube = nullptr;
    engine::GameObject* camera = nullptr;
    world.build([&] {
        cube = &world.createObject("cube");
        camera = &world.createObject("camera");
        camera->setLocalPosition(engine::Vec3{0, 0, 0} - engine::Vec3{6.7f, -6, 7});
        camera->setLocalEulerAngles(scene.angles);
        camera->addCamera().fieldOfView = scene.fieldOfView;
        auto& follow = camera->addBehaviour<CameraController>();
        follow.jibunXform = camera;
        follow.Playah = cube;
        follow.speed1 = scene.speed1;
        follow.speed2 = scene.speed2;
    });
    const auto slide = [&](engine::Vec3 along) {
        cube->setLocalPosition(cube->localPosition() + along * (speed * frame));
        world.runFrame(frame);
    };
    for (int n = 0; n < 6 * 60; ++n) {
        slide(heading);
    }
    if (event == Event::Turn) {
        heading = heading.x != 0 ? engine::Vec3{0, 0, 1} : engine::Vec3{1, 0, 0};
    } else if (event == Event::JumpUp) {
        cube->setLocalPosition(cube->localPosition() + engine::Vec3{0, 1.5f, 0});
    }
    float least = reachLimit;
    for (int n = 0; n < 60; ++n) {
        slide(heading);
        const LensPose pose = drawnLensPose(*camera, *camera->camera(), aspect);
        least = std::min(least, trackAhead(pose, cube->position(), heading, reachLimit));
        if (event == Event::None) {
            break;
        }
    }
    return least / speed;
}

TEST(TrackAhead, EveryHeadingAtTheStartAndTopSpeedsShowsMoreThanASecondOfTrack) {
    const SceneLens scene = sceneLens();
    const float start = SceneTuning{}.startSpeed;
    struct Screen {
        const char* name;
        float aspect;
    };
    struct Heading {
        const char* name;
        engine::Vec3 vector;
    };
    struct Moment {
        const char* name;
        Event event;
    };
    std::printf("| window | heading | speed | steady | after a turn | after a jump up |\n"
                "|---|---|---|---|---|---|\n");
    for (const Screen screen :
         {Screen{"9:16", 9.0f / 16}, Screen{"3:4", 3.0f / 4}, Screen{"16:9", 16.0f / 9}}) {
        for (const Heading heading : {Heading{"+X", {1, 0, 0}}, Heading{"+Z", {0, 0, 1}}}) {
            for (const float speed : {start, topSpeed(start)}) {
                std::printf("| %s | %s | %.1f |", screen.name, heading.name, speed);
                for (const Moment moment :
                     {Moment{"steady", Event::None}, Moment{"after a turn", Event::Turn},
                      Moment{"after a jump up", Event::JumpUp}}) {
                    const float seconds =
                        secondsAhead(scene, screen.aspect, speed, heading.vector, moment.event);
                    if (seconds * speed >= reachLimit) {
                        std::printf(" all |");
                    } else {
                        std::printf(" %.2f s (%.1f units) |", seconds, seconds * speed);
                    }
                    EXPECT_GE(seconds, 1.2f) << screen.name << " heading " << heading.name << " at "
                                             << speed << ", " << moment.name;
                }
                std::printf("\n");
            }
        }
    }
}

} // namespace
} // namespace zelk::testing
