#pragma once
// The bodies the endpoints accept, read and checked before anything else looks at them.
// Anything wrong throws RequestError with the HTTP status, a short code and a message.

#include "protocol/ClientMessages.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zelk::server {

struct RequestError : std::runtime_error {
    RequestError(int status, std::string code, const std::string& message)
        : std::runtime_error(message), status(status), code(std::move(code)) {}
    int status;
    std::string code;
};

inline constexpr std::size_t maxReplayBytes = protocol::maxReplayBytes;

struct Registration {
    std::string displayName;
    std::string publicKey; // 32 raw bytes
};

struct Submission {
    std::string replay;                       // the replay file's bytes
    std::optional<std::int64_t> claimedScore; // kept for the record; never trusted
};

struct AchievementReport {
    std::string achievement;
};

// 3 to 20 characters: ASCII letters, digits, spaces, '_', '-', '.'; no space at either end or
// two in a row. Returns what is wrong, or empty.
std::string displayNameProblem(std::string_view name);

Registration parseRegistration(std::string_view body);
Submission parseSubmission(std::string_view body);
AchievementReport parseAchievementReport(std::string_view body);

} // namespace zelk::server
