#pragma once
// A way to send requests to the leaderboard server that never blocks the caller: the answer
// comes back later through a callback. The page's is the browser's fetch (FetchTransport).

#include "protocol/ClientMessages.h"

#include <cstddef>
#include <functional>
#include <string>

namespace zelk::online {

struct HttpAnswer {
    int status = 0;    // 0: no answer (`error` says why)
    std::string body;  // as the server sent it
    std::string error; // why there was no answer
};

class HttpTransport {
public:
    using Answered = std::function<void(HttpAnswer)>;
    virtual ~HttpTransport() = default;
    // Sends `request` to the server; `answered` runs once, later, never inside this call. An
    // answer longer than `maxBody` bytes (0: any length) is not read on: it comes as no answer.
    virtual void send(const protocol::OutgoingRequest& request, Answered answered,
                      std::size_t maxBody) = 0;
    // Runs `then` once, `seconds` from now, never inside this call.
    virtual void after(double seconds, std::function<void()> then) = 0;
};

} // namespace zelk::online
