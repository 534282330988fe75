// Opening the save database from an arbitrary saves.db (and, after the marker "ZELKWAL!", an
// arbitrary saves.db-wal), then reading every key through both stores and saving once more.
// It must never crash, whatever the files hold.
#include "engine/Log.h"
#include "game/run/PreferenceKeys.h"
#include "platform/stores/SaveDatabase.h"
#include "platform/stores/SodiumEncryptedStore.h"
#include "platform/stores/SqlitePlainStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path shm = "/dev/shm";
        std::string pattern =
            ((std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
             "zelk-fuzz-XXXXXX")
                .string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        // Removed at exit; a plain buffer, since the path object may be gone by then.
        static char removeAtExit[4096];
        std::snprintf(removeAtExit, sizeof removeAtExit, "%s", pattern.c_str());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removeAtExit, ec);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& folder = workFolder();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::filesystem::remove_all(entry.path());
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t marker = input.find("ZELKWAL!");
    writeFile(folder / "saves.db", input.substr(0, marker));
    if (marker != std::string_view::npos) {
        writeFile(folder / "saves.db-wal", input.substr(marker + 8));
    }

    engine::Log log;
    zelk::platform::SaveDatabase db(folder, log);
    db.execute("PRAGMA synchronous = OFF"); // speed only: nothing here needs to be durable
    zelk::platform::SqlitePlainStore plain(db);
    zelk::platform::SodiumEncryptedStore encrypted(db, {1, 8192});
    encrypted.Initialise("Fuzzwordab", "fuzzsalt1234");
    std::int64_t sum = 0;
    for (const auto& key : zelk::keys::All) {
        if (key.store == zelk::keys::Store::Plain) {
            sum += plain.HasKey(key.name) + plain.GetInt(key.name);
        } else {
            sum += encrypted.HasKey(key.name) + encrypted.GetInt(key.name);
        }
    }
    plain.SetInt(zelk::keys::TutieDone, static_cast<std::int32_t>(sum & 1));
    encrypted.SetInt(zelk::keys::CoinCountPP, 1);
    if (db.isOpen() && encrypted.GetInt(zelk::keys::CoinCountPP) != 1 && log.lines().empty()) {
        __builtin_trap(); // a lost write must at least be logged
    }
    return 0;
}
