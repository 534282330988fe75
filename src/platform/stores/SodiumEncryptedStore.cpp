/*
 * Keeps 32-bit values sealed under hashed names, with both keys derived from a password and salt.
 * Initialise has to succeed first: it fills the name key and the value key, and until then read
 * and write give up early. After that each access hashes the key name, uses the hash to find the
 * row, and passes the same hash to sealRecord or openRecord. HasKey, GetInt and SetInt are thin
 * wrappers over read and write. The three prepared statements are shared by all calls, so each use
 * ends with a reset.
 */
#include "platform/stores/SodiumEncryptedStore.h"

#include "engine/Log.h"
#include "platform/stores/PreferenceSchema.h"

#include <sodium.h>
#include <vector>

namespace zelk::platform {

namespace {

// Context of the two subkeys (crypto_kdf contexts are exactly 8 bytes).
constexpr char SubkeyContext[crypto_kdf_CONTEXTBYTES + 1] = "ZelkPref";
// These ids feed the derivation: changing or swapping them gives other subkeys, and records
// already saved would no longer be found or opened.
constexpr std::uint64_t NameSubkeyId = 1;
constexpr std::uint64_t ValueSubkeyId = 2;

std::array<unsigned char, 32> digestOf(std::string_view password, std::string_view salt) {
    // Length-prefixed so ("ab", "c") and ("a", "bc") differ.
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, 32);
    for (std::string_view part : {password, salt}) {
        const auto size = static_cast<std::uint64_t>(part.size());
        unsigned char length[8];
        for (int i = 0; i < 8; ++i) {
            // Shifting writes the length lowest byte first whatever the machine's byte order: a
            // size of 258 gives 2, 1 and then six zeros.
            length[i] = static_cast<unsigned char>(size >> (8 * i));
        }
        crypto_generichash_update(&state, length, sizeof length);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part.data()),
                                  part.size());
    }
    std::array<unsigned char, 32> digest{};
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

} // namespace

SodiumEncryptedStore::SodiumEncryptedStore(SaveDatabase& db, KeyDerivationCost cost)
    : db_(db), cost_(cost), select_(db.prepare(schema::SelectEncrypted)),
      upsert_(db.prepare(schema::UpsertEncrypted)), setAside_(db.prepare(schema::SetAsideRecord)) {
    // sodium_init returns 0 the first time, 1 when the library is already running and -1 on
    // failure, so only a negative result counts.
    sodiumReady_ = sodium_init() >= 0;
    if (!sodiumReady_) {
        db_.log().write("encrypted store: libsodium could not start; nothing will be read or kept");
    }
}

SodiumEncryptedStore::~SodiumEncryptedStore() {
    forgetKeys();
}

void SodiumEncryptedStore::forgetKeys() {
    // sodium_memzero is used because a compiler may drop an ordinary clear of memory that is not
    // read again.
    sodium_memzero(nameKey_.data(), nameKey_.size());
    sodium_memzero(valueKey_.data(), valueKey_.size());
    sodium_memzero(sourceDigest_.data(), sourceDigest_.size());
    initialised_ = false;
}

void SodiumEncryptedStore::Initialise(std::string_view password, std::string_view salt) {
    if (!sodiumReady_) {
        return;
    }
    const auto digest = digestOf(password, salt);
    // The flag is tested first because the digest means nothing until a derivation has succeeded.
    if (initialised_ && sodium_memcmp(digest.data(), sourceDigest_.data(), digest.size()) == 0) {
        return;
    }
    forgetKeys();
    // Under new keys the same key name leads to another row, so its problems may be reported
    // again.
    warned_.clear();

    unsigned char stretchedSalt[crypto_pwhash_SALTBYTES];
    // Argon2id takes a salt of one fixed size, so a salt of any length is hashed down to it.
    crypto_generichash(stretchedSalt, sizeof stretchedSalt,
                       reinterpret_cast<const unsigned char*>(salt.data()), salt.size(), nullptr,
                       0);
    SecretKey master{};
    const bool derived =
        crypto_pwhash(master.data(), master.size(), password.data(), password.size(), stretchedSalt,
                      cost_.operations, cost_.memoryBytes, crypto_pwhash_ALG_ARGON2ID13) == 0 &&
        crypto_kdf_derive_from_key(nameKey_.data(), nameKey_.size(), NameSubkeyId, SubkeyContext,
                                   master.data()) == 0 &&
        crypto_kdf_derive_from_key(valueKey_.data(), valueKey_.size(), ValueSubkeyId, SubkeyContext,
                                   master.data()) == 0;
    // The master key is needed only to derive the subkeys, so it is wiped whether or not that
    // worked.
    sodium_memzero(master.data(), master.size());
    if (!derived) {
        // A failure part way may leave one subkey filled. Clearing everything keeps the store
        // uninitialised, so a later Initialise tries again.
        forgetKeys();
        db_.log().write("encrypted store: key derivation failed (out of memory?); nothing will be "
                        "read or kept");
        return;
    }
    sourceDigest_ = digest;
    initialised_ = true;
    ++derivations_;
}

std::optional<std::int32_t> SodiumEncryptedStore::read(std::string_view key) {
    if (!initialised_) {
        if (!warnedUninitialised_) {
            warnedUninitialised_ = true;
            db_.log().write("encrypted store: read before Initialise; it reads as absent");
        }
        return std::nullopt;
    }
    const NameHash name = hashKeyName(nameKey_, key);
    if (!select_.valid() || !select_.bindBlob(1, name)) {
        select_.reset();
        return std::nullopt;
    }
    std::optional<std::int32_t> value;
    if (select_.step() == Statement::Step::Row) {
        value = openRecord(valueKey_, name, select_.columnBlob(0));
        // The insertion succeeds only the first time a key is seen, so repeated reads of a bad
        // record neither copy it nor report it again.
        if (!value && warned_.emplace(key).second) {
            const auto bytes = select_.columnBlob(0);
            // The bytes are copied before the reset, as SQLite does not keep a row's column memory
            // beyond it.
            const std::vector<unsigned char> record(bytes.begin(), bytes.end());
            select_.reset();
            const bool kept = setAside_.valid() && setAside_.bindBlob(1, name) &&
                              setAside_.bindBlob(2, record) && setAside_.run();
            setAside_.reset();
            db_.reportProblem("encrypted store: the record of '" + std::string(key) +
                              "' does not open (damaged or tampered with); it reads as absent" +
                              (kept ? " and its bytes are kept in the save database's "
                                      "set_aside_records"
                                    : " and its bytes could not be kept aside"));
        }
    }
    select_.reset();
    return value;
}

bool SodiumEncryptedStore::HasKey(std::string_view key) {
    return read(key).has_value();
}

std::int32_t SodiumEncryptedStore::GetInt(std::string_view key) {
    // An absent key, a record that does not open and a stored 0 all give 0; HasKey tells the last
    // from the others.
    return read(key).value_or(0);
}

void SodiumEncryptedStore::SetInt(std::string_view key, std::int32_t value) {
    write(key, value);
}

bool SodiumEncryptedStore::write(std::string_view key, std::int32_t value) {
    if (!initialised_) {
        db_.log().write("encrypted store: write of '" + std::string(key) +
                        "' before Initialise; dropped");
        return false;
    }
    const NameHash name = hashKeyName(nameKey_, key);
    const SealedRecord record = sealRecord(valueKey_, name, value);
    // The chain stops at the first failure, so the statement never runs with a parameter left
    // unbound.
    const bool saved = upsert_.valid() && upsert_.bindBlob(1, name) &&
                       upsert_.bindBlob(2, record) && upsert_.run();
    upsert_.reset();
    if (!saved) {
        db_.log().write("encrypted store: could not save '" + std::string(key) +
                        "'; the value kept is the one saved before");
    }
    return saved;
}

} // namespace zelk::platform
