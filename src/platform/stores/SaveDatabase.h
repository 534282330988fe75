#pragma once
// The game's one SQLite save file, `saves.db` in the data folder, and a small safe way to use it.
//
// Opening never fails towards the caller: a file that is not a database, fails SQLite's
// integrity check, has tables of the wrong shape, SQLite can only read (an unknown format) or
// belongs to another application (another application_id, or only tables that are not ours) is
// moved aside under a timestamped name (with its -wal and -shm files), a fresh database is made
// in its place and that is logged. A file that cannot be opened for a reason outside it (held by
// another process, a full disk, an I/O error, no permission to write it, a symbolic link, which
// is never followed, a companion -wal or -shm that cannot be used, a newer schema) is left as it
// is: that is logged, and the launch keeps nothing. An empty (0-byte) file, or a journal whose
// committed frames SQLite drops, is logged.
// Our files carry SQLite's application_id ApplicationId and user_version SchemaVersion; a file
// without them that has our tables (made before the marks) is marked at opening.
// Every write made through it is committed before the call returns (WAL journal,
// synchronous=FULL, autocommit), except inside beginTransaction/commitTransaction, where the
// writes are committed together, all or none, by the outermost commitTransaction. A commit
// syncs once: the journal's first sync of a launch (its header and the folder that names it)
// is made at opening, and after each merge of the journal into the file, by the merging commit.
//
// SQL is only ever fixed text written in code; values go through bound parameters of a
// Statement. It does not cache anything, retry failed writes or run on more than one thread.
//
// Statements must be destroyed before the SaveDatabase that made them.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {
class Log;
}

namespace zelk::platform {

class SaveDatabase;

// What holds writes the file did not keep (the stores' in-memory copies), to be written again
// once saving works.
class HeldWrites {
public:
    virtual bool holdsUnsaved() = 0;
    virtual void saveHeld() = 0;

protected:
    ~HeldWrites() = default;
};

// A prepared statement. Parameters are numbered from 1 as in SQL (`?1`); columns from 0.
class Statement {
public:
    enum class Step { Row, Done, Failed };

    Statement() = default;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool valid() const { return stmt_ != nullptr; }

    bool bind(int index, std::int64_t value);
    bool bind(int index, std::string_view text);
    bool bindBlob(int index, std::span<const unsigned char> bytes);

    // One step. A failure is logged (with the statement's SQL, never its values), the statement
    // is reset and any transaction the failure left open is rolled back.
    Step step();
    // Steps until done: for writes. True when it completed.
    bool run();
    // Back to the start with no bound values, ready for the next use.
    void reset();

    bool columnIsInteger(int column) const;
    std::int64_t columnInt(int column) const;
    // Views stay valid until the next step or reset.
    std::span<const unsigned char> columnBlob(int column) const;
    std::string_view columnText(int column) const;

private:
    friend class SaveDatabase;
    Statement(SaveDatabase& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}

    SaveDatabase* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

class SaveDatabase {
public:
    static constexpr std::string_view FileName = "saves.db";
    // "ZELK": marks the file as the game's.
    static constexpr std::int32_t ApplicationId = 0x5a454c4b;
    static constexpr std::int32_t SchemaVersion = 1;

    // Opens or creates `folder/saves.db`. The folder must exist (DataFolder makes it).
    SaveDatabase(const std::filesystem::path& folder, engine::Log& log);
    SaveDatabase(const SaveDatabase&) = delete;
    SaveDatabase& operator=(const SaveDatabase&) = delete;
    ~SaveDatabase();

    // False only when not even a fresh file could be made (or another process holds it);
    // then every statement fails with a log line and reads find nothing.
    bool isOpen() const { return db_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }
    // Where a damaged file was moved at this opening; empty when nothing was moved.
    const std::filesystem::path& movedAsidePath() const { return movedAside_; }

    // Runs fixed SQL text (schema statements, pragmas, BEGIN/COMMIT). Logs and returns false
    // on failure. Never pass text that contains outside input: use prepare() and bind.
    bool execute(std::string_view sql);
    // An invalid Statement (logged) when the SQL does not prepare.
    Statement prepare(std::string_view sql);
    // The single text value of a one-row pragma or query ("" when it fails).
    std::string queryText(std::string_view sql);

    // Groups the writes that follow into one transaction (one sync), until the matching
    // commitTransaction: they are kept all or none. Transactions nest; the outermost commit
    // keeps them. Once a write of a transaction fails, everything it wrote is rolled back and
    // its later writes are refused (logged) until it ends, so that it is never kept in part.
    // False (logged) when it cannot begin; its writes are then refused.
    bool beginTransaction();
    // Ends the innermost transaction; the outermost commits. True when the writes since the
    // outermost began are durable (or, inner, not failed so far). False when none is open.
    bool commitTransaction();
    bool inTransaction() const { return transactionDepth_ > 0; }

    engine::Log& log() { return log_; }
    // A problem the player should hear of: logged, and written to `err` (see reportTo) unless
    // the log already echoes there.
    void reportProblem(const std::string& line);
    // Where reportProblem writes from now on (null: the log only). Must outlive this object.
    void reportTo(std::ostream* err) { err_ = err; }
    // How many statements have failed so far: any failure may have lost writes made before it
    // (a rolled-back transaction), so what was read or written before may no longer hold.
    std::uint64_t failures() const { return failures_; }
    // Whether writes are being kept: empty while they are, else why not, in a few words for the
    // player ("the disk is full"). It turns once a write fails and back once one is kept again,
    // each turn reported (reportProblem) and counted in savingChanges.
    const std::string& savingProblem() const { return savingProblem_; }
    // Holders are asked to write what they hold by saveHeldWrites; each must be removed before
    // it goes (or outlive this object).
    void addHolder(HeldWrites& holder);
    void removeHolder(HeldWrites& holder);
    // Every holder writes what it holds, all in one transaction. Call it outside a transaction,
    // after a write was kept.
    void saveHeldWrites();
    std::uint64_t savingChanges() const { return savingChanges_; }

private:
    friend class Statement;
    // Damaged: the file's bytes are at fault. InUse and Unavailable: the file may be sound.
    enum class OpenResult { Ok, Damaged, InUse, Unavailable };

    // What is wrong with a file; without a result, SQLite's last error code says what it means.
    struct Fault {
        std::string reason;
        std::optional<OpenResult> result;
    };

    static OpenResult classify(int sqliteResult);
    void openOrStartFresh();
    OpenResult openFile(std::string& reason);
    // The steps of openFile. Each check returns what is wrong, or nothing.
    OpenResult openConnection(std::string& reason);
    std::optional<Fault> checkContents();
    std::optional<Fault> setUpJournal();
    std::optional<Fault> checkOwner();
    std::optional<Fault> createTables();
    std::optional<Fault> makeNewFileDurable();
    void logDroppedJournal(std::uintmax_t walBytes, bool walHeaderValid,
                           std::uint32_t walCommittedFrames);
    void closeFile();
    bool moveAside(const std::string& reason);
    void logEarlierCopies();
    static int mergeJournal(void* self, sqlite3* db, const char* name, int frames);
    void startJournal();
    void logCutShort(std::uintmax_t bytes);
    void logFailure(std::string_view what, std::string_view sql);
    void writeFailed(); // of the error logFailure saw last
    void writeKept();
    void rollBackIfOpen();

    std::filesystem::path path_;
    std::filesystem::path movedAside_;
    engine::Log& log_;
    std::ostream* err_ = nullptr;
    sqlite3* db_ = nullptr;
    bool newFile_ = false;        // no pages when opened: made by this opening
    bool journalEmptied_ = false; // by a merge, since the journal was last begun
    int transactionDepth_ = 0;
    bool transactionFailed_ = false; // the open transaction lost a write: it keeps nothing
    std::uint64_t failures_ = 0;
    int lastError_ = 0;
    std::string savingProblem_;
    std::uint64_t savingChanges_ = 0;
    std::vector<HeldWrites*> holders_;
};

} // namespace zelk::platform
