#include "app/GhostDownloads.h"

#include "platform/stores/ReplayFiles.h"
#include "replay/ReplayFormat.h"
#include "sim/VerifyReplay.h"

namespace zelk {

std::filesystem::path GhostDownloads::keptPath(std::optional<std::uint64_t> seed, int rank) const {
    const std::string board = seed ? "daily-" + std::to_string(*seed) : std::string("alltime");
    return files_.folder() / ("ghost-" + board + "-" + std::to_string(rank) + ".replay");
}

std::optional<replay::Replay> GhostDownloads::check(std::span<const std::uint8_t> bytes,
                                                    std::optional<std::int64_t> boardScore,
                                                    std::optional<std::uint64_t> seed,
                                                    std::string& error) const {
    const Verification v = verifyReplay(bytes, settings_);
    if (!v.verified) {
        error = "it does not re-simulate to what it claims: " + v.reason;
        return std::nullopt;
    }
    if (!v.found.finished) {
        error = "its run has not ended";
        return std::nullopt;
    }
    if (boardScore && v.found.score != *boardScore) {
        error = "it re-simulates to " + std::to_string(v.found.score) + ", the board shows " +
                std::to_string(*boardScore);
        return std::nullopt;
    }
    if (seed && v.seed != *seed) {
        error = "it is not a run of the day's track";
        return std::nullopt;
    }
    return replay::decodeReplay(bytes);
}

std::optional<replay::Replay> GhostDownloads::accept(std::span<const std::uint8_t> bytes,
                                                     std::int64_t boardScore,
                                                     std::optional<std::uint64_t> seed, int rank,
                                                     std::string& error) {
    auto checked = check(bytes, boardScore, seed, error);
    if (checked) {
        files_.replaceFile(keptPath(seed, rank), {bytes.begin(), bytes.end()});
    }
    return checked;
}

std::optional<replay::Replay> GhostDownloads::kept(std::optional<std::uint64_t> seed, int rank,
                                                   std::string& error) const {
    const auto path = keptPath(seed, rank);
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) {
        error = "none is kept for that rank";
        return std::nullopt;
    }
    try {
        const auto bytes = platform::readReplayFile(path);
        return check(bytes, std::nullopt, seed, error);
    } catch (const replay::ReplayError& e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace zelk
