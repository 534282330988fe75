#pragma once
// Which daily runs a board takes now: a day's seed only while that day is the date somewhere on
// Earth (time zones run from UTC-12 to UTC+14), so no run lands on a day's board before or long
// after its day.

#include <cstdint>
#include <optional>

namespace zelk::server {

// The day (YYYYMMDD) whose daily run has `seed`, if that day is current somewhere at
// `nowSeconds` (Unix time).
std::optional<std::int32_t> currentDailyDay(std::uint64_t seed, std::int64_t nowSeconds);

} // namespace zelk::server
