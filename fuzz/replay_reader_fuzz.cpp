// The replay reader on any bytes: it reads a replay or refuses it with ReplayError, and what it
// reads writes back to the same replay.
#include "replay/ReplayFormat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelk::replay;
    Replay replay;
    try {
        replay = decodeReplay(std::span(data, size));
    } catch (const ReplayError&) {
        return 0;
    }
    const Replay again = decodeReplay(encodeReplay(replay));
    if (again.frameMicros != replay.frameMicros || again.events.size() != replay.events.size() ||
        again.seed != replay.seed) {
        std::abort();
    }
    return 0;
}
