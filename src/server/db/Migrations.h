#pragma once
// The schema, as numbered migrations applied in order at start. Each runs once, in its own
// transaction, under an advisory lock, so several instances starting together apply it once.
// A database migrated by a newer server (a number this one does not know) is refused.

namespace zelk::server {

class Connection;

// Returns the schema version now in place. Throws DatabaseError.
int migrate(Connection& connection);

int latestSchemaVersion();

} // namespace zelk::server
