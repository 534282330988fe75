/*
 * Turns a local date and time into seconds since 1970 and back, so that adding hours crosses day,
 * month and year ends without carrying field by field. plusHours() goes through daysFromCivil(),
 * adds, splits off the days again and hands them to civilFromDays(). Parsing checks the shape,
 * then the digits, then the calendar date, then the time of day, and reports the first check that
 * fails. No time zone enters any of it.
 */
#include "game/services/LocalClock.h"

#include <cstdio>

namespace zelk {

namespace {

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : lengths[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last in
    // a year that starts in March. 1970-01-01 becomes year 1969: era 4, yoe 369, doy 306, doe
    // 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are numbered from March here, so 0 to 9 are March to December and 10 and 11 are
    // January and February of the next year.
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

LocalDateTime LocalDateTime::plusHours(int hours) const {
    const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 +
                                 minute * 60 + second + static_cast<std::int64_t>(hours) * 3600;
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates towards zero, so a moment before 1970 leaves a negative rest.
    // 1970-01-01T01:00:00 plus -3 hours is -7200 seconds: rest becomes 79200 and days -1, giving
    // 1969-12-31T22:00:00.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    LocalDateTime out;
    civilFromDays(days, out.year, out.month, out.day);
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest % 3600 / 60);
    out.second = static_cast<int>(rest % 60);
    return out;
}

std::string LocalDateTime::iso() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return text;
}

std::optional<LocalDateTime> LocalDateTime::parseIso(std::string_view text, std::string& error) {
    LocalDateTime t;
    // The length comes first because digits() indexes the text without checking bounds itself.
    const bool shape = text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == 'T' &&
                       text[13] == ':' && text[16] == ':';
    if (!shape || !digits(text, 0, 4, t.year) || !digits(text, 5, 2, t.month) ||
        !digits(text, 8, 2, t.day) || !digits(text, 11, 2, t.hour) ||
        !digits(text, 14, 2, t.minute) || !digits(text, 17, 2, t.second)) {
        error = "expected a local date and time as YYYY-MM-DDTHH:MM:SS, got \"" +
                std::string(text) + "\"";
        return std::nullopt;
    }
    // The month must be in range before daysInMonth() runs, since it indexes the table of lengths.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month)) {
        error = "no such date: " + std::string(text.substr(0, 10));
        return std::nullopt;
    }
    if (t.hour > 23 || t.minute > 59 || t.second > 59) {
        error = "no such time of day: " + std::string(text.substr(11));
        return std::nullopt;
    }
    return t;
}

} // namespace zelk
