#pragma once
// A link that plays a stored run in the browser build: the page's address with the run's id on
// the server and the server's address, "PAGE?run=ID&server=SERVER" (the server's address
// percent-encoded). The page fetches the run from that server, checks it and plays it; every
// sharer of a verified run (Share on the start screen, the leaderboard, the page's own online
// client) builds its link here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelk {

// A verified run the server holds, as a share names it.
struct SharedRun {
    std::string server;        // the leaderboard server's address
    std::int64_t replayId = 0; // GET /v1/replays/ID on that server
    std::int64_t score = 0;
    std::string displayName; // whose run it is; empty: unknown
    bool own = false;        // this install's own run
};

// "http://" or "https://", a host (with an optional port) without user information, an
// optional path and query; no fragment, no spaces, quotes, angle brackets or control
// characters; at most 512 bytes. What the page and the links may name.
bool validWebAddress(std::string_view address);

// The link, or nothing when the page or the server is not a valid web address or the id is
// not a stored run's (1 or more).
std::optional<std::string> runLink(std::string_view pageAddress, std::string_view serverUrl,
                                   std::int64_t replayId);

// Every byte but letters, digits and "-._~" as %XX.
std::string percentEncoded(std::string_view text);

// What a link of this form names: the run and its server.
struct RunLinkTarget {
    std::int64_t replayId = 0;
    std::string server;
};
// Nothing when `link` is no such link: a valid web address whose query holds `run` (1 to 18
// digits, not 0) and `server` (percent-encoded, itself a valid web address), each once.
std::optional<RunLinkTarget> parseRunLink(std::string_view link);

} // namespace zelk
