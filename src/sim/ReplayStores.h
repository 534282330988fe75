#pragma once
// The stores a replayed run reads: in memory, holding the values the recorded scene found in
// its saves. Nothing of the player's saves is opened or changed by a replay.

#include "platform/stores/MemoryPreferenceStores.h"
#include "replay/Replay.h"

namespace zelk {

struct GameContext;

class ReplayStores {
public:
    explicit ReplayStores(const replay::Replay& replay);
    void attach(GameContext& context);

private:
    platform::MemoryPlainStore plain_;
    platform::MemoryEncryptedStore secure_;
};

} // namespace zelk
