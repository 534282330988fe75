/*
 * Carries signed requests out through the browser's fetch and brings each answer back to the
 * callback waiting for it. `send` files the callback under a number, hands that number to the
 * script and returns at once. The script later calls the exported C function with the same number,
 * which reaches the transport through `pageTransport`, and `answer` runs the callback. Status 0
 * marks a request that got no answer, with the reason in place of the body; an HTTP error such as
 * 503 arrives as an ordinary answer.
 */
#include "online/FetchTransport.h"

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

// The one transport the page's script answers into (JavaScript can name no C++ object).
zelk::online::FetchTransport* pageTransport = nullptr;

constexpr int timeoutMilliseconds = 20'000;

} // namespace

// Sends one request with fetch; the answer (or why there is none) comes back through
// zelk_page_fetch_answered. No cookies or other credentials go with it, nor is a redirect
// followed: the signed request is for the server named in the settings alone.
// clang-format off
// An answer longer than `maxBody` bytes (0: any) is read no further and comes as no answer.
EM_JS(void, zelkPageFetch, (int id, const char* method, const char* url, const char* headers,
                            const char* body, int timeout, int maxBody), {
    var init = {method: UTF8ToString(method), headers: JSON.parse(UTF8ToString(headers)),
                mode: 'cors', credentials: 'omit', cache: 'no-store', redirect: 'error'};
    if (init.method !== 'GET') init.body = UTF8ToString(body);
    var controller = typeof AbortController === 'function' ? new AbortController() : null;
    var timer = null;
    if (controller) {
        init.signal = controller.signal;
        // Cleared only in `answered`, so the limit covers reading the body as well as waiting for
        // the headers.
        timer = setTimeout(function () { controller.abort(); }, timeout);
    }
    function answered(status, bytes) {
        if (timer !== null) clearTimeout(timer);
        // The extra byte keeps the request above zero when the body is empty.
        var at = _malloc(bytes.length + 1);
        HEAPU8.set(bytes, at);
        Module['_zelk_page_fetch_answered'](id, status, at, bytes.length);
        // Freed right after the call, which is sound because the C++ side has copied the bytes
        // into its own string by then.
        _free(at);
    }
    var tooLong = 'the server sent more than the answer can hold';
    function bounded(response) {
        if (!maxBody) return response.arrayBuffer().then(function (b) { return new Uint8Array(b); });
        // A missing Content-Length reads as 0 and passes here, so the chunks are counted below
        // too. With `maxBody` 1000, a declared 1500 is refused unread, while undeclared chunks of
        // 600 and 600 stop at 1200.
        if (Number(response.headers.get('Content-Length')) > maxBody || !response.body) {
            if (controller) controller.abort();
            return Promise.reject(new Error(tooLong));
        }
        var reader = response.body.getReader(), parts = [], length = 0;
        function more() {
            return reader.read().then(function (step) {
                if (step.done) {
                    var whole = new Uint8Array(length), at = 0;
                    parts.forEach(function (p) { whole.set(p, at); at += p.length; });
                    return whole;
                }
                length += step.value.length;
                if (length > maxBody) {
                    reader.cancel();
                    return Promise.reject(new Error(tooLong));
                }
                parts.push(step.value);
                return more();
            });
        }
        return more();
    }
    fetch(UTF8ToString(url), init).then(function (response) {
        return bounded(response).then(function (bytes) { answered(response.status, bytes); });
    }).catch(function (error) {
        var why = error && error.message === tooLong ? tooLong
                : error && error.name === 'AbortError' ? 'no answer in time'
                : String((error && error.message) || error);
        answered(0, new TextEncoder().encode(why));
    });
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void zelk_page_fetch_answered(int id, int status, const char* bytes,
                                                              int length) {
    // An answer can arrive after the transport is destroyed; it is dropped here.
    if (!pageTransport) {
        return;
    }
    zelk::online::HttpAnswer answer;
    answer.status = status;
    std::string body(bytes, static_cast<std::size_t>(length));
    if (status == 0) {
        answer.error = std::move(body);
    } else {
        answer.body = std::move(body);
    }
    pageTransport->answer(id, std::move(answer));
}

namespace zelk::online {

FetchTransport::FetchTransport(std::string serverUrl) : serverUrl_(std::move(serverUrl)) {
    if (serverUrl_.rfind("http://", 0) != 0 && serverUrl_.rfind("https://", 0) != 0) {
        throw std::invalid_argument("the server's address must start with http:// or https://");
    }
    // The prefix check above guarantees a character that is not a slash, so this stops before the
    // string is empty. Request paths are appended to the result as they are.
    while (serverUrl_.back() == '/') {
        serverUrl_.pop_back();
    }
    pageTransport = this;
}

FetchTransport::~FetchTransport() {
    pageTransport = nullptr;
}

void FetchTransport::send(const protocol::OutgoingRequest& request, Answered answered,
                          std::size_t maxBody) {
    const int id = nextId_++;
    pending_.emplace(id, std::move(answered));
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers) {
        headers[name] = value;
    }
    // The temporary strings live until this call returns, and the script copies them before it
    // starts the fetch.
    zelkPageFetch(id, request.method.c_str(), (serverUrl_ + request.path).c_str(),
                  headers.dump().c_str(), request.body.c_str(), timeoutMilliseconds,
                  static_cast<int>(maxBody));
}

void FetchTransport::answer(int id, HttpAnswer answer) {
    const auto found = pending_.find(id);
    if (found == pending_.end()) {
        return;
    }
    // Taken out of the map before it runs, since the callback may call `send` and change
    // `pending_`.
    Answered answered = std::move(found->second);
    pending_.erase(found);
    answered(std::move(answer));
}

void FetchTransport::after(double seconds, std::function<void()> then) {
    // The timer owns this copy, not the transport, so it still runs if the transport is gone by
    // then. A delay of 0.3 becomes 300 ms.
    auto* waiting = new std::function<void()>(std::move(then));
    emscripten_async_call(
        [](void* held) {
            std::unique_ptr<std::function<void()>> action(
                static_cast<std::function<void()>*>(held));
            (*action)();
        },
        waiting, static_cast<int>(seconds * 1000));
}

} // namespace zelk::online
