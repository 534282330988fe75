/*
 * Wraps libpq for the server: statements run on pooled connections and come back as Rows, which
 * own their result. The constructor opens the whole pool up front; borrow() then hands out an idle
 * index as a Lease, whose destructor returns it and wakes a waiting thread. Connection turns
 * failed results into DatabaseError, and Transaction relies on its destructor to roll back when an
 * exception skips commit(). The mutex guards the idle list alone, since a borrowed connection
 * belongs to one lease at a time.
 */
#include "server/db/Database.h"

#include <libpq-fe.h>

namespace zelk::server {

Rows::Rows(pg_result* result) : result_(result) {}
Rows::Rows(Rows&& other) noexcept : result_(other.result_) {
    // Leaves the moved-from object empty, so PQclear runs once per result.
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
// SQL NULL arrives as an empty string, on which std::stoll throws std::invalid_argument, not
// DatabaseError; queries that may yield NULL need a coalesce.
std::int64_t Rows::integer(int row, int column) const {
    return std::stoll(PQgetvalue(result_, row, column));
}
int Rows::affected() const {
    // libpq gives an empty string for commands without a row count, such as BEGIN; that reads as
    // 0.
    const char* n = PQcmdTuples(result_);
    return n && *n ? std::stoi(n) : 0;
}

Rows Connection::exec(std::string_view sql, const std::vector<Param>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    values.reserve(params.size());
    for (const Param& p : params) {
        // These pointers borrow from `params`, which outlives the call; a null pointer is how
        // libpq is told SQL NULL.
        values.push_back(p.value ? p.value->data() : nullptr);
        lengths.push_back(p.value ? static_cast<int>(p.value->size()) : 0);
        formats.push_back(p.binary ? 1 : 0);
    }
    const std::string statement(sql);
    pg_result* result =
        PQexecParams(connection_, statement.c_str(), static_cast<int>(params.size()), nullptr,
                     values.data(), lengths.data(), formats.data(), 0);
    // Taking ownership before the status check frees the result on the throwing path too.
    Rows rows(result);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection_);
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        throw DatabaseError(message.empty() ? "the database failed" : message);
    }
    return rows;
}

void Connection::execScript(const std::string& sql) {
    pg_result* result = PQexec(connection_, sql.c_str());
    Rows rows(result);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection_);
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        throw DatabaseError(message.empty() ? "the database failed" : message);
    }
}

bool Connection::healthy() const {
    return PQstatus(connection_) == CONNECTION_OK;
}
void Connection::reset() {
    PQreset(connection_);
}

Database::Database(const std::string& conninfo, unsigned size) {
    // At least one connection, as borrow() would wait forever on an empty pool.
    for (unsigned i = 0; i < std::max(1u, size); ++i) {
        pg_conn* connection = PQconnectdb(conninfo.c_str());
        if (PQstatus(connection) != CONNECTION_OK) {
            std::string message = PQerrorMessage(connection);
            // A failed PGconn must still be finished, and the destructor won't run for a
            // constructor that throws, so the earlier ones are closed here as well.
            PQfinish(connection);
            for (pg_conn* open : raw_) {
                PQfinish(open);
            }
            while (!message.empty() && message.back() == '\n') {
                message.pop_back();
            }
            throw DatabaseError("cannot connect to the database: " + message);
        }
        // The server's notices ("already exists, skipping") are not ours to print.
        PQsetNoticeProcessor(
            connection, [](void*, const char*) {}, nullptr);
        raw_.push_back(connection);
    }
    for (std::size_t i = 0; i < raw_.size(); ++i) {
        connections_.emplace_back(raw_[i]);
        idle_.push_back(i);
    }
}

Database::~Database() {
    for (pg_conn* connection : raw_) {
        PQfinish(connection);
    }
}

Database::Lease Database::borrow() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [&] { return !idle_.empty(); });
    const std::size_t index = idle_.back();
    idle_.pop_back();
    // Reconnecting can be slow, so it happens outside the lock; the index is already off the idle
    // list and no other thread can take it.
    lock.unlock();
    // A connection the server dropped (a restart, a fail-over) is made again before use.
    if (!connections_[index].healthy()) {
        connections_[index].reset();
    }
    return Lease(*this, index);
}

Database::Lease::~Lease() {
    // A moved-from lease has no database and must not return the index a second time.
    if (!database_) {
        return;
    }
    {
        std::lock_guard lock(database_->mutex_);
        database_->idle_.push_back(index_);
    }
    database_->returned_.notify_one();
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.exec("BEGIN");
}
Transaction::~Transaction() {
    if (!done_) {
        try {
            connection_.exec("ROLLBACK");
        } catch (const DatabaseError&) {
            // The connection is broken; its next borrower resets it.
        }
    }
}
void Transaction::commit() {
    connection_.exec("COMMIT");
    // Set after COMMIT has succeeded, so a COMMIT that throws still leads to a ROLLBACK attempt.
    done_ = true;
}

} // namespace zelk::server
