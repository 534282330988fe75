#pragma once
// The game-services client for a game whose main loop must never wait: the page's, which has no
// threads. It speaks to the leaderboard server as the desktop's client does (OnlineGameServices:
// the same signed requests, protocol/ClientMessages.h), over a transport that answers through
// callbacks. Requests go one at a time, in order; every completion runs once, through the world's
// main-thread queue. A busy server (503) is asked again twice, after 0.3 and 0.6 s; a server
// that no longer knows this install is registered with again, with the same key; the best
// run's replay is sent once, not once per launch. A failure is only logged. It hands out the
// boards' runs too (BoardRuns), as the desktop's client does.

#include "game/services/BoardRuns.h"
#include "game/services/GameServicesClient.h"
#include "online/HttpTransport.h"
#include "online/OnlineIdentity.h"
#include "online/OnlineOptions.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class MainThreadQueue;
}

namespace zelk::online {

class AsyncOnlineServices : public GameServicesClient, public BoardRuns {
public:
    // `transport` must outlive this object.
    AsyncOnlineServices(engine::MainThreadQueue& mainThread,
                        EncryptedPreferenceStore& identityStore, HttpTransport& transport,
                        OnlineOptions options, ScreenPresenter presenter = {});
    ~AsyncOnlineServices() override;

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
    // The run at `spot`: the board's entry there (the run just above the player's own needs a
    // sign-in), then its replay, no larger than any replay can be.
    void fetchBoardRun(BoardSpot spot, std::vector<std::uint8_t> kept,
                       std::function<void(BoardRunReply)> done) override;

    // Asked at each report and board read: the seed of today's daily run, whose best run goes
    // to the day's board and whose board the leaderboard screen shows too.
    void setDailySeedSource(std::function<std::uint64_t()> source) {
        dailySource_ = std::move(source);
    }

    // What the server last said.
    std::int64_t playerId() const { return identity_.playerId(); }
    const std::optional<protocol::BoardView>& lastBoard() const { return lastBoard_; }
    const std::optional<protocol::BoardView>& lastDailyBoard() const { return lastDailyBoard_; }
    const std::vector<std::string>& errors() const { return errors_; }
    int submissions() const { return submissions_; }
    bool idle() const { return !busy_ && jobs_.empty(); }

private:
    using Next = std::function<void()>;
    using Job = std::function<void(Next)>;
    using Sent = std::function<void(bool ok, const HttpAnswer&)>;
    void enqueue(Job job);
    void runNext();
    void finished(std::function<void()> action); // through the main-thread queue
    void failed(const std::string& what, const std::string& why);

    // A signed POST, asked again on 503. `sent` gets the last answer.
    void post(std::int64_t player, std::string path, std::string body, Sent sent, int attempt = 0);
    // `maxBody`: a longer answer comes as none (0: any length).
    void get(std::string path, HttpTransport::Answered answered, std::size_t maxBody = 0,
             std::vector<std::pair<std::string, std::string>> headers = {});
    // The board's entry at `spot`; none, with why in the reply, when the server has none there.
    void entryAt(const BoardSpot& spot,
                 std::function<void(std::optional<protocol::BoardRow>, BoardRunReply)> done);
    // Registers the key under the display name, or with a number appended when another player
    // has it. `done` gets the id (0: none) and why not.
    void registerKeys(std::function<void(std::int64_t, std::string)> done, int number = 1);
    // `send(player, sent)`, and when the server does not know the player, a registration again
    // and one more `send` as the new player.
    using Attempt = std::function<void(std::int64_t player, Sent sent)>;
    void asKnownPlayer(std::int64_t player, Attempt send, Sent sent);
    // A signed POST of `body` to `path` that way.
    void postAsKnownPlayer(std::string path, std::string body, Sent sent);
    void submitBest(std::int64_t score, std::optional<std::vector<std::uint8_t>> replay, Next next,
                    Completion done);
    void submitDailyBest(std::optional<std::vector<std::uint8_t>> replay, Next next);
    void readBoard(std::optional<std::uint64_t> seed,
                   std::function<void(std::optional<protocol::BoardView>, std::string)> done);
    std::int64_t knownPlayer() const {
        return registeredId_ != 0 ? registeredId_ : identity_.playerId();
    }

    engine::MainThreadQueue& mainThread_;
    OnlineIdentity identity_;
    HttpTransport& transport_;
    OnlineOptions options_;
    ScreenPresenter presenter_;
    std::function<std::uint64_t()> dailySource_;
    std::int64_t registeredId_ = 0; // the id the server gave in this launch
    std::vector<std::uint8_t> lastDailyAccepted_;

    std::optional<protocol::BoardView> lastBoard_;
    std::optional<protocol::BoardView> lastDailyBoard_;
    std::optional<SharedRun> sharedRun_; // the best run the server stored, once it said so
    std::vector<std::string> errors_;
    int submissions_ = 0;

    std::deque<Job> jobs_;
    bool busy_ = false;
    // Answers that arrive after this object is gone find it expired and do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zelk::online
