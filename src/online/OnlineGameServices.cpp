/*
 * Runs server requests one at a time on a worker thread, so that the caller does not wait for the
 * network. Each public request collects what it needs from the identity store and the replay
 * files, queues a job, and has the job post its outcome to the main-thread queue. The connection
 * and the last accepted replays are used only by jobs, while errors, boards and the player id are
 * updated only in posted actions. That split is why the mutex guards just the job queue and its
 * two flags.
 */
#include "online/OnlineGameServices.h"

#include "engine/MainThreadQueue.h"
#include "replay/ReplayFormat.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

namespace zelk::online {

namespace {

constexpr int boardRows = 10;

// A file that cannot be opened gives nullopt, while an empty file gives an empty vector. Binary
// mode keeps the bytes unchanged on platforms that translate line ends.
std::optional<std::vector<std::uint8_t>> readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

// A row reads like "3. Ace  1200 (unverified)".
std::string rowLine(const BoardRow& row) {
    return std::to_string(row.rank) + ". " + row.displayName + "  " + std::to_string(row.score) +
           (row.verified ? "" : " (unverified)");
}

} // namespace

// The connection is built from options_ because the parameter has been moved from by then;
// options_ must therefore be declared before connection_ in the class.
OnlineGameServices::OnlineGameServices(engine::MainThreadQueue& mainThread,
                                       EncryptedPreferenceStore& identityStore,
                                       OnlineOptions options, ScreenPresenter presenter)
    : mainThread_(mainThread), identity_(identityStore), options_(std::move(options)),
      presenter_(std::move(presenter)), connection_(options_.serverUrl, options_.nowSeconds) {
    // The thread starts in the body, once every member it uses has been constructed.
    worker_ = std::thread([this] { work(); });
}

OnlineGameServices::~OnlineGameServices() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear(); // the launch is ending: what was not sent is dropped, not retried
    }
    changed_.notify_all();
    // A job already running is not interrupted, so destruction waits for its current requests to
    // end.
    worker_.join();
}

void OnlineGameServices::enqueue(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    // The worker and the callers of waitIdle() wait on the same condition variable. Waking just
    // one could pick a waitIdle() caller and leave the worker asleep with a job queued.
    changed_.notify_all();
}

void OnlineGameServices::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // Reached at the start and after each job; the notification lets waitIdle() test its
            // condition again.
            busy_ = false;
            changed_.notify_all();
            changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the same lock that takes the job out, so waitIdle() cannot see an empty
            // queue and an idle worker while a job is about to run.
            busy_ = true;
        }
        // Runs without the lock, so new jobs can be queued during a slow request.
        job();
    }
}

// Returns false if the time runs out first. True means the jobs have finished, but the actions
// they posted may still be waiting in the main-thread queue.
bool OnlineGameServices::waitIdle(double seconds) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return jobs_.empty() && !busy_; });
}

void OnlineGameServices::onMain(std::function<void()> action) {
    mainThread_.post(std::move(action));
}

void OnlineGameServices::failed(const std::string& what, const std::string& why) {
    errors_.push_back(what + ": " + why);
}

// A player id of 0 means not registered yet. A known player gets the answer through the queue as
// well, so `done` does not run inside this call in either case.
void OnlineGameServices::signIn(Completion done) {
    if (identity_.playerId() != 0) {
        onMain([done] { done(true); });
        return;
    }
    // The keys are copied here so that the job does not touch the identity store.
    const protocol::KeyPair keys = identity_.keys();
    enqueue([this, keys, done] {
        std::string error;
        const auto id = connection_.registerPlayer(keys, options_.displayName, error);
        onMain([this, id, error, done] {
            if (id) {
                // The id is stored before `done` runs, so the callback can report a score straight
                // away.
                identity_.setPlayerId(*id);
            } else {
                failed("sign-in", error);
            }
            done(id.has_value());
        });
    });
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
    // Taken at report time together with the replays, so a seed that changes while the job waits
    // in the queue does not affect it.
    const auto daily = dailySeedNow();
    // The replays as they are when the game reports, not when the worker gets to it (by then a
    // later run may have replaced them).
    auto replay = readWhole(options_.bestReplay);
    auto dailyReplay = daily && !options_.dailyBestReplay.empty()
                           ? readWhole(options_.dailyBestReplay)
                           : std::nullopt;
    enqueue([this, keys, player, score, daily, replay = std::move(replay),
             dailyReplay = std::move(dailyReplay), done] {
        std::string error;
        // The daily run is sent on its own account: its failure is recorded as an error but
        // changes neither `sent` nor the result given to `done`.
        submitDailyBest(keys, player, daily, dailyReplay);
        bool sent = false;
        if (!replay) {
            error = "no replay of the best run to send";
        } else if (*replay == lastAccepted_) {
            sent = true; // the server has this run already
        } else if (connection_.submitScore(keys, player, *replay, score, error)) {
            lastAccepted_ = *replay;
            sent = true;
        }
        std::string boardError;
        // Fetched after the submission so that the board can include the new score. If this fails,
        // the previous board is kept and `done` still reports only the score.
        auto board = connection_.fetchBoard(std::nullopt, boardRows, player, boardError);
        onMain([this, sent, error, board = std::move(board), done] {
            if (sent) {
                ++submissions_;
            } else {
                failed("score", error);
            }
            if (board) {
                lastBoard_ = board;
            }
            done(sent);
        });
    });
}

// Called from the score job, so it runs on the worker and posts its errors instead of recording
// them directly. The checks that need no decoding come first.
void OnlineGameServices::submitDailyBest(const protocol::KeyPair& keys, std::int64_t player,
                                         std::optional<std::uint64_t> daily,
                                         const std::optional<std::vector<std::uint8_t>>& replay) {
    if (!daily || !replay || *replay == lastDailyAccepted_) {
        return;
    }
    try {
        const replay::Replay decoded = replay::decodeReplay(*replay);
        if (decoded.seed != *daily) {
            return; // an earlier day's
        }
        std::string error;
        // The score comes from the daily replay itself, since the run being reported may be a
        // different one.
        if (connection_.submitScore(keys, player, *replay, decoded.claimed.score, error)) {
            lastDailyAccepted_ = *replay;
        } else {
            onMain([this, error] { failed("daily score", error); });
        }
    } catch (const replay::ReplayError& e) {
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
    // The id is copied into a string because the view may no longer be valid when the job runs.
    enqueue([this, keys, player, id = std::string(achievementId), done] {
        std::string error;
        const bool ok = connection_.reportAchievement(keys, player, id, error);
        onMain([this, ok, error, done] {
            if (!ok) {
                failed("achievement", error);
            }
            done(ok);
        });
    });
}

// `then` runs whether or not the fetch worked. After a failure the last board received stays in
// place, so boardLines() reports an unreachable server only if there has been no board at all.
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
            then();
        });
    });
}

std::vector<std::string> OnlineGameServices::boardLines() const {
    std::vector<std::string> lines;
    if (!lastBoard_) {
        lines.push_back("The server cannot be reached");
        return lines;
    }
    for (const BoardRow& row : lastBoard_->top) {
        lines.push_back(rowLine(row));
    }
    if (lastBoard_->top.empty()) {
        lines.push_back("No verified scores yet");
    }
    // Present when the server's answer includes this player, giving a line like "You: rank 12 of
    // 340, best 900".
    if (lastBoard_->mine) {
        lines.push_back("You: rank " + std::to_string(lastBoard_->mine->rank) + " of " +
                        std::to_string(lastBoard_->players) + ", best " +
                        std::to_string(lastBoard_->mine->score));
    }
    if (lastDailyBoard_ && !lastDailyBoard_->top.empty()) {
        const BoardRow& first = lastDailyBoard_->top.front();
        lines.push_back("Daily: " + first.displayName + " " + std::to_string(first.score) +
                        (lastDailyBoard_->mine
                             ? ", you #" + std::to_string(lastDailyBoard_->mine->rank)
                             : std::string()));
    }
    return lines;
}

void OnlineGameServices::showLeaderboardUi(std::string_view) {
    screens_.push_back("leaderboard");
    fetchBoards([this] {
        // The presenter is optional, and calling an empty std::function would throw.
        if (presenter_) {
            presenter_("Leaderboard", boardLines());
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
            std::vector<std::string> lines;
            if (!ids) {
                failed("achievements", error);
                lines.push_back("The server cannot be reached");
            } else {
                // The configured titles set the order and content of the list, so an id from the
                // server without a title here is not shown.
                for (const auto& [id, title] : options_.achievementTitles) {
                    const bool unlocked = std::find(ids->begin(), ids->end(), id) != ids->end();
                    lines.push_back((unlocked ? "[x] " : "[ ] ") + title);
                }
            }
            if (presenter_) {
                presenter_("Achievements", std::move(lines));
            }
        });
    });
}

} // namespace zelk::online
