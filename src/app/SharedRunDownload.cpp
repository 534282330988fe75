/*
 * Fetches a shared run, checks it by re-simulation and only then writes it to disk, so a refused
 * run leaves no file behind. Each failure returns an empty path with an exit code and a message;
 * success returns the path with code 0. Without the online client, a stub with the same signature
 * always fails.
 */
#include "app/SharedRunDownload.h"

#include "config/ExitCodes.h"

#ifdef ZELK_HAS_ONLINE
#include "online/ServerConnection.h"
#include "platform/stores/ReplayFiles.h"
#include "sim/VerifyReplay.h"

#include <fstream>
#include <stdexcept>
#endif

namespace zelk {

#ifdef ZELK_HAS_ONLINE

SharedRunFile downloadSharedRun(const RunLinkTarget& target, const Settings& settings,
                                const std::filesystem::path& folder) {
    std::string error;
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        online::ServerConnection server(target.server, [] { return std::int64_t{0}; });
        bytes = server.fetchReplay(target.replayId, error);
    } catch (const std::invalid_argument& e) {
        // `bytes` stays empty here, so a target that is refused as an argument takes the same exit
        // as a failed fetch.
        error = e.what();
    }
    if (!bytes) {
        return {{},
                exit_code::failure,
                "the run could not be fetched from " + target.server + ": " + error};
    }
    const Verification checked = verifyReplay(*bytes, settings);
    if (!checked.verified || checked.builtInPlayer) {
        return {{},
                exit_code::badReplay,
                "the run does not check: " +
                    (checked.verified ? std::string("the game's built-in player pressed in it")
                                      : checked.reason)};
    }
    // Run 42 becomes shared-run-42.replay; fetching it again into the same folder overwrites the
    // file.
    const std::filesystem::path file =
        folder / ("shared-run-" + std::to_string(target.replayId) + ".replay");
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()),
              static_cast<std::streamsize>(bytes->size()));
    // Flushing here brings out write errors while they can still be reported; the stream's
    // destructor would hide them.
    if (!out.flush()) {
        return {{}, exit_code::failure, "the run could not be kept in " + folder.string()};
    }
    return {file, 0, {}};
}

#else

SharedRunFile downloadSharedRun(const RunLinkTarget&, const Settings&,
                                const std::filesystem::path&) {
    return {{}, exit_code::failure, "this build has no online client to fetch a shared run"};
}

#endif

} // namespace zelk
