/*
 * Keeps the signing key, the player id and a fingerprint of the last acknowledged replay in a
 * store that is used here through 32-bit integers, so wider values are split. The constructor
 * either rebuilds the key pair from the stored seed or makes and saves a new seed; after that,
 * each setter writes straight through to the store.
 */
#include "online/OnlineIdentity.h"

#include "replay/ReplayFormat.h"

#include <array>
#include <cstring>
#include <sodium.h>
#include <string>

namespace zelk::online {

namespace {

constexpr std::size_t seedWords = crypto_sign_SEEDBYTES / 4;

std::string seedKey(std::size_t word) {
    return "OnlineKeySeed" + std::to_string(word);
}
// The id in two 32-bit halves.
constexpr std::string_view playerIdLowKey = "OnlinePlayerIdLow";
constexpr std::string_view playerIdHighKey = "OnlinePlayerIdHigh";
constexpr std::string_view acknowledgedSizeKey = "OnlineAcknowledgedSize";
constexpr std::string_view acknowledgedCrcKey = "OnlineAcknowledgedCrc";
constexpr std::string_view acknowledgedForKey = "OnlineAcknowledgedFor"; // the id's low half

std::int32_t checksumOf(const std::vector<std::uint8_t>& bytes) {
    return static_cast<std::int32_t>(replay::crc32(bytes));
}

} // namespace

OnlineIdentity::OnlineIdentity(EncryptedPreferenceStore& store) : store_(store) {
    protocol::cryptoReady();
    std::array<std::uint8_t, crypto_sign_SEEDBYTES> seed{};
    bool complete = true;
    for (std::size_t i = 0; i < seedWords; ++i) {
        complete = complete && store_.HasKey(seedKey(i));
    }
    if (complete) {
        for (std::size_t i = 0; i < seedWords; ++i) {
            const std::int32_t word = store_.GetInt(seedKey(i));
            // Word i fills bytes 4*i to 4*i+3. Saving copies the bytes in the same way, so they
            // come back as they were, whatever the machine's byte order.
            std::memcpy(seed.data() + 4 * i, &word, 4);
        }
        if (store_.HasKey(playerIdLowKey) && store_.HasKey(playerIdHighKey)) {
            // Each half passes through uint32_t before it is widened: a low half stored as a
            // negative number would otherwise spread its sign over the high half. The id
            // 4294967298 is kept as high 1 and low 2, and comes back as (1 << 32) | 2.
            playerId_ = static_cast<std::int64_t>(
                (static_cast<std::uint64_t>(
                     static_cast<std::uint32_t>(store_.GetInt(playerIdHighKey)))
                 << 32) |
                static_cast<std::uint32_t>(store_.GetInt(playerIdLowKey)));
        }
    } else {
        // A new install, or a seed partly lost: a new identity, registered afresh.
        randombytes_buf(seed.data(), seed.size());
        for (std::size_t i = 0; i < seedWords; ++i) {
            std::int32_t word = 0;
            std::memcpy(&word, seed.data() + 4 * i, 4);
            store_.SetInt(seedKey(i), word);
        }
        // Any stored id belonged to the lost key; 0 means signed out until the new key is
        // registered.
        setPlayerId(0);
    }
    // The same seed gives the same pair each time, which is why storing the seed is enough.
    crypto_sign_seed_keypair(keys_.publicKey.data(), keys_.secretKey.data(), seed.data());
    // A plain memset of an array that is not read again could be optimised away; sodium_memzero is
    // not.
    sodium_memzero(seed.data(), seed.size());
}

void OnlineIdentity::setPlayerId(std::int64_t id) {
    playerId_ = id;
    const auto bits = static_cast<std::uint64_t>(id);
    store_.SetInt(playerIdLowKey, static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)));
    store_.SetInt(playerIdHighKey,
                  static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32)));
}

OnlineIdentity::Acknowledgement OnlineIdentity::acknowledgement() const {
    // The default result has size -1, which matches no replay, so of() then says false and the
    // replay is sent.
    if (!store_.HasKey(acknowledgedSizeKey) || !store_.HasKey(acknowledgedForKey)) {
        return {};
    }
    return {store_.GetInt(acknowledgedSizeKey), store_.GetInt(acknowledgedCrcKey),
            store_.GetInt(acknowledgedForKey)};
}

bool OnlineIdentity::Acknowledgement::of(const std::vector<std::uint8_t>& replay,
                                         std::int64_t playerId) const {
    // The size goes first, so a replay of another length is told apart without computing its
    // checksum. The id is cut just as setAcknowledged cuts it.
    return size == static_cast<std::int32_t>(replay.size()) && checksum == checksumOf(replay) &&
           forPlayer == static_cast<std::int32_t>(playerId);
}

void OnlineIdentity::setAcknowledged(const std::vector<std::uint8_t>& replay,
                                     std::int64_t playerId) {
    store_.SetInt(acknowledgedSizeKey, static_cast<std::int32_t>(replay.size()));
    store_.SetInt(acknowledgedCrcKey, checksumOf(replay));
    store_.SetInt(acknowledgedForKey, static_cast<std::int32_t>(playerId));
}

} // namespace zelk::online
