#include "app/PageWatch.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

// The name a server sent is drawn as it is, so only a display name's own characters pass.
TEST(PageWatchTest, TheShownNameKeepsOnlyADisplayNamesCharacters) {
    EXPECT_EQ(shownDisplayName("Ada Lovelace"), "Ada Lovelace");
    EXPECT_EQ(shownDisplayName("<b>Ada</b>\n\x1b[31m"), "bAdab31m");
    EXPECT_EQ(shownDisplayName("Ad\xc3\xa9_1.-"), "Ad_1.-");
    EXPECT_EQ(shownDisplayName(std::string(64, 'x')), std::string(20, 'x'));
}

} // namespace
} // namespace zelk::testing
