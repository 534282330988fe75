#pragma once
// The game-services client that talks to the leaderboard server. Signing in registers this
// install's key (OnlineIdentity); a score report sends the replay of the best run, which the
// server re-simulates; achievements are reported as unlocked; the screens show the server's
// boards. Network calls run on a thread of the client's own, one at a time and in order; every
// completion runs once, on the main thread, through the world's main-thread queue. A failure
// is only logged. A server that no longer knows this install (restored, or another one) is
// registered with again, with the same key; a busy one is asked again a few times; the best
// run's replay is sent once, not once per launch; the game's exit cancels what is in flight.

#include "game/services/BoardRuns.h"
#include "game/services/GameServicesClient.h"
#include "online/OnlineIdentity.h"
#include "online/OnlineOptions.h"
#include "online/ServerConnection.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class MainThreadQueue;
}

namespace zelk::online {

class OnlineGameServices : public GameServicesClient, public BoardRuns {
public:
    // Throws std::invalid_argument for a bad server address.
    OnlineGameServices(engine::MainThreadQueue& mainThread, EncryptedPreferenceStore& identityStore,
                       OnlineOptions options, ScreenPresenter presenter = {});
    ~OnlineGameServices() override;

    void initialize(const GameServicesConfiguration&) override {}
    void activate() override {}
    bool isAuthenticated() override { return identity_.playerId() != 0; }
    void authenticateSilently(Completion done) override;
    void authenticateLocalUser(Completion done) override;
    void setGravityForPopups(int) override {} // the screens are drawn in the game
    void reportScore(std::int64_t score, std::string_view leaderboardId, Completion done) override;
    void reportProgress(std::string_view achievementId, double percent, Completion done) override;
    void showLeaderboardUi(std::string_view leaderboardId) override;
    void showAchievementsUi() override;
    std::optional<SharedRun> sharedRun() const override { return sharedRun_; }

    // The seed of today's daily run, whose board the leaderboard screen shows too; each score
    // report also sends the day's best daily run when it is of this seed.
    void setDailySeed(std::optional<std::uint64_t> seed) { dailySeed_ = seed; }
    // Asked on the main thread at each report and board read when no seed was set: the seed of
    // the day it is then.
    void setDailySeedSource(std::function<std::uint64_t()> source) {
        dailySource_ = std::move(source);
    }

    // Blocks until every request handed over so far has been answered (their completions are
    // then queued for the main thread), or `seconds` pass. For the console; never the game.
    bool waitIdle(double seconds);

    // Main-thread view of what the server last said.
    std::int64_t playerId() const { return identity_.playerId(); }
    const std::optional<BoardView>& lastBoard() const { return lastBoard_; }
    const std::optional<BoardView>& lastDailyBoard() const { return lastDailyBoard_; }
    const std::vector<std::string>& errors() const { return errors_; }
    int submissions() const { return submissions_; }
    const std::vector<std::string>& screensOpened() const { return screens_; }

    // A board's run as the server stored it, for a ghost. The bytes are not checked here: see
    // GhostDownloads. The run just above the player's own best needs a sign-in.
    void fetchBoardRun(BoardSpot spot, std::vector<std::uint8_t> kept,
                       std::function<void(BoardRunReply)> done) override;
    std::optional<std::uint64_t> dailySeedNow() const {
        return dailySeed_     ? dailySeed_
               : dailySource_ ? std::optional(dailySource_())
                              : std::nullopt;
    }

private:
    using Job = std::function<void()>;
    void enqueue(Job job);
    void work();
    // Queues `action` for the main thread.
    void onMain(std::function<void()> action);
    void signIn(Completion done);
    void fetchBoards(std::function<void()> then);
    // On the worker thread: the day's best daily run to its board, once per version of it.
    void submitDailyBest(const protocol::KeyPair& keys, std::int64_t player,
                         std::optional<std::uint64_t> daily,
                         const std::optional<std::vector<std::uint8_t>>& replay);
    void failed(const std::string& what, const std::string& why);
    // On the worker thread: the entry at `spot`, for a player known as `player` (0: none).
    std::optional<BoardRow> entryAt(const BoardSpot& spot, std::int64_t player,
                                    BoardRunReply& reply);
    // On the worker thread: registers `keys` under the display name, or under it with a number
    // appended when another player has it. Returns the player id.
    std::optional<std::int64_t> registerKeys(const protocol::KeyPair& keys, std::string& error);
    // On the worker thread: `send(player)`, and when the server does not know the player, a
    // registration again and one more `send` as the new player.
    bool asKnownPlayer(const protocol::KeyPair& keys, std::int64_t& player,
                       const std::function<bool(std::int64_t)>& send);
    // The run the leaderboard screen offers to share: the player's entry, else the first.
    std::optional<SharedRun> boardRunToShare() const;

    engine::MainThreadQueue& mainThread_;
    OnlineIdentity identity_;
    OnlineOptions options_;
    ScreenPresenter presenter_;
    ServerConnection connection_;
    std::optional<std::uint64_t> dailySeed_;
    std::function<std::uint64_t()> dailySource_;
    std::vector<std::uint8_t> lastDailyAccepted_; // worker thread only
    std::int64_t registeredId_ = 0;               // worker thread only: the id the server last gave

    // Main thread only.
    std::optional<BoardView> lastBoard_;
    std::optional<BoardView> lastDailyBoard_;
    std::optional<SharedRun> sharedRun_; // the best run the server stored, once it said so
    std::vector<std::string> errors_;
    std::vector<std::string> screens_;
    int submissions_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace zelk::online
