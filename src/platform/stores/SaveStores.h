#pragma once
// The save database of one launch and the two preference stores on it, which the game reads
// through an in-memory copy (CachedStores.h) and writes through to the file. The encrypted store is
// initialised at once with the settings' password and salt, so the console can read and write
// it before the scene does (the game's own initialise later is then free).
//
// The writes of the start-up (from here to finishStartUp) go in one group: the defaults a first
// start writes cost one sync, not one each. None of them is a value the player earned, and
// nothing relies on them before finishStartUp, which the launch calls within the first frame,
// after its start steps (and the destructor calls if the launch ends before). A write
// acknowledged to someone outside the game before then (the console's) closes it at once.
// The game groups the writes that belong together through it (SaveGroups).

#include "game/run/SaveGroups.h"
#include "game/run/SaveStatus.h"
#include "platform/stores/CachedStores.h"
#include "platform/stores/SaveDatabase.h"
#include "platform/stores/SodiumEncryptedStore.h"
#include "platform/stores/SqlitePlainStore.h"

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace engine {
class Log;
}

namespace zelk {

struct GameContext;
struct Settings;

class SaveStores final : public SaveGroups, public SaveStatus {
public:
    // The folder must exist. Never throws for what is on disk: a damaged file is moved aside.
    SaveStores(const std::filesystem::path& folder, const Settings& settings, engine::Log& log);
    ~SaveStores() override;
    SaveStores(const SaveStores&) = delete;
    SaveStores& operator=(const SaveStores&) = delete;
    void attach(GameContext& context);
    // What opening the saves logged (a file moved aside, left as it is, ...), one note a line,
    // for standard error: the log is not shown until a front end shows it. Later problems of
    // the saves (a damaged record, saving that stops) go to `err` as well; it must outlive this.
    void printOpeningNotes(std::ostream& err);
    // Commits the start-up's writes; from then on each write is committed before it returns.
    void finishStartUp();

    void beginGroup() override;
    void endGroup() override;
    void keepNow() override { finishStartUp(); }
    std::string_view savingProblem() const override { return db_.savingProblem(); }
    std::uint64_t savingChanges() const override { return db_.savingChanges(); }
    platform::SaveDatabase& database() { return db_; }
    // Initialised; the online client keeps its identity here.
    EncryptedPreferenceStore& encrypted() { return secureCopy_; }

private:
    std::size_t firstLine_; // of the log, before opening: first, so it is set before db_ opens
    platform::SaveDatabase db_;
    std::vector<std::string> openingNotes_; // what db_ logged while opening, before the stores
    platform::SqlitePlainStore plain_;
    platform::SodiumEncryptedStore secure_;
    platform::CachedPlainStore plainCopy_;
    platform::CachedEncryptedStore secureCopy_;
    bool startingUp_ = false;
};

} // namespace zelk
