// The golden replays pin the simulation: each committed replay in this folder re-simulates to
// the state it was recorded with, frame by frame. Every frame's state hash parts are kept (one
// byte of each) in NAME.trace and the whole hash with the result in NAME.json, so a change of
// the simulation fails here naming the run, the first frame whose state differs and the parts
// of the hash that differ there.
//
// ZELK_RECORD_GOLDENS=1 writes NAME.json and NAME.trace again from the replays instead of
// checking them (scripts/record-goldens.sh does that after recording the replays; see
// README.md here for when).

#include "config/Settings.h"
#include "console/Console.h"
#include "console/ConsoleCommands.h"
#include "frontend/headless/HeadlessFrameDriver.h"
#include "replay/ReplayFormat.h"
#include "replay/RunResultOf.h"
#include "replay/Versions.h"
#include "sim/ReplayWorld.h"
#include "sim/SettingsLoader.h"
#include "sim/VerifyReplay.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zelk::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path folder = fs::path(ZELK_SOURCE_DIR) / "tests" / "golden";

bool recording() {
    const char* v = std::getenv("ZELK_RECORD_GOLDENS");
    return v && std::string(v) == "1";
}

std::vector<std::string> goldenNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".replay") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One byte of a part's hash: enough to find the first frame that differs (a difference
// persists), while the whole hash at the end catches the rest.
std::uint8_t digest(const std::string& hex) {
    return static_cast<std::uint8_t>(std::stoull(hex, nullptr, 16) & 0xFF);
}

json resultJson(const replay::RunResult& r) {
    return {{"finished", r.finished},
            {"score", r.score},
            {"level", r.level},
            {"coins", r.coins},
            {"gameMillis", r.gameMillis}};
}

json versionJson(const replay::NamedVersion& v) {
    return {{"number", v.number}, {"name", std::string(v.name)}};
}

// A re-simulation of a golden with the console's state hash after every frame.
struct Resimulation {
    Resimulation(const Settings& settings, replay::Replay recorded)
        : run(settings, std::move(recorded)), driver(run.world),
          console(run.world, run.scene.context, driver, sink) {
        console::addRunCommands(console);
    }
    json hashNow() { return console::stateHash(console); }

    ReplayWorld run;
    headless::HeadlessFrameDriver driver;
    std::ostringstream sink;
    console::Console console;
};

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, ReSimulatesToTheRecordedStateFrameByFrame) {
    static const Settings settings =
        SettingsLoader::load(fs::path(ZELK_SOURCE_DIR) / "config" / "zelk-drift.toml");
    const std::string name = GetParam();
    const fs::path replayFile = folder / (name + ".replay");
    const std::string text = testing::readFile(replayFile);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());

    replay::Replay recorded;
    try {
        recorded = replay::decodeReplay(bytes);
    } catch (const replay::ReplayError& e) {
        FAIL() << name << ": " << e.what()
               << ". A change of the simulation or the format records the goldens again "
                  "(tests/golden/README.md).";
    }
    const std::size_t frames = recorded.frameMicros.size();
    Resimulation sim(settings, recorded);
    const std::vector<std::string> partNames = [&] {
        std::vector<std::string> names;
        const json start = sim.hashNow();
        for (const auto& [part, value] : start["parts"].items()) {
            names.push_back(part);
        }
        return names;
    }();

    std::string trace;
    trace.reserve(frames * partNames.size());
    json expected;
    std::string expectedTrace;
    if (!recording()) {
        std::ifstream in(folder / (name + ".json"));
        ASSERT_TRUE(in) << name << ": no " << name << ".json (record the goldens)";
        expected = json::parse(in);
        expectedTrace = testing::readFile(folder / (name + ".trace"));
        // The list is append-only: the entry the golden was recorded under keeps its number
        // and name.
        const auto& sim0 = expected["simulation"];
        const replay::NamedVersion* entry =
            replay::findVersion(replay::simulationVersions, sim0["number"].get<std::uint32_t>());
        ASSERT_TRUE(entry) << name << ": recorded under simulation " << sim0.dump()
                           << ", which the list no longer has";
        EXPECT_EQ(std::string(entry->name), sim0["name"].get<std::string>())
            << name << ": simulation version " << entry->number
            << " was renamed or reordered; the list is append-only";
        ASSERT_EQ(expected["parts"].get<std::vector<std::string>>(), partNames)
            << name << ": the state hash has other parts than when it was recorded";
        ASSERT_EQ(expectedTrace.size(), frames * partNames.size()) << name;
    }

    std::string firstDifference;
    while (!sim.run.player.done()) {
        sim.run.player.playFrame();
        const std::size_t frame = sim.run.player.frame() - 1;
        const json parts = sim.hashNow()["parts"];
        std::string differing;
        for (std::size_t p = 0; p < partNames.size(); ++p) {
            const std::uint8_t got = digest(parts[partNames[p]].get<std::string>());
            trace.push_back(static_cast<char>(got));
            if (!recording() && firstDifference.empty() &&
                static_cast<std::uint8_t>(expectedTrace[frame * partNames.size() + p]) != got) {
                differing += (differing.empty() ? "" : ", ") + partNames[p];
            }
        }
        if (!differing.empty()) {
            firstDifference = "frame " + std::to_string(frame) + " of " + std::to_string(frames) +
                              " is the first whose state differs, in: " + differing;
        }
    }
    ASSERT_TRUE(sim.run.player.stopReason().empty()) << name << ": " << sim.run.player.stopReason();
    const json finalHash = sim.hashNow();
    const json result = resultJson(replay::runResultOf(sim.run.world));

    if (recording()) {
        const json out = {
            {"simulation", versionJson(replay::simulationVersions.back())},
            {"format", versionJson(replay::formatVersions.back())},
            {"seed", std::to_string(recorded.seed)},
            {"frames", frames},
            {"result", result},
            {"hash", finalHash},
            {"parts", partNames},
        };
        std::ofstream(folder / (name + ".json")) << out.dump(2) << '\n';
        std::ofstream(folder / (name + ".trace"), std::ios::binary) << trace;
        return;
    }

    EXPECT_TRUE(firstDifference.empty()) << name << ": " << firstDifference;
    EXPECT_EQ(finalHash, expected["hash"]) << name << ": the state after the last frame";
    EXPECT_EQ(result, expected["result"]) << name << ": the run's result";
    // What a server and --verify would conclude from the same bytes.
    const Verification verified = verifyReplay(bytes, settings);
    EXPECT_TRUE(verified.verified) << name << ": " << verified.reason;
}

INSTANTIATE_TEST_SUITE_P(Runs, Golden, ::testing::ValuesIn(goldenNames()), [](const auto& param) {
    std::string id = param.param;
    std::replace(id.begin(), id.end(), '-', '_');
    return id;
});

} // namespace
} // namespace zelk::testing
