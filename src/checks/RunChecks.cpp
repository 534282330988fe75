/*
 * Puts the checked store between the game and its real encrypted store when checks are enabled,
 * and turns a recorded violation into the launch's exit code.
 */
#include "checks/RunChecks.h"

#include "config/ExitCodes.h"
#include "game/scene/GameContext.h"

#include <ostream>

namespace zelk {

RunChecks::RunChecks(engine::World& world, bool enabled)
    : checker(world), checkedStore(checker), enabled_(enabled) {}

void RunChecks::attach(GameContext& context) {
    // Wrapped before the context's pointer is replaced, so the checked store forwards to the real
    // one; a second enabled attach would make it wrap itself.
    checkedStore.wrap(*context.encryptedStore);
    if (enabled_) {
        checker.compareBalanceWith(context.encryptedStore);
        context.encryptedStore = &checkedStore;
        checker.attach();
    }
}

int RunChecks::finish(int code, std::ostream& err) const {
    if (const auto& violation = checker.violation()) {
        err << "zelk-drift: invariant violated at frame " << violation->frame << " (fixed step "
            << violation->fixedStep << "): " << violation->what << '\n';
        return exit_code::failure;
    }
    return code;
}

} // namespace zelk
