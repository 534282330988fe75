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
//
// A value the game wrote that the file did not keep (a failed write, or one of a transaction
// that was rolled back) is held: reads return it, as the game goes on with it, and saveHeld
// writes it again once saving works: a write kept outside a transaction, or the end of a
// group (SaveStores), asks every copy of the database to (SaveDatabase::saveHeldWrites).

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
        if (const auto it = held_.find(key); it != held_.end()) {
            return it->second;
        }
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
    // After a write the store did not keep: the value is held.
    void lost(std::string_view key, std::int32_t value);
    // Everything, held values too: for other keys, which read other records.
    void clear() {
        values_.clear();
        held_.clear();
        tentative_.clear();
    }
    bool holdsUnsaved() {
        dropIfFailed();
        return !held_.empty();
    }
    // Writes every held value with `write(key, value)` (true when kept); those kept are no
    // longer held.
    template <class Write> void saveHeld(Write&& write) {
        dropIfFailed();
        for (auto it = held_.begin(); it != held_.end();) {
            const std::string key = it->first;
            const std::int32_t value = it->second;
            if (!write(key, value)) {
                return;
            }
            dropIfFailed();
            it = held_.erase(held_.find(key));
            kept(key, value);
        }
    }

private:
    void dropIfFailed();

    const SaveDatabase& db_;
    std::uint64_t failuresSeen_;
    std::map<std::string, std::optional<std::int32_t>, std::less<>> values_;
    std::map<std::string, std::int32_t, std::less<>> held_;
    // Kept by the store inside a transaction still open: held if it is rolled back.
    std::map<std::string, std::int32_t, std::less<>> tentative_;
};

class CachedPlainStore final : public PlainPreferenceStore, public HeldWrites {
public:
    // Both must outlive the store.
    CachedPlainStore(SqlitePlainStore& inner, SaveDatabase& db)
        : inner_(inner), db_(db), copy_(db) {
        db.addHolder(*this);
    }
    ~CachedPlainStore() override { db_.removeHolder(*this); }
    CachedPlainStore(const CachedPlainStore&) = delete;
    CachedPlainStore& operator=(const CachedPlainStore&) = delete;

    bool HasKey(std::string_view key) override { return read(key).has_value(); }
    std::int32_t GetInt(std::string_view key) override { return read(key).value_or(0); }
    void SetInt(std::string_view key, std::int32_t value) override;
    // Writes what the game holds that the file did not keep (see StoredValueCopy).
    void saveHeld() override;
    bool holdsUnsaved() override { return copy_.holdsUnsaved(); }

private:
    std::optional<std::int32_t> read(std::string_view key);

    SqlitePlainStore& inner_;
    SaveDatabase& db_;
    StoredValueCopy copy_;
};

class CachedEncryptedStore final : public EncryptedPreferenceStore, public HeldWrites {
public:
    // Both must outlive the store.
    CachedEncryptedStore(SodiumEncryptedStore& inner, SaveDatabase& db)
        : inner_(inner), db_(db), copy_(db) {
        db.addHolder(*this);
    }
    ~CachedEncryptedStore() override { db_.removeHolder(*this); }
    CachedEncryptedStore(const CachedEncryptedStore&) = delete;
    CachedEncryptedStore& operator=(const CachedEncryptedStore&) = delete;

    // Keys derived from other texts read other records: the copy starts again.
    void Initialise(std::string_view password, std::string_view salt) override;
    bool HasKey(std::string_view key) override { return read(key).has_value(); }
    std::int32_t GetInt(std::string_view key) override { return read(key).value_or(0); }
    void SetInt(std::string_view key, std::int32_t value) override;
    void saveHeld() override;
    bool holdsUnsaved() override { return copy_.holdsUnsaved(); }

private:
    std::optional<std::int32_t> read(std::string_view key);

    SodiumEncryptedStore& inner_;
    SaveDatabase& db_;
    StoredValueCopy copy_;
};

} // namespace zelk::platform
