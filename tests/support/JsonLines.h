#pragma once
// Output of the script console: one JSON value per line.

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace zelk::testing {

// Each line of `text` parsed as JSON (a line that is not JSON throws).
inline std::vector<nlohmann::json> jsonLines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

} // namespace zelk::testing
