/*
 * Registers the console commands that race a board's run as the ghost, wait for the checks of
 * fetched runs and dump the ghost's state. The handlers pass their arguments on to the chooser and
 * turn a refusal or a timeout into a CommandError. They hold references to the chooser, the daily
 * state and the console, so these must outlive the commands, while the client is a copied pointer
 * that may be null.
 */
#include "app/GhostFetch.h"

#include "app/BoardGhostChooser.h"
#include "app/OnlineDump.h"
#include "engine/World.h"
#include "game/daily/DailyRun.h"
#include "online/OnlineGameServices.h"

#include <nlohmann/json.hpp>

namespace zelk {

void addGhostFetchCommands(console::Console& console, online::OnlineGameServices* client,
                           BoardGhostChooser& chooser, const DailyRunState& daily) {
    console.addCommand("online ghost",
                       {console::ArgRule::choice("BOARD", {"daily", "alltime"}),
                        console::ArgRule::integer("RANK", 1, 100)},
                       "race the run at RANK of the day's board or the all-time board as the ghost",
                       [client, &chooser](const console::CommandArgs& args) {
                           const bool dayBoard = args.word(0) == "daily";
                           // Empty for the all-time board, and for the day's board when there is
                           // no client or it knows no seed yet; only the latter is refused below.
                           // So `online ghost alltime 3` reaches raceAt with no seed and rank 3.
                           const auto seed =
                               dayBoard && client ? client->dailySeedNow() : std::nullopt;
                           if (dayBoard && !seed) {
                               throw console::CommandError("no day's run is known to this launch");
                           }
                           chooser.raceAt({seed, static_cast<int>(args.integer(1))});
                       });
    console.addCommand("ghost race", {console::ArgRule::integer("RANK", 1, 100)},
                       "race the all-time board's run at RANK on its track (its RACE button)",
                       [&chooser](const console::CommandArgs& args) {
                           chooser.raceAllTime(static_cast<int>(args.integer(0)));
                       });
    console.addCommand("ghost wait", {},
                       "wait until the board ghosts fetched are checked (at most 60 s)",
                       [&chooser](const console::CommandArgs&) {
                           if (!chooser.waitChecks(60.0)) {
                               throw console::CommandError("the checks took more than 60 s");
                           }
                       });
    // The state is read anew at each dump, so it follows scene loads and later choices.
    console.addDump("boardghost",
                    [&daily, &console] { return boardGhostJson(daily, console.world()); });
}

} // namespace zelk
