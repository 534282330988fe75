/*
 * Shows a strip of text when the save status changes and hides it after a few seconds. The first
 * copy created registers itself and survives scene loads; later copies find it and are removed.
 */
#include "game/menus/SaveNotice.h"

#include "engine/Contract.h"
#include "engine/World.h"
#include "game/run/SaveStatus.h"
#include "game/services/LaunchSingleton.h"

#include <string>

namespace zelk {

void SaveNotice::created() {
    ZELK_EXPECT(strip && text, "the scene gives the save notice its strip and text");
    if (!world().statics().get<SaveNotice>()) {
        gameObject().keepAcrossLoads();
        world().statics().set<SaveNotice>(this);
        strip->setActive(false);
    } else {
        removeDuplicateManager(gameObject());
    }
}

void SaveNotice::update() {
    if (!status) {
        return;
    }
    // Compares change counts, not messages, so several changes between two updates give one notice
    // with the latest state.
    if (status->savingChanges() != told_) {
        told_ = status->savingChanges();
        const std::string_view problem = status->savingProblem();
        text->text = problem.empty() ? std::string("Progress is being saved again")
                                     : "Progress is not being saved: " + std::string(problem);
        left_ = problem.empty() ? recoverySeconds : problemSeconds;
        strip->setActive(true);
        // The countdown starts on the next update, so the long frame that brought the news takes
        // nothing off its time.
        return;
    }
    if (left_ > 0) {
        left_ -= world().time().unscaledDeltaTime;
        if (left_ <= 0) {
            strip->setActive(false);
        }
    }
}

} // namespace zelk
