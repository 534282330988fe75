/*
 * Reports a broken rule on stderr, then ends the process with abort().
 */
#include "engine/Contract.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void contractBroken(const char* rule, const char* condition, const char* file, int line) {
    std::fprintf(stderr, "zelk-drift: broken rule at %s:%d: %s (%s is false)\n", file, line, rule,
                 condition);
    // abort() need not flush streams.
    std::fflush(stderr);
    std::abort();
}

} // namespace engine
