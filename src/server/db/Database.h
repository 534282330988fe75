#pragma once
// PostgreSQL through libpq: a fixed pool of connections, each request borrowing one. Every
// statement is parameterised (PQexecParams); no SQL text is ever built from input.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace zelk::server {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& message, std::string sqlState = {})
        : std::runtime_error(message), state(std::move(sqlState)) {}
    std::string state; // the server's SQLSTATE, if it sent one ("23505": a unique key taken)
};

// One parameter: text, or raw bytes (a bytea), or SQL NULL.
struct Param {
    std::optional<std::string> value;
    bool binary = false;

    Param(std::string text) : value(std::move(text)) {}
    Param(const char* text) : value(std::string(text)) {}
    Param(std::int64_t number) : value(std::to_string(number)) {}
    Param(int number) : value(std::to_string(number)) {}
    Param(std::nullopt_t) {}
    static Param bytes(std::string raw) {
        Param p(std::move(raw));
        p.binary = true;
        return p;
    }
};

// The rows of one statement, values as text (bytea in its hex form).
class Rows {
public:
    explicit Rows(pg_result* result);
    Rows(Rows&& other) noexcept;
    Rows& operator=(Rows&&) = delete;
    ~Rows();

    int count() const;
    bool isNull(int row, int column) const;
    std::string text(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    int affected() const; // rows changed by an INSERT, UPDATE or DELETE

private:
    pg_result* result_;
};

// How long the database may take. A statement that passes its deadline is cancelled by the
// server (statement_timeout) or, when the server does not answer at all, given up here: the
// connection is then dropped and made again at its next use.
struct DatabaseTimeouts {
    std::chrono::milliseconds connect{2000};
    std::chrono::milliseconds statement{5000};
    std::chrono::milliseconds borrow{5000}; // waiting for a free pooled connection
};

using Deadline = std::chrono::steady_clock::time_point;

class Connection {
public:
    Connection(std::string conninfo, DatabaseTimeouts timeouts);
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&&) = delete;
    ~Connection();

    // Opens the connection now; throws DatabaseError with the server's message.
    void open();
    // Throws DatabaseError with the server's message (never the connection string); a lost
    // connection throws ConnectionLost. Waits no longer than the statement timeout, or
    // `deadline` if that comes first.
    Rows exec(std::string_view sql, const std::vector<Param>& params = {},
              std::optional<Deadline> deadline = std::nullopt);
    // Several statements of our own constant text (a migration); never input.
    void execScript(const std::string& sql);
    // Open and not known to be broken.
    bool healthy() const;

private:
    void connect(Deadline deadline);
    void drop();
    void wait(bool forWriting, Deadline deadline);
    Rows finish(pg_result* result);

    std::string conninfo_;
    DatabaseTimeouts timeouts_;
    pg_conn* connection_ = nullptr;
};

// The connection failed under a statement (a restart, a fail-over, a hung server): the statement
// may be tried again on a new connection.
class ConnectionLost : public DatabaseError {
public:
    explicit ConnectionLost(const std::string& message) : DatabaseError(message) {}
};

class Database {
public:
    // Opens `size` connections; throws DatabaseError when the first cannot be made.
    Database(const std::string& conninfo, unsigned size, DatabaseTimeouts timeouts = {});
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // A borrowed connection, returned to the pool at the end of its scope.
    class Lease {
    public:
        Lease(Database& database, std::size_t index) : database_(&database), index_(index) {}
        Lease(Lease&& other) noexcept : database_(other.database_), index_(other.index_) {
            other.database_ = nullptr;
        }
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        Connection* operator->() { return &database_->connections_[index_]; }
        Connection& operator*() { return database_->connections_[index_]; }

    private:
        Database* database_;
        std::size_t index_;
    };
    // Waits for a free connection no longer than the borrow timeout (or `deadline`), then
    // throws DatabaseError.
    Lease borrow(std::optional<Deadline> deadline = std::nullopt);

    // Runs `work(connection)`; when the connection turns out lost (the database restarted
    // since its last use), runs it once more on a new one. `work` must be safe to repeat: it
    // runs in a transaction of its own or is a single statement.
    template <typename Work> auto run(Work&& work) {
        auto c = borrow();
        try {
            return work(*c);
        } catch (const ConnectionLost&) {
            return work(*c);
        }
    }

    const DatabaseTimeouts& timeouts() const { return timeouts_; }

private:
    DatabaseTimeouts timeouts_;
    std::vector<Connection> connections_;
    std::vector<std::size_t> idle_;
    std::mutex mutex_;
    std::condition_variable returned_;
};

// BEGIN at construction; ROLLBACK at the end of scope unless commit() ran.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Connection& connection_;
    bool done_ = false;
};

} // namespace zelk::server
