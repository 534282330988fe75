#pragma once
// The two stores of the save database with an in-memory copy of what they hold, so that a
// key is read from the file once per launch and every read after is a lookup (a restart reads
// some twenty keys). Writes still go through to the store, and so to the file, before they
// return; the copy takes a written value only once the store has kept it.
//
// The copy is what the file holds as long as nothing else writes the file's tables, which
// nothing in a launch does: the database is held by one process and the stores are its only
// writers. Whenever the database reports a failure (a failed write, a transaction rolled back
// or a commit that did not keep its writes), the copy is dropped and rebuilt from the file.

#include "game/run/PreferenceStores.h"
#include "platform/stores/SaveDatabase.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zelk::platform {

class SodiumEncryptedStore;
class SqlitePlainStore;

// Values by key (absent ones too), valid while the database reports no new failure.
class StoredValueCopy {
public:
    explicit StoredValueCopy(const SaveDatabase& db) : db_(db), failuresSeen_(db.failures()) {}

    // The value of `key`, from the copy or else from `read` (then copied, unless reading
    // failed). `read` must not throw.
    template <class Read> std::optional<std::int32_t> get(std::string_view key, Read&& read) {
        dropIfFailed();
        if (const auto it = values_.find(key); it != values_.end()) {
            return it->second;
        }
        const std::optional<std::int32_t> value = read();
        if (db_.isOpen() && db_.failures() == failuresSeen_) {
            values_.emplace(std::string(key), value);
        }
        return value;
    }
    // After a write the store says it kept: the copy takes it unless the database failed since.
    void kept(std::string_view key, std::int32_t value);
    // After a write the store did not keep.
    void lost(std::string_view key);
    void clear() { values_.clear(); }

private:
    void dropIfFailed();

    const SaveDatabase& db_;
    std::uint64_t failuresSeen_;
    std::map<std::string, std::optional<std::int32_t>, std::less<>> values_;
};

class CachedPlainStore final : public PlainPreferenceStore {
public:
    // Both must outlive the store.
    CachedPlainStore(SqlitePlainStore& inner, const SaveDatabase& db) : inner_(inner), copy_(db) {}

    bool HasKey(std::string_view key) override { return read(key).has_value(); }
    std::int32_t GetInt(std::string_view key) override { return read(key).value_or(0); }
    void SetInt(std::string_view key, std::int32_t value) override;

private:
    std::optional<std::int32_t> read(std::string_view key);

    SqlitePlainStore& inner_;
    StoredValueCopy copy_;
};

class CachedEncryptedStore final : public EncryptedPreferenceStore {
public:
    // Both must outlive the store.
    CachedEncryptedStore(SodiumEncryptedStore& inner, const SaveDatabase& db)
        : inner_(inner), copy_(db) {}

    // Keys derived from other texts read other records: the copy starts again.
    void Initialise(std::string_view password, std::string_view salt) override;
    bool HasKey(std::string_view key) override { return read(key).has_value(); }
    std::int32_t GetInt(std::string_view key) override { return read(key).value_or(0); }
    void SetInt(std::string_view key, std::int32_t value) override;

private:
    std::optional<std::int32_t> read(std::string_view key);

    SodiumEncryptedStore& inner_;
    StoredValueCopy copy_;
};

} // namespace zelk::platform
