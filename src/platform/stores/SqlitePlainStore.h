#pragma once
// The plain preference store: one row (key, value) per key in the save database.
//
// No cache: every read goes to the database, so what it returns is always what a new launch
// would read back (CachedStores.h keeps a copy for the game). A failed write is logged and leaves
// the stored value as it was. A stored value that is not a 32-bit integer (only possible by
// editing the file) reads as absent, logged once.

#include "game/run/PreferenceStores.h"
#include "platform/stores/SaveDatabase.h"

#include <optional>
#include <set>
#include <string>

namespace zelk::platform {

class SqlitePlainStore final : public zelk::PlainPreferenceStore {
public:
    // The database must outlive the store.
    explicit SqlitePlainStore(SaveDatabase& db);

    bool HasKey(std::string_view key) override;
    std::int32_t GetInt(std::string_view key) override;
    void SetInt(std::string_view key, std::int32_t value) override;

    // The stored value, or nothing when absent (or unreadable).
    std::optional<std::int32_t> read(std::string_view key);
    // SetInt, true when the value was kept.
    bool write(std::string_view key, std::int32_t value);

private:
    SaveDatabase& db_;
    Statement select_;
    Statement upsert_;
    std::set<std::string, std::less<>> warned_;
};

} // namespace zelk::platform
