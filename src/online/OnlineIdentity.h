#pragma once
// This install's identity on the leaderboard server: an Ed25519 key pair made once and kept
// in the encrypted preference store, and the player id the server gave it. The 32-byte key
// seed is kept as eight 32-bit values under keys of our own (no other part reads them).

#include "game/run/PreferenceStores.h"
#include "protocol/SignedRequest.h"

#include <cstdint>

namespace zelk::online {

class OnlineIdentity {
public:
    // Loads the key pair from `store`, or makes one and saves it. `store` must be initialised.
    explicit OnlineIdentity(EncryptedPreferenceStore& store);

    const protocol::KeyPair& keys() const { return keys_; }
    // 0 until the server has registered the key.
    std::int64_t playerId() const { return playerId_; }
    void setPlayerId(std::int64_t id);

private:
    EncryptedPreferenceStore& store_;
    protocol::KeyPair keys_;
    std::int64_t playerId_ = 0;
};

} // namespace zelk::online
