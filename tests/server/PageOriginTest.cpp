// The page's signed requests cross origins: a browser first asks (OPTIONS) whether the server
// takes a POST with the signature's headers, and then reads the answer only if it names the
// page. The pages of server.page_origins get both; any other page neither.

#include "server/ServerFixture.h"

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
