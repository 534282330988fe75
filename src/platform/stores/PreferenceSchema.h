#pragma once
// The tables of the two preference stores inside the save database, and the statements the
// stores run on them. The save database checks at opening that every statement here prepares,
// so a file whose tables have another shape is treated as damaged rather than half-used.

#include <array>
#include <string_view>

namespace zelk::platform::schema {

// WITHOUT ROWID: the primary key is the table itself, so SQLite's integrity check covers every
// byte of every record (there is no separate index that could disagree with the table).
inline constexpr std::string_view PlainTable = "plain_preferences";
inline constexpr std::string_view EncryptedTable = "encrypted_preferences";

inline constexpr std::string_view CreatePlain =
    "CREATE TABLE IF NOT EXISTS plain_preferences ("
    "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";
inline constexpr std::string_view CreateEncrypted =
    "CREATE TABLE IF NOT EXISTS encrypted_preferences ("
    "name_hash BLOB PRIMARY KEY NOT NULL, record BLOB NOT NULL) WITHOUT ROWID";

inline constexpr std::string_view SelectPlain =
    "SELECT value FROM plain_preferences WHERE key = ?1";
inline constexpr std::string_view UpsertPlain =
    "INSERT INTO plain_preferences (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
inline constexpr std::string_view SelectEncrypted =
    "SELECT record FROM encrypted_preferences WHERE name_hash = ?1";
inline constexpr std::string_view UpsertEncrypted =
    "INSERT INTO encrypted_preferences (name_hash, record) VALUES (?1, ?2) "
    "ON CONFLICT (name_hash) DO UPDATE SET record = excluded.record";

// Encrypted records that no longer open, copied here as found before anything replaces them:
// their bytes are kept for whoever looks into what happened.
inline constexpr std::string_view CreateSetAsideRecords =
    "CREATE TABLE IF NOT EXISTS set_aside_records ("
    "name_hash BLOB NOT NULL, record BLOB NOT NULL, found TEXT NOT NULL, "
    "PRIMARY KEY (name_hash, record)) WITHOUT ROWID";
inline constexpr std::string_view SetAsideRecord =
    "INSERT INTO set_aside_records (name_hash, record, found) "
    "VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%SZ', 'now')) ON CONFLICT DO NOTHING";

inline constexpr std::array<std::string_view, 3> Tables = {CreatePlain, CreateEncrypted,
                                                           CreateSetAsideRecords};
inline constexpr std::array<std::string_view, 5> Statements = {
    SelectPlain, UpsertPlain, SelectEncrypted, UpsertEncrypted, SetAsideRecord};

} // namespace zelk::platform::schema
