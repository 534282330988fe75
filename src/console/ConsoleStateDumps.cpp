// The dumps of the engine's own state, and `dump hash`, which folds into one value, for
// determinism checks: the clocks, every active object's name, tag, position and angles, the
// values of the preference key table in both stores, and every registered hash part (with the
// game scene: the player's dump, the cube's velocity among it, and the generator's). It leaves
// out inactive objects, the velocities of other rigid bodies and the random generator's state:
// a difference there shows only once it moves or draws something that is hashed.

#include "console/Console.h"
#include "console/ConsoleCommands.h"
#include "console/dumps/JsonValues.h"
#include "console/dumps/StateHash.h"
#include "engine/World.h"
#include "game/run/PreferenceKeys.h"
#include "game/run/PreferenceStores.h"
#include "game/scene/GameContext.h"

#include <nlohmann/json.hpp>

namespace zelk::console {

namespace {

using dumps::jsonReal;
using dumps::jsonVec3;
using dumps::StateHasher;

nlohmann::json timeJson(const engine::Time& time) {
    return {{"frame", time.frameCount},
            {"time", time.time},
            {"realtime", time.unscaledTime},
            {"timeScale", jsonReal(time.timeScale)},
            {"fixedDeltaTime", jsonReal(time.fixedDeltaTime)},
            {"fixedSteps", time.fixedStepCount},
            {"targetFrameRate", time.targetFrameRate}};
}

nlohmann::json objectsJson(const engine::World& world) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& object : world.objects()) {
        if (object->pendingRemoval()) {
            continue;
        }
        list.push_back({{"name", object->name()},
                        {"tag", std::string(object->tag())},
                        {"active", object->activeInHierarchy()},
                        {"position", jsonVec3(object->position())}});
    }
    return list;
}

// The sounds played so far in this launch, in order; empty when the world plays through a real
// device (the window), which keeps no record.
nlohmann::json audioJson(engine::World& world) {
    nlohmann::json out = nlohmann::json::array();
    const auto* record = dynamic_cast<const engine::RecordingAudioDevice*>(&world.audio());
    if (!record) {
        return out;
    }
    for (const auto& played : record->played()) {
        out.push_back({{"name", std::string(played.clip)},
                       {"frame", played.frame},
                       {"volume", dumps::jsonReal(played.volume)}});
    }
    return out;
}

void hashTime(StateHasher& h, const engine::Time& time) {
    h.addI64(time.frameCount);
    h.addI64(time.fixedStepCount);
    h.addDouble(time.time);
    h.addDouble(time.unscaledTime);
    h.addDouble(time.fixedTime);
    h.addFloat(time.timeScale);
    h.addFloat(time.fixedDeltaTime);
    h.addI64(time.targetFrameRate);
}

void hashVec3(StateHasher& h, engine::Vec3 v) {
    h.addFloat(v.x);
    h.addFloat(v.y);
    h.addFloat(v.z);
}

bool presentationOnly(const engine::GameObject& object) {
    for (const engine::GameObject* o = &object; o; o = o->parent()) {
        if (o->presentationOnly) {
            return true;
        }
    }
    return false;
}

void hashObjects(StateHasher& h, const engine::World& world) {
    for (const auto& object : world.objects()) {
        if (object->pendingRemoval() || !object->activeInHierarchy() || presentationOnly(*object)) {
            continue;
        }
        h.addText(object->name());
        h.addText(object->tag());
        hashVec3(h, object->position());
        hashVec3(h, object->eulerAngles());
    }
}

void hashPrefs(StateHasher& h, GameContext& context) {
    for (const keys::KeyInfo& key : keys::All) {
        if (context.plainStore) {
            const bool present = context.plainStore->HasKey(key.name);
            h.addBool(present);
            h.addI64(present ? context.plainStore->GetInt(key.name) : 0);
        }
        if (context.encryptedStore) {
            const bool present = context.encryptedStore->HasKey(key.name);
            h.addBool(present);
            h.addI64(present ? context.encryptedStore->GetInt(key.name) : 0);
        }
    }
}

} // namespace

nlohmann::json stateHash(Console& console) {
    engine::World& world = console.world();
    StateHasher total;
    nlohmann::json parts = nlohmann::json::object();
    auto addPart = [&](const std::string& name, auto&& feed) {
        StateHasher part;
        feed(part);
        parts[name] = part.hex();
        total.addText(name);
        total.addU64(part.value());
    };
    addPart("time", [&](StateHasher& h) { hashTime(h, world.time()); });
    addPart("objects", [&](StateHasher& h) { hashObjects(h, world); });
    addPart("prefs", [&](StateHasher& h) { hashPrefs(h, console.context()); });
    for (const auto& [name, source] : console.hashParts()) {
        // Sorted keys and shortest round-trip numbers make the text canonical.
        const std::string text =
            source().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        addPart(name, [&](StateHasher& h) { h.addText(text); });
    }
    return {{"hash", total.hex()}, {"parts", parts}};
}

void addStateDumps(Console& console) {
    console.addDump("time", [&console] { return timeJson(console.world().time()); });
    console.addDump("objects", [&console] { return objectsJson(console.world()); });
    console.addDump("hash", [&console] { return stateHash(console); });
    console.addDump("audio", [&console] { return audioJson(console.world()); });
}

} // namespace zelk::console
