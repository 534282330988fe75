// The layering of src/ (README.md, Code layout): which folder may include which, which folders
// may include the outside libraries' headers, and no files that include each other in a
// circle. Every failure names the file, the line and the include.

#include "layering/IncludeGraph.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

// What each folder of src/ may include besides itself, one layer on the ones before it. A
// folder's rule is the longest entry that is a prefix of its path. An entry ending in ".h" is
// one header (the frame-driver interface that the console, checks and built-in player drive,
// whatever the front end).
const std::vector<LayerRule> layers = {
    {"compat", {}},
    {"config", {}},
    {"engine", {"compat", "config"}},
    {"game", {"compat", "config", "engine"}},
    {"replay", {"compat", "config", "engine", "game"}},
    {"platform", {"compat", "config", "engine", "game", "replay"}},
    {"sim", {"compat", "config", "engine", "game", "replay", "platform"}},
    {"console",
     {"compat", "config", "engine", "game", "replay", "platform", "sim", "frontend/FrameDriver.h"}},
    {"checks",
     {"compat", "config", "engine", "game", "replay", "platform", "sim", "frontend/FrameDriver.h"}},
    {"builtinplayer", {"compat", "config", "engine", "game", "replay"}},
    {"autoplay",
     {"compat", "config", "engine", "game", "replay", "platform", "sim", "console", "checks",
      "builtinplayer", "frontend/FrameDriver.h"}},
    {"frontend", {"compat", "config", "engine"}},
    {"frontend/headless", {"compat", "config", "engine", "frontend/FrameDriver.h"}},
    {"frontend/sdl",
     {"compat", "config", "engine", "game", "replay", "platform", "frontend/FrameDriver.h",
      "frontend/GhostView.h"}},
    {"protocol", {"compat", "config"}},
    {"online", {"compat", "config", "engine", "game", "replay", "protocol"}},
    // The server asks the built-in player what it would press, to tell its runs.
    {"server",
     {"compat", "config", "engine", "game", "replay", "platform", "sim", "protocol",
      "builtinplayer"}},
    {"app",
     {"compat", "config", "engine", "game", "replay", "platform", "sim", "console", "checks",
      "autoplay", "builtinplayer", "frontend", "online", "protocol"}},
};

// The outside libraries' headers (by the start of the name in <...>) and the folders that may
// include them: the engine and the game know none of them.
const std::vector<HeaderRule> outsideHeaders = {
    {"SDL", {"frontend/sdl"}},
    {"GLES", {"frontend/sdl"}},
    {"emscripten", {"platform", "frontend/sdl", "online", "app"}},
    {"sqlite3", {"platform/stores"}},
    {"sodium", {"platform/stores", "protocol", "online"}},
    {"libpq", {"server"}},
    {"httplib", {"online", "server"}},
    {"openssl", {"online", "server"}},
    {"toml++", {"sim", "server"}},
    {"boost", {"server"}},
};

const std::filesystem::path sourceRoot = ZELK_SOURCE_DIR "/src";

TEST(Layering, NoFolderIncludesOneAboveIt) {
    const IncludeGraph graph = IncludeGraph::read(sourceRoot);
    ASSERT_GT(graph.files().size(), 100u) << "no sources found under " << sourceRoot;
    const std::vector<std::string> faults = graph.layerFaults(layers);
    EXPECT_TRUE(faults.empty()) << joinLines(faults);
}

TEST(Layering, OutsideHeadersStayInTheirFolders) {
    const IncludeGraph graph = IncludeGraph::read(sourceRoot);
    const std::vector<std::string> faults = graph.outsideHeaderFaults(outsideHeaders);
    EXPECT_TRUE(faults.empty()) << joinLines(faults);
}

TEST(Layering, NoFilesIncludeEachOtherInACircle) {
    const IncludeGraph graph = IncludeGraph::read(sourceRoot);
    const std::vector<std::string> circles = graph.circles();
    EXPECT_TRUE(circles.empty()) << joinLines(circles);
}

// The checks themselves, on a made-up tree: a rule that cannot fail is no rule.
TEST(Layering, TheChecksNameTheOffendingInclude) {
    IncludeGraph graph;
    graph.add("engine/World.h", {{3, "game/scene/GameScene.h"}}, {{4, "SDL.h"}});
    graph.add("game/scene/GameScene.h", {{2, "engine/World.h"}}, {});
    graph.add("console/Console.cpp", {{1, "frontend/FrameDriver.h"}, {2, "frontend/sdl/Window.h"}},
              {});

    const std::vector<std::string> layerFaults = graph.layerFaults(layers);
    ASSERT_EQ(layerFaults.size(), 2u) << joinLines(layerFaults);
    EXPECT_EQ(layerFaults[0],
              "console/Console.cpp:2 includes \"frontend/sdl/Window.h\": console may "
              "include only compat, config, engine, game, replay, platform, sim, "
              "frontend/FrameDriver.h and itself");
    EXPECT_EQ(layerFaults[1], "engine/World.h:3 includes \"game/scene/GameScene.h\": engine may "
                              "include only compat, config and itself");

    const std::vector<std::string> headerFaults = graph.outsideHeaderFaults(outsideHeaders);
    ASSERT_EQ(headerFaults.size(), 1u);
    EXPECT_EQ(headerFaults[0],
              "engine/World.h:4 includes <SDL.h>: only frontend/sdl may include SDL headers");

    const std::vector<std::string> circles = graph.circles();
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0], "engine/World.h -> game/scene/GameScene.h -> engine/World.h");
}

} // namespace
} // namespace zelk::testing
