/*
 * Checks the link that opens a given run from a given server: how it is built, which addresses it
 * accepts, and how it is read back. runLink joins a page address, a percent-encoded server address
 * and a run number, and yields nothing when one of them is unfit. parseRunLink goes the other way
 * and applies the same kind of checks to the decoded values, since a link can be typed or altered
 * by hand.
 */
#include "game/services/RunLink.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

TEST(RunLinkTest, TheLinkCarriesTheRunAndTheEncodedServer) {
    EXPECT_EQ(runLink("http://127.0.0.1:8000/", "http://127.0.0.1:8080", 7),
              "http://127.0.0.1:8000/?run=7&server=http%3A%2F%2F127.0.0.1%3A8080");
    // A page address with a query of its own keeps it.
    EXPECT_EQ(runLink("https://play.example.com/?lang=en", "https://s.example/api?x=1&y=2", 9),
              "https://play.example.com/?lang=en&run=9&server=https%3A%2F%2Fs.example%2Fapi%3Fx%"
              "3D1%26y%3D2");
    // Run numbers start at 1, so zero and negative numbers give no link.
    EXPECT_FALSE(runLink("https://play.example.com/", "https://s.example", 0));
    EXPECT_FALSE(runLink("https://play.example.com/", "https://s.example", -3));
}

TEST(RunLinkTest, OnlyPlainWebAddressesGoIntoALink) {
    for (const char* good : {"http://localhost", "https://play.example.com/zelk/",
                             "http://127.0.0.1:8000/", "https://[::1]:8443/x?y=1"}) {
        EXPECT_TRUE(validWebAddress(good)) << good;
    }
    // Among these are other schemes, a missing host, a user name, a fragment, quotes, spaces and
    // control characters. An upper-case scheme is refused too.
    for (const char* bad :
         {"", "javascript:alert(1)", "data:text/html,x", "ftp://a.example/", "https://",
          "https:///path", "https://user:pw@a.example/", "https://a.example/#frag",
          "https://a.example/\"><script>", "https://a .example/", "https://a.example/\n",
          "HTTP://a.example/", "https://:8080/", "https://a.example/\\x"}) {
        EXPECT_FALSE(validWebAddress(bad)) << bad;
        // A bad address must be refused in either position, as page and as server.
        EXPECT_FALSE(runLink(bad, "https://s.example", 1)) << bad;
        EXPECT_FALSE(runLink("https://p.example/", bad, 1)) << bad;
    }
    // All of its characters are allowed ones, so it is the length, 618 characters, that gets it
    // refused.
    EXPECT_FALSE(validWebAddress("https://a.example/" + std::string(600, 'a')));
}

TEST(RunLinkTest, ALinkIsReadBackAsItsRunAndServerAndNothingElseIs) {
    const auto link = runLink("https://play.example.com/?lang=en", "https://s.example:8443", 42);
    ASSERT_TRUE(link);
    const auto target = parseRunLink(*link);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->replayId, 42);
    EXPECT_EQ(target->server, "https://s.example:8443");
    // The entries break different rules: no run or server, a run that is 0, has a trailing letter
    // or too many digits, a repeated run, an escape cut short. Two servers look harmless until
    // decoded, when they turn out to be a script address and one with a fragment.
    for (const char* bad :
         {"best-run.replay", "https://p.example/", "https://p.example/?run=42",
          "https://p.example/?run=42&server=javascript%3Aalert(1)",
          "https://p.example/?run=0&server=https%3A%2F%2Fs.example",
          "https://p.example/?run=4x&server=https%3A%2F%2Fs.example",
          "https://p.example/?run=1234567890123456789&server=https%3A%2F%2Fs.example",
          "https://p.example/?run=1&run=2&server=https%3A%2F%2Fs.example",
          "https://p.example/?run=1&server=https%3A%2F%2Fs.example%2",
          "https://p.example/?run=1&server=https%3A%2F%2Fs.example%2F%23x"}) {
        EXPECT_FALSE(parseRunLink(bad)) << bad;
    }
}

} // namespace
} // namespace zelk::testing
