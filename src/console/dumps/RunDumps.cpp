/*
 * Builds JSON snapshots of the player, the track generator, its platforms, the camera and the run
 * as a whole, and feeds the player made-up trigger contacts. Nothing is cached: each call looks
 * its objects up again in the given world, so the dumps carry on working after a scene change. The
 * dump functions only read the state, while triggerContact runs the player's own handlers and can
 * change it.
 */
#include "console/dumps/RunDumps.h"

#include "console/dumps/JsonValues.h"
#include "engine/DrawnPose.h"
#include "engine/World.h"
#include "game/camera/CameraController.h"
#include "game/pieces/BasicPlatformJibun.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/FindPlayer.h"
#include "game/run/PlayerController.h"
#include "game/track/PlatformManager.h"
#include "game/track/PlatformPooler.h"

#include <nlohmann/json.hpp>

namespace zelk::dumps {

namespace {

using nlohmann::json;

// Null both when no object has the tag and when the tagged object lacks the behaviour, so callers
// need a single check.
PlatformManager* findGenerator(engine::World& world) {
    engine::GameObject* object = world.findWithTag(tags::PlatformManager);
    return object ? object->behaviour<PlatformManager>() : nullptr;
}

// The first flag that is set wins, in the order +X, -X, +Z, -Z; "none" means that no flag is set.
const char* headingOf(bool px, bool nx, bool pz, bool nz) {
    return px ? "+X" : nx ? "-X" : pz ? "+Z" : nz ? "-Z" : "none";
}

// Counts every copy a pool owns, active or not, so the number grows only when the pool itself
// does. The pool's name is the key, so names must be distinct for each pool to keep its own count.
// Null pools are skipped.
json poolCopies(const PlatformManager& generator) {
    json copies = json::object();
    for (const PlatformPooler* pool : generator.pools()) {
        if (pool) {
            copies[pool->gameObject().name()] = pool->pooledObjects.size();
        }
    }
    return copies;
}

} // namespace

// The hash is taken from this state, so a key added, renamed or dropped here can change it for an
// unchanged run. Values that depend on drawing go into dumpPlayer instead.
json dumpPlayerState(engine::World& world) {
    const PlayerController* p = findPlayer(world);
    if (!p) {
        return json::object();
    }
    json j;
    j["beginGame"] = p->beginGame;
    j["ContinueMovement"] = p->ContinueMovement;
    j["forwardingXMode"] = p->forwardingXMode;
    j["backwardingXMode"] = p->backwardingXMode;
    j["forwardingZMode"] = p->forwardingZMode;
    j["backwardingZMode"] = p->backwardingZMode;
    j["canJumpUp"] = p->canJumpUp;
    j["canJumpDown"] = p->canJumpDown;
    j["canTurnRight"] = p->canTurnRight;
    j["canTurnLeft"] = p->canTurnLeft;
    j["chargingStation"] = p->chargingStation;
    j["jumpUp"] = p->jumpUp;
    j["jumpDown"] = p->jumpDown;
    j["targetJumpVect"] = jsonVec3(p->targetJumpVect);
    j["holdingDown"] = p->holdingDown;
    j["holdingDownFloat"] = jsonReal(p->holdingDownFloat);
    j["energyPU"] = jsonReal(p->energyPU);
    j["energyCharging5"] = p->energyCharging5;
    j["energyCharging10"] = p->energyCharging10;
    j["levelVal"] = jsonReal(p->levelVal);
    j["scoreVal"] = jsonReal(p->scoreVal);
    j["highScore"] = jsonReal(p->highScore);
    j["CoinCount"] = p->CoinCount;
    j["additionalCoinCountEffect"] = p->additionalCoinCountEffect;
    j["CoinBool"] = p->CoinBool;
    j["playingEnergyPUSound"] = p->playingEnergyPUSound;
    j["GlobalFixedDeltaTime"] = jsonReal(p->GlobalFixedDeltaTime);
    j["tempoDeathZone"] = jsonVec3(p->tempoDeathZone);
    j["speed"] = jsonReal(p->speed);
    j["LevelUpValue"] = jsonReal(p->LevelUpValue);
    j["JumpUpYVal"] = jsonReal(p->JumpUpYVal);
    j["JumpDownYVal"] = jsonReal(p->JumpDownYVal);
    j["JumpXZVal"] = jsonReal(p->JumpXZVal);
    j["energy"] = jsonReal(p->energy());
    // Derived from the four mode flags already written above, as one word that is easier to read.
    j["heading"] =
        headingOf(p->forwardingXMode, p->backwardingXMode, p->forwardingZMode, p->backwardingZMode);
    // An unset transform or body gives null while the key stays, so the set of keys is the same
    // whenever there is a player.
    j["position"] = p->jibunXform ? jsonVec3(p->jibunXform->position()) : json();
    j["velocity"] = p->jibunRB ? jsonVec3(p->jibunRB->velocity) : json();
    j["alive"] = p->alive;
    return j;
}

json dumpPlayer(engine::World& world) {
    json j = dumpPlayerState(world);
    const PlayerController* p = findPlayer(world);
    // Checked again because dumpPlayerState gives just an empty object when there is no player.
    if (p && p->jibunXform) {
        j["drawnPosition"] = jsonVec3(engine::drawnPosition(*p->jibunXform));
    }
    return j;
}

json dumpGenerator(engine::World& world) {
    const PlatformManager* g = findGenerator(world);
    if (!g) {
        return json::object();
    }
    json j;
    j["currentLevel"] = g->currentLevel;
    j["nextLevel"] = g->nextLevel;
    j["ForLoopMax"] = g->ForLoopMax;
    j["totalPlatformNombor"] = g->totalPlatformNombor;
    j["FirstUp"] = jsonReal(g->FirstUp);
    j["SecondLow"] = jsonReal(g->SecondLow);
    j["SecondHigh"] = jsonReal(g->SecondHigh);
    j["ThirdLow"] = jsonReal(g->ThirdLow);
    j["ThirdHigh"] = jsonReal(g->ThirdHigh);
    j["FourthLow"] = jsonReal(g->FourthLow);
    j["FourthHigh"] = jsonReal(g->FourthHigh);
    // The platform kinds are written as their numeric values, so reordering the enumerators
    // changes what the dump shows.
    j["previousPlatform"] = static_cast<std::int32_t>(g->previousPlatform);
    j["currentPlatform"] = static_cast<std::int32_t>(g->currentPlatform);
    j["turnDirection"] = g->turnDirection;
    j["changingDirectionBool"] = g->changingDirectionBool;
    j["currentVect"] = jsonVec3(g->currentVect);
    j["assignedVect"] = jsonVec3(g->assignedVect);
    j["forwardXMode"] = g->forwardXMode;
    j["backwardXMode"] = g->backwardXMode;
    j["forwardZMode"] = g->forwardZMode;
    j["backwardZMode"] = g->backwardZMode;
    return j;
}

// `active` lists the copies in use, pool by pool and not in track order; `PlatformNombor` is there
// to sort them by. `poolCopies` counts the inactive copies too, so its total can exceed the length
// of `active`.
json dumpPlatforms(engine::World& world) {
    const PlatformManager* g = findGenerator(world);
    if (!g) {
        return json::object();
    }
    json active = json::array();
    for (const PlatformPooler* pool : g->pools()) {
        if (!pool) {
            continue;
        }
        for (const engine::GameObject* copy : pool->pooledObjects) {
            if (!copy->activeInHierarchy()) {
                continue;
            }
            const BasicPlatformJibun* jibun = copy->behaviour<BasicPlatformJibun>();
            // A copy without the behaviour is still listed, with -1 for its number.
            active.push_back({{"pool", pool->gameObject().name()},
                              {"tag", std::string(copy->tag())},
                              {"PlatformNombor", jibun ? jibun->PlatformNombor : -1},
                              {"position", jsonVec3(copy->position())}});
        }
    }
    return {{"active", active}, {"poolCopies", poolCopies(*g)}};
}

json dumpCamera(engine::World& world) {
    engine::GameObject* object = world.findWithTag(tags::MainCamera);
    const CameraController* camera = object ? object->behaviour<CameraController>() : nullptr;
    // A camera can only come from a found object, so this one check also covers the use of
    // `object` below.
    if (!camera) {
        return json::object();
    }
    return {{"position", jsonVec3(object->position())},
            {"t", jsonReal(camera->t())},
            {"t2", jsonReal(camera->t2())}};
}

// Unlike the other dumps this one keeps all its keys when the player or the generator is missing,
// and fills in defaults: zeros, `alive` true and no death cause.
json dumpRun(engine::World& world) {
    const PlayerController* p = findPlayer(world);
    const PlatformManager* g = findGenerator(world);
    json j;
    j["seed"] = world.sceneSeed(); // the seed this run's track follows from
    // A negative start time means that play has not begun and gives 0. With a start at 3.0 and the
    // world's time at 12.5 the result is 9.5.
    j["gameSeconds"] = p && p->beginGameTime >= 0 ? world.time().time - p->beginGameTime : 0.0;
    j["level"] = g ? g->currentLevel : 0;
    // Rounded to a whole number, so a scoreVal of 41.6 shows as 42 here but as 41.6 in the
    // player's dump.
    j["score"] = p ? engine::roundToInt(p->scoreVal) : 0;
    j["coins"] = p ? p->coinsPickedUp : 0;
    j["alive"] = p ? p->alive : true;
    // Null while the player lives, whatever the field holds.
    j["deathCause"] = p && !p->alive ? json(p->deathCause) : json();
    j["platformsLaid"] = g ? g->platformsLaid : 0;
    j["poolCopies"] = g ? poolCopies(*g) : json::object();
    return j;
}

// Calls the player's enter or exit handler directly, so the handler has run by the time this
// returns, with no physics step in between.
bool triggerContact(engine::World& world, std::string_view tag, bool enter) {
    PlayerController* player = findPlayer(world);
    if (!player) {
        return false;
    }
    // One probe object, kept inactive so that nothing else finds it by its tag.
    engine::GameObject* probe = nullptr;
    // The probe from an earlier call is reused, found by its name. One that is waiting for removal
    // does not count, and a new one is made in its place.
    for (const auto& object : world.objects()) {
        if (object->name() == "ConsoleTriggerProbe" && !object->pendingRemoval()) {
            probe = object.get();
            break;
        }
    }
    // Created only after the loop has ended, so the object list does not change while it is being
    // walked.
    if (!probe) {
        probe = &world.createObject("ConsoleTriggerProbe");
        probe->setActive(false);
    }
    // Set on every call, because the shared probe still has the tag of the previous contact. `tag`
    // is only a view of the caller's text and the probe outlives this call, hence the interning.
    probe->setTag(world.internTag(tag));
    if (enter) {
        player->triggerEnter(*probe);
    } else {
        player->triggerExit(*probe);
    }
    return true;
}

} // namespace zelk::dumps
