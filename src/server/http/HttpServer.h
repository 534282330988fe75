#pragma once
// The server's HTTP/1.1 transport (Boost.Beast over Asio): a few I/O threads run every
// connection without blocking, and the endpoints run on a fixed pool of handler threads, so a
// slow or idle client costs a socket, never a thread. Every step has a deadline (a request's
// headers, its whole body, a kept-alive connection's idle time, writing the answer); open
// connections and requests waiting for a handler are capped, and beyond either cap a client is
// answered 503 at once. One access-log line is written per request.

#include "server/http/HttpMessage.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace zelk::server {

struct HttpSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;               // 0: any free port
    std::filesystem::path tlsCertificate; // both set: HTTPS only
    std::filesystem::path tlsPrivateKey;
    int listenBacklog = 1024;
    int maxConnections = 10'000;
    unsigned ioThreads = 2;
    unsigned handlerThreads = 8;
    unsigned maxWaitingRequests = 64; // parsed requests waiting for a handler thread
    std::size_t maxBodyBytes = 96 * 1024;
    std::chrono::milliseconds headerDeadline{
        5'000}; // from the first byte's wait to the last header
    std::chrono::milliseconds bodyDeadline{15'000};
    std::chrono::milliseconds idleDeadline{5'000}; // a kept-alive connection between requests
    std::chrono::milliseconds writeDeadline{10'000};
    std::chrono::milliseconds drainDeadline{10'000}; // stop(): requests in flight may finish
    // The CORS headers for the page of `origin` (the request's Origin, maybe empty) on the busy
    // answer the server gives without a handler (a full queue): a page must read that 503 to
    // ask again. Empty: none.
    std::function<void(const std::string& origin, HttpResponse& response)> pageHeaders;
};

class HttpServer {
public:
    using Handler = std::function<void(HttpRequest&, HttpResponse&)>;

    // `accessLog` may be null (no log); it is written from several threads under a lock.
    HttpServer(const HttpSettings& settings, Handler handler, std::ostream* accessLog);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // False when TLS was asked for and the certificate or key cannot be used.
    bool valid() const;
    // Binds and listens; returns the port, or -1 with the reason in `error`.
    int bind(std::string& error);
    // Serves until stop() has drained; returns false if it could not serve.
    bool serve();
    // From any thread, at any time (also before serve()): stops accepting, lets the requests in
    // flight finish up to the drain deadline, closes idle connections, and makes serve() return.
    void stop();

    struct Impl; // the transport's state, shared with its connections (HttpServer.cpp)

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace zelk::server
