#pragma once
// Whether the game's progress is being saved, for the player to be told when it is not.

#include <cstdint>
#include <string_view>

namespace zelk {

class SaveStatus {
public:
    virtual ~SaveStatus() = default;
    // Empty while saving works; else why not, in a few words ("the disk is full").
    virtual std::string_view savingProblem() const = 0;
    // Counts the turns between working and not: a change says there is news to tell.
    virtual std::uint64_t savingChanges() const = 0;
};

} // namespace zelk
