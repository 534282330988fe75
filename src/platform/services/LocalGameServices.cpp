/*
 * Answers sign-in, score and achievement requests for a local profile and draws the leaderboard
 * and achievements as a modal screen. Each request settles its outcome at once, then hands it to
 * complete, which posts the callback to the main thread. Scores and unlocks are stored only after
 * a successful sign-in. Both screens gather lines and end in the ScreenRow form of showScreen,
 * which builds its elements on the first call and refills them on each one.
 */
#include "platform/services/LocalGameServices.h"

#include "engine/World.h"
#include "game/services/AchievementLine.h"
#include "platform/services/Overlay.h"
#include "platform/services/ServiceTables.h"

#include <array>
#include <string_view>

namespace zelk::platform {

namespace {
// The row buttons' operations by name (`click ScreenRow2`); an action names a string that
// lives as long as the program.
constexpr std::array<std::string_view, 8> rowButtonActions{"ScreenRow1", "ScreenRow2", "ScreenRow3",
                                                           "ScreenRow4", "ScreenRow5", "ScreenRow6",
                                                           "ScreenRow7", "ScreenRow8"};
} // namespace

LocalGameServices::LocalGameServices(engine::World& world, ServiceTables& tables, bool offline,
                                     std::vector<std::pair<std::string, std::string>> titles)
    : world_(world), tables_(tables), offline_(offline), titles_(std::move(titles)) {}

void LocalGameServices::initialize(const GameServicesConfiguration&) {}

void LocalGameServices::complete(Completion done, bool outcome) {
    world_.mainThread().post([done = std::move(done), outcome] { done(outcome); });
}

// Silent and user-started sign-in both end here, so they behave alike: offline they fail,
// otherwise they succeed without asking the player anything.
void LocalGameServices::signIn(Completion done) {
    signedIn_ = !offline_;
    complete(std::move(done), signedIn_);
}

void LocalGameServices::authenticateSilently(Completion done) {
    signIn(std::move(done));
}

void LocalGameServices::authenticateLocalUser(Completion done) {
    signIn(std::move(done));
}

void LocalGameServices::reportScore(std::int64_t score, std::string_view leaderboardId,
                                    Completion done) {
    // When signed out the table is not touched and the caller gets false; otherwise the outcome is
    // that of the write.
    const bool ok = signedIn_ && tables_.recordScore(std::string(leaderboardId), score);
    complete(std::move(done), ok);
}

void LocalGameServices::reportProgress(std::string_view achievementId, double percent,
                                       Completion done) {
    bool ok = signedIn_;
    // Partial progress is accepted but not stored: a signed-in report of 50 completes with true
    // and writes nothing, while 100 records the unlock and returns the result of that write.
    if (ok && percent >= 100.0) {
        ok = tables_.recordUnlocked(std::string(achievementId));
    }
    complete(std::move(done), ok);
}

void LocalGameServices::showLeaderboardUi(std::string_view leaderboardId) {
    std::vector<std::string> lines;
    // The table returns the scores of all leaderboards, so the requested one is picked out here.
    for (const auto& row : tables_.bestScores()) {
        if (row.leaderboardId == leaderboardId) {
            lines.push_back("You: " + std::to_string(row.score));
        }
    }
    if (lines.empty()) {
        lines.push_back("No score yet: play a run!");
    }
    showScreen("High score", std::move(lines));
}

void LocalGameServices::showAchievementsUi() {
    const std::vector<std::string> unlocked = tables_.unlockedAchievements();
    std::vector<std::string> lines;
    for (const auto& [id, title] : titles_) {
        // Without an id there is nothing to match against the stored unlocks, so the entry gets no
        // line.
        if (id.empty()) {
            continue;
        }
        bool done = false;
        for (const auto& u : unlocked) {
            done = done || u == id;
        }
        lines.push_back(zelk::achievementLine(done, title));
    }
    showScreen("Achievements", std::move(lines));
}

void LocalGameServices::showScreen(std::string title, std::vector<std::string> lines,
                                   std::function<void()> share) {
    std::vector<ScreenRow> plain;
    plain.reserve(lines.size());
    for (std::string& line : lines) {
        // An empty button name keeps the row's button hidden.
        plain.push_back({std::move(line), {}, {}});
    }
    showScreen(std::move(title), std::move(plain), std::move(share));
}

// Calling this while the screen is already up replaces its content in place. Rows past the eighth
// get no label or button, though screenLines still lists their text.
void LocalGameServices::showScreen(std::string title, std::vector<ScreenRow> screenRows,
                                   std::function<void()> share) {
    static_assert(rowButtonActions.size() == rows, "every row has a button's name");
    if (!screen_) {
        screen_ = &makeOverlayCanvas(world_, "GameServicesScreen", overlaySortOrder + 2);
        // A modal screen: the dim cover keeps the game beneath from being pressed.
        engine::GameObject& cover =
            addElement(world_, *screen_, "GameServicesCover", engine::UiKind::Panel,
                       {0, 0, engine::referenceWidth, engine::referenceHeight}, {0, 0, 0, 0.6f})
                .gameObject();
        engine::GameObject& panel =
            addElement(world_, cover, "GameServicesPanel", engine::UiKind::Panel,
                       {90, 300, 900, 1320}, {0.08f, 0.09f, 0.14f, 0.96f}, "services_panel")
                .gameObject();
        heading_ = &addLabel(world_, panel, "GameServicesTitle", {0, 40, 900, 100}, "", 64);
        for (std::size_t i = 0; i < rows; ++i) {
            // Rows are 120 apart: the first starts at 180 and the eighth at 180 + 840 = 1020,
            // ending at 1120, just above the buttons at 1160. More rows or a larger step would run
            // into them.
            rowLabels_[i] = &addLabel(world_, panel, "GameServicesRow",
                                      {60, 180 + 120 * static_cast<float>(i), 780, 100}, "", 44);
            rowLabels_[i]->align = engine::TextAlign::Left;
            engine::UiElement& button =
                addElement(world_, panel, "GameServicesRowButton", engine::UiKind::Button,
                           {690, 190 + 120 * static_cast<float>(i), 170, 80},
                           {0.22f, 0.45f, 0.85f, 1}, "button_small");
            button.action = rowButtonActions[i];
            button.fontSize = 36;
            button.onClick = [this, i] {
                const auto action = rowActions_[i]; // the screen's rows may change as it runs
                // Closing comes before the action, so an action that opens another screen does not
                // have it closed again.
                closeScreen();
                if (action) {
                    action();
                }
            };
            rowButtons_[i] = &button;
        }
        engine::UiElement& close =
            addElement(world_, panel, "GameServicesClose", engine::UiKind::Button,
                       {300, 1160, 300, 120}, {0.9f, 0.3f, 0.3f, 1}, "button_close");
        close.action = "CloseGameServicesScreen";
        close.text = "CLOSE";
        close.onClick = [this] { closeScreen(); };
        close_ = &close;
        share_ = &addElement(world_, panel, "GameServicesShare", engine::UiKind::Button,
                             {480, 1160, 300, 120}, {0.25f, 0.55f, 0.95f, 1}, "button_ok");
        share_->action = "ShareGameServicesRun";
        share_->text = "SHARE";
        share_->onClick = [this] {
            // Unlike a row's button, this leaves the screen open unless the action closes it.
            if (shareAction_) {
                shareAction_();
            }
        };
    }
    // One button in the middle, or the two side by side.
    shareAction_ = std::move(share);
    // In the panel of width 900, a lone close button at 300 has 300 free on each side. With
    // sharing it spans 120 to 420 and the share button 480 to 780, which leaves equal margins of
    // 120.
    close_->rect.x = shareAction_ ? 120 : 300;
    share_->gameObject().setActive(static_cast<bool>(shareAction_));
    heading_->text = std::move(title);
    lines_.clear();
    for (std::size_t i = 0; i < rows; ++i) {
        // Rows beyond the given ones are null and get blanked, so nothing remains of a longer
        // earlier screen. With three rows given, indexes 3 to 7 receive empty text, a hidden
        // button and an empty action.
        ScreenRow* row = i < screenRows.size() ? &screenRows[i] : nullptr;
        rowLabels_[i]->text = row ? row->text : "";
        const bool button = row && !row->button.empty();
        rowButtons_[i]->text = button ? row->button : "";
        rowButtons_[i]->gameObject().setActive(button);
        rowActions_[i] = button ? std::move(row->onClick) : std::function<void()>();
    }
    // The texts may be moved out only now, since the loop above still reads them for the labels.
    for (ScreenRow& row : screenRows) {
        lines_.push_back(std::move(row.text));
    }
    // Shown last, once the labels, buttons and actions all belong to the new content.
    screen_->setActive(true);
}

void LocalGameServices::closeScreen() {
    if (screen_) {
        screen_->setActive(false);
    }
}

bool LocalGameServices::screenShown() const {
    return screen_ && screen_->activeInHierarchy();
}

} // namespace zelk::platform
