// The page's signed requests cross origins: a browser first asks (OPTIONS) whether the server
// takes a POST with the signature's headers, and then reads the answer only if it names the
// page. The pages of server.page_origins get both; any other page neither.

#include "server/ServerFixture.h"
#include "server/http/HttpServer.h"

#include <atomic>
#include <future>
#include <optional>
#include <thread>

namespace zelk {
namespace {

class PageOrigin : public testing::ServerFixture {
protected:
    httplib::Result preflight(const std::string& path, const std::string& origin) {
        return client->Options(
            path, {{"Origin", origin},
                   {"Access-Control-Request-Method", "POST"},
                   {"Access-Control-Request-Headers", "content-type,x-zelk-nonce,x-zelk-signature,"
                                                      "x-zelk-timestamp,x-zelk-player"}});
    }
};

TEST_F(PageOrigin, TheListedPageMayPostSignedRequestsAndOthersMayNot) {
    auto settings = defaultSettings();
    settings.pageOrigins = {"https://play.example.com"};
    startServer(settings);

    for (const std::string path : {"/v1/players", "/v1/scores", "/v1/achievements"}) {
        const auto asked = preflight(path, "https://play.example.com");
        ASSERT_TRUE(asked) << path;
        EXPECT_EQ(asked->status, 204) << path;
        EXPECT_EQ(asked->get_header_value("Access-Control-Allow-Origin"),
                  "https://play.example.com");
        EXPECT_NE(asked->get_header_value("Access-Control-Allow-Methods").find("POST"),
                  std::string::npos);
        const std::string headers = asked->get_header_value("Access-Control-Allow-Headers");
        for (const std::string_view header :
             {std::string_view("Content-Type"), protocol::playerHeader, protocol::timestampHeader,
              protocol::nonceHeader, protocol::signatureHeader}) {
            EXPECT_NE(headers.find(header), std::string::npos) << header;
        }
        EXPECT_EQ(asked->get_header_value("Vary"), "Origin");

        const auto stranger = preflight(path, "https://evil.example.com");
        ASSERT_TRUE(stranger);
        EXPECT_FALSE(stranger->has_header("Access-Control-Allow-Origin")) << path;
        EXPECT_FALSE(stranger->has_header("Access-Control-Allow-Headers")) << path;
    }
    const auto nowhere = preflight("/v1/nothing", "https://play.example.com");
    ASSERT_TRUE(nowhere);
    EXPECT_EQ(nowhere->status, 404);

    // The answer to the POST itself, a refusal as well, names the page.
    const auto keys = protocol::makeKeyPair();
    const std::string body = registrationBody("Ada", keys);
    const protocol::Signature s =
        protocol::signRequest(keys.secretKey, "POST", "/v1/players", body, clock.nowSeconds());
    httplib::Headers headers = {{"Origin", "https://play.example.com"},
                                {std::string(protocol::timestampHeader), s.timestamp},
                                {std::string(protocol::nonceHeader), s.nonce},
                                {std::string(protocol::signatureHeader), s.signature}};
    const auto registered = client->Post("/v1/players", headers, body, "application/json");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->status, 200) << registered->body;
    EXPECT_EQ(registered->get_header_value("Access-Control-Allow-Origin"),
              "https://play.example.com");
    const auto refused = client->Post("/v1/players", headers, body, "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401) << "a nonce is used once";
    EXPECT_EQ(refused->get_header_value("Access-Control-Allow-Origin"), "https://play.example.com");
}

TEST_F(PageOrigin, NoListedPageGetsNoCorsAnswer) {
    startServer();
    const auto asked = preflight("/v1/scores", "https://play.example.com");
    ASSERT_TRUE(asked);
    EXPECT_FALSE(asked->has_header("Access-Control-Allow-Origin"));
}

} // namespace
} // namespace zelk

namespace zelk {
namespace {

// A full queue is answered 503 by the transport, without a handler: the page must be able to
// read that answer too (it asks again on a 503), so it names the page as the handlers' do.
TEST(PageOriginBusy, TheBusyAnswerOfAFullQueueNamesThePage) {
    server::HttpSettings settings;
    settings.handlerThreads = 1;
    settings.maxWaitingRequests = 1;
    settings.pageHeaders = [](const std::string& origin, server::HttpResponse& response) {
        if (origin == "https://play.example.com") {
            response.setHeader("Access-Control-Allow-Origin", origin);
        }
    };
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    std::atomic<int> handled{0};
    server::HttpServer http(
        settings,
        [&](server::HttpRequest&, server::HttpResponse& response) {
            if (handled++ == 0) {
                entered.set_value();
            }
            released.wait();
            response.body = "{}";
        },
        nullptr);
    std::string error;
    const int port = http.bind(error);
    ASSERT_GT(port, 0) << error;
    std::thread serving([&] { http.serve(); });

    const auto ask = [port](const std::string& origin) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(10, 0);
        return client.Get("/v1/health", {{"Origin", origin}});
    };
    std::vector<std::future<httplib::Result>> waiting;
    waiting.push_back(std::async(std::launch::async, ask, "https://play.example.com"));
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // The handler is held: the next request waits in the queue, and once it is full every
    // other is answered at once. One that still found room waits with the rest.
    std::optional<httplib::Result> busy;
    for (int i = 0; i < 10 && !busy; ++i) {
        auto next = std::async(std::launch::async, ask, "https://play.example.com");
        if (next.wait_for(std::chrono::seconds(2)) == std::future_status::ready) {
            busy = next.get();
        } else {
            waiting.push_back(std::move(next));
        }
    }
    const auto stranger = ask("https://evil.example.com");
    release.set_value();
    ASSERT_TRUE(busy && *busy);
    EXPECT_EQ((*busy)->status, 503);
    EXPECT_EQ((*busy)->get_header_value("Access-Control-Allow-Origin"), "https://play.example.com");
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->status, 503);
    EXPECT_FALSE(stranger->has_header("Access-Control-Allow-Origin"));
    for (auto& answer : waiting) {
        const auto got = answer.get();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 200);
    }
    http.stop();
    serving.join();
}

} // namespace
} // namespace zelk
