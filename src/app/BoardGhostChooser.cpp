/*
 * Turns a choice of leaderboard ghost into a checked replay and hands it to the ghost that races.
 * Each choice is stamped with a new serial for its purpose, then passes through the fetch, the
 * check on the worker and a post back to the main thread, where the outcome is raced or refused.
 * The serial is compared after the fetch and again after the check, so a newer choice of the same
 * purpose wins at either point. The ghost and the daily state are optional: without them the same
 * path runs, and only the racing or the notes are left out.
 */
#include "app/BoardGhostChooser.h"

#include "app/GhostDownloads.h"
#include "app/GhostRun.h"
#include "engine/World.h"
#include "game/pieces/PlatformTags.h"
#include "game/run/PlayerController.h"
#include "game/scene/GameContext.h"
#include "game/scene/GameScene.h"

namespace zelk {

namespace {

// Index of a purpose in serials_: Daily 0, AllTime 1, Anywhere 2. A new Purpose needs a larger
// array.
std::size_t slot(int purpose) {
    return static_cast<std::size_t>(purpose);
}

// The start screen's few words for a spot: "#1", "#4", "NEXT".
std::string spotText(const BoardSpot& spot) {
    return spot.rank > 0 ? "#" + std::to_string(spot.rank) : std::string("NEXT");
}

// ... and for why the server has no run there.
std::string missingText(const BoardRunReply& reply, const BoardSpot& spot) {
    switch (reply.missing) {
    case BoardRunReply::Missing::PlayerFirst:
        return "YOU ARE #1";
    case BoardRunReply::Missing::PlayerAbsent:
        return "NO RUN OF YOURS YET";
    case BoardRunReply::Missing::NotSignedIn:
        return "NOT SIGNED IN";
    // Both fall through to the general text below: rank 4 gives "NO #4 ON THE BOARD", rank 0 "NO
    // NEXT ON THE BOARD".
    case BoardRunReply::Missing::NoSuchRank:
    case BoardRunReply::Missing::None:
        break;
    }
    return "NO " + spotText(spot) + " ON THE BOARD";
}

} // namespace

BoardGhostChooser::BoardGhostChooser(engine::World& world, BoardRuns* source,
                                     const GhostDownloads& downloads)
    : world_(world), source_(source), downloads_(downloads) {}

void BoardGhostChooser::attach(GameContext& context) {
    daily_ = context.daily;
    context.boardGhosts = this;
}

std::string BoardGhostChooser::which(const Request& request) const {
    const std::string board = request.spot.seed ? "the day's board" : "the all-time board";
    return request.spot.rank > 0
               ? "the ghost of rank " + std::to_string(request.spot.rank) + " of " + board
               : "the ghost just above yours on " + board;
}

void BoardGhostChooser::tell(std::string note) {
    if (daily_) {
        daily_->tell(std::move(note));
    }
}

void BoardGhostChooser::chooseDaily(GhostChoice choice, std::uint64_t seed) {
    // Asking again for the same day and choice neither fetches again nor clears the note. The
    // first call always passes, as an empty dailySeed_ equals no seed.
    if (dailySeed_ == seed && dailyChoice_ == choice) {
        return;
    }
    dailySeed_ = seed;
    dailyChoice_ = choice;
    const std::size_t daily = slot(static_cast<int>(Purpose::Daily));
    // Raised before the branch for Mine as well, so a board ghost still on its way cannot replace
    // the player's own when it arrives.
    ++serials_[daily];
    if (choice == GhostChoice::Mine) {
        if (ghost_) {
            ghost_->raceInDaily(std::nullopt);
        }
        tell("");
        return;
    }
    // Mine has returned above, so DayFirst asks for rank 1 and any other choice for rank 0, the
    // run just above the player's.
    Request request{
        {seed, choice == GhostChoice::DayFirst ? 1 : 0}, Purpose::Daily, serials_[daily]};
    tell("FETCHING " + spotText(request.spot) + "...");
    fetch(request);
}

void BoardGhostChooser::raceAllTime(int rank) {
    const std::size_t at = slot(static_cast<int>(Purpose::AllTime));
    Request request{{std::nullopt, rank}, Purpose::AllTime, ++serials_[at]};
    tell("FETCHING ALL-TIME #" + std::to_string(rank) + "...");
    fetch(request);
}

// Puts no note on the start screen; how it went is told only in the log.
void BoardGhostChooser::raceAt(BoardSpot spot) {
    const std::size_t at = slot(static_cast<int>(Purpose::Anywhere));
    fetch({spot, Purpose::Anywhere, ++serials_[at]});
}

void BoardGhostChooser::fetch(Request request) {
    // Without a source the request takes the path of an unreachable server, straight away within
    // this call, and so ends at the kept copy.
    if (!source_) {
        BoardRunReply none;
        none.error = "no leaderboard server is set";
        none.unreachable = true;
        fetched(request, std::move(none));
        return;
    }
    // The copy kept is offered, so an unchanged run is not downloaded again.
    source_->fetchBoardRun(request.spot, downloads_.keptBytes(request.spot),
                           [this, request](BoardRunReply reply) { fetched(request, reply); });
}

void BoardGhostChooser::fetched(const Request& request, BoardRunReply reply) {
    // Two quick daily choices get serials 1 and 2: the answer to 1 finds 2 here and is dropped. An
    // all-time request in between changes nothing, as it counts in its own slot.
    if (request.serial != serials_[slot(static_cast<int>(request.purpose))]) {
        return; // asked for something else since
    }
    if (reply.found) {
        // When the server says the kept copy is current, the reply's bytes are not used: the copy
        // is read and checked instead.
        const bool download = !reply.keptIsCurrent;
        check(request, std::move(reply), download);
    } else if (reply.unreachable) {
        check(request, std::move(reply), false); // the copy kept, if any
    } else {
        // The server answered that there is no such run (no rank there, first already).
        world_.log().write(which(request) + " cannot be had: " + reply.error);
        refused(request, reply.error, missingText(reply, request.spot));
    }
}

// The job itself reads only downloads_ and its own captures; serials_, ghost_ and daily_ are left
// to checked() on the main thread, so they need no lock.
void BoardGhostChooser::check(const Request& request, BoardRunReply reply, bool download) {
    // The re-simulation takes longer than a frame: it runs on the worker.
    checks_.run([this, request, reply = std::move(reply), download]() mutable {
        Outcome outcome;
        // Only a found run has a score from the board to be checked against; with the server out
        // of reach none is passed.
        const std::optional<std::int64_t> score =
            reply.found ? std::optional(reply.score) : std::nullopt;
        if (download) {
            outcome.run = downloads_.accept(reply.replay, score, request.spot, outcome.error);
        } else {
            outcome.run = downloads_.kept(request.spot, score, outcome.error);
            outcome.fromKept = true;
            // With an error code, exists() does not throw but returns false, so a path that cannot
            // be looked up counts as no copy kept.
            std::error_code ignored;
            outcome.keptMissing =
                !std::filesystem::exists(downloads_.keptPath(request.spot), ignored);
        }
        // The bytes have been checked by now, and the main thread needs only the reply's name,
        // score, rank and error. clear() alone would keep the memory.
        reply.replay.clear();
        reply.replay.shrink_to_fit();
        world_.mainThread().post(
            [this, request, reply = std::move(reply), outcome = std::move(outcome)]() mutable {
                checked(request, reply, std::move(outcome));
            });
    });
}

void BoardGhostChooser::checked(const Request& request, const BoardRunReply& reply,
                                Outcome outcome) {
    // Compared again because the player may have chosen something else while the re-simulation
    // ran.
    if (request.serial != serials_[slot(static_cast<int>(request.purpose))]) {
        return;
    }
    engine::Log& log = world_.log();
    // With a found reply the run failed its check; otherwise the server was out of reach, and the
    // note tells a missing copy from one that failed.
    if (!outcome.run) {
        if (reply.found) {
            log.write(which(request) + " is refused: " + outcome.error);
            refused(request, outcome.error, spotText(request.spot) + " FAILED ITS CHECK");
        } else {
            log.write(which(request) + " cannot be had: " + reply.error + "; " + outcome.error);
            refused(request, reply.error,
                    outcome.keptMissing ? "NO SERVER, NONE KEPT" : "NO SERVER, KEPT ONE BAD");
        }
        return;
    }
    if (reply.found) {
        log.write(which(request) + " is " + reply.displayName + "'s run of " +
                  std::to_string(reply.score) + (outcome.fromKept ? " (the copy kept)" : ""));
    } else {
        log.write(which(request) + " is the one kept (the server: " + reply.error + ")");
    }
    switch (request.purpose) {
    case Purpose::Daily:
        if (ghost_) {
            ghost_->raceInDaily(std::move(*outcome.run));
        }
        tell(reply.found ? spotText(request.spot) + " " + reply.displayName + " " +
                               std::to_string(reply.score)
                         : "OFFLINE: THE " + spotText(request.spot) + " KEPT");
        break;
    case Purpose::AllTime:
        startRace(request, reply, std::move(*outcome.run));
        break;
    case Purpose::Anywhere:
        if (ghost_) {
            ghost_->race(std::move(*outcome.run));
        }
        break;
    }
}

void BoardGhostChooser::refused(const Request& request, const std::string&,
                                const std::string& note) {
    // A refused all-time request leaves the current ghost and track alone and only changes the
    // note; for Anywhere nothing happens here.
    if (request.purpose == Purpose::Daily) {
        // The player's own ghost instead, and the chooser says so.
        if (ghost_) {
            ghost_->raceInDaily(std::nullopt);
        }
        if (daily_) {
            daily_->ghostChoice = GhostChoice::Mine;
        }
        // Set together with ghostChoice while dailySeed_ stays: a repeated Mine for that day then
        // returns early in chooseDaily and keeps the note, whereas choosing the board ghost again
        // differs from Mine and starts a new fetch.
        dailyChoice_ = GhostChoice::Mine;
        tell(note + ": MINE"); // as the chooser says again
    } else if (request.purpose == Purpose::AllTime) {
        tell("ALL-TIME " + note);
    }
}

void BoardGhostChooser::startRace(const Request& request, const BoardRunReply& reply,
                                  replay::Replay run) {
    // Read before the run is moved into the ghost below, as the track is set from it afterwards.
    const std::uint64_t seed = run.seed;
    if (ghost_) {
        ghost_->race(std::move(run));
    }
    // The server's rank when it answered, else the rank asked for.
    const std::string rank = "#" + std::to_string(reply.found ? reply.rank : request.spot.rank);
    if (daily_) {
        daily_->active = false;
        daily_->racing = true;
        daily_->raceLine = reply.found ? "RACE " + rank + " " + reply.displayName + " " +
                                             std::to_string(reply.score)
                                       : "RACE " + rank + " (KEPT)";
    }
    tell("ITS TRACK " + std::to_string(seed)); // the seed: a 20-digit one still fits
    // Racing it means playing its track: the launch's runs take its seed from the next scene
    // load on, at once when the player is still on the start screen.
    world_.setSceneSeed(seed);
    const engine::GameObject* cube = world_.findWithTag(tags::Player);
    const PlayerController* player = cube ? cube->behaviour<PlayerController>() : nullptr;
    // A missing cube or controller counts as no run begun. The seed is set before this load so
    // that the new scene takes it; a run under way goes on with its own track.
    if (!player || player->beginGameTime < 0) {
        world_.loadScene(gameSceneName);
    }
}

} // namespace zelk
