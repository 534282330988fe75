/*
 * Turns a kept replay file into the bytes a report sends, and board answers into screen lines and
 * a run to share. Replays are decoded only to inspect them, so what goes out is the file's own
 * bytes and not a new encoding. The board functions only read the views they are given; an empty
 * optional means there is no answer to show, and is handled before any row is touched. Nothing is
 * kept between calls.
 */
#include "online/ReportedRuns.h"

#include "replay/ReplayFormat.h"

#include <fstream>
#include <iterator>

namespace zelk::online {

namespace {

std::optional<std::vector<std::uint8_t>> readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives nothing, while an empty file gives an empty vector, so
    // the two stay distinct.
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

std::string rowLine(const protocol::BoardRow& row) {
    return std::to_string(row.rank) + ". " + row.displayName + "  " + std::to_string(row.score) +
           (row.verified ? "" : " (unverified)");
}

} // namespace

std::optional<std::vector<std::uint8_t>> reportableReplay(const std::filesystem::path& file) {
    auto bytes = readWhole(file);
    if (!bytes) {
        return bytes;
    }
    try {
        if (replay::decodeReplay(*bytes).builtInPlayer) {
            return std::nullopt;
        }
    } catch (const replay::ReplayError&) {
        // Sent as it is.
    }
    return bytes;
}

std::optional<std::uint64_t> replaySeed(const std::vector<std::uint8_t>& replay,
                                        std::int64_t& claimedScore, std::string& error) {
    try {
        const replay::Replay decoded = replay::decodeReplay(replay);
        // The score is written only once decoding has succeeded; on failure it keeps the caller's
        // value and error is set instead.
        claimedScore = decoded.claimed.score;
        return decoded.seed;
    } catch (const replay::ReplayError& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::vector<ScreenLine> boardLines(const std::optional<protocol::BoardView>& board,
                                   const std::optional<protocol::BoardView>& daily) {
    std::vector<ScreenLine> lines;
    if (!board) {
        lines.push_back({"The server cannot be reached"});
        return lines;
    }
    for (const protocol::BoardRow& row : board->top) {
        // The second value is the rank for a verified row of the current version, else 0: rank 3
        // with olderVersion set gives 0.
        lines.push_back({rowLine(row), row.verified && !row.olderVersion ? row.rank : 0});
    }
    if (board->top.empty()) {
        lines.push_back({"No verified scores yet"});
    }
    if (board->mine) {
        lines.push_back({"You: rank " + std::to_string(board->mine->rank) + " of " +
                         std::to_string(board->players) + ", best " +
                         std::to_string(board->mine->score)});
    }
    // Without a daily board, or with an empty one, the line is left out, with no message in its
    // place.
    if (daily && !daily->top.empty()) {
        const protocol::BoardRow& first = daily->top.front();
        lines.push_back(
            {"Daily: " + first.displayName + " " + std::to_string(first.score) +
             (daily->mine ? ", you #" + std::to_string(daily->mine->rank) : std::string())});
    }
    return lines;
}

std::optional<SharedRun> runToShare(const std::optional<protocol::BoardView>& board,
                                    const std::string& serverUrl, std::int64_t playerId) {
    if (!board) {
        return std::nullopt;
    }
    // The own entry wins even when it has no stored run: with replayId 0 there the result is
    // nothing, not the board's first row. The pointer leads into board, so it holds only during
    // this call.
    const protocol::BoardRow* row = board->mine          ? &*board->mine
                                    : board->top.empty() ? nullptr
                                                         : &board->top.front();
    if (!row || row->replayId <= 0) {
        return std::nullopt;
    }
    return SharedRun{serverUrl, row->replayId, row->score, row->displayName,
                     row->playerId == playerId};
}

} // namespace zelk::online
