#pragma once
// This install's identity on the leaderboard server: an Ed25519 key pair made once and kept
// in the encrypted preference store, and the player id the server gave it. The 32-byte key
// seed is kept as eight 32-bit values under keys of our own (no other part reads them).

#include "game/run/PreferenceStores.h"
#include "protocol/SignedRequest.h"

#include <cstdint>
#include <vector>

namespace zelk::online {

class OnlineIdentity {
public:
    // Loads the key pair from `store`, or makes one and saves it. `store` must be initialised.
    explicit OnlineIdentity(EncryptedPreferenceStore& store);

    const protocol::KeyPair& keys() const { return keys_; }
    // 0 until the server has registered the key.
    std::int64_t playerId() const { return playerId_; }
    void setPlayerId(std::int64_t id);

    // The best run's replay the server last acknowledged for this player id (its size and
    // checksum), so that a launch does not send it again; a new id (another or a restored
    // server) has acknowledged nothing.
    struct Acknowledgement {
        std::int32_t size = -1;
        std::int32_t checksum = 0;
        std::int32_t forPlayer = 0; // the id's low half
        bool of(const std::vector<std::uint8_t>& replay, std::int64_t playerId) const;
    };
    Acknowledgement acknowledgement() const;
    void setAcknowledged(const std::vector<std::uint8_t>& replay, std::int64_t playerId);

private:
    EncryptedPreferenceStore& store_;
    protocol::KeyPair keys_;
    std::int64_t playerId_ = 0;
};

} // namespace zelk::online
