#pragma once
// Names matched by keyword, ignoring case, without building strings: sprite names find their
// pictures ("icon_sound_off" has "sound" and "off") and clip names their sounds.

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string_view>

namespace zelk::window {

inline bool containsNoCase(std::string_view haystack, std::string_view needle) {
    if (needle.size() > haystack.size()) {
        return false;
    }
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        bool match = true;
        for (std::size_t j = 0; j < needle.size() && match; ++j) {
            match = std::tolower(static_cast<unsigned char>(haystack[i + j])) ==
                    std::tolower(static_cast<unsigned char>(needle[j]));
        }
        if (match) {
            return true;
        }
    }
    return false;
}

inline bool containsAnyNoCase(std::string_view name,
                              std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return containsNoCase(name, w); });
}

} // namespace zelk::window
