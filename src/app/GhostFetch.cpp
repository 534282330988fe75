#include "app/GhostFetch.h"

#include "app/GhostDownloads.h"
#include "app/GhostRun.h"
#include "engine/World.h"
#include "online/OnlineGameServices.h"

namespace zelk {

void addGhostFetchCommands(console::Console& console, online::OnlineGameServices& client,
                           GhostDownloads& downloads, GhostRun& ghost) {
    console.addCommand(
        "online ghost",
        {console::ArgRule::choice("BOARD", {"daily", "alltime"}),
         console::ArgRule::integer("RANK", 1, 100)},
        "race the run at RANK of the day's board or the all-time board as the ghost",
        [&console, &client, &downloads, &ghost](const console::CommandArgs& args) {
            const bool daily = args.word(0) == "daily";
            const int rank = static_cast<int>(args.integer(1));
            const auto seed = daily ? client.dailySeedNow() : std::nullopt;
            if (daily && !seed) {
                throw console::CommandError("no day's run is known to this launch");
            }
            engine::Log& log = console.world().log();
            client.fetchBoardRun(
                seed, rank,
                [&log, &downloads, &ghost, seed,
                 rank](std::optional<online::OnlineGameServices::BoardRun> run, std::string error) {
                    const std::string which = "the ghost of rank " + std::to_string(rank);
                    if (run) {
                        auto checked =
                            downloads.accept(run->replay, run->entry.score, seed, rank, error);
                        if (!checked) {
                            log.write(which + " is refused: " + error);
                            return;
                        }
                        ghost.race(std::move(*checked));
                        log.write(which + " is " + run->entry.displayName + "'s run of " +
                                  std::to_string(run->entry.score));
                        return;
                    }
                    std::string keptError;
                    if (auto kept = downloads.kept(seed, rank, keptError)) {
                        ghost.race(std::move(*kept));
                        log.write(which + " is the one kept (the server: " + error + ")");
                        return;
                    }
                    log.write(which + " cannot be had: " + error + "; " + keptError);
                });
        });
}

} // namespace zelk
