#pragma once
// PostgreSQL through libpq: a fixed pool of connections, each request borrowing one. Every
// statement is parameterised (PQexecParams); no SQL text is ever built from input.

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
    using std::runtime_error::runtime_error;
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

class Connection {
public:
    explicit Connection(pg_conn* connection) : connection_(connection) {}
    // Throws DatabaseError with the server's message (never the connection string).
    Rows exec(std::string_view sql, const std::vector<Param>& params = {});
    // Several statements of our own constant text (a migration); never input.
    void execScript(const std::string& sql);
    bool healthy() const;
    void reset();

private:
    pg_conn* connection_;
};

class Database {
public:
    // Opens `size` connections; throws DatabaseError when the first cannot be made.
    Database(const std::string& conninfo, unsigned size);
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
    Lease borrow();

private:
    std::vector<pg_conn*> raw_;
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
