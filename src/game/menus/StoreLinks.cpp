/*
 * Checks the two store settings and builds links from them. Both validators walk the text from dot
 * to dot and reject it at the first bad piece; the link builders call them first and return
 * nothing on failure, so callers must handle an empty optional.
 */
#include "game/menus/StoreLinks.h"

#include <algorithm>

namespace zelk {

namespace {

// Compares against ASCII ranges directly, so the result does not depend on the locale as
// std::isalpha would.
bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool validPackageId(std::string_view id) {
    if (id.empty() || id.size() > 255) {
        return false;
    }
    int parts = 0;
    std::size_t begin = 0;
    // The test is <= so that a trailing dot is caught: for "a." the second pass starts at 2, equal
    // to the size, finds an empty part and fails. After the last part, begin is size + 1 and the
    // loop ends.
    while (begin <= id.size()) {
        const std::size_t end = std::min(id.find('.', begin), id.size());
        const std::string_view part = id.substr(begin, end - begin);
        if (part.empty() || !letter(part.front())) {
            return false;
        }
        for (char c : part) {
            if (!letter(c) && !digit(c) && c != '_') {
                return false;
            }
        }
        ++parts;
        begin = end + 1;
    }
    return parts >= 2;
}

bool validWebHost(std::string_view host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    std::size_t begin = 0;
    while (begin <= host.size()) {
        const std::size_t end = std::min(host.find('.', begin), host.size());
        const std::string_view label = host.substr(begin, end - begin);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
            return false;
        }
        for (char c : label) {
            if (!letter(c) && !digit(c) && c != '-') {
                return false;
            }
        }
        begin = end + 1;
    }
    // Unlike a package name, a single label is enough here, so "localhost" passes.
    return true;
}

std::optional<std::string> storeListingUrl(std::string_view host, std::string_view packageId) {
    if (!validWebHost(host) || !validPackageId(packageId)) {
        return std::nullopt;
    }
    return "https://" + std::string(host) + "/store/apps/details?id=" + std::string(packageId);
}

std::optional<std::string> marketUrl(std::string_view packageId) {
    if (!validPackageId(packageId)) {
        return std::nullopt;
    }
    return std::string(marketPrefix) + std::string(packageId);
}

} // namespace zelk
