/*
 * Runs PostgreSQL statements through libpq's non-blocking calls, so that waits on the socket in
 * connect() and exec() obey a deadline. Database lends out a fixed set of connections by index, a
 * Lease puts its index back when destroyed, and a Transaction rolls back unless committed. A
 * Connection that breaks or times out is dropped and made again at its next use. Results are
 * handed over as Rows, which own and free the libpq result.
 */
#include "server/db/Database.h"

#include <algorithm>
#include <cerrno>
#include <libpq-fe.h>
#include <poll.h>

namespace zelk::server {

Rows::Rows(pg_result* result) : result_(result) {}
Rows::Rows(Rows&& other) noexcept : result_(other.result_) {
    // Leaves the source empty, so the result is cleared once.
    other.result_ = nullptr;
}
Rows::~Rows() {
    if (result_) {
        PQclear(result_);
    }
}
int Rows::count() const {
    return PQntuples(result_);
}
bool Rows::isNull(int row, int column) const {
    return PQgetisnull(result_, row, column) != 0;
}
std::string Rows::text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column),
                       static_cast<std::size_t>(PQgetlength(result_, row, column)));
}
// SQL NULL arrives as an empty string, on which stoll throws, so a nullable column needs isNull()
// first.
std::int64_t Rows::integer(int row, int column) const {
    return std::stoll(PQgetvalue(result_, row, column));
}
int Rows::affected() const {
    const char* n = PQcmdTuples(result_);
    // libpq gives an empty string for commands that have no row count, such as BEGIN.
    return n && *n ? std::stoi(n) : 0;
}

namespace {

std::string trimmed(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

// Prefers the statement's own message, then the connection's, then a fixed text, so the answer is
// never empty.
std::string failureOf(pg_conn* connection, pg_result* result) {
    std::string message = trimmed(result ? PQresultErrorMessage(result) : "");
    if (message.empty() && connection) {
        message = trimmed(PQerrorMessage(connection));
    }
    return message.empty() ? "the database failed" : message;
}

Deadline earliest(Deadline a, std::optional<Deadline> b) {
    return b && *b < a ? *b : a;
}

} // namespace

Connection::Connection(std::string conninfo, DatabaseTimeouts timeouts)
    : conninfo_(std::move(conninfo)), timeouts_(timeouts) {}

Connection::Connection(Connection&& other) noexcept
    : conninfo_(std::move(other.conninfo_)), timeouts_(other.timeouts_),
      connection_(other.connection_) {
    other.connection_ = nullptr;
}

Connection::~Connection() {
    drop();
}

void Connection::drop() {
    if (connection_) {
        PQfinish(connection_);
        connection_ = nullptr;
    }
}

// Reports the state libpq last saw, without asking the server; a peer that vanished quietly shows
// up at the next statement.
bool Connection::healthy() const {
    return connection_ && PQstatus(connection_) == CONNECTION_OK;
}

void Connection::open() {
    if (!healthy()) {
        drop();
        connect(std::chrono::steady_clock::now() + timeouts_.connect);
    }
}

// Drops the connection on timeout, since a late answer would otherwise be left for the next
// statement to meet. The remaining time is worked out afresh on each pass: 90 seconds becomes a
// poll of 60 and then one of about 30, and an interrupted poll just goes round again.
void Connection::wait(bool forWriting, Deadline deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            drop();
            throw DatabaseError("the database did not answer in time");
        }
        // The socket is asked for each time because it can change while libpq is connecting.
        pollfd watched{PQsocket(connection_), static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
        const int ready = poll(&watched, 1, static_cast<int>(std::min<long long>(left, 60'000)));
        if (ready > 0) {
            return;
        }
        if (ready < 0 && errno != EINTR) {
            drop();
            throw ConnectionLost("the connection to the database failed");
        }
    }
}

void Connection::connect(Deadline deadline) {
    connection_ = PQconnectStart(conninfo_.c_str());
    if (!connection_ || PQstatus(connection_) == CONNECTION_BAD) {
        const std::string message = failureOf(connection_, nullptr);
        drop();
        throw DatabaseError("cannot connect to the database: " + message);
    }
    // libpq wants the first wait to be for writing, before PQconnectPoll is called at all.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK) {
        if (state == PGRES_POLLING_FAILED) {
            const std::string message = failureOf(connection_, nullptr);
            drop();
            throw DatabaseError("cannot connect to the database: " + message);
        }
        try {
            wait(state == PGRES_POLLING_WRITING, deadline);
        } catch (const DatabaseError&) {
            // wait() has already dropped the connection when it throws, so there is nothing to
            // free here.
            throw DatabaseError("cannot connect to the database: no answer in time");
        }
        state = PQconnectPoll(connection_);
    }
    // The server's notices ("already exists, skipping") are not ours to print.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
    // From here a send may leave data unsent, which is why exec() has its PQflush loop. The
    // statement timeout set next belongs to the session, so each new connection must set it again.
    PQsetnonblocking(connection_, 1);
    // The server cancels a statement over the deadline itself, keeping the connection.
    exec("SET statement_timeout = " + std::to_string(timeouts_.statement.count()), {}, deadline);
}

Rows Connection::finish(pg_result* result) {
    // Takes ownership first, so the result is freed on the throwing paths too. A null result
    // counts as a fatal error.
    Rows rows(result);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // Copied before drop(), which frees the text it is read from.
        const std::string message = failureOf(connection_, result);
        if (PQstatus(connection_) != CONNECTION_OK) {
            drop();
            throw ConnectionLost(message);
        }
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        throw DatabaseError(message, state ? state : "");
    }
    return rows;
}

// With a statement timeout of 5000 ms the wait ends after 5500 ms, or at until if that is sooner.
// Reconnecting counts against the same deadline. A new session has no open transaction, so a
// caller inside one must stop at the exception.
Rows Connection::exec(std::string_view sql, const std::vector<Param>& params,
                      std::optional<Deadline> until) {
    // A little past the server's own statement_timeout, whose cancel then comes first.
    const Deadline deadline = earliest(std::chrono::steady_clock::now() + timeouts_.statement +
                                           std::chrono::milliseconds(500),
                                       until);
    if (!healthy()) {
        drop();
        connect(std::min(deadline, std::chrono::steady_clock::now() + timeouts_.connect));
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    values.reserve(params.size());
    for (const Param& p : params) {
        // A null pointer sends SQL NULL. The pointers refer into params, which must stay alive
        // until the send.
        values.push_back(p.value ? p.value->data() : nullptr);
        lengths.push_back(p.value ? static_cast<int>(p.value->size()) : 0);
        formats.push_back(p.binary ? 1 : 0);
    }
    const std::string statement(sql);
    const auto lost = [&] {
        const std::string message = failureOf(connection_, nullptr);
        drop();
        return ConnectionLost(message);
    };
    // The null type list lets the server infer parameter types; the final 0 asks for text results,
    // which Rows::integer() relies on.
    if (PQsendQueryParams(connection_, statement.c_str(), static_cast<int>(params.size()), nullptr,
                          values.data(), lengths.data(), formats.data(), 0) == 0) {
        throw lost();
    }
    for (int flushed = PQflush(connection_); flushed != 0; flushed = PQflush(connection_)) {
        if (flushed < 0) {
            throw lost();
        }
        wait(true, deadline);
    }
    // Every result of the statement, keeping the first (the rest is the end marker).
    pg_result* first = nullptr;
    for (;;) {
        // PQgetResult would block with no deadline while libpq is busy, so input is awaited here
        // first. Until finish() takes it, first has no owner and is cleared by hand on each
        // failure.
        while (PQisBusy(connection_)) {
            try {
                wait(false, deadline);
            } catch (...) {
                if (first) {
                    PQclear(first);
                }
                throw;
            }
            if (PQconsumeInput(connection_) == 0) {
                if (first) {
                    PQclear(first);
                }
                throw lost();
            }
        }
        pg_result* next = PQgetResult(connection_);
        if (!next) {
            break;
        }
        if (first) {
            PQclear(next);
        } else {
            first = next;
        }
    }
    return finish(first);
}

// PQexec accepts several statements in one string, which PQsendQueryParams doesn't. It blocks
// without a deadline on this side; only the session's statement_timeout limits it.
void Connection::execScript(const std::string& sql) {
    open();
    PQsetnonblocking(connection_, 0);
    pg_result* result = PQexec(connection_, sql.c_str());
    // Restored before finish(), which may throw.
    PQsetnonblocking(connection_, 1);
    finish(result);
}

Database::Database(const std::string& conninfo, unsigned size, DatabaseTimeouts timeouts)
    : timeouts_(timeouts) {
    // Opens at least one connection, even for size 0, and opens them all now, so an unreachable
    // database fails in the constructor.
    for (unsigned i = 0; i < std::max(1u, size); ++i) {
        connections_.emplace_back(conninfo, timeouts);
        connections_.back().open();
        idle_.push_back(i);
    }
}

Database::~Database() = default;

Database::Lease Database::borrow(std::optional<Deadline> deadline) {
    std::unique_lock lock(mutex_);
    const Deadline until = earliest(std::chrono::steady_clock::now() + timeouts_.borrow, deadline);
    if (!returned_.wait_until(lock, until, [&] { return !idle_.empty(); })) {
        throw DatabaseError("every database connection is busy");
    }
    // Takes the connection returned last. It may have broken meanwhile; exec() then makes it
    // again.
    const std::size_t index = idle_.back();
    idle_.pop_back();
    return Lease(*this, index);
}

Database::Lease::~Lease() {
    if (!database_) {
        return;
    }
    {
        std::lock_guard lock(database_->mutex_);
        database_->idle_.push_back(index_);
    }
    // Notifies after unlocking, so the woken thread doesn't run straight into a held mutex.
    database_->returned_.notify_one();
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.exec("BEGIN");
}
Transaction::~Transaction() {
    if (!done_ && connection_.healthy()) { // a lost connection's transaction is gone with it
        try {
            // A failure is swallowed because an exception leaving a destructor would end the
            // program.
            connection_.exec("ROLLBACK");
        } catch (const DatabaseError&) {
            // The connection is broken; its next use makes it again.
        }
    }
}
void Transaction::commit() {
    connection_.exec("COMMIT");
    // Set only once COMMIT has succeeded; if it throws, the destructor still tries a rollback.
    done_ = true;
}

} // namespace zelk::server
