/*
 * Builds and reads the links that name a stored run. Both directions put the page or link and the
 * server through validWebAddress, and the server's address is percent-encoded on the way in and
 * decoded on the way out. A failure anywhere gives nothing, not a partial result.
 */
#include "game/services/RunLink.h"

#include <algorithm>

namespace zelk {

namespace {

constexpr std::size_t maxAddress = 512;

bool unreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Colon and brackets admit a port and an IPv6 literal; '@' is missing, which keeps user
// information out.
bool hostChar(char c) {
    return unreserved(c) || c == ':' || c == '[' || c == ']';
}

// Printable ASCII that a link can carry as it is.
bool linkChar(char c) {
    // Bytes from 0x80 up fail either way: where char is signed they are negative and fall under
    // the first test, otherwise under the second.
    if (c <= 0x20 || c >= 0x7f) {
        return false;
    }
    constexpr std::string_view refused = "\"<>\\^`{|}#";
    return refused.find(c) == std::string_view::npos;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Nothing for a broken escape.
std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text, so "%4" at the end is broken. For "%3A", 3 * 16 +
        // 10 gives 58, a colon.
        const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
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
    // With no '/' or '?', find_first_of gives npos and the whole rest is the host.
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
            // Unsigned, so that the shift gives an index of 0 to 15 for bytes from 0x80 up too.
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
    // A page that already has a query gets the run appended to it.
    link += pageAddress.find('?') == std::string_view::npos ? '?' : '&';
    link += "run=" + std::to_string(replayId) + "&server=" + percentEncoded(serverUrl);
    return link;
}

std::optional<RunLinkTarget> parseRunLink(std::string_view link) {
    const std::size_t query = link.find('?');
    if (!validWebAddress(link) || query == std::string_view::npos) {
        return std::nullopt;
    }
    std::optional<std::string> run, server;
    std::string_view rest = link.substr(query + 1);
    while (!rest.empty()) {
        // The last pair has no '&': npos becomes the size, and the clamp two lines down leaves
        // `rest` empty, which ends the loop.
        const std::size_t end = std::min(rest.find('&'), rest.size());
        const std::string_view pair = rest.substr(0, end);
        rest = rest.substr(std::min(end + 1, rest.size()));
        const std::size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        const auto value = equals == std::string_view::npos
                               ? std::optional<std::string>("")
                               : percentDecoded(pair.substr(equals + 1));
        std::optional<std::string>* slot = key == "run"      ? &run
                                           : key == "server" ? &server
                                                             : nullptr;
        // Keys other than the two are skipped, even with a broken escape.
        if (slot && (*slot || !value)) {
            return std::nullopt; // named twice, or a broken escape
        }
        if (slot) {
            *slot = value;
        }
    }
    // 18 digits always fit in 64 bits, so stoll below cannot overflow. The server is checked after
    // decoding, as escapes can hide characters the link itself may not carry.
    if (!run || !server || run->empty() || run->size() > 18 || run->front() == '0' ||
        !std::all_of(run->begin(), run->end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        !validWebAddress(*server)) {
        return std::nullopt;
    }
    return RunLinkTarget{std::stoll(*run), *server};
}

} // namespace zelk
