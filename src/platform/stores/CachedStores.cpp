#include "platform/stores/CachedStores.h"

#include "platform/stores/SodiumEncryptedStore.h"
#include "platform/stores/SqlitePlainStore.h"

namespace zelk::platform {

void StoredValueCopy::dropIfFailed() {
    if (db_.failures() != failuresSeen_) {
        values_.clear();
        failuresSeen_ = db_.failures();
    }
}

void StoredValueCopy::kept(std::string_view key, std::int32_t value) {
    dropIfFailed();
    values_.insert_or_assign(std::string(key), value);
}

void StoredValueCopy::lost(std::string_view key) {
    dropIfFailed();
    if (const auto it = values_.find(key); it != values_.end()) {
        values_.erase(it); // read again from the file, which holds what was kept before
    }
}

std::optional<std::int32_t> CachedPlainStore::read(std::string_view key) {
    return copy_.get(key, [&] { return inner_.read(key); });
}

void CachedPlainStore::SetInt(std::string_view key, std::int32_t value) {
    if (inner_.write(key, value)) {
        copy_.kept(key, value);
    } else {
        copy_.lost(key);
    }
}

void CachedEncryptedStore::Initialise(std::string_view password, std::string_view salt) {
    const int before = inner_.derivations();
    inner_.Initialise(password, salt);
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
    if (inner_.write(key, value)) {
        copy_.kept(key, value);
    } else {
        copy_.lost(key);
    }
}

} // namespace zelk::platform
