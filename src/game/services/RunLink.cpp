#include "game/services/RunLink.h"

#include <algorithm>

namespace zelk {

namespace {

constexpr std::size_t maxAddress = 512;

bool unreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

bool hostChar(char c) {
    return unreserved(c) || c == ':' || c == '[' || c == ']';
}

// Printable ASCII that a link can carry as it is.
bool linkChar(char c) {
    if (c <= 0x20 || c >= 0x7f) {
        return false;
    }
    constexpr std::string_view refused = "\"<>\\^`{|}#";
    return refused.find(c) == std::string_view::npos;
}

} // namespace

bool validWebAddress(std::string_view address) {
    if (address.size() > maxAddress || !std::all_of(address.begin(), address.end(), linkChar)) {
        return false;
    }
    std::string_view rest;
    if (address.starts_with("https://")) {
        rest = address.substr(8);
    } else if (address.starts_with("http://")) {
        rest = address.substr(7);
    } else {
        return false;
    }
    const std::string_view host = rest.substr(0, rest.find_first_of("/?"));
    return !host.empty() && host.front() != ':' && std::all_of(host.begin(), host.end(), hostChar);
}

std::string percentEncoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        if (unreserved(c)) {
            out += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

std::optional<std::string> runLink(std::string_view pageAddress, std::string_view serverUrl,
                                   std::int64_t replayId) {
    if (replayId < 1 || !validWebAddress(pageAddress) || !validWebAddress(serverUrl)) {
        return std::nullopt;
    }
    std::string link(pageAddress);
    link += pageAddress.find('?') == std::string_view::npos ? '?' : '&';
    link += "run=" + std::to_string(replayId) + "&server=" + percentEncoded(serverUrl);
    return link;
}

} // namespace zelk
