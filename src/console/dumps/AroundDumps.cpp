/*
 * Registers the console's dumps of the UI, the level manager and the scripted services, and the
 * commands that set those services' outcomes, the clock and the touches. Each dump is a callback
 * that builds its JSON when it is run, so it shows the state of that moment. The UI dump goes from
 * the player to its level manager and turns their fields into JSON with the helpers at the top,
 * which write null for a null pointer. The touch command and a before-frame callback share one
 * pending set of touches, which serves a single frame.
 */
#include "console/dumps/AroundDumps.h"

#include "console/Console.h"
#include "console/dumps/JsonValues.h"
#include "engine/World.h"
#include "game/camera/FPSCountah.h"
#include "game/menus/LevelManager.h"
#include "game/run/FindPlayer.h"
#include "game/run/PlayerController.h"
#include "game/services/GooglePlayManager.h"
#include "platform/scripted/ScriptedServices.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zelk::dumps {

using console::ArgRule;
using console::CommandArgs;
using console::CommandError;
using console::Console;
using nlohmann::json;
using services::ScriptedAdNetwork;
using services::ScriptedGameServices;
using services::ScriptedLinks;
using services::ScriptedNotifications;
using services::ScriptedServices;

namespace {

// Four numbers in the order r, g, b, a: a colour with r 1, g 0.5, b 0 and a 1 gives [1.0, 0.5,
// 0.0, 1.0].
json colourJson(engine::Colour c) {
    return json::array({jsonReal(c.r), jsonReal(c.g), jsonReal(c.b), jsonReal(c.a)});
}

// The level manager is reached only through the player's own reference, so the result is null both
// when there is no player and when that reference is unset.
LevelManager* findLevelManager(engine::World& world) {
    PlayerController* player = findPlayer(world);
    return player ? player->theLevelManager : nullptr;
}

// Walks the world's objects in their order and gives the first B it meets on an active object.
// Objects waiting for removal are passed over, since they can still be in the list. Null when
// nothing matches.
template <class B> B* findBehaviour(engine::World& world) {
    for (const auto& object : world.objects()) {
        if (object->activeInHierarchy() && !object->pendingRemoval()) {
            if (B* b = object->behaviour<B>()) {
                return b;
            }
        }
    }
    return nullptr;
}

// Every kind gets `shown` and `rect`, and the switch adds the keys that apply to the kind, so a
// reader of the dump must expect the others to be missing. A slider, for example, has value, min
// and max but no tint.
json elementJson(const engine::UiElement& ui) {
    // Where it is on screen now, with its parents' layout and every animation offset: a test
    // tells from it whether a window slid fully into place.
    const engine::UiRect r = ui.absoluteRect();
    // nlohmann turns a brace list into an object when each inner pair starts with a string; the
    // keyed returns further down rely on the same rule.
    json j = {{"shown", ui.gameObject().activeInHierarchy()},
              {"rect", json::array({jsonReal(r.x), jsonReal(r.y), jsonReal(r.w), jsonReal(r.h)})}};
    switch (ui.kind) {
    case engine::UiKind::Text:
        j["text"] = ui.text;
        j["colour"] = colourJson(ui.textColour);
        break;
    case engine::UiKind::Slider:
        j["value"] = jsonReal(ui.value());
        j["min"] = jsonReal(ui.minValue);
        j["max"] = jsonReal(ui.maxValue);
        break;
    case engine::UiKind::Button:
        // A button without a caption leaves the key out instead of writing an empty string.
        if (!ui.text.empty()) {
            j["text"] = ui.text;
        }
        j["tint"] = colourJson(ui.colour);
        break;
    // Canvases, panels, images and hold controls end up here, with only their tint to add.
    default:
        j["tint"] = colourJson(ui.colour);
        break;
    }
    return j;
}

// An object that carries a UI element gets the full element entry, any other just `shown`. A null
// pointer becomes JSON null, so an unset field can be told from a hidden object, which gives
// `shown` false.
json objectJson(const engine::GameObject* object) {
    if (!object) {
        return nullptr;
    }
    if (const engine::UiElement* ui = object->ui()) {
        return elementJson(*ui);
    }
    return {{"shown", object->activeInHierarchy()}};
}

// Both branches of the conditional need the same type, hence the explicit json around nullptr.
json elementOrNull(const engine::UiElement* ui) {
    return ui ? elementJson(*ui) : json(nullptr);
}

// Null items are written as null and not skipped, so index i in the dump is index i in the field's
// array.
template <class T, std::size_t N> json listJson(const std::array<T*, N>& items) {
    json list = json::array();
    for (T* item : items) {
        // Decided at compile time: the discarded branch is not instantiated, so each helper only
        // ever sees the pointer type it accepts.
        if constexpr (std::is_same_v<T, engine::UiElement>) {
            list.push_back(elementOrNull(item));
        } else {
            list.push_back(objectJson(item));
        }
    }
    return list;
}

// The outcome of the next frame's touches: set before the frame, gone after it.
struct PendingTouches {
    std::vector<engine::Touch> touches;
    // Tells a waiting command from none, which the size of `touches` alone could not do when the
    // set is empty.
    bool armed = false;
};

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// a kind is added. A value outside the listed ones falls through to "element".
const char* kindName(engine::UiKind kind) {
    switch (kind) {
    case engine::UiKind::Canvas:
        return "canvas";
    case engine::UiKind::Panel:
        return "panel";
    case engine::UiKind::Image:
        return "image";
    case engine::UiKind::Text:
        return "text";
    case engine::UiKind::Button:
        return "button";
    case engine::UiKind::HoldControl:
        return "hold";
    case engine::UiKind::Slider:
        return "slider";
    }
    return "element";
}

// Every element on screen now, in draw order: the game's own readouts too (the start screen's
// best, the game-over panel, the pause window's title), whatever holds a reference to them.
json shownElements(engine::World& world) {
    // An array and not an object keyed by name, so two elements whose objects share a name both
    // appear.
    json shown = json::array();
    for (const engine::UiElement* element : world.ui().drawList()) {
        json entry = elementJson(*element);
        // Being in this list already says that the element is on screen, so the flag would add
        // nothing.
        entry.erase("shown");
        entry["object"] = element->gameObject().name();
        entry["kind"] = kindName(element->kind);
        if (!element->action.empty()) {
            entry["action"] = element->action;
        }
        shown.push_back(std::move(entry));
    }
    return shown;
}

// The keys are the field names exactly as the classes spell them. A missing key means that the
// holder of the field was not found, null that the field is unset, and `shown` false that its
// object is there but inactive. `shown` at the top level is filled in even without a player.
json dumpUi(engine::World& world) {
    json j = json::object();
    j["shown"] = shownElements(world);
    if (PlayerController* p = findPlayer(world)) {
        j["BeginGameCanvas"] = objectJson(p->BeginGameCanvas);
        j["PlayingCanvas"] = objectJson(p->PlayingCanvas);
        j["CoinText"] = elementOrNull(p->CoinText);
        j["scoreText"] = elementOrNull(p->scoreText);
        j["EnergySlider"] = elementOrNull(p->EnergySlider);
        j["rewardingAdsButton"] = objectJson(p->rewardingAdsButton);
        j["rewardingAmtText"] = elementOrNull(p->rewardingAmtText);
    }
    // This looks the player up again, so without a player these keys are missing as well as the
    // ones above.
    if (LevelManager* lm = findLevelManager(world)) {
        j["tutCanvas"] = objectJson(lm->tutCanvas);
        j["FpsText"] = elementOrNull(lm->FpsText);
        j["LeaderBoardButt"] = elementOrNull(lm->LeaderBoardButt);
        j["AchievementButt"] = elementOrNull(lm->AchievementButt);
        j["AdditionalChargingTextGO"] = objectJson(lm->AdditionalChargingTextGO);
        j["additionalChargingText"] = elementOrNull(lm->additionalChargingText);
        j["AdditionalCoinEffectTextGO"] = objectJson(lm->AdditionalCoinEffectTextGO);
        j["additionalCoinEffectText"] = elementOrNull(lm->additionalCoinEffectText);
        j["themesCoinCountText"] = elementOrNull(lm->themesCoinCountText);
        j["notEnoughCoinsYo"] = objectJson(lm->notEnoughCoinsYo);
        j["MenuMastah"] = objectJson(lm->MenuMastah);
        // Unlike the pointers around it, an unset animator leaves its key out instead of giving
        // null.
        if (lm->MenuMastahAnim) {
            j["MenuMastahAnim"] = {{"enabled", lm->MenuMastahAnim->enabled()},
                                   {"SPEEDO", jsonReal(lm->MenuMastahAnim->getFloat("SPEEDO"))}};
        }
        j["RepeatGO"] = objectJson(lm->RepeatGO);
        j["ResumeGO"] = objectJson(lm->ResumeGO);
        j["SoundOnImg"] = objectJson(lm->SoundOnImg);
        j["SoundOffImg"] = objectJson(lm->SoundOffImg);
        j["NotifOnImg"] = objectJson(lm->NotifOnImg);
        j["NotifOffImg"] = objectJson(lm->NotifOffImg);
        j["PauseButton"] = objectJson(lm->PauseButton);
        j["TotalThemesMastah"] = objectJson(lm->TotalThemesMastah);
        j["ZelkTab"] = elementOrNull(lm->ZelkTab);
        j["ThemesTab"] = elementOrNull(lm->ThemesTab);
        j["ZelkMastah"] = objectJson(lm->ZelkMastah);
        j["ThemeMastah"] = objectJson(lm->ThemeMastah);
        j["MusicGO"] = objectJson(lm->MusicGO);
        j["CoinAmtGO"] = listJson(lm->CoinAmtGO);
        j["EQButt"] = listJson(lm->EQButt);
        j["UnlockButt"] = listJson(lm->UnlockButt);
        j["EQSign"] = listJson(lm->EQSign);
        j["EQButtText"] = listJson(lm->EQButtText);
    }
    // Found by scanning the world, not through the level manager, so it can appear when there is
    // no player. An inactive counter is not found.
    if (FPSCountah* counter = findBehaviour<FPSCountah>(world)) {
        j["fpsBoi"] = elementOrNull(counter->fpsBoi);
    }
    return j;
}

// `timeScale` and `targetFrameRate` belong to the world's clock, yet they too are absent when
// there is no level manager, because the whole dump is then an empty object.
json dumpLevelManager(engine::World& world) {
    LevelManager* lm = findLevelManager(world);
    if (!lm) {
        return json::object();
    }
    // References to other objects are written as the object's name, or null when unset, which
    // keeps the dump flat.
    return {{"subject", lm->shareSubject()},
            {"body", lm->shareBody()},
            {"theGPManager",
             lm->theGPManager ? json(lm->theGPManager->gameObject().name()) : json(nullptr)},
            {"thePlayah", lm->thePlayah ? json(lm->thePlayah->gameObject().name()) : json(nullptr)},
            {"selectedTabColr", colourJson(lm->selectedTabColr)},
            {"unSelectedTabColr", colourJson(lm->unSelectedTabColr)},
            {"bannerPlacement", lm->bannerPlacementId()},
            {"testMode", lm->testMode},
            {"gameID", lm->gameID},
            {"rateLink", lm->rateLink()},
            {"menuOpenings", lm->menuOpenings()},
            {"timeScale", jsonReal(world.time().timeScale)},
            {"targetFrameRate", world.time().targetFrameRate}};
}

// `nextSignIn` uses the same two words that `services signin` takes, so a script can compare what
// it set with what it reads. Scores and achievements keep the order in which the service lists
// them, each with its own success flag.
json dumpServices(const ScriptedGameServices& s) {
    json scores = json::array();
    for (const auto& r : s.scores()) {
        scores.push_back(
            {{"score", r.score}, {"leaderboard", r.leaderboardId}, {"success", r.success}});
    }
    json achievements = json::array();
    for (const auto& r : s.achievements()) {
        achievements.push_back(
            {{"achievement", r.achievementId}, {"progress", r.percent}, {"success", r.success}});
    }
    return {{"signedIn", s.signedIn()},
            {"nextSignIn", s.signInOutcome() ? "ok" : "fail"},
            {"silentSignIns", s.silentSignIns()},
            {"interactiveSignIns", s.interactiveSignIns()},
            {"scores", scores},
            {"achievements", achievements},
            {"screens", s.screensOpened()}};
}

json dumpAds(const ScriptedAdNetwork& ads, engine::World& world) {
    json shows = json::array();
    for (ShowResult r : ads.rewardedShows()) {
        shows.push_back(std::string(showResultName(r)));
    }
    // The rewarding amount is the player's and not the network's. Without a player it is null and
    // not 0, so that a real amount of zero stays distinct.
    PlayerController* player = findPlayer(world);
    return {{"initialized", ads.initialized()},
            {"gameId", ads.gameId()},
            {"testMode", ads.testMode()},
            {"ready", ads.ready()},
            {"nextResult", std::string(showResultName(ads.nextResult()))},
            {"bannerShown", ads.bannerShown()},
            {"bannerPlacement", ads.bannerPlacement()},
            {"rewardedShows", shows},
            {"rewardingAmtInt", player ? json(player->rewardingAmount()) : json(nullptr)}};
}

json dumpNotifications(const ScriptedNotifications& n) {
    json channels = json::array();
    for (const auto& c : n.channels()) {
        channels.push_back({{"id", c.id},
                            {"name", c.name},
                            {"importance", c.importance},
                            {"description", c.description}});
    }
    json scheduled = json::array();
    // Each entry is flattened: title, text, icon and time come from the nested notification, the
    // channel from the record around it.
    for (const auto& s : n.scheduled()) {
        scheduled.push_back({{"title", s.notification.title},
                             {"text", s.notification.text},
                             {"largeIcon", s.notification.largeIcon},
                             {"channel", s.channelId},
                             {"fireTime", s.notification.fireTime.iso()}});
    }
    return {{"channels", channels}, {"scheduled", scheduled}, {"cancellations", n.cancellations()}};
}

json dumpLinks(const ScriptedLinks& links) {
    json shares = json::array();
    for (const auto& s : links.shares()) {
        shares.push_back({{"type", s.type}, {"subject", s.subject}, {"text", s.text}});
    }
    return {{"opened", links.opened()}, {"shares", shares}};
}

// The callbacks hold the world and the services by reference and run long after this function
// returns, so both must still exist whenever a dump is asked for. `online` is captured by value,
// so the dump has its own copy.
void addDumps(Console& console, ScriptedServices& services, Console::JsonSource online) {
    engine::World& world = console.world();
    console.addDump("ui", [&world] { return dumpUi(world); });
    console.addDump("levelmanager", [&world] { return dumpLevelManager(world); });
    console.addDump("services", [&services, online] {
        json out = dumpServices(services.gameServices);
        // With the default, empty source nothing is called and the key is left out.
        if (online) {
            out["online"] = online();
        }
        return out;
    });
    console.addDump("ads", [&services, &world] { return dumpAds(services.ads, world); });
    console.addDump("notifications",
                    [&services] { return dumpNotifications(services.notifications); });
    console.addDump("links", [&services] { return dumpLinks(services.links); });
}

// The outcomes the scripted services give from now on, and the local clock.
void addServiceCommands(Console& console, ScriptedServices& services) {
    console.addCommand("services signin", {ArgRule::choice("OUTCOME", {"ok", "fail"})},
                       "outcome of the next game-services sign-ins",
                       [&services](const CommandArgs& args) {
                           services.gameServices.setSignInOutcome(args.word(0) == "ok");
                       });
    console.addCommand("services signout", {}, "the game-services client forgets the player",
                       [&services](const CommandArgs&) { services.gameServices.signOut(); });
    console.addCommand(
        "ads ready", {ArgRule::choice("STATE", {"on", "off"})},
        "whether ad placements are ready from now on",
        [&services](const CommandArgs& args) { services.ads.setReady(args.word(0) == "on"); });
    console.addCommand("ads result", {ArgRule::choice("RESULT", {"finished", "skipped", "failed"})},
                       "outcome of the next rewarded videos", [&services](const CommandArgs& args) {
                           const std::string& r = args.word(0);
                           // Any word but the first two selects Failed; the choice rule above
                           // leaves only "failed" for that branch.
                           services.ads.setNextResult(r == "finished"  ? ShowResult::Finished
                                                      : r == "skipped" ? ShowResult::Skipped
                                                                       : ShowResult::Failed);
                       });
    console.addCommand("clock set", {ArgRule::word("YYYY-MM-DDTHH:MM:SS")},
                       "the local date and time the game sees",
                       [&services](const CommandArgs& args) {
                           std::string error;
                           auto time = LocalDateTime::parseIso(args.word(0), error);
                           // Thrown before the clock is set, so a date that cannot be parsed
                           // leaves the clock as it was, and the parser's own message reaches the
                           // user.
                           if (!time) {
                               throw CommandError("clock set: " + error);
                           }
                           services.clock.set(*time);
                       });
}

void addTouchCommand(Console& console) {
    engine::World& world = console.world();
    // Shared by the command and the before-frame callback, both of which outlive this function;
    // the last of them to go frees it.
    auto pending = std::make_shared<PendingTouches>();
    console.addCommand(
        "touches",
        {ArgRule::integer("N", 0, static_cast<std::int64_t>(engine::Input::maxTouches)),
         std::move(ArgRule::real("X Y DX DY", -1e6, 1e6)).andMore()},
        "the touches of the next frame: N of them, each as position and movement in pixels",
        [pending](const CommandArgs& args) {
            // The rule for N starts at 0, so the cast to an unsigned type cannot wrap.
            const std::size_t n = static_cast<std::size_t>(args.integer(0));
            // The size counts N itself, hence the minus one: `touches 2` needs eight more values,
            // a size of 9, and 9 - 1 equals 2 * 4. The check comes before the pending set is
            // changed, so a wrong command leaves an earlier one waiting.
            if (args.size() - 1 != n * 4) {
                throw CommandError("touches: " + std::to_string(n) + " touches need " +
                                   std::to_string(n * 4) + " numbers (X Y DX DY each), got " +
                                   std::to_string(args.size() - 1));
            }
            // A second command before the next frame replaces the first; the two are not merged.
            pending->touches.clear();
            for (std::size_t i = 0; i < n; ++i) {
                const auto at = [&](std::size_t k) {
                    // Skips N, then four values for each earlier touch: for touch 1 the X movement
                    // (k = 2) is argument 1 + 4 + 2 = 7.
                    return static_cast<float>(args.real(1 + i * 4 + k));
                };
                // The position in the command becomes the first value of the touch, so the same
                // finger should keep its place from one command to the next.
                pending->touches.push_back({static_cast<int>(i), at(0), at(1), at(2), at(3)});
            }
            pending->armed = true;
        });
    console.addBeforeFrame([pending, &world] {
        // Each armed set is handed over once. To hold a touch over three frames, the command must
        // be given before each of them.
        if (pending->armed) {
            world.input().setTouches(pending->touches.data(), pending->touches.size());
            pending->armed = false;
        } else {
            // Without this the touches of the last command would stay in the input after their
            // frame.
            world.input().clearTouches();
        }
    });
}

} // namespace

void addAroundCommands(Console& console, ScriptedServices& services, Console::JsonSource online) {
    // Only the dumps need `online`, so it can be moved into this call.
    addDumps(console, services, std::move(online));
    addServiceCommands(console, services);
    addTouchCommand(console);
}

} // namespace zelk::dumps
