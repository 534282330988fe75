#pragma once
// The invariant checks of a launch: the checker that looks at the world after every fixed
// step, and the encrypted store that checks every save. Attached for --check-invariants and
// for the built-in autoplay run; otherwise present but idle, so the code that runs is the same.

#include "frontend/headless/checks/InvariantChecker.h"
#include "frontend/headless/checks/InvariantStores.h"

#include <iosfwd>

namespace engine {
class World;
}

namespace zelk {

struct GameContext;

class RunChecks {
public:
    // Call before the scene is built: with `enabled`, the context's encrypted store becomes the
    // checked one.
    RunChecks(engine::World& world, GameContext& context, bool enabled);

    checks::InvariantChecker checker;
    checks::CheckedEncryptedStore checkedStore;

    // The exit code once the launch is over: `code`, or 1 after printing the first violation.
    int finish(int code, std::ostream& err) const;
};

} // namespace zelk
