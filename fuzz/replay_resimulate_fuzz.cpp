// Re-simulation of whatever the replay reader accepts: the server's most exposed input. The
// input's last four bytes are set to its checksum first, so the fuzzer reaches the content
// instead of stopping at the check. Whatever reads must re-simulate to an end without a crash,
// taking no more fixed steps than its budget; long replays are cut to their first frames to
// keep each input quick (the budget holds frame by frame).
#include "config/Settings.h"
#include "replay/ReplayFormat.h"
#include "replay/ReplayPlayer.h"
#include "sim/ReplayWorld.h"
#include "sim/SettingsLoader.h"

#include <cstdlib>
#include <vector>

namespace {
constexpr std::size_t framesPerInput = 3000;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelk;
    static const Settings settings =
        SettingsLoader::load(ZELK_SOURCE_DIR "/config/zelk-drift.toml");
    std::vector<std::uint8_t> bytes(data, data + size);
    if (bytes.size() > 8) {
        const std::uint32_t crc = replay::crc32(std::span(bytes).first(bytes.size() - 4));
        for (int i = 0; i < 4; ++i) {
            bytes[bytes.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
        }
    }
    replay::Replay recorded;
    try {
        recorded = replay::decodeReplay(bytes);
    } catch (const replay::ReplayError&) {
        return 0;
    }
    if (recorded.frameMicros.size() > framesPerInput) {
        recorded.frameMicros.resize(framesPerInput);
        std::erase_if(recorded.events,
                      [](const replay::ReplayEvent& e) { return e.frame >= framesPerInput; });
    }
    ReplayWorld run(settings, std::move(recorded));
    const std::int64_t stepsBefore = run.world.time().fixedStepCount;
    const std::int64_t budget = replay::fixedStepBudget(run.replay, run.world.time().fixedDeltaTime,
                                                        run.world.time().maximumDeltaTime);
    run.playToTheEnd();
    if (run.world.time().fixedStepCount - stepsBefore > budget) {
        std::abort();
    }
    return 0;
}
