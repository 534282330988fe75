#pragma once
// The desktop's game-services client: a local profile that signs in unless the game runs
// offline. Best scores and unlocked achievements are kept in the save database; the
// leaderboard and achievements screens are drawn in the game, with a close button.

#include "game/services/GameServicesClient.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class GameObject;
class UiElement;
class World;
} // namespace engine

namespace zelk::platform {

class ServiceTables;

class LocalGameServices : public GameServicesClient {
public:
    // `titles`: each achievement id with what the achievements screen calls it.
    LocalGameServices(engine::World& world, ServiceTables& tables, bool offline,
                      std::vector<std::pair<std::string, std::string>> titles);

    void initialize(const GameServicesConfiguration& configuration) override;
    void activate() override {}
    bool isAuthenticated() override { return signedIn_; }
    void authenticateSilently(Completion done) override;
    void authenticateLocalUser(Completion done) override;
    void setGravityForPopups(int) override {} // the local screens are drawn in the game
    void reportScore(std::int64_t score, std::string_view leaderboardId, Completion done) override;
    void reportProgress(std::string_view achievementId, double percent, Completion done) override;
    void showLeaderboardUi(std::string_view leaderboardId) override;
    void showAchievementsUi() override;

    // A line of the screen, with a button of its own when `button` names one: clicking it
    // closes the screen and runs `onClick`.
    struct ScreenRow {
        std::string text;
        std::string button;
        std::function<void()> onClick;
    };

    void closeScreen();
    bool screenShown() const;
    // Also the panel of the online client's boards; `share` set: a SHARE button beside CLOSE.
    // Only the first rows fit.
    void showScreen(std::string title, std::vector<std::string> lines,
                    std::function<void()> share = {});
    void showScreen(std::string title, std::vector<ScreenRow> rows,
                    std::function<void()> share = {});
    const std::vector<std::string>& screenLines() const { return lines_; }

private:
    static constexpr std::size_t rows = 8;
    void signIn(Completion done);
    void complete(Completion done, bool outcome);

    engine::World& world_;
    ServiceTables& tables_;
    bool offline_;
    bool signedIn_ = false;
    std::vector<std::pair<std::string, std::string>> titles_;
    engine::GameObject* screen_ = nullptr;
    engine::UiElement* heading_ = nullptr;
    std::array<engine::UiElement*, rows> rowLabels_{};
    std::array<engine::UiElement*, rows> rowButtons_{};
    std::array<std::function<void()>, rows> rowActions_{};
    engine::UiElement* close_ = nullptr;
    engine::UiElement* share_ = nullptr;
    std::function<void()> shareAction_;
    std::vector<std::string> lines_;
};

} // namespace zelk::platform
