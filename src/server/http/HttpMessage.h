#pragma once
// One HTTP request as the endpoints see it, and the answer they fill in. The transport
// (HttpServer) reads and writes them; nothing here knows about sockets.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelk::server {

struct HttpRequest {
    std::string method;
    std::string path;                                         // without the query
    std::vector<std::pair<std::string, std::string>> query;   // decoded, in order
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case
    std::string body;
    std::string peerAddress;          // the connection's peer
    std::vector<std::string> matches; // the route's captured parts of the path

    // The first header of this name (any case), or empty.
    std::string header(std::string_view name) const;
    bool hasParam(std::string_view name) const;
    std::string param(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    std::int64_t playerId = 0; // the signed-in player, for the access log; 0: none

    void setHeader(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
    }
};

// "a=1&b=x%20y" as its pairs, '+' and %XX decoded; a malformed escape is kept as it is.
std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view text);

} // namespace zelk::server
