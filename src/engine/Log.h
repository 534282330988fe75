#pragma once
// The engine's log: an append-only list of lines that the game and the platform layer write
// and that front ends read (the console prints them, the window writes them to stderr).
// It does not format, filter or persist anything.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    void write(std::string_view line);

    const std::vector<std::string>& lines() const { return lines_; }
    // Lines written since the last call; the console's `log` command uses this.
    std::vector<std::string> takeNew();
    // Optional echo of every line as it is written (the window front end uses stderr).
    void setEcho(bool echo) { echo_ = echo; }
    bool echoes() const { return echo_; }

private:
    std::vector<std::string> lines_;
    std::size_t firstUnread_ = 0;
    bool echo_ = false;
};

} // namespace engine
