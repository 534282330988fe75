/*
 * Splits and decodes query text, and looks up a request's headers and parameters by name. Lookups
 * scan the lists in order, so the first of several equal names wins, and an absent name gives the
 * same empty string as an empty value.
 */
#include "server/http/HttpMessage.h"

#include <algorithm>

namespace zelk::server {

namespace {

// Folds ASCII letters only, whatever the locale. Sizes are compared first, so std::equal cannot
// run past the end of b.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

int hexDigit(char c) {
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

// "%41" becomes 4 * 16 + 1 = 65, 'A'. A '%' without two hex digits after it, as in "5%" or "%zz",
// is copied through and scanning goes on at the next character.
std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) {
            return value;
        }
    }
    return {};
}

// Tells "?a=" from a query without a, which param() cannot.
bool HttpRequest::hasParam(std::string_view name) const {
    return std::any_of(query.begin(), query.end(), [&](const auto& p) { return p.first == name; });
}

std::string HttpRequest::param(std::string_view name) const {
    for (const auto& [key, value] : query) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

// Splits before decoding, so an escaped %26 or %3D stays inside its value. "a&&b=c=d" gives (a,
// "") and (b, "c=d"): empty parts are skipped and only the first '=' divides.
std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    while (!text.empty()) {
        const std::size_t amp = text.find('&');
        const std::string_view part = text.substr(0, amp);
        if (!part.empty()) {
            const std::size_t eq = part.find('=');
            out.emplace_back(decode(part.substr(0, eq)), eq == std::string_view::npos
                                                             ? std::string()
                                                             : decode(part.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) {
            break;
        }
        text.remove_prefix(amp + 1);
    }
    return out;
}

} // namespace zelk::server
