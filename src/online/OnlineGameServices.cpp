/*
 * Turns game-service calls into requests made one at a time on a worker thread. A public call
 * reads the player id it needs on the main thread, captures it by value in a job and enqueues
 * that; the job talks to the connection and hands its result to onMain, where the identity, the
 * boards and the error list are updated before the caller's completion runs. This split lets the
 * main-thread members go without a lock: the mutex covers the job queue and its two flags.
 */
#include "online/OnlineGameServices.h"

#include "engine/MainThreadQueue.h"
#include "game/services/AchievementLine.h"
#include "online/ReportedRuns.h"
#include "replay/ReplayFormat.h"

#include <algorithm>
#include <chrono>

namespace zelk::online {

OnlineGameServices::OnlineGameServices(engine::MainThreadQueue& mainThread,
                                       EncryptedPreferenceStore& identityStore,
                                       OnlineOptions options, ScreenPresenter presenter)
    : mainThread_(mainThread), identity_(identityStore), options_(std::move(options)),
      presenter_(std::move(presenter)), connection_(options_.serverUrl, options_.nowSeconds) {
    // Started in the body, once every member is initialised, because work() uses the mutex, the
    // queue and the flags at once.
    worker_ = std::thread([this] { work(); });
}

// The order matters: the flag makes the worker leave its loop once its present job returns, the
// cancel is there to cut that job's request short, and only then does join wait for the thread.
OnlineGameServices::~OnlineGameServices() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear(); // the launch is ending: what was not sent is dropped, not retried
    }
    changed_.notify_all();
    connection_.cancel(); // nor is the request in flight waited for
    worker_.join();
}

void OnlineGameServices::enqueue(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void OnlineGameServices::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            busy_ = false;
            changed_.notify_all();
            changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the same lock as the pop: otherwise waitIdle could find the queue empty
            // and busy_ false while this job has yet to run.
            busy_ = true;
        }
        job();
    }
}

bool OnlineGameServices::waitIdle(double seconds) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return jobs_.empty() && !busy_; });
}

void OnlineGameServices::onMain(std::function<void()> action) {
    mainThread_.post(std::move(action));
}

// For the main thread only: errors_ has no lock, so jobs on the worker reach this through onMain.
void OnlineGameServices::failed(const std::string& what, const std::string& why) {
    errors_.push_back(what + ": " + why);
}

void OnlineGameServices::signIn(Completion done) {
    // Registering a key the server knows gives its id again; doing it at each sign-in finds a
    // server that was switched or restored from a backup before anything is sent to it.
    const protocol::KeyPair keys = identity_.keys();
    const bool known = identity_.playerId() != 0;
    enqueue([this, keys, known, done] {
        std::string error;
        const auto id = registerKeys(keys, error);
        onMain([this, id, error, known, done] {
            if (id) {
                // Written only on a change: the usual sign-in gets the same id back and leaves the
                // store alone.
                if (*id != identity_.playerId()) {
                    identity_.setPlayerId(*id);
                }
            } else {
                failed("sign-in", error);
            }
            done(id.has_value() || known); // a server out of reach keeps a known id signed in
        });
    });
}

std::optional<std::int64_t> OnlineGameServices::registerKeys(const protocol::KeyPair& keys,
                                                             std::string& error) {
    std::string name = options_.displayName;
    // The plain name is tried first, then the name with 2, 3 and so on up to 20, which makes 20
    // requests at most. Only a taken name leads to another try; any other refusal ends the loop at
    // once with an empty result.
    for (int number = 2;; ++number) {
        const auto id = connection_.registerPlayer(keys, name, error);
        if (id) {
            // A non-zero value here lets later score reports of this launch skip the confirming
            // registration in reportScore.
            registeredId_ = *id;
        }
        if (id || connection_.lastRefusal().code != "name-taken" || number > 20) {
            return id;
        }
        const std::string suffix = " " + std::to_string(number);
        // Cut so that name and suffix fit in 20 bytes together: for number 12 the suffix " 12"
        // takes 3, so at most 17 bytes of the display name stay. Each round starts from the
        // display name again, so suffixes do not pile up.
        name = options_.displayName.substr(0, 20 - suffix.size());
        // A cut just after a word would otherwise leave two spaces before the number.
        while (!name.empty() && name.back() == ' ') {
            name.pop_back();
        }
        name += suffix;
    }
}

// `player` goes in and out: after a new registration it holds the new id, which reportScore then
// uses for the acknowledgement and the board. `send` runs twice at most, so a second refusal is
// final.
bool OnlineGameServices::asKnownPlayer(const protocol::KeyPair& keys, std::int64_t& player,
                                       const std::function<bool(std::int64_t)>& send) {
    if (send(player)) {
        return true;
    }
    const Refusal refused = connection_.lastRefusal();
    if (refused.status != 401 || refused.code != "unknown-player") {
        return false;
    }
    // Stays local: when the registration fails too, the caller reports the message that its own
    // `send` left.
    std::string error;
    const auto id = registerKeys(keys, error);
    if (!id) {
        return false;
    }
    player = *id;
    // The worker only queues this change, because main-thread code reads identity_ without a lock.
    onMain([this, id = *id] { identity_.setPlayerId(id); });
    return send(player);
}

void OnlineGameServices::authenticateSilently(Completion done) {
    signIn(std::move(done));
}
void OnlineGameServices::authenticateLocalUser(Completion done) {
    signIn(std::move(done));
}

void OnlineGameServices::reportScore(std::int64_t score, std::string_view, Completion done) {
    const std::int64_t player = identity_.playerId();
    if (player == 0) {
        onMain([this, done] {
            failed("score", "not signed in");
            done(false);
        });
        return;
    }
    const protocol::KeyPair keys = identity_.keys();
    // The day is fixed here, on the main thread: a job that waits in the queue past the change of
    // day still works with the seed of the moment of the report.
    const auto daily = dailySeedNow();
    // The replays as they are when the game reports, not when the worker gets to it (by then a
    // later run may have replaced them).
    auto replay = reportableReplay(options_.bestReplay);
    auto dailyReplay = daily && !options_.dailyBestReplay.empty()
                           ? reportableReplay(options_.dailyBestReplay)
                           : std::nullopt;
    // Sent once: a replay the server acknowledged to this player id, in this launch or an
    // earlier one, is not.
    const auto acknowledged = identity_.acknowledgement();
    enqueue([this, keys, player, score, daily, acknowledged, replay = std::move(replay),
             dailyReplay = std::move(dailyReplay), done] {
        std::string error;
        // Once a launch, before its first report, the kept id is confirmed by registering the
        // key again: a server switched or restored from a backup gives another id.
        if (registeredId_ == 0) {
            // A failed registration does not stop the report: the kept id is used below, and as
            // long as registeredId_ is 0 the next report tries again.
            std::string ignored;
            if (const auto id = registerKeys(keys, ignored); id && *id != player) {
                onMain([this, id = *id] { identity_.setPlayerId(id); });
            }
        }
        // The id the server gave in this launch goes before the captured one, which may have
        // become stale while the job waited in the queue.
        std::int64_t known = registeredId_ != 0 ? registeredId_ : player;
        submitDailyBest(keys, known, daily, dailyReplay);
        // Judged with the id as just confirmed: when the server gave a new one, the old
        // acknowledgement does not count and the replay is sent again.
        const bool alreadySent = replay && acknowledged.of(*replay, known);
        // No best run yet (a new install): nothing to report, and nothing wrong.
        bool sent = false;
        StoredScore stored;
        // Success without an upload: the completion gets true and submissions_ rises, just as for
        // a replay sent now.
        if (replay && alreadySent) {
            sent = true;
        } else if (replay) {
            sent = asKnownPlayer(keys, known, [&](std::int64_t as) {
                return connection_.submitScore(keys, as, *replay, score, error, &stored);
            });
        }
        std::string boardError;
        // Read after the submission and with `known`, which asKnownPlayer may have changed, so
        // that the player's own entry is looked up under the present id.
        auto board = connection_.fetchBoard(std::nullopt, boardRows, known, boardError);
        // Acknowledged at an earlier launch: the player's entry on the board is that run.
        if (sent && alreadySent && board && board->mine) {
            stored = {board->mine->replayId, board->mine->score};
        }
        // The replay's bytes travel along only when there is a new acknowledgement to record.
        // `sent` without `alreadySent` comes only from the branch that has a replay, so reading
        // *replay is valid there.
        onMain([this, sent, alreadySent, error, known, stored, hadReplay = replay.has_value(),
                newlySent = sent && !alreadySent ? *replay : std::vector<std::uint8_t>(),
                board = std::move(board), done] {
            if (sent) {
                ++submissions_;
                if (!alreadySent) {
                    identity_.setAcknowledged(newlySent, known);
                }
                // Without a positive id there is no stored run to point to, and sharedRun_ keeps
                // its earlier value.
                if (stored.scoreId > 0) {
                    sharedRun_ = SharedRun{options_.serverUrl, stored.scoreId, stored.score,
                                           options_.displayName, true};
                }
            } else if (hadReplay) {
                failed("score", error);
            }
            // A failed board read leaves the previous board in place and does not change what the
            // completion is told.
            if (board) {
                lastBoard_ = board;
            }
            done(sent);
        });
    });
}

void OnlineGameServices::submitDailyBest(const protocol::KeyPair& keys, std::int64_t player,
                                         std::optional<std::uint64_t> daily,
                                         const std::optional<std::vector<std::uint8_t>>& replay) {
    // Comparing the bytes with the last accepted replay keeps the same run from going out at each
    // report. That copy lives in memory only, so a new launch sends the run once more.
    if (!daily || !replay || *replay == lastDailyAccepted_) {
        return;
    }
    try {
        // Decoded for its seed and its claimed score; the bytes go out as they were read. The
        // score handed to reportScore goes with the other replay, so it cannot be used here.
        const replay::Replay decoded = replay::decodeReplay(*replay);
        if (decoded.seed != *daily) {
            return; // an earlier day's
        }
        std::string error;
        std::int64_t as = player;
        if (asKnownPlayer(keys, as, [&](std::int64_t id) {
                return connection_.submitScore(keys, id, *replay, decoded.claimed.score, error);
            })) {
            // Set on acceptance only, so that a run whose sending failed is tried again at the
            // next report.
            lastDailyAccepted_ = *replay;
        } else {
            onMain([this, error] { failed("daily score", error); });
        }
    } catch (const replay::ReplayError& e) {
        // Copied out because `e` no longer exists when the queued action runs.
        const std::string why = e.what();
        onMain([this, why] { failed("daily score", why); });
    }
}

void OnlineGameServices::reportProgress(std::string_view achievementId, double percent,
                                        Completion done) {
    const std::int64_t player = identity_.playerId();
    if (player == 0 || percent < 100.0) {
        onMain([this, done] {
            failed("achievement", "not signed in");
            done(false);
        });
        return;
    }
    const protocol::KeyPair keys = identity_.keys();
    // The id becomes a string of its own: the characters behind the string_view may be gone by the
    // time the job runs.
    enqueue([this, keys, player, id = std::string(achievementId), done] {
        std::string error;
        // Captured values are const inside this lambda, and asKnownPlayer needs a variable it can
        // change.
        std::int64_t known = player;
        const bool ok = asKnownPlayer(keys, known, [&](std::int64_t as) {
            return connection_.reportAchievement(keys, as, id, error);
        });
        onMain([this, ok, error, done] {
            if (!ok) {
                failed("achievement", error);
            }
            done(ok);
        });
    });
}

// A positive rank asks for a place on the board, anything else for the run just above the player's
// own. When the result is empty, `reply` holds the cause: `missing` when the board has no such run
// or the player is not signed in, `unreachable` when no answer came.
std::optional<BoardRow> OnlineGameServices::entryAt(const BoardSpot& spot, std::int64_t player,
                                                    BoardRunReply& reply) {
    if (spot.rank > 0) {
        // Asks for as many rows as the rank, so the wanted one is the last: rank 3 asks for three
        // rows and returns top[2], and if only two come back the board has no rank 3.
        const auto board = connection_.fetchBoard(spot.seed, spot.rank, 0, reply.error);
        if (board && static_cast<int>(board->top.size()) < spot.rank) {
            reply.error = "the board has no rank " + std::to_string(spot.rank);
            reply.missing = BoardRunReply::Missing::NoSuchRank;
        } else if (board) {
            return board->top[static_cast<std::size_t>(spot.rank - 1)];
        } else {
            reply.unreachable = connection_.lastRefusal().status == 0;
        }
        return std::nullopt;
    }
    if (player == 0) {
        reply.error = "not signed in";
        reply.missing = BoardRunReply::Missing::NotSignedIn;
        return std::nullopt;
    }
    const auto standing = connection_.fetchStanding(spot.seed, player, 1, reply.error);
    if (!standing) {
        // A 404 is an answer, not a failed connection: it gets a message of its own, and
        // `unreachable` stays false below.
        if (connection_.lastRefusal().status == 404) {
            reply.error = "you have no verified run on this board yet";
            reply.missing = BoardRunReply::Missing::PlayerAbsent;
        }
        reply.unreachable = connection_.lastRefusal().status == 0;
        return std::nullopt;
    }
    if (standing->above.empty()) {
        reply.error = "you are first: no run is above yours";
        reply.missing = BoardRunReply::Missing::PlayerFirst;
        return std::nullopt;
    }
    return standing->above.back();
}

void OnlineGameServices::fetchBoardRun(BoardSpot spot, std::vector<std::uint8_t> kept,
                                       std::function<void(BoardRunReply)> done) {
    const std::int64_t player = identity_.playerId();
    enqueue([this, spot, player, kept = std::move(kept), done = std::move(done)] {
        BoardRunReply reply;
        if (const auto entry = entryAt(spot, player, reply)) {
            // Filled in before the download, so that a reply whose replay could not be fetched
            // still says whose run it was. `found` is set only once the bytes are there.
            reply.rank = entry->rank;
            reply.displayName = entry->displayName;
            reply.score = entry->score;
            if (auto bytes = connection_.fetchReplay(entry->replayId, kept, reply.keptIsCurrent,
                                                     reply.error)) {
                reply.replay = std::move(*bytes);
                reply.found = true;
            } else {
                reply.unreachable = connection_.lastRefusal().status == 0;
            }
        }
        onMain([reply = std::move(reply), done] { done(reply); });
    });
}

void OnlineGameServices::fetchBoards(std::function<void()> then) {
    const std::int64_t player = identity_.playerId();
    const auto daily = dailySeedNow();
    enqueue([this, player, daily, then] {
        std::string error;
        auto board = connection_.fetchBoard(std::nullopt, boardRows, player, error);
        std::optional<BoardView> dailyBoard;
        if (daily) {
            dailyBoard = connection_.fetchBoard(daily, boardRows, player, error);
        }
        onMain([this, board = std::move(board), dailyBoard = std::move(dailyBoard), error, then] {
            if (board) {
                lastBoard_ = board;
            } else {
                failed("leaderboard", error);
            }
            if (dailyBoard) {
                lastDailyBoard_ = dailyBoard;
            }
            // Runs even when a read failed; the screen then shows whatever boards were kept from
            // before.
            then();
        });
    });
}

std::optional<SharedRun> OnlineGameServices::boardRunToShare() const {
    return runToShare(lastBoard_, options_.serverUrl, identity_.playerId());
}

void OnlineGameServices::showLeaderboardUi(std::string_view) {
    screens_.push_back("leaderboard");
    fetchBoards([this] {
        // The presenter may be empty, and calling an empty std::function throws. The boards can be
        // read from the members here because fetchBoards stores them before it calls this.
        if (presenter_) {
            presenter_("Leaderboard", boardLines(lastBoard_, lastDailyBoard_), boardRunToShare());
        }
    });
}

void OnlineGameServices::showAchievementsUi() {
    screens_.push_back("achievements");
    const std::int64_t player = identity_.playerId();
    enqueue([this, player] {
        std::string error;
        auto ids = connection_.fetchAchievements(player, error);
        onMain([this, ids = std::move(ids), error] {
            std::vector<ScreenLine> lines;
            if (!ids) {
                failed("achievements", error);
                lines.push_back({"The server cannot be reached"});
            } else {
                // The list and its order come from the options: a title the server does not report
                // is shown as locked, and an id that has no title here is not shown.
                for (const auto& [id, title] : options_.achievementTitles) {
                    const bool unlocked = std::find(ids->begin(), ids->end(), id) != ids->end();
                    lines.push_back({achievementLine(unlocked, title)});
                }
            }
            if (presenter_) {
                presenter_("Achievements", std::move(lines), std::nullopt);
            }
        });
    });
}

} // namespace zelk::online
