#pragma once
// The page's way to the leaderboard server: the browser's fetch, called from the game and
// answering into it between frames (the page has no threads and its frame loop never waits).
// Only in the browser build. Requests cross origins: the server's CORS answers let them.

#include "online/HttpTransport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace zelk::online {

class FetchTransport : public HttpTransport {
public:
    // `serverUrl`: "http://host:port" or "https://host:port". Throws std::invalid_argument.
    explicit FetchTransport(std::string serverUrl);
    ~FetchTransport() override;

    void send(const protocol::OutgoingRequest& request, Answered answered,
              std::size_t maxBody) override;
    void after(double seconds, std::function<void()> then) override;

    // From the page's script: the answer to request `id`.
    void answer(int id, HttpAnswer answer);

private:
    std::string serverUrl_;
    int nextId_ = 1;
    std::unordered_map<int, Answered> pending_;
};

} // namespace zelk::online
