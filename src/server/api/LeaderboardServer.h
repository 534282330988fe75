#pragma once
// The HTTP side of the server: the /v1/ endpoints over the score store and the verifier pool.
// It keeps nothing of its own between requests; every fact is in the database.

#include "config/Settings.h"
#include "server/api/Clock.h"
#include "server/config/ServerSettings.h"
#include "server/http/HttpServer.h"

#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace zelk::server {

class ScoreStore;
class VerifierPool;

class LeaderboardServer {
public:
    // `accessLog`: one line per request, or null for none.
    LeaderboardServer(const ServerSettings& settings, const Settings& gameSettings,
                      ScoreStore& store, VerifierPool& verifiers, const Clock& clock,
                      std::ostream* accessLog = nullptr);
    ~LeaderboardServer();
    LeaderboardServer(const LeaderboardServer&) = delete;
    LeaderboardServer& operator=(const LeaderboardServer&) = delete;

    // Binds the settings' address (port 0: any free port); returns the port, or -1.
    int bind();
    // Serves until stop() has drained the requests in flight; returns false when it could not
    // serve. stop() may come from another thread at any time, also before serve().
    bool serve();
    void stop();
    bool valid() const;

    // The client's address: the peer's, or, from a trusted proxy, the nearest untrusted address
    // its X-Forwarded-For header names.
    std::string clientAddress(const HttpRequest& request) const;

private:
    struct Identity;
    using Endpoint = void (LeaderboardServer::*)(HttpRequest&, HttpResponse&);
    struct Route {
        std::string method;
        std::regex path;
        Endpoint endpoint;
    };
    void handle(HttpRequest& request, HttpResponse& response);
    Identity authenticate(const HttpRequest& request, HttpResponse& response,
                          const std::string* registeringKey);
    void limitRate(const std::string& bucket, int perMinute);
    void health(HttpRequest& request, HttpResponse& response);
    void registerPlayer(HttpRequest& request, HttpResponse& response);
    void submitScore(HttpRequest& request, HttpResponse& response);
    void reportAchievement(HttpRequest& request, HttpResponse& response);
    std::vector<std::string> earnedAchievements(std::int64_t playerId);
    void grantEarnedAchievements(std::int64_t playerId);
    void readAchievements(HttpRequest& request, HttpResponse& response);
    void readAllTimeTop(HttpRequest& request, HttpResponse& response);
    void readDailyTop(HttpRequest& request, HttpResponse& response);
    void readAllTimeStanding(HttpRequest& request, HttpResponse& response);
    void readDailyStanding(HttpRequest& request, HttpResponse& response);
    void readTop(const HttpRequest& request, HttpResponse& response, bool daily);
    void readStanding(const HttpRequest& request, HttpResponse& response, bool daily);
    void readReplay(HttpRequest& request, HttpResponse& response);
    void readReplayPlayer(HttpRequest& request, HttpResponse& response);
    void limitReplayReads(const HttpRequest& request);
    // The CORS answers for the pages of server.page_origins: on every answer, and to a
    // browser's preflight (OPTIONS) before a signed POST. Other origins get none.
    bool pageAllowed(const std::string& origin) const;
    void allowPage(const std::string& origin, HttpResponse& response) const;
    void answerPreflight(const HttpRequest& request, HttpResponse& response) const;

    ServerSettings settings_;
    std::vector<std::string> achievementIds_;
    ScoreStore& store_;
    VerifierPool& verifiers_;
    const Clock& clock_;
    std::vector<Route> routes_;
    std::unique_ptr<HttpServer> http_; // last: its threads stop before the rest goes
};

} // namespace zelk::server
