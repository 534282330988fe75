/*
 * Runs the daily-run controls on top of a DailyRunState that outlives the scene. Buttons change
 * that state, then either rewrite the captions or set the seed and reload the scene, after which
 * start() asks for the ghost again and redraws. Each frame, update() picks up notes that arrived
 * from elsewhere and stores the day's best once the player is dead.
 */
#include "game/daily/DailyRunBoard.h"

#include "engine/World.h"
#include "game/daily/BoardGhosts.h"
#include "game/daily/DailyRun.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceStores.h"
#include "game/scene/GameScene.h"

#include <string>

namespace zelk {

namespace {

const char* choiceText(GhostChoice choice) {
    switch (choice) {
    case GhostChoice::DayFirst:
        return "#1";
    case GhostChoice::NextAbove:
        return "NEXT";
    case GhostChoice::Mine:
        break;
    }
    return "MINE";
}

} // namespace

void DailyRunBoard::start() {
    askForGhost(); // a daily run chosen before this load races its board ghost again
    showTexts();
}

// Does nothing outside a daily run, so a choice made earlier waits in the state until one starts.
// Without a board, any choice but Mine falls back to Mine and leaves a note saying so.
void DailyRunBoard::askForGhost() {
    if (!daily || !daily->active) {
        return;
    }
    if (boardGhosts) {
        boardGhosts->chooseDaily(daily->ghostChoice, world().sceneSeed());
    } else if (daily->ghostChoice != GhostChoice::Mine) {
        daily->ghostChoice = GhostChoice::Mine;
        daily->tell("NO LEADERBOARD: MINE");
    }
}

void DailyRunBoard::showTexts() {
    if (!daily) {
        return;
    }
    // Remembers which note count is on screen, so update() redraws only after a later tell().
    newsShown_ = daily->ghostNews;
    if (dailyCaption) {
        dailyCaption->text = daily->active   ? "LEAVE DAILY"
                             : daily->racing ? "LEAVE RACE"
                                             : "DAILY RUN";
    }
    if (ghostCaption) {
        ghostCaption->text = daily->ghostShown ? "GHOST ON" : "GHOST OFF";
    }
    if (choiceCaption) {
        choiceCaption->text = choiceText(daily->ghostChoice);
    }
    if (ghostNote) {
        ghostNote->text = daily->ghostNote;
    }
    if (dailyLine) {
        dailyLine->text.clear();
        if (daily->racing && !daily->active) {
            dailyLine->text = daily->raceLine;
        } else if (daily->active) {
            dailyLine->text = "DAILY RUN " + dayText(daily->day);
            // The best is shown only if it was stored for this very day; one left from another day
            // is ignored.
            if (plainStore && plainStore->HasKey(keys::DailyRunDay) &&
                plainStore->GetInt(keys::DailyRunDay) == daily->day) {
                dailyLine->text +=
                    "  BEST " + std::to_string(plainStore->GetInt(keys::DailyRunBest));
            }
        }
    }
}

void DailyRunBoard::ToggleDailyRun() {
    if (!daily) {
        return;
    }
    // Leaving a race takes a press of its own: the daily run starts only on the next one.
    if (daily->racing && !daily->active) {
        // Leaves the all-time run's track for the launch's own.
        daily->racing = false;
        daily->tell("");
        world().setSceneSeed(std::nullopt);
        world().loadScene(gameSceneName);
        return;
    }
    daily->active = !daily->active;
    if (daily->active) {
        daily->day = clock ? dayNumber(clock->now()) : 0;
        // The seed is set before the reload because the track and the ghost request both depend on
        // it.
        world().setSceneSeed(dailySeed(daily->day));
    } else {
        world().setSceneSeed(std::nullopt);
    }
    world().loadScene(gameSceneName);
}

void DailyRunBoard::GhostToggle() {
    if (daily) {
        daily->ghostShown = !daily->ghostShown;
        showTexts();
    }
}

void DailyRunBoard::GhostChoose() {
    if (!daily) {
        return;
    }
    switch (daily->ghostChoice) {
    case GhostChoice::Mine:
        daily->ghostChoice = GhostChoice::DayFirst;
        break;
    case GhostChoice::DayFirst:
        daily->ghostChoice = GhostChoice::NextAbove;
        break;
    case GhostChoice::NextAbove:
        daily->ghostChoice = GhostChoice::Mine;
        break;
    }
    // Must come before askForGhost(), whose own note would otherwise be wiped. With no board,
    // choosing #1 in a daily run first clears the note, then ends as MINE with "NO LEADERBOARD:
    // MINE".
    daily->tell(daily->active || daily->ghostChoice == GhostChoice::Mine ? ""
                                                                         : "FOR THE DAILY RUN");
    askForGhost();
    showTexts();
}

void DailyRunBoard::update() {
    if (daily && daily->ghostNews != newsShown_) {
        showTexts();
    }
    if (kept_ || !daily || !daily->active || !player || player->alive || !plainStore) {
        return;
    }
    // Latches on the first frame the player is seen dead, so the score is handled once and not on
    // every later frame.
    kept_ = true;
    const std::int32_t score = engine::roundToInt(player->scoreVal);
    const bool sameDay = plainStore->HasKey(keys::DailyRunDay) &&
                         plainStore->GetInt(keys::DailyRunDay) == daily->day;
    // A new day replaces the stored best whatever its size: 40 today overwrites 300 from
    // yesterday, while on the same day 300 stays unless beaten, and a tie writes nothing.
    if (!sameDay || score > plainStore->GetInt(keys::DailyRunBest)) {
        plainStore->SetInt(keys::DailyRunDay, daily->day);
        plainStore->SetInt(keys::DailyRunBest, score);
    }
}

} // namespace zelk
