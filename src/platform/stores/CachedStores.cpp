/*
 * Answers reads from a copy in memory and passes writes through to the inner store, then records
 * the outcome with kept or lost. Both of those start with dropIfFailed, so a rollback noticed late
 * still moves the transaction's values to held_ before a newer value is recorded. The encrypted
 * store goes around the copy until its inner store is initialised.
 */
#include "platform/stores/CachedStores.h"

#include "platform/stores/SodiumEncryptedStore.h"
#include "platform/stores/SqlitePlainStore.h"

namespace zelk::platform {

void StoredValueCopy::dropIfFailed() {
    if (db_.failures() != failuresSeen_) {
        values_.clear();
        failuresSeen_ = db_.failures();
        // A failure inside a transaction rolls all of it back.
        for (auto& [key, value] : tentative_) {
            held_.insert_or_assign(key, value);
        }
        tentative_.clear();
    } else if (!db_.inTransaction()) {
        tentative_.clear(); // committed
    }
}

void StoredValueCopy::kept(std::string_view key, std::int32_t value) {
    dropIfFailed();
    values_.insert_or_assign(std::string(key), value);
    if (db_.inTransaction()) {
        tentative_.insert_or_assign(std::string(key), value);
    }
    // get looks in held_ first, so an older value left there would hide this one.
    if (const auto it = held_.find(key); it != held_.end()) {
        held_.erase(it);
    }
}

void StoredValueCopy::lost(std::string_view key, std::int32_t value) {
    dropIfFailed();
    if (const auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
    }
    // Replaces what dropIfFailed may have just put here: 5 kept in a transaction, then 7 failing,
    // leaves 7 held.
    held_.insert_or_assign(std::string(key), value);
}

std::optional<std::int32_t> CachedPlainStore::read(std::string_view key) {
    return copy_.get(key, [&] { return inner_.read(key); });
}

void CachedPlainStore::SetInt(std::string_view key, std::int32_t value) {
    if (inner_.write(key, value)) {
        copy_.kept(key, value);
        // Comes after kept because this may call saveHeld on this same store, which would write an
        // older held value of the key over the new one.
        db_.saveHeldWrites();
    } else {
        copy_.lost(key, value);
    }
}

void CachedPlainStore::saveHeld() {
    copy_.saveHeld(
        [&](std::string_view key, std::int32_t value) { return inner_.write(key, value); });
}

void CachedEncryptedStore::Initialise(std::string_view password, std::string_view salt) {
    const int before = inner_.derivations();
    inner_.Initialise(password, salt);
    // With no new derivation the same records are read, so the copy and its held values stay.
    if (inner_.derivations() != before || !inner_.initialised()) {
        copy_.clear();
    }
}

std::optional<std::int32_t> CachedEncryptedStore::read(std::string_view key) {
    if (!inner_.initialised()) {
        return inner_.read(key); // finds nothing, and says so once
    }
    return copy_.get(key, [&] { return inner_.read(key); });
}

void CachedEncryptedStore::SetInt(std::string_view key, std::int32_t value) {
    if (!inner_.initialised()) {
        inner_.write(key, value); // dropped, and said so: there are no keys to seal it with
        return;
    }
    if (inner_.write(key, value)) {
        copy_.kept(key, value);
        db_.saveHeldWrites();
    } else {
        copy_.lost(key, value);
    }
}

void CachedEncryptedStore::saveHeld() {
    copy_.saveHeld(
        [&](std::string_view key, std::int32_t value) { return inner_.write(key, value); });
}

} // namespace zelk::platform
