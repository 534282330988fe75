#pragma once
// The two links to the game's store listing, built from the package identifier and the store's
// web host settings. Both settings are checked before they go into a link, so a bad value can
// never change what the link points at.

#include <optional>
#include <string>
#include <string_view>

namespace zelk {

// A Java-style package name: two or more dot-separated parts of letters, digits and '_', each
// starting with a letter.
bool validPackageId(std::string_view id);
// A DNS host name: dot-separated labels of letters, digits and '-', no leading or trailing '-'.
bool validWebHost(std::string_view host);

// "https://HOST/store/apps/details?id=PACKAGE", or nothing when either setting is invalid.
std::optional<std::string> storeListingUrl(std::string_view host, std::string_view packageId);
// "market://details?id=PACKAGE", or nothing when the package identifier is invalid.
std::optional<std::string> marketUrl(std::string_view packageId);

inline constexpr std::string_view marketPrefix = "market://details?id=";

} // namespace zelk
