/*
 * Collects lines and hands out the unread tail by remembering how many were already taken.
 */
#include "engine/Log.h"

#include <cstdio>

namespace engine {

void Log::write(std::string_view line) {
    lines_.emplace_back(line);
    if (echo_) {
        // The precision bounds the read, since a view need not end in a null.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
}

std::vector<std::string> Log::takeNew() {
    std::vector<std::string> fresh(lines_.begin() + static_cast<std::ptrdiff_t>(firstUnread_),
                                   lines_.end());
    firstUnread_ = lines_.size();
    return fresh;
}

} // namespace engine
