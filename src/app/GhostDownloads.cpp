/*
 * Checks downloaded runs by simulating them again and keeps the accepted ones as files, one for
 * each board and spot. A new download and a kept file go through the same check, so a file changed
 * on disk is refused like a bad download. Failures come back as an empty result with the reason in
 * `error`, and the object itself holds no state that changes.
 */
#include "app/GhostDownloads.h"

#include "platform/stores/ReplayFiles.h"
#include "replay/ReplayFormat.h"
#include "sim/VerifyReplay.h"

namespace zelk {

// Seed 42 and rank 3 give `ghost-daily-42-3.replay`; no seed and rank 3 give
// `ghost-alltime-3.replay`. A rank of 0 or less is written as `next`. dropOtherDays relies on this
// pattern, so the two must change together.
std::filesystem::path GhostDownloads::keptPath(const BoardSpot& spot) const {
    const std::string board =
        spot.seed ? "daily-" + std::to_string(*spot.seed) : std::string("alltime");
    const std::string at = spot.rank > 0 ? std::to_string(spot.rank) : std::string("next");
    return files_.folder() / ("ghost-" + board + "-" + at + ".replay");
}

std::optional<replay::Replay> GhostDownloads::check(std::span<const std::uint8_t> bytes,
                                                    std::optional<std::int64_t> boardScore,
                                                    std::optional<std::uint64_t> seed,
                                                    std::string& error) const {
    // The score and seed compared below are the ones this verification reports, so it has to pass
    // before they mean anything.
    const Verification v = verifyReplay(bytes, settings_);
    if (!v.verified) {
        error = "it does not re-simulate to what it claims: " + v.reason;
        return std::nullopt;
    }
    if (!v.found.finished) {
        error = "its run has not ended";
        return std::nullopt;
    }
    // Skipped when the board's score is unknown; the run must then still verify and have ended.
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
                                                     std::optional<std::int64_t> boardScore,
                                                     const BoardSpot& spot,
                                                     std::string& error) const {
    auto checked = check(bytes, boardScore, spot.seed, error);
    if (!checked) {
        return checked;
    }
    // A run that passes the check but cannot be written is not returned either, so an accepted run
    // is also a kept one.
    if (!files_.writeWhole(keptPath(spot), {bytes.begin(), bytes.end()}, error)) {
        return std::nullopt;
    }
    // Done only after the write succeeded, so a failed write leaves the other days' ghosts in
    // place. A run of the all-time board removes nothing.
    if (spot.seed) {
        dropOtherDays(*spot.seed);
    }
    return checked;
}

std::optional<replay::Replay> GhostDownloads::kept(const BoardSpot& spot,
                                                   std::optional<std::int64_t> boardScore,
                                                   std::string& error) const {
    const auto path = keptPath(spot);
    std::error_code missing;
    // The error_code overload does not throw: a path that cannot be examined counts as not kept.
    if (!std::filesystem::exists(path, missing)) {
        error = "none is kept for it";
        return std::nullopt;
    }
    try {
        // The file can still vanish or be damaged after the test above; a ReplayError from reading
        // or decoding becomes the message in `error`.
        const auto bytes = platform::readReplayFile(path);
        return check(bytes, boardScore, spot.seed, error);
    } catch (const replay::ReplayError& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::vector<std::uint8_t> GhostDownloads::keptBytes(const BoardSpot& spot) const {
    try {
        return platform::readReplayFile(keptPath(spot));
    } catch (const replay::ReplayError&) {
        // An unreadable file gives the same empty result as a missing one.
        return {};
    }
}

void GhostDownloads::dropOtherDays(std::uint64_t seed) const {
    const std::string prefix = "ghost-daily-";
    // The closing dash matters: without it, seed 4 would also match the files of seed 42 and leave
    // them behind.
    const std::string today = prefix + std::to_string(seed) + "-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(files_.folder(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && !name.starts_with(today) && name.ends_with(".replay")) {
            // Failure to remove a file is ignored; the file stays and is tried again the next time
            // a daily run is kept for another day than its own.
            std::filesystem::remove(entry.path(), error);
        }
    }
}

} // namespace zelk
