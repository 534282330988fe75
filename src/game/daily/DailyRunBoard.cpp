/*
 * Switches daily runs on and off, shows their state in the captions and stores the day's best
 * score. The DailyRunState it points to outlives the scene, so a toggle changes that, sets the
 * scene seed to match and reloads. In the daily run that follows, update waits until the player is
 * no longer alive and then compares the score with the stored best.
 */
#include "game/daily/DailyRunBoard.h"

#include "engine/World.h"
#include "game/daily/DailyRun.h"
#include "game/run/PlayerController.h"
#include "game/run/PreferenceStores.h"
#include "game/scene/GameScene.h"

#include <string>

namespace zelk {

void DailyRunBoard::start() {
    showTexts();
}

void DailyRunBoard::showTexts() {
    if (!daily) {
        return;
    }
    if (dailyCaption) {
        dailyCaption->text = daily->active ? "LEAVE DAILY" : "DAILY RUN";
    }
    if (ghostCaption) {
        ghostCaption->text = daily->ghostShown ? "GHOST ON" : "GHOST OFF";
    }
    if (dailyLine) {
        dailyLine->text.clear();
        if (daily->active) {
            dailyLine->text = "DAILY RUN " + dayText(daily->day);
            // The stored best may belong to another day, so it is shown only when its day matches.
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
    daily->active = !daily->active;
    if (daily->active) {
        daily->day = clock ? dayNumber(clock->now()) : 0;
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

void DailyRunBoard::update() {
    if (kept_ || !daily || !daily->active || !player || player->alive || !plainStore) {
        return;
    }
    // Set even when the score turns out to be no best, so a finished run is handled once per
    // board.
    kept_ = true;
    const std::int32_t score = engine::roundToInt(player->scoreVal);
    const bool sameDay = plainStore->HasKey(keys::DailyRunDay) &&
                         plainStore->GetInt(keys::DailyRunDay) == daily->day;
    // The first result of a day replaces the stored one even when lower: 12 today overwrites
    // yesterday's 50. Later that day an equal score writes nothing.
    if (!sameDay || score > plainStore->GetInt(keys::DailyRunBest)) {
        plainStore->SetInt(keys::DailyRunDay, daily->day);
        plainStore->SetInt(keys::DailyRunBest, score);
    }
}

} // namespace zelk
