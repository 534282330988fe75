#pragma once
// The device's local date and time as the game sees it. A wall-clock value: adding hours moves
// the calendar fields and ignores daylight-saving changes, as a local reminder time does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelk {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    LocalDateTime plusHours(int hours) const;
    // "YYYY-MM-DDTHH:MM:SS".
    std::string iso() const;
    // Parses exactly "YYYY-MM-DDTHH:MM:SS" with a real calendar date; nothing on error, with
    // the reason in `error`.
    static std::optional<LocalDateTime> parseIso(std::string_view text, std::string& error);

    bool operator==(const LocalDateTime&) const = default;
};

class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual LocalDateTime now() = 0;
};

} // namespace zelk
