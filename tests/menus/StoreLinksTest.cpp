/*
 * Calls the link builders directly, without a scene. A setting the validators refuse must also
 * make marketUrl or storeListingUrl return an empty result instead of a link.
 */
#include "game/menus/StoreLinks.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

TEST(StoreLinksTest, LinksAreBuiltOnlyFromValidSettings) {
    EXPECT_EQ(storeListingUrl("play.example.com", "com.zelk.drift"),
              "https://play.example.com/store/apps/details?id=com.zelk.drift");
    EXPECT_EQ(marketUrl("com.zelk.drift"), "market://details?id=com.zelk.drift");

    // Each of these would change where the link goes, or is no package name at all.
    for (const char* bad : {"", "zelk", "com.zelk.drift&x=1", "com..drift", "com.zelk.drift ",
                            "com.1zelk", "com.zelk/../x", "com.zelk.drift\n", ".com.zelk"}) {
        EXPECT_FALSE(validPackageId(bad)) << bad;
        EXPECT_FALSE(marketUrl(bad)) << bad;
    }
    // The package id is valid throughout this loop, so a missing link can only come from the host.
    for (const char* bad : {"", "evil.example.com/phish?", "user@host", "-a.example", "a..b",
                            "host:8080", "a b.example"}) {
        EXPECT_FALSE(validWebHost(bad)) << bad;
        EXPECT_FALSE(storeListingUrl(bad, "com.zelk.drift")) << bad;
    }
    // A host may be a single label, although a package id without a dot, such as "zelk", is
    // refused above.
    EXPECT_TRUE(validWebHost("localhost"));
    EXPECT_TRUE(validPackageId("com.zelk_games.drift2"));
}

} // namespace
} // namespace zelk::testing
