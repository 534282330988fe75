/*
 * Turns boards, the shared run and the start screen's ghost state into JSON for the dumps. The
 * functions only read what they are given and keep nothing between calls. A missing board or run
 * becomes a JSON null, so a reader can tell it from a board that exists but has no rows.
 */
#include "app/OnlineDump.h"

#include "engine/World.h"
#include "game/daily/DailyRun.h"

namespace zelk {

namespace {

const char* choiceName(GhostChoice choice) {
    switch (choice) {
    case GhostChoice::DayFirst:
        return "first";
    case GhostChoice::NextAbove:
        return "next";
    case GhostChoice::Mine:
        // Leaves the switch for the shared return below, which also gives a value outside the
        // enumerators a name.
        break;
    }
    return "mine";
}

} // namespace

nlohmann::json boardJson(const std::optional<protocol::BoardView>& board) {
    if (!board) {
        return nullptr;
    }
    nlohmann::json entries = nlohmann::json::array();
    for (const protocol::BoardRow& row : board->top) {
        entries.push_back({{"rank", row.rank},
                           {"displayName", row.displayName},
                           {"score", row.score},
                           {"verified", row.verified}});
    }
    // The player's own rank and best come from `mine`, not from the rows, so they can be present
    // when the player is not among the top. Both arms are wrapped in json because a conditional
    // expression needs one common type for the number and the null.
    return {{"board", board->board},
            {"seed", board->seed},
            {"players", board->players},
            {"entries", entries},
            {"rank", board->mine ? nlohmann::json(board->mine->rank) : nlohmann::json(nullptr)},
            {"best", board->mine ? nlohmann::json(board->mine->score) : nlohmann::json(nullptr)}};
}

nlohmann::json sharedRunJson(const std::optional<SharedRun>& run) {
    if (!run) {
        return nullptr;
    }
    return {{"server", run->server}, {"replayId", run->replayId}, {"score", run->score}};
}

nlohmann::json boardGhostJson(const DailyRunState& daily, const engine::World& world) {
    return {{"choice", choiceName(daily.ghostChoice)},
            {"note", daily.ghostNote},
            {"daily", daily.active},
            {"racing", daily.racing},
            {"raceLine", daily.raceLine},
            {"sceneSeed", world.sceneSeed()}};
}

} // namespace zelk
