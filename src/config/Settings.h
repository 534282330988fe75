#pragma once
// Deployment settings, read at start from zelk-drift.toml (found as SettingsLoader::defaultPath
// says) or the file given with --config.
// Nothing secret is a literal in code: every value below comes from the file.

#include <filesystem>
#include <string>

namespace zelk {

struct GameServiceIds {
    std::string leaderboardHighScore;   // leaderboard_zelk_drift_high_score
    std::string achievementHighScore50; // achievement_achieve_high_score_50
    std::string achievementHighScore100;
    std::string achievementCollect50Coins;
    std::string achievementCollect100Coins;
};

struct Settings {
    std::string adGameId;        // 7 decimal digits
    std::string packageId;       // the app's package identifier, e.g. com.example.game
    std::string storeWebHost;    // host of the store's web listing
    std::string storePassword;   // 10 letters
    std::string storeSalt;       // 12 letters and digits
    GameServiceIds gameServices; // 18 characters each
    std::filesystem::path fontPath;
    // The leaderboard server ("http://host:port" or "https://..."); empty: the local profile.
    std::string onlineServer;
    std::string onlineDisplayName = "Drifter"; // the name shown on the server's boards
    // The browser build's public address: a shared run's link opens it. The default is the
    // tests' local server (node tests/web/serve.mjs build/web 8000); the page itself links to
    // the address it is served from.
    std::string pageAddress = "http://127.0.0.1:8000/";
};

} // namespace zelk
