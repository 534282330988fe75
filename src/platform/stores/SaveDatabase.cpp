#include "platform/stores/SaveDatabase.h"

#include "engine/Log.h"
#include "platform/stores/PreferenceSchema.h"
#include "platform/stores/SaveFileChecks.h"
#include "platform/stores/SetAside.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <ostream>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zelk::platform {

namespace {

constexpr int BusyTimeoutMs = 1000;
constexpr int JournalMergePages = 32;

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

// The header's write version (byte 18) above 2: a format this SQLite only reads.
bool unknownWriteFormat(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char header[20] = {};
    return in.read(header, sizeof header) && static_cast<unsigned char>(header[18]) > 2;
}

// Why the file does not open for writing now, as the system says it.
std::string whyNotWritable(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    ::close(fd);
    return "it failed for a passing reason and opens now";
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
    if (db_->transactionFailed_ && !sqlite3_stmt_readonly(stmt_)) {
        db_->logFailure("refused, as part of a transaction that lost a write", sqlite3_sql(stmt_));
        return Step::Failed;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return Step::Row;
    }
    const bool write = !sqlite3_stmt_readonly(stmt_);
    if (rc == SQLITE_DONE) {
        if (write && sqlite3_get_autocommit(db_->db_)) {
            db_->writeKept();
            if (db_->journalEmptied_) {
                db_->startJournal();
            }
        }
        return Step::Done;
    }
    db_->logFailure("statement failed", sqlite3_sql(stmt_));
    sqlite3_reset(stmt_);
    db_->rollBackIfOpen();
    if (write) {
        db_->writeFailed();
    }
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

SaveDatabase::SaveDatabase(const std::filesystem::path& folder, engine::Log& log)
    : path_(folder / FileName), log_(log) {
    openOrStartFresh();
    if (!db_) {
        savingProblem_ = "the save file cannot be used";
        savingChanges_ = 1;
    }
}

void SaveDatabase::openOrStartFresh() {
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

SaveDatabase::OpenResult SaveDatabase::openFile(std::string& reason) {
    if (const auto problem = checkSaveFiles(path_)) {
        reason = problem->reason;
        return problem->damaged ? OpenResult::Damaged : OpenResult::Unavailable;
    }
    std::error_code ec;
    const bool missing = !std::filesystem::exists(std::filesystem::symlink_status(path_, ec));
    const bool emptyFile =
        std::filesystem::exists(path_, ec) && std::filesystem::file_size(path_, ec) == 0 && !ec;
    const WalFrames wal = readWalFrames(path_.string() + "-wal");
    if (const OpenResult opened = openConnection(reason); opened != OpenResult::Ok) {
        return opened;
    }
    // Read only until the file is known to be ours.
    std::optional<Fault> fault = checkContents();
    if (!fault) {
        fault = checkOwner();
    }
    if (!fault) {
        fault = setUpJournal();
    }
    if (!fault) {
        fault = createTables();
    }
    if (!fault && newFile_) {
        fault = makeNewFileDurable();
    }
    if (!fault) {
        if (emptyFile && wal.committedFrames == 0) {
            log_.write("save database: " + path_.string() +
                       " was empty (0 bytes): anything it held is gone; the stores start empty");
        }
        logDroppedJournal(wal.bytes, wal.headerValid, wal.committedFrames);
        if (wal.bytes > 0) {
            // The journal a stopped launch left is merged and emptied before the first write,
            // as mergeJournal does: written over from its start, a launch stopped again would
            // leave a frame that looks committed but does not check. A failure leaves it to the
            // first merge.
            sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        }
        if (missing && movedAside_.empty()) {
            logEarlierCopies();
        }
        logCutShort(emptyFile || missing ? 0 : std::filesystem::file_size(path_, ec));
        startJournal();
        return OpenResult::Ok;
    }
    reason = std::move(fault->reason);
    const int code = sqlite3_extended_errcode(db_);
    rollBackIfOpen();
    // Leave the files as found for whoever looks at them: no checkpoint into a bad file.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    closeFile();
    return fault->result.value_or(classify(code));
}

SaveDatabase::OpenResult SaveDatabase::openConnection(std::string& reason) {
    // Never through a link: checkSaveFiles refused one, and this closes the gap after it.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    const int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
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

std::optional<SaveDatabase::Fault> SaveDatabase::checkContents() {
    std::string result;
    if (!singleValue(db_, "PRAGMA cell_size_check = ON", result)) {
        return Fault{sqlite3_errmsg(db_), std::nullopt};
    }
    if (!singleValue(db_, "PRAGMA integrity_check", result) || result != "ok") {
        return Fault{result.empty() || result == "ok" ? std::string(sqlite3_errmsg(db_))
                                                      : "integrity check: " + result,
                     std::nullopt};
    }
    // checkSaveFiles found the file writable. SQLite reads it only when the header names a
    // file format it cannot write, or when opening it for writing failed for a passing reason
    // (too many open files), when SQLite quietly opens it to read instead: that file is sound.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        if (unknownWriteFormat(path_)) {
            return Fault{"SQLite can only read the file (an unknown format)", OpenResult::Damaged};
        }
        return Fault{"it could not be opened for writing: " + whyNotWritable(path_),
                     OpenResult::Unavailable};
    }
    return std::nullopt;
}

// The writes of opening (the journal mode of a new file, the tables, the marks) are not synced:
// until a later commit syncs the journal they can only be lost whole, and the next opening makes
// them again. What a file already held is never written without a sync: the main file is only
// written by checkpoints, which sync the journal first, and an existing file in another journal
// mode switches to WAL with its sync on.
std::optional<SaveDatabase::Fault> SaveDatabase::setUpJournal() {
    std::string pages;
    if (!singleValue(db_, "PRAGMA page_count", pages)) {
        return Fault{sqlite3_errmsg(db_), std::nullopt};
    }
    std::string result;
    newFile_ = pages == "0";
    const char* sync = newFile_ ? "PRAGMA synchronous = OFF" : "PRAGMA synchronous = FULL";
    if (!singleValue(db_, sync, result)) {
        return Fault{sqlite3_errmsg(db_), std::nullopt};
    }
    if (!singleValue(db_, "PRAGMA journal_mode = WAL", result) || result != "wal") {
        return Fault{"cannot use a WAL journal: " + std::string(sqlite3_errmsg(db_)), std::nullopt};
    }
    // Every commit adds a page or more to the journal. Merged into the file and emptied every
    // JournalMergePages pages, it stays small enough for a nearly full disk (SQLite's own
    // merge lets it reach 4 MB). Emptied, not written over from its start as SQLite's own
    // merge does: a launch stopped while writing over old frames would leave a frame that
    // looks committed but does not check, which opening would report as a lost save.
    sqlite3_wal_hook(db_, &SaveDatabase::mergeJournal, this);
    return std::nullopt;
}

// Ours: our application_id, or none and either no tables (a new file) or ours (a file made
// before the marks). Anything else is another application's file, which is never written into.
std::optional<SaveDatabase::Fault> SaveDatabase::checkOwner() {
    std::string id;
    std::string version;
    if (!singleValue(db_, "PRAGMA application_id", id) ||
        !singleValue(db_, "PRAGMA user_version", version)) {
        return Fault{sqlite3_errmsg(db_), std::nullopt};
    }
    if (id != "0" && id != std::to_string(ApplicationId)) {
        return Fault{"it belongs to another application (application_id " + id + ")",
                     OpenResult::Damaged};
    }
    const long long schemaVersion = std::strtoll(version.c_str(), nullptr, 10);
    if (id != "0" && schemaVersion > SchemaVersion) {
        // Saves of a newer game are kept for it, not rewritten by this one.
        return Fault{"it was made by a newer version of the game (schema version " + version + ")",
                     OpenResult::Unavailable};
    }
    if (id != "0" && schemaVersion < 0) {
        return Fault{"an unknown schema version " + version, OpenResult::Damaged};
    }
    std::vector<std::string> tables;
    bool ours = false;
    sqlite3_stmt* stmt = nullptr;
    const char* list = "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE "
                       "'sqlite\\_%' ESCAPE '\\' ORDER BY name";
    if (sqlite3_prepare_v2(db_, list, -1, &stmt, nullptr) != SQLITE_OK) {
        return Fault{sqlite3_errmsg(db_), std::nullopt};
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const std::string table = name ? name : "";
        ours = ours || table == schema::PlainTable || table == schema::EncryptedTable;
        tables.push_back(table);
    }
    sqlite3_finalize(stmt);
    if (id == "0" && !tables.empty() && !ours) {
        std::string names;
        for (std::size_t i = 0; i < tables.size() && i < 3; ++i) {
            names += (i ? ", " : "") + tables[i];
        }
        return Fault{"it holds another application's tables (" + names +
                         (tables.size() > 3 ? ", ..." : "") + ")",
                     OpenResult::Damaged};
    }
    if (id != "0" && !ours) {
        log_.write("save database: " + path_.string() +
                   " is the game's but its tables are gone: the stores start empty");
    }
    return std::nullopt;
}

// Tables and marks in one transaction, not synced (see setUpJournal); every later commit is.
std::optional<SaveDatabase::Fault> SaveDatabase::createTables() {
    const auto run = [&](const std::string& sql) -> std::optional<std::string> {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string why = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            return why;
        }
        return std::nullopt;
    };
    if (const auto why = run("PRAGMA synchronous = OFF; BEGIN IMMEDIATE")) {
        return Fault{"cannot write: " + *why, std::nullopt};
    }
    for (std::string_view create : schema::Tables) {
        if (const auto why = run(std::string(create))) {
            return Fault{"cannot create tables: " + *why, std::nullopt};
        }
    }
    std::string id;
    singleValue(db_, "PRAGMA application_id", id);
    if (id == "0") {
        const std::string mark = "PRAGMA application_id = " + std::to_string(ApplicationId) +
                                 "; PRAGMA user_version = " + std::to_string(SchemaVersion);
        if (const auto why = run(mark)) {
            return Fault{"cannot mark the file: " + *why, std::nullopt};
        }
    }
    if (const auto why = run("COMMIT; PRAGMA synchronous = FULL")) {
        return Fault{"cannot write: " + *why, std::nullopt};
    }
    // Tables that were already there must take every statement the stores use.
    for (std::string_view sql : schema::Statements) {
        sqlite3_stmt* stmt = nullptr;
        const int prepared =
            sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
        sqlite3_finalize(stmt);
        if (prepared != SQLITE_OK) {
            return Fault{"tables of another shape: " + std::string(sqlite3_errmsg(db_)),
                         std::nullopt};
        }
    }
    return std::nullopt;
}

int SaveDatabase::mergeJournal(void* self, sqlite3* db, const char* name, int frames) {
    // A failure leaves the journal as it is, to be merged at a later commit.
    if (frames >= JournalMergePages &&
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) ==
            SQLITE_OK) {
        static_cast<SaveDatabase*>(self)->journalEmptied_ = true;
    }
    return SQLITE_OK;
}

// The first commit into an empty journal writes the journal's header and syncs it, and the
// first sync of a launch also syncs the folder that names the journal: three syncs where a
// commit needs one. A commit that changes nothing (user_version written with the value it
// holds) pays them here, at the opening and right after each merge, so that the game's own
// commits (a game over) each sync once. The page's file system has no syncs to save.
void SaveDatabase::startJournal() {
    journalEmptied_ = false;
#ifndef __EMSCRIPTEN__
    std::error_code ec;
    const auto journalBytes = std::filesystem::file_size(path_.string() + "-wal", ec);
    std::string version;
    if (ec || journalBytes != 0 || !singleValue(db_, "PRAGMA user_version", version)) {
        return; // begun already, or not there to begin: the next commit begins it
    }
    const std::string rewrite =
        "PRAGMA user_version = " + std::to_string(std::strtoll(version.c_str(), nullptr, 10));
    if (sqlite3_exec(db_, rewrite.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        log_.write("save database: cannot begin the journal (" + std::string(sqlite3_errmsg(db_)) +
                   "): the next save begins it");
    }
#endif
}

// A new file's tables go into the file itself, which is synced, and so is the folder that
// names it, before anything is written: else a power loss could bring back an empty file,
// beside which SQLite drops the journal and with it every save acknowledged since.
std::optional<SaveDatabase::Fault> SaveDatabase::makeNewFileDurable() {
    std::string result;
    if (!singleValue(db_, "PRAGMA wal_checkpoint(TRUNCATE)", result) || result != "0") {
        return Fault{"cannot write the new file: " + std::string(sqlite3_errmsg(db_)),
                     std::nullopt};
    }
    if (!syncFolder(path_.parent_path())) {
        return Fault{"cannot sync the folder of the new file: " + std::string(std::strerror(errno)),
                     OpenResult::Unavailable};
    }
    return std::nullopt;
}

// SQLite recovers from a journal only the frames whose checksums hold, and says nothing of the
// others; the frame headers read before opening say how many were committed.
void SaveDatabase::logDroppedJournal(std::uintmax_t walBytes, bool walHeaderValid,
                                     std::uint32_t walCommittedFrames) {
    const std::string wal = path_.filename().string() + "-wal";
    if (!walHeaderValid && walBytes > 32) {
        log_.write("save database: the journal " + wal +
                   " is damaged (its header does not check) and was discarded: saves made since "
                   "it was last merged into " +
                   path_.filename().string() + " are lost");
        return;
    }
    if (walCommittedFrames == 0) {
        return;
    }
    int logFrames = 0;
    int merged = 0;
    if (sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &merged) !=
        SQLITE_OK) {
        return;
    }
    if (logFrames >= 0 && static_cast<std::uint32_t>(logFrames) < walCommittedFrames) {
        log_.write("save database: " + std::to_string(walCommittedFrames - logFrames) + " of " +
                   std::to_string(walCommittedFrames) + " committed frames of the journal " + wal +
                   " do not check (damaged, or cut off while being written) and were dropped: "
                   "the saves they held are lost");
    }
}

bool SaveDatabase::beginTransaction() {
    if (transactionDepth_++ > 0) {
        return !transactionFailed_;
    }
    transactionFailed_ = !db_ || !execute("BEGIN IMMEDIATE");
    return !transactionFailed_;
}

bool SaveDatabase::commitTransaction() {
    if (transactionDepth_ == 0) {
        return false;
    }
    if (--transactionDepth_ > 0) {
        return !transactionFailed_;
    }
    if (std::exchange(transactionFailed_, false) || !db_ || sqlite3_get_autocommit(db_)) {
        return false; // rolled back by a failed write, which was logged
    }
    // A COMMIT that fails is rolled back by execute: the transaction is kept whole or not at all.
    if (!execute("COMMIT")) {
        writeFailed();
        return false;
    }
    writeKept();
    if (journalEmptied_) {
        startJournal();
    }
    return true;
}

namespace {

// Why writes fail, as the player is told it.
std::string savingProblemOf(int code) {
    switch (code & 0xff) {
    case SQLITE_FULL:
        return "the disk is full";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return "the save folder cannot be written";
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
        return "the disk reports an error";
    case SQLITE_NOMEM:
        return "the game is out of memory";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "another program holds the save file";
    default:
        return "a save failed";
    }
}

} // namespace

void SaveDatabase::addHolder(HeldWrites& holder) {
    holders_.push_back(&holder);
}

void SaveDatabase::removeHolder(HeldWrites& holder) {
    std::erase(holders_, &holder);
}

void SaveDatabase::saveHeldWrites() {
    if (inTransaction() || !savingProblem_.empty() ||
        std::none_of(holders_.begin(), holders_.end(),
                     [](HeldWrites* holder) { return holder->holdsUnsaved(); })) {
        return;
    }
    beginTransaction();
    for (HeldWrites* holder : holders_) {
        holder->saveHeld();
    }
    commitTransaction();
}

void SaveDatabase::writeFailed() {
    if (!savingProblem_.empty()) {
        return;
    }
    savingProblem_ = savingProblemOf(lastError_);
    ++savingChanges_;
    reportProblem("saves: progress is not being saved: " + savingProblem_ + " (" +
                  sqlite3_errstr(lastError_) + "); the game goes on and saves again once it can");
}

void SaveDatabase::writeKept() {
    if (savingProblem_.empty()) {
        return;
    }
    savingProblem_.clear();
    ++savingChanges_;
    reportProblem("saves: saving works again");
}

// SQLite's file is whole pages. One cut short reads the missing bytes of its last page as
// zeros: the records there may no longer open (each such record is named when read).
void SaveDatabase::logCutShort(std::uintmax_t bytes) {
    std::string pageSize;
    if (bytes == 0 || !singleValue(db_, "PRAGMA page_size", pageSize)) {
        return;
    }
    const std::uintmax_t page = std::strtoull(pageSize.c_str(), nullptr, 10);
    if (page > 0 && bytes % page != 0) {
        log_.write("save database: " + path_.string() + " is cut short (" + std::to_string(bytes) +
                   " bytes, not a whole number of " + pageSize +
                   "-byte pages): records at its end may be lost");
    }
}

// A launch stopped while moving a damaged file aside leaves the copy and no file: the fresh
// file it then starts says where the earlier saves went.
void SaveDatabase::logEarlierCopies() {
    const std::string prefix = path_.filename().string() + ".damaged-";
    std::string newest;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(path_.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        const bool companion = name.ends_with("-wal") || name.ends_with("-shm");
        if (name.starts_with(prefix) && !companion && name > newest) {
            newest = name;
        }
    }
    if (!newest.empty()) {
        log_.write("save database: " + path_.string() +
                   " was not there: the stores start empty; the saves set aside earlier are "
                   "kept in " +
                   newest);
    }
}

bool SaveDatabase::moveAside(const std::string& reason) {
    std::error_code missing;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path_, missing))) {
        log_.write("save database: cannot open " + path_.string() + " (" + reason + ")");
        return true; // nothing to move: one more try at a fresh file
    }
    static constexpr std::string_view Companions[] = {"-wal", "-shm"};
    const SetAsideResult moved =
        setAside(path_, path_.string() + ".damaged-" + timestamp(), Companions);
    if (moved.copy.empty()) {
        log_.write("save database: " + path_.string() + " is damaged (" + reason +
                   ") and could not be moved aside (" + moved.error +
                   "); it is left as it is and progress of this launch will not be kept");
        return false;
    }
    movedAside_ = moved.copy;
    log_.write("save database: " + path_.string() + " could not be used (" + reason +
               "); moved aside to " + moved.copy.filename().string() + " and started a fresh one");
    return true;
}

void SaveDatabase::reportProblem(const std::string& line) {
    log_.write(line);
    if (err_ && !log_.echoes()) {
        *err_ << "zelk-drift: " << line << std::endl;
    }
}

void SaveDatabase::logFailure(std::string_view what, std::string_view sql) {
    ++failures_;
    lastError_ = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
    std::string line = "save database: ";
    line += what;
    line += " (";
    line += db_ ? sqlite3_errmsg(db_) : "no database";
    line += "): ";
    line += sql;
    log_.write(line);
}

void SaveDatabase::rollBackIfOpen() {
    if (db_ && !sqlite3_get_autocommit(db_)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (transactionDepth_ > 0 && !std::exchange(transactionFailed_, true)) {
        log_.write("save database: the writes made since the transaction began were rolled "
                   "back with the failed one, and its later writes are refused: it is kept "
                   "whole or not at all");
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
