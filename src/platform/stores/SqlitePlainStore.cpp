/*
 * Reads and writes 32-bit integers in the save database through two prepared statements, one for
 * each direction. HasKey and GetInt go through read, and SetInt through write, so range checks and
 * logging sit in one place. Each use ends with a reset so the statement can be bound again.
 */
#include "platform/stores/SqlitePlainStore.h"

#include "engine/Log.h"
#include "platform/stores/PreferenceSchema.h"

#include <limits>

namespace zelk::platform {

SqlitePlainStore::SqlitePlainStore(SaveDatabase& db)
    : db_(db), select_(db.prepare(schema::SelectPlain)), upsert_(db.prepare(schema::UpsertPlain)) {}

std::optional<std::int32_t> SqlitePlainStore::read(std::string_view key) {
    if (!select_.valid() || !select_.bind(1, key)) {
        select_.reset();
        return std::nullopt;
    }
    std::optional<std::int32_t> value;
    if (select_.step() == Statement::Step::Row) {
        // The type first: reading converts the value, after which its type is undefined.
        const bool integer = select_.columnIsInteger(0);
        // Read as 64 bits so that the range check sees the real number: 2147483648 is refused
        // instead of wrapping to a negative value.
        const std::int64_t stored = select_.columnInt(0);
        if (integer && stored >= std::numeric_limits<std::int32_t>::min() &&
            stored <= std::numeric_limits<std::int32_t>::max()) {
            value = static_cast<std::int32_t>(stored);
        } else if (warned_.emplace(key).second) {
            db_.log().write("plain store: the value stored under '" + std::string(key) +
                            "' is not a 32-bit integer; it reads as absent");
        }
    }
    // Besides allowing reuse, the reset ends the read, which SQLite would otherwise keep open on
    // the database.
    select_.reset();
    return value;
}

bool SqlitePlainStore::HasKey(std::string_view key) {
    return read(key).has_value();
}

std::int32_t SqlitePlainStore::GetInt(std::string_view key) {
    return read(key).value_or(0);
}

void SqlitePlainStore::SetInt(std::string_view key, std::int32_t value) {
    write(key, value);
}

bool SqlitePlainStore::write(std::string_view key, std::int32_t value) {
    const bool saved = upsert_.valid() && upsert_.bind(1, key) &&
                       upsert_.bind(2, std::int64_t{value}) && upsert_.run();
    upsert_.reset();
    if (!saved) {
        db_.log().write("plain store: could not save '" + std::string(key) +
                        "'; the value kept is the one saved before");
    }
    return saved;
}

} // namespace zelk::platform
