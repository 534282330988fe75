#pragma once
// The encrypted preference store: key names kept as keyed BLAKE2b hashes and values sealed with
// XChaCha20-Poly1305 (see SealedRecord.h), in their own table of the save database.
//
// Initialise derives a master key from the password and salt with Argon2id, then one subkey for
// hashing names and one for sealing values. It derives once: initialising again with the same
// texts does nothing; other texts derive new keys. Before a successful Initialise every read
// finds nothing and every write is dropped with a log line.
//
// A record that does not open reads as absent: its bytes are copied as found into the save
// database's set-aside table (so a later write of the key replaces nothing for good), and the
// problem, naming the store and the key, never a value, is reported once per key per store
// object. Like the plain store it has no cache
// (CachedStores.h keeps a copy for the game).

#include "game/run/PreferenceStores.h"
#include "platform/stores/SaveDatabase.h"
#include "platform/stores/SealedRecord.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>

namespace zelk::platform {

// Argon2id work per launch. The defaults are the game's and must not change: saves are read
// back only with the same ones. Tests and fuzzers may pass cheaper ones.
struct KeyDerivationCost {
    unsigned long long operations = 2;
    std::size_t memoryBytes = std::size_t{8} << 20;
};

class SodiumEncryptedStore final : public zelk::EncryptedPreferenceStore {
public:
    // The database must outlive the store.
    explicit SodiumEncryptedStore(SaveDatabase& db, KeyDerivationCost cost = {});
    ~SodiumEncryptedStore() override;
    SodiumEncryptedStore(const SodiumEncryptedStore&) = delete;
    SodiumEncryptedStore& operator=(const SodiumEncryptedStore&) = delete;

    void Initialise(std::string_view password, std::string_view salt) override;
    bool HasKey(std::string_view key) override;
    std::int32_t GetInt(std::string_view key) override;
    void SetInt(std::string_view key, std::int32_t value) override;

    // How many times keys were derived (Initialise with the same texts does not count).
    int derivations() const { return derivations_; }
    bool initialised() const { return initialised_; }

    // The stored value, or nothing when absent, unopenable or before Initialise.
    std::optional<std::int32_t> read(std::string_view key);
    // SetInt, true when the value was kept.
    bool write(std::string_view key, std::int32_t value);

private:
    void forgetKeys();

    SaveDatabase& db_;
    KeyDerivationCost cost_;
    Statement select_;
    Statement upsert_;
    Statement setAside_;
    bool sodiumReady_ = false;
    bool initialised_ = false;
    int derivations_ = 0;
    // Digest of the texts the keys were derived from, to recognise a repeated Initialise.
    std::array<unsigned char, 32> sourceDigest_{};
    SecretKey nameKey_{};
    SecretKey valueKey_{};
    std::set<std::string, std::less<>> warned_;
    bool warnedUninitialised_ = false;
};

} // namespace zelk::platform
