#pragma once
// The HTTP side of the server: the /v1/ endpoints over the score store and the verifier pool.
// It keeps nothing of its own between requests; every fact is in the database.

#include "config/Settings.h"
#include "server/api/Clock.h"
#include "server/config/ServerSettings.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace zelk::server {

class ScoreStore;
class VerifierPool;

class LeaderboardServer {
public:
    LeaderboardServer(const ServerSettings& settings, const Settings& gameSettings,
                      ScoreStore& store, VerifierPool& verifiers, const Clock& clock);
    ~LeaderboardServer();
    LeaderboardServer(const LeaderboardServer&) = delete;
    LeaderboardServer& operator=(const LeaderboardServer&) = delete;

    // Binds the settings' address (port 0: any free port); returns the port, or -1.
    int bind();
    // Serves until stop(); returns false when it could not serve. stop() may come from another
    // thread at any time, also before serve() has got going.
    bool serve();
    void stop();
    bool valid() const;

private:
    struct Identity;
    void routes();
    Identity authenticate(const httplib::Request& request, const std::string* registeringKey);
    void limitRate(const std::string& bucket, int perMinute);
    void registerPlayer(const httplib::Request& request, httplib::Response& response);
    void submitScore(const httplib::Request& request, httplib::Response& response);
    void reportAchievement(const httplib::Request& request, httplib::Response& response);
    void readAchievements(const httplib::Request& request, httplib::Response& response);
    void readTop(const httplib::Request& request, httplib::Response& response, bool daily);
    void readStanding(const httplib::Request& request, httplib::Response& response, bool daily);

    ServerSettings settings_;
    std::vector<std::string> achievementIds_;
    ScoreStore& store_;
    VerifierPool& verifiers_;
    const Clock& clock_;
    std::unique_ptr<httplib::Server> http_;
    std::atomic<bool> stopAsked_{false};
    std::atomic<bool> serving_{false}; // serve() has been called
    std::atomic<bool> served_{false};  // ... and has returned
};

} // namespace zelk::server
