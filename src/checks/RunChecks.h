#pragma once
// The invariant checks of a launch: the checker that looks at the world after every fixed
// step, and the encrypted store that checks every save. Attached for --check-invariants and
// for the built-in autoplay run; otherwise present but idle, so the code that runs is the same.

#include "checks/InvariantChecker.h"
#include "checks/InvariantStores.h"

#include <iosfwd>

namespace engine {
class World;
}

namespace zelk {

struct GameContext;

class RunChecks {
public:
    RunChecks(engine::World& world, bool enabled);
    // A launch part, attached after the stores and before the scene is built: with `enabled`,
    // the context's encrypted store becomes the checked one and the checker watches the world.
    void attach(GameContext& context);

    checks::InvariantChecker checker;
    checks::CheckedEncryptedStore checkedStore;

    // The exit code once the launch is over: `code`, or 1 after printing the first violation.
    int finish(int code, std::ostream& err) const;

private:
    bool enabled_;
};

} // namespace zelk
