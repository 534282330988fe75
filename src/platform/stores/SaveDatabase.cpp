/*
 * Opens the SQLite save file, replaces it when its contents are at fault, and wraps prepared
 * statements so that failures are logged and rolled back in one place. The constructor runs
 * openFile, which connects, checks the contents, sets the journal and creates the tables, in that
 * order, so nothing is created in a file that failed its check. A Damaged result leads to
 * moveAside and one second try; the other failures leave db_ null. From then on execute and
 * prepare refuse to work without a connection, and a Statement without a handle fails each call,
 * so callers need no separate check.
 */
#include "platform/stores/SaveDatabase.h"

#include "engine/Log.h"
#include "platform/stores/PreferenceSchema.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <sqlite3.h>
#include <system_error>
#include <utility>

namespace zelk::platform {

namespace {

// How long SQLite keeps retrying a lock held by another connection before it reports SQLITE_BUSY,
// which classify turns into InUse.
constexpr int BusyTimeoutMs = 1000;

// UTC time in a form that suits a file name, with no colons or spaces. A four-digit year gives 15
// characters, well inside the buffer.
std::string timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
    return text;
}

// The one text value of a pragma or query (empty when it has no row). False when it fails or,
// as a check that finds faults does, reports more than one row.
bool singleValue(sqlite3* db, std::string_view sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        return false;
    }
    const int step = sqlite3_step(stmt);
    bool ok = step == SQLITE_ROW;
    if (ok) {
        const auto* text = sqlite3_column_text(stmt, 0);
        out = text ? reinterpret_cast<const char*>(text) : "";
        // A second row makes the result false while out keeps the first one, so checkContents can
        // still quote the first fault that the integrity check found.
        ok = sqlite3_step(stmt) == SQLITE_DONE;
    } else {
        out.clear();
        ok = step == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    return ok;
}

} // namespace

// --- Statement -------------------------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

// The old handle is finalized before the new one is taken, and the source is left empty, so each
// handle is finalized once. Finalizing a null handle does nothing.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

// Binding fails on a statement that has been stepped and not reset, so reset must come between two
// uses.
bool Statement::bind(int index, std::int64_t value) {
    return stmt_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool Statement::bind(int index, std::string_view text) {
    // An empty view may have no data pointer, which would bind NULL instead of "".
    const char* data = text.data() ? text.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer need not
    // outlive it.
    return stmt_ && sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT,
                                        SQLITE_UTF8) == SQLITE_OK;
}

bool Statement::bindBlob(int index, std::span<const unsigned char> bytes) {
    // A zero-length blob still binds as a blob, not as NULL.
    static const unsigned char none = 0;
    const void* data = bytes.empty() ? &none : bytes.data();
    return stmt_ &&
           sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

Statement::Step Statement::step() {
    if (!stmt_) {
        return Step::Failed;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return Step::Row;
    }
    if (rc == SQLITE_DONE) {
        return Step::Done;
    }
    // Logged first, because the message comes from the connection's last error and the rollback
    // below would overwrite it.
    db_->logFailure("statement failed", sqlite3_sql(stmt_));
    sqlite3_reset(stmt_);
    db_->rollBackIfOpen();
    return Step::Failed;
}

// Rows are stepped over and dropped. The reset happens on failure too, so the statement can be
// bound again either way, and the result is kept from before it.
bool Statement::run() {
    Step result = step();
    while (result == Step::Row) {
        result = step();
    }
    reset();
    return result == Step::Done;
}

void Statement::reset() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        // sqlite3_reset alone keeps the old bindings. Clearing them means a parameter left unbound
        // in the next use is NULL and not the previous value.
        sqlite3_clear_bindings(stmt_);
    }
}

// SQLite columns are loosely typed, so even an INTEGER column can hold text or a blob. Ask here
// before columnInt, which would convert such a value without complaint.
bool Statement::columnIsInteger(int column) const {
    return stmt_ && sqlite3_column_type(stmt_, column) == SQLITE_INTEGER;
}

std::int64_t Statement::columnInt(int column) const {
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

// NULL, a zero-length blob and a missing statement all come back as an empty span. The size is
// asked for after the data pointer, since fetching the value may convert it and change its length.
std::span<const unsigned char> Statement::columnBlob(int column) const {
    if (!stmt_) {
        return {};
    }
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    if (!data || size <= 0) {
        return {};
    }
    return {data, static_cast<std::size_t>(size)};
}

std::string_view Statement::columnText(int column) const {
    if (!stmt_) {
        return {};
    }
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    if (!data || size <= 0) {
        return {};
    }
    return {data, static_cast<std::size_t>(size)};
}

// --- SaveDatabase ----------------------------------------------------------------------------

// What a failed open means for the file: only its own faults move it aside.
SaveDatabase::OpenResult SaveDatabase::classify(int sqliteResult) {
    // The low byte is the primary code, so extended codes need no cases of their own:
    // SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, SQLITE_IOERR. Codes not listed,
    // SQLITE_CORRUPT and SQLITE_NOTADB among them, count as damage, and so does SQLITE_OK, which
    // is what remains when our own check, not SQLite, found the fault.
    switch (sqliteResult & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenResult::InUse;
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
        return OpenResult::Unavailable;
    default:
        return OpenResult::Damaged;
    }
}

// At most two tries are made, and the second only after moveAside has cleared the path. InUse and
// Unavailable return before that, because the file may be sound and moving it would lose a good
// save. Each failed openFile has closed its connection, so isOpen() is false on those paths.
SaveDatabase::SaveDatabase(const std::filesystem::path& folder, engine::Log& log)
    : path_(folder / FileName), log_(log) {
    std::string reason;
    const OpenResult first = openFile(reason);
    if (first == OpenResult::Ok) {
        return;
    }
    if (first == OpenResult::InUse) {
        log_.write("save database: " + path_.string() + " is in use by another process (" + reason +
                   "); progress of this launch will not be kept");
        return;
    }
    if (first == OpenResult::Unavailable) {
        log_.write("save database: cannot open " + path_.string() + " (" + reason +
                   "); it is left as it is and progress of this launch will not be kept");
        return;
    }
    if (!moveAside(reason)) {
        return;
    }
    std::string freshReason;
    if (openFile(freshReason) != OpenResult::Ok) {
        log_.write("save database: could not create a fresh " + path_.string() + " (" +
                   freshReason + "); progress of this launch will not be kept");
    }
}

SaveDatabase::~SaveDatabase() {
    closeFile();
}

// Clearing db_ makes a second call harmless, which matters because a failed opening closes the
// connection before the destructor runs.
void SaveDatabase::closeFile() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

// Each step runs only if the ones before it found no fault. On failure the connection is closed,
// so a later try starts from a null db_.
SaveDatabase::OpenResult SaveDatabase::openFile(std::string& reason) {
    if (const OpenResult opened = openConnection(reason); opened != OpenResult::Ok) {
        return opened;
    }
    std::optional<std::string> fault = checkContents();
    if (!fault) {
        fault = setUpJournal();
    }
    if (!fault) {
        fault = createTables();
    }
    if (!fault) {
        return OpenResult::Ok;
    }
    reason = std::move(*fault);
    // Read before the calls below, which may replace the connection's last error.
    const int code = sqlite3_extended_errcode(db_);
    // Leave the files as found for whoever looks at them: no checkpoint into a bad file.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    closeFile();
    return classify(code);
}

SaveDatabase::OpenResult SaveDatabase::openConnection(std::string& reason) {
    std::error_code ec;
    if (std::filesystem::exists(path_, ec) && !std::filesystem::is_regular_file(path_, ec)) {
        reason = "not a regular file";
        return OpenResult::Damaged;
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still returns a handle, which carries the message and must be
        // closed. The handle is null only when SQLite could not allocate it.
        reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        closeFile();
        return classify(rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    // The file comes from disk and may have been edited: no triggers, no views, no schema tricks.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    return OpenResult::Ok;
}

// The first real read of the file: sqlite3_open_v2 does not look at the contents, so a file that
// is no database at all is found out here.
std::optional<std::string> SaveDatabase::checkContents() {
    std::string result;
    // Makes SQLite check the cells of each page as it loads it, so it is switched on before the
    // integrity check reads the pages.
    if (!singleValue(db_, "PRAGMA cell_size_check = ON", result)) {
        return sqlite3_errmsg(db_);
    }
    if (!singleValue(db_, "PRAGMA integrity_check", result) || result != "ok") {
        // A result other than "ok" is the first fault found. An empty one, or "ok" followed by an
        // error, means the check itself failed, and SQLite's message says why.
        return result.empty() || result == "ok" ? std::string(sqlite3_errmsg(db_))
                                                : "integrity check: " + result;
    }
    // A file SQLite only reads (an unknown format version, or no write permission) would drop
    // every save of this launch.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        return "the file can only be read";
    }
    return std::nullopt;
}

std::optional<std::string> SaveDatabase::setUpJournal() {
    std::string result;
    if (!singleValue(db_, "PRAGMA journal_mode = WAL", result) || result != "wal") {
        return "cannot use a WAL journal: " + std::string(sqlite3_errmsg(db_));
    }
    // In WAL mode FULL syncs the journal at each commit, where NORMAL could lose the latest
    // commits in a power cut. The setting belongs to the connection, so each opening makes it
    // again.
    if (!singleValue(db_, "PRAGMA synchronous = FULL", result)) {
        return sqlite3_errmsg(db_);
    }
    return std::nullopt;
}

std::optional<std::string> SaveDatabase::createTables() {
    for (std::string_view create : schema::Tables) {
        char* message = nullptr;
        // sqlite3_exec needs a terminated string, which a string_view does not promise.
        const std::string sql(create);
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string why = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            return "cannot create tables: " + why;
        }
    }
    // Tables that were already there must take every statement the stores use.
    for (std::string_view sql : schema::Statements) {
        sqlite3_stmt* stmt = nullptr;
        // IF NOT EXISTS leaves an existing table alone whatever its columns are. Preparing a
        // statement resolves its table and column names without running it, so a missing column
        // shows up here.
        const int prepared =
            sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
        sqlite3_finalize(stmt);
        if (prepared != SQLITE_OK) {
            return "tables of another shape: " + std::string(sqlite3_errmsg(db_));
        }
    }
    return std::nullopt;
}

// Returns true when the path is free for a fresh file, and false when the damaged file is still in
// the way.
bool SaveDatabase::moveAside(const std::string& reason) {
    std::error_code missing;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // something to move.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path_, missing))) {
        log_.write("save database: cannot open " + path_.string() + " (" + reason + ")");
        return true; // nothing to move: one more try at a fresh file
    }
    const std::string base = path_.string() + ".damaged-" + timestamp();
    std::filesystem::path target = base;
    std::error_code ec;
    // Tries the plain name, then "-1", "-2" and so on. The -wal name is tested as well, so that
    // moving the side files cannot overwrite the journal of an earlier damaged save.
    for (int n = 1; std::filesystem::exists(target, ec) ||
                    std::filesystem::exists(target.string() + "-wal", ec);
         ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::filesystem::rename(path_, target, ec);
    if (ec && std::filesystem::exists(path_, missing)) {
        log_.write("save database: " + path_.string() + " is damaged (" + reason +
                   ") and could not be moved aside (" + ec.message() +
                   "); progress of this launch will not be kept");
        return false;
    }
    // SQLite finds these files by the database's name, so a -wal left here would sit beside the
    // fresh database as if it were its own. They take the new name plus the same suffix and stay a
    // set with the moved file; one that cannot be renamed is removed.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path side = path_.string() + suffix;
        std::error_code sideError;
        if (std::filesystem::exists(side, sideError)) {
            std::filesystem::rename(side, target.string() + suffix, sideError);
            if (sideError) {
                std::filesystem::remove(side, sideError);
            }
        }
    }
    movedAside_ = target;
    log_.write("save database: " + path_.string() + " could not be used (" + reason +
               "); moved aside to " + target.filename().string() + " and started a fresh one");
    return true;
}

void SaveDatabase::logFailure(std::string_view what, std::string_view sql) {
    std::string line = "save database: ";
    line += what;
    line += " (";
    line += db_ ? sqlite3_errmsg(db_) : "no database";
    line += "): ";
    line += sql;
    log_.write(line);
}

// Autocommit is off only between BEGIN and COMMIT, and SQLite may already have rolled back by
// itself, when another ROLLBACK would fail. After a failure inside a transaction the connection is
// back in autocommit, so a caller that carried on would commit each later statement separately.
void SaveDatabase::rollBackIfOpen() {
    if (db_ && !sqlite3_get_autocommit(db_)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

bool SaveDatabase::execute(std::string_view sql) {
    if (!db_) {
        logFailure("not open", sql);
        return false;
    }
    const std::string text(sql);
    char* message = nullptr;
    // The text may hold several statements separated by semicolons; they run in order and stop at
    // the first failure.
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        sqlite3_free(message);
        logFailure("statement failed", sql);
        rollBackIfOpen();
        return false;
    }
    return true;
}

Statement SaveDatabase::prepare(std::string_view sql) {
    if (!db_) {
        logFailure("not open", sql);
        return {};
    }
    sqlite3_stmt* stmt = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and reused.
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        logFailure("cannot prepare", sql);
        return {};
    }
    return Statement(*this, stmt);
}

std::string SaveDatabase::queryText(std::string_view sql) {
    Statement stmt = prepare(sql);
    std::string out;
    if (stmt.step() == Statement::Step::Row) {
        // Copied into a string because the view ends with the reset below.
        out = std::string(stmt.columnText(0));
    }
    stmt.reset();
    return out;
}

} // namespace zelk::platform
