/*
 * Serves HTTP, plain or over TLS, with socket work on a few I/O threads and the handler's work on
 * a pool of its own. An accepted connection becomes a Session that loops through headers, body,
 * handler and answer; the handler runs as a job from the pool's bounded queue, and its response is
 * posted back to the session to be written. Sessions live through their pending callbacks, while
 * Impl counts them and keeps weak references for shutdown. Callers check valid(), then bind(),
 * then serve(), which blocks until stop() has let running requests finish or the drain deadline
 * has passed.
 */
#include "server/http/HttpServer.h"

#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace zelk::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t headerLimitBytes = 16 * 1024;

// Neither argument is escaped, so both must be text that can stand inside a JSON string as it is:
// no quotes, backslashes or control characters.
std::string errorBody(std::string_view code, std::string_view message) {
    return "{\"error\":\"" + std::string(code) + "\",\"message\":\"" + std::string(message) + "\"}";
}

// Handler threads and the bounded queue of parsed requests waiting for one.
class HandlerPool {
public:
    HandlerPool(unsigned threads, std::size_t capacity) : capacity_(capacity) {
        // At least one thread, even when 0 is asked for; without a worker, queued jobs would never
        // run and their clients would wait for nothing.
        for (unsigned i = 0; i < std::max(1u, threads); ++i) {
            threads_.emplace_back([this] { work(); });
        }
    }
    // Joins the workers only after they have emptied the queue: stopping_ refuses new jobs, but
    // those already accepted still run.
    ~HandlerPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (std::thread& t : threads_) {
            t.join();
        }
    }
    // Never waits: false means the queue is full or the pool is stopping, and the caller must
    // answer the client itself. The capacity counts waiting jobs, not running ones, so 4 threads
    // and a capacity of 10 hold up to 14 requests.
    bool trySubmit(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (queue_.size() >= capacity_ || stopping_) {
                return false;
            }
            queue_.push_back(std::move(job));
        }
        ready_.notify_one();
        return true;
    }

private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                // An empty queue after the wait can only mean stopping_. While jobs remain the
                // worker takes them, even during a stop.
                if (queue_.empty()) {
                    return;
                }
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            // Runs outside the lock, so a slow job holds up neither the other workers nor
            // trySubmit(). An exception leaving a job would end the process, which is why the job
            // made in onBody() catches what the handler throws.
            job();
        }
    }
    std::size_t capacity_;
    std::deque<std::function<void()>> queue_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

std::string utcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(millis));
    return text;
}

// A path as the log shows it: printable ASCII only, so no client can forge a log line.
std::string printable(std::string_view text) {
    std::string out;
    // Space is replaced too, which keeps the path a single field in the space-separated log line.
    // Bytes above 126 become '?' whether char is signed or not. Text is cut at 200 characters.
    for (char c : text.substr(0, 200)) {
        out += (c > 32 && c < 127) ? c : '?';
    }
    return out.empty() ? "-" : out;
}

// The common face of the plain and the TLS session, which are different template types, so that
// one list can hold both.
struct SessionBase {
    virtual ~SessionBase() = default;
    virtual void closeIfIdle() = 0;
};

} // namespace

struct HttpServer::Impl {
    Impl(const HttpSettings& s, Handler h, std::ostream* log)
        : settings(s), handler(std::move(h)), accessLog(log),
          pool(s.handlerThreads, s.maxWaitingRequests) {
        // No certificate means plain HTTP: tls stays null, which accept() and refuseOverCapacity()
        // test, and tlsUsable stays true. A certificate or key that cannot be loaded does not
        // throw here; it shows only through valid().
        if (!settings.tlsCertificate.empty()) {
            tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
            boost::system::error_code ec;
            // With these versions switched off, TLS 1.2 is the lowest a client can negotiate.
            tls->set_options(asio::ssl::context::default_workarounds |
                                 asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                                 asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1,
                             ec);
            tls->use_certificate_chain_file(settings.tlsCertificate.string(), ec);
            if (!ec) {
                tls->use_private_key_file(settings.tlsPrivateKey.string(), asio::ssl::context::pem,
                                          ec);
            }
            tlsUsable = !ec;
        }
    }

    void logRequest(const std::string& method, const std::string& path, int status,
                    Clock::time_point started, std::int64_t playerId) {
        if (!accessLog) {
            return;
        }
        // Counted from the moment the headers were in until the answer was written, so the idle
        // time of a kept connection is left out, while time spent in the handler queue is
        // included.
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        std::ostringstream line;
        line.setf(std::ios::fixed);
        line.precision(1);
        line << utcNow() << ' ' << printable(method) << ' ' << printable(path) << ' ' << status
             << ' ' << ms << "ms player=";
        if (playerId != 0) {
            line << playerId;
        } else {
            line << '-';
        }
        line << '\n';
        // The line is built beforehand and written in one go under the lock, so lines from
        // different I/O threads do not mix and the lock is held briefly.
        std::lock_guard lock(logMutex);
        *accessLog << line.str() << std::flush;
    }

    // Must run before the session starts, so that beginStop() can find it. The references are
    // weak: the list never keeps a connection alive.
    void remember(const std::shared_ptr<SessionBase>& session) {
        std::lock_guard lock(sessionsMutex);
        // Expired entries are swept only once the list has doubled since the last sweep, which
        // keeps the average cost per connection constant. The first sweep comes at 64 entries; if
        // 40 survive it, the next comes at 2 * 40 + 64 = 144.
        if (sessions.size() >= 2 * sessionsPruned + 64) {
            std::erase_if(sessions, [](const auto& w) { return w.expired(); });
            sessionsPruned = sessions.size();
        }
        sessions.push_back(session);
    }

    void accept();
    void refuseOverCapacity(tcp::socket socket);
    void beginStop();
    void checkDrained();

    HttpSettings settings;
    Handler handler;
    std::ostream* accessLog;
    std::mutex logMutex;
    // Before the I/O context: the sessions its pending handlers hold count themselves out here
    // when it destroys them.
    std::atomic<int> open{0};
    std::atomic<bool> stopping{false};
    Clock::time_point drainUntil;
    std::unique_ptr<asio::ssl::context> tls;
    bool tlsUsable = true;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer drainTimer{io};
    asio::steady_timer acceptRetry{io};
    std::mutex sessionsMutex;
    std::vector<std::weak_ptr<SessionBase>> sessions;
    std::size_t sessionsPruned = 0;
    HandlerPool pool; // last: its threads end before the rest goes
};

namespace {

// One connection, handling one request at a time. Each callback and queued job holds a shared_ptr
// to the session, so it lives as long as something is pending and is destroyed when the last of
// them goes; the destructor then gives its place in the connection count back.
template <class Stream>
class Session : public SessionBase, public std::enable_shared_from_this<Session<Stream>> {
public:
    Session(HttpServer::Impl& server, Stream stream, std::string peer)
        : server_(server), stream_(std::move(stream)), peer_(std::move(peer)) {}
    ~Session() override { --server_.open; }

    void start() {
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            readNext();
        } else {
            // The handshake has the header deadline for itself; readNext() sets a fresh one for
            // the first request.
            lowest().expires_after(server_.settings.headerDeadline);
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code ec) {
                                        if (ec) {
                                            self->close();
                                        } else {
                                            self->readNext();
                                        }
                                    });
        }
    }

    // Idle: waiting for a request of which nothing has come. A request whose bytes have
    // arrived but whose headers are not yet read (a busy machine) is in flight: it is answered.
    void closeIfIdle() override {
        // Posted because beginStop() calls from outside the session. The socket was accepted onto
        // a strand, so the check cannot overlap with the session's own callbacks, which change
        // reading_ and buffer_.
        asio::post(stream_.get_executor(), [self = this->shared_from_this()] {
            beast::error_code ec;
            const std::size_t waiting = self->lowest().socket().available(ec);
            if (self->reading_ && self->buffer_.size() == 0 && (ec || waiting == 0)) {
                self->close();
            }
        });
    }

private:
    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }

    void readNext() {
        // Ends a kept connection whose request was still being answered, or whose handshake was
        // still running, when the stop began; closeIfIdle() leaves those alone.
        if (server_.stopping) {
            close();
            return;
        }
        // A parser serves one message, so each request gets a new one. buffer_ is kept, as it may
        // already hold the start of the next request from a client that sends several without
        // waiting.
        parser_.emplace();
        parser_->header_limit(headerLimitBytes);
        parser_->body_limit(server_.settings.maxBodyBytes);
        // A new connection must send its headers within the header deadline; between requests on a
        // kept one, the idle deadline applies instead.
        lowest().expires_after(first_ ? server_.settings.headerDeadline
                                      : server_.settings.idleDeadline);
        reading_ = true;
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = this->shared_from_this()](
                                    beast::error_code ec, std::size_t) { self->onHeader(ec); });
    }

    void onHeader(beast::error_code ec) {
        reading_ = false;
        started_ = Clock::now();
        if (ec == http::error::header_limit) {
            keepAlive_ = false;
            answerDirectly(431, "too-large", "the request's headers are too large");
            return;
        }
        if (ec == http::error::body_limit) { // its Content-Length is over the limit
            method_ = std::string(parser_->get().method_string());
            const std::string_view target(parser_->get().target().data(),
                                          parser_->get().target().size());
            path_ = std::string(target.substr(0, target.find('?')));
            // The refused body is still on its way and would be read as the next request if the
            // connection were kept. Closing after the answer avoids that.
            keepAlive_ = false;
            answerDirectly(413, "too-large", "the request is over the size limit");
            return;
        }
        if (ec) {
            close(); // the client went, or missed the deadline
            return;
        }
        const auto& head = parser_->get();
        method_ = std::string(head.method_string());
        const std::string_view target(head.target().data(), head.target().size());
        path_ = std::string(target.substr(0, target.find('?')));
        keepAlive_ = head.keep_alive();
        if (const auto length = parser_->content_length();
            length && *length > server_.settings.maxBodyBytes) {
            keepAlive_ = false;
            answerDirectly(413, "too-large", "the request is over the size limit");
            return;
        }
        lowest().expires_after(server_.settings.bodyDeadline);
        http::async_read(stream_, buffer_, *parser_,
                         [self = this->shared_from_this()](beast::error_code e, std::size_t) {
                             self->onBody(e);
                         });
    }

    void onBody(beast::error_code ec) {
        // Reached by a body sent in chunks: it announces no length, so the limit can only be
        // noticed while reading.
        if (ec == http::error::body_limit) {
            keepAlive_ = false;
            answerDirectly(413, "too-large", "the request is over the size limit");
            return;
        }
        if (ec) {
            close();
            return;
        }
        auto message = parser_->release();
        HttpRequest request;
        request.method = method_;
        request.path = path_;
        const std::string_view target(message.target().data(), message.target().size());
        if (const std::size_t q = target.find('?'); q != std::string_view::npos) {
            request.query = parseQuery(target.substr(q + 1));
        }
        // Names are lowered here for the handler's sake. A field that came twice stays as two
        // entries, in the order received.
        for (const auto& field : message) {
            std::string name(field.name_string());
            for (char& c : name) {
                c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
            }
            request.headers.emplace_back(std::move(name), std::string(field.value()));
        }
        request.body = std::move(message.body());
        request.peerAddress = peer_;
        // Copied now because the request is moved into the job below, even when the pool then
        // refuses it, and the busy answer still needs the origin.
        const std::string origin = request.header("origin");
        auto self = this->shared_from_this();
        // No read is started while the job waits or runs, so a client's next request stays unread
        // until this one is answered.
        const bool queued = server_.pool.trySubmit([self, request = std::move(request)]() mutable {
            HttpResponse response;
            try {
                self->server_.handler(request, response);
            } catch (...) {
                // Starts over, so nothing the handler had filled in before throwing reaches the
                // client.
                response = HttpResponse{};
                response.status = 500;
                response.body = errorBody("internal", "the server failed");
            }
            // The job runs on a pool thread, while the stream belongs to the session's strand, so
            // the write is handed back there.
            asio::post(self->stream_.get_executor(),
                       [self, response = std::move(response)]() mutable {
                           self->write(std::move(response));
                       });
        });
        // Answered at once rather than made to wait. The body has been read in full, so the
        // connection may stay open for another try. The handler does not run, so pageHeaders is
        // applied here.
        if (!queued) {
            HttpResponse busy;
            busy.status = 503;
            busy.body = errorBody("busy", "the server is busy; try again shortly");
            busy.setHeader("Retry-After", "1");
            if (server_.settings.pageHeaders) {
                server_.settings.pageHeaders(origin, busy);
            }
            write(std::move(busy));
        }
    }

    void answerDirectly(int status, std::string_view code, std::string_view message) {
        HttpResponse response;
        response.status = status;
        response.body = errorBody(code, message);
        write(std::move(response));
    }

    void write(HttpResponse response) {
        // The answer is a member because the asynchronous write refers to it until onWritten(); a
        // local would be gone by then.
        answer_ = {};
        answer_.version(11);
        answer_.result(static_cast<unsigned>(response.status));
        if (!response.contentType.empty()) { // a 204 has no body to name
            answer_.set(http::field::content_type, response.contentType);
        }
        for (auto& [name, value] : response.headers) {
            // set() replaces a field of the same name: of two headers with one name the later
            // stays, and a Content-Type given here overrides contentType.
            answer_.set(name, value);
        }
        answer_.body() = std::move(response.body);
        // During a stop the answer itself tells the client that the connection will close.
        answer_.keep_alive(keepAlive_ && !server_.stopping);
        // Must follow the body, from whose size it sets Content-Length. It throws if a 204 or 304
        // carries a body.
        answer_.prepare_payload();
        status_ = response.status;
        playerId_ = response.playerId;
        lowest().expires_after(server_.settings.writeDeadline);
        http::async_write(stream_, answer_,
                          [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                              self->onWritten(ec);
                          });
    }

    void onWritten(beast::error_code ec) {
        // Logged before the error is looked at, so a request whose client left during the answer
        // still gets its line.
        server_.logRequest(method_, path_, status_, started_, playerId_);
        if (ec) {
            close();
            return;
        }
        // Asks the answer, not keepAlive_: what counts is what the client was told, and write()
        // may have turned keeping off because of a stop.
        if (!answer_.keep_alive()) {
            lingerThenClose();
            return;
        }
        first_ = false;
        readNext();
    }

    // After the last answer: stop sending, and read what the client still sends (the rest of a
    // refused body) for a moment, so that closing does not reset the connection before the
    // client has read the answer.
    void lingerThenClose() {
        beast::error_code ignored;
        lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Set once for all the reads of drain(), which does not renew it, so a client that keeps
        // sending cannot stretch the second.
        lowest().expires_after(std::chrono::seconds(1));
        drain();
    }

    void drain() {
        // Bounds the bytes as well as the time. The check comes before each read of up to 4096
        // bytes, so the total may pass four times the body limit by one read.
        if (drained_ > 4 * server_.settings.maxBodyBytes) {
            close();
            return;
        }
        // Reads below the TLS layer: the bytes are thrown away, so there is no need to decrypt
        // them.
        lowest().async_read_some(asio::buffer(discard_), [self = this->shared_from_this()](
                                                             beast::error_code ec, std::size_t n) {
            self->drained_ += n;
            if (ec) {
                self->close();
            } else {
                self->drain();
            }
        });
    }

    // May run more than once: closing makes a pending read or write fail, and its callback calls
    // close() again. Errors are ignored for that reason.
    void close() {
        reading_ = false;
        beast::error_code ignored;
        lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        lowest().close();
    }

    HttpServer::Impl& server_;
    Stream stream_;
    std::string peer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> answer_;
    // Shown in the log when a request is refused before its method and path could be read.
    std::string method_ = "-";
    std::string path_ = "-";
    Clock::time_point started_ = Clock::now();
    int status_ = 0;
    std::int64_t playerId_ = 0;
    bool keepAlive_ = false;
    bool first_ = true;
    bool reading_ = false; // waiting for a request's headers
    std::array<char, 4096> discard_{};
    std::size_t drained_ = 0;
};

} // namespace

void HttpServer::Impl::accept() {
    // Each accepted socket gets a strand of its own, so one connection's callbacks never run at
    // the same time, even with several I/O threads.
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || stopping) {
            return; // closed by stop()
        }
        if (ec) {
            // Out of descriptors or memory: try again shortly rather than spin.
            acceptRetry.expires_after(std::chrono::milliseconds(50));
            acceptRetry.async_wait([this](beast::error_code e) {
                if (!e && !stopping) {
                    accept();
                }
            });
            return;
        }
        if (open.load() >= settings.maxConnections) {
            refuseOverCapacity(std::move(socket));
        } else {
            // Paired with the decrement in ~Session(), so a place is taken before the session
            // exists and freed only when it is destroyed, not when its socket closes.
            ++open;
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            // If the client has already gone, this yields the unspecified address instead of
            // throwing, and the session's first read then fails.
            const auto peer = socket.remote_endpoint(ignored).address().to_string();
            std::shared_ptr<SessionBase> session;
            if (tls) {
                auto s = std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
                    *this,
                    beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)),
                                                         *tls),
                    peer);
                session = s;
                remember(session);
                s->start();
            } else {
                auto s = std::make_shared<Session<beast::tcp_stream>>(
                    *this, beast::tcp_stream(std::move(socket)), peer);
                session = s;
                remember(session);
                s->start();
            }
        }
        // One accept is pending at a time; without this call the server would take no further
        // connection.
        accept();
    });
}

void HttpServer::Impl::refuseOverCapacity(tcp::socket socket) {
    // One short write that never blocks, then the connection is closed: never queued.
    beast::error_code ignored;
    // A TLS client could not read a plain answer before the handshake, and a handshake would cost
    // what this path is meant to save, so it is simply closed.
    if (!tls) {
        static const std::string body =
            errorBody("busy", "too many connections; try again shortly");
        const std::string answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: "
                                   "application/json\r\nRetry-After: 1\r\nConnection: close\r\n"
                                   "Content-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n" + body;
        socket.non_blocking(true, ignored);
        socket.send(asio::buffer(answer), 0, ignored);
    }
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

void HttpServer::Impl::beginStop() {
    // Only the first stop does the work; a repeated one must not push the drain deadline back.
    if (stopping.exchange(true)) {
        return;
    }
    beast::error_code ignored;
    acceptor.close(ignored);
    acceptRetry.cancel();
    // Strong references are gathered under the lock and used after it, so each session stays alive
    // for its call and the lock is not held meanwhile.
    std::vector<std::shared_ptr<SessionBase>> live;
    {
        std::lock_guard lock(sessionsMutex);
        for (const auto& weak : sessions) {
            if (auto s = weak.lock()) {
                live.push_back(std::move(s));
            }
        }
    }
    for (const auto& s : live) {
        s->closeIfIdle();
    }
    drainUntil = Clock::now() + settings.drainDeadline;
    checkDrained();
}

// Polls every 10 ms until the last session is destroyed or time is up. Stopping the context makes
// serve() return; sessions still open then are cut off and destroyed together with the context.
void HttpServer::Impl::checkDrained() {
    if (open.load() == 0 || Clock::now() >= drainUntil) {
        io.stop();
        return;
    }
    drainTimer.expires_after(std::chrono::milliseconds(10));
    drainTimer.async_wait([this](beast::error_code) { checkDrained(); });
}

HttpServer::HttpServer(const HttpSettings& settings, Handler handler, std::ostream* accessLog)
    : impl_(std::make_unique<Impl>(settings, std::move(handler), accessLog)) {}

// Defined here, where Impl is complete. serve() must have returned first, since its threads use
// Impl.
HttpServer::~HttpServer() = default;

bool HttpServer::valid() const {
    return impl_->tlsUsable;
}

// Returns the port really bound, so that with port 0 the caller learns which one the system
// picked, or -1 with error filled in. The host must be a numeric address; names such as
// "localhost" are not resolved.
int HttpServer::bind(std::string& error) {
    beast::error_code ec;
    const auto address = asio::ip::make_address(impl_->settings.host, ec);
    if (ec) {
        error = "not an IP address: " + impl_->settings.host;
        return -1;
    }
    const tcp::endpoint endpoint(address, impl_->settings.port);
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) {
        // Lets a restarted server take its port again while old connections are still in
        // TIME_WAIT.
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    }
    if (!ec) {
        acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        acceptor.listen(impl_->settings.listenBacklog, ec);
    }
    if (ec) {
        error = ec.message();
        return -1;
    }
    return acceptor.local_endpoint().port();
}

bool HttpServer::serve() {
    Impl& s = *impl_;
    if (!s.acceptor.is_open()) {
        return false;
    }
    // Comes before run(), which would return at once if the context had no work.
    s.accept();
    std::vector<std::thread> more;
    // The calling thread counts as one: 4 I/O threads start 3 more, and 0 or 1 start none.
    for (unsigned i = 1; i < std::max(1u, s.settings.ioThreads); ++i) {
        more.emplace_back([&s] { s.io.run(); });
    }
    s.io.run();
    for (std::thread& t : more) {
        t.join();
    }
    return true;
}

// Returns at once, and beginStop() follows on an I/O thread. The stop is complete when serve()
// returns.
void HttpServer::stop() {
    asio::post(impl_->io, [this] { impl_->beginStop(); });
}

} // namespace zelk::server
