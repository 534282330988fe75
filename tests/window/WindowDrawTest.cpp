// The window drawing the demo scene for real: through SDL, OpenGL ES 3.0 and SDL2_ttf on the
// display in DISPLAY. Without one, the launcher test below runs these same tests again under
// a private Xvfb server.

#include "DemoScene.h"
#include "PngImage.h"
#include "frontend/sdl/GameWindow.h"
#include "frontend/sdl/WindowApp.h"
#include "frontend/sdl/render/SceneBatch.h"
#include "frontend/sdl/ui/Letterbox.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <string>

namespace {

bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

struct WindowSize {
    int width, height;
};

// Portrait as the game opens, and a landscape window the reference area is fitted into.
class WindowInProcess : public ::testing::TestWithParam<WindowSize> {
protected:
    void SetUp() override {
        if (!haveDisplay()) {
            GTEST_SKIP() << "no X display here; WindowUnderXvfb runs these under Xvfb";
        }
        zelk::window::WindowOptions options;
        options.width = GetParam().width;
        options.height = GetParam().height;
        std::string error;
        driver = zelk::window::openWindowFrameDriver(world, options, error);
        ASSERT_TRUE(driver) << error;
        scene = &demo::loadDemoScene(world);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            driver->runFrame(1.0f / 60.0f);
        }
    }

    engine::World world;
    std::unique_ptr<zelk::window::WindowFrameDriver> driver;
    demo::DemoHandles* scene = nullptr;
};

TEST_P(WindowInProcess, RunThenPauseShowsThePauseWindowWhereTheUiModelPutsIt) {
    frames(2);
    ASSERT_TRUE(world.ui().clickAction("BeginGame"));
    frames(120);
    ASSERT_TRUE(world.ui().clickAction("OpenMenuMastah"));
    frames(2);

    // A bounded number of draw calls for the whole frame.
    EXPECT_LE(driver->stats().drawCalls, 8);
    EXPECT_GE(driver->stats().meshInstances, 40u);

    const zelk::testing::TempDir folder;
    const auto path = folder / ("pause-" + std::to_string(GetParam().width) + ".png");
    std::string error;
    ASSERT_TRUE(driver->screenshot(path.string(), error)) << error;
    const PngImage image = PngImage::load(path);
    ASSERT_EQ(image.width, GetParam().width);
    ASSERT_EQ(image.height, GetParam().height);
    EXPECT_GT(image.distinctColours(), 50) << "the picture is nearly blank";

    // The pause window's colour, at the centre of its rectangle mapped through the letterbox
    // (away from its caption).
    const engine::UiRect r = scene->pauseWindow->ui()->absoluteRect();
    const auto box = zelk::window::Letterbox::fit(image.width, image.height);
    const auto centre = box.toPixels(r.x + r.w * 0.5f, r.y + r.h * 0.6f);
    const auto px = image.at(static_cast<int>(centre.x), static_cast<int>(centre.y));
    const engine::Colour c = scene->pauseWindow->ui()->colour;
    EXPECT_NEAR(px.r, c.r * 255, 3);
    EXPECT_NEAR(px.g, c.g * 255, 3);
    EXPECT_NEAR(px.b, c.b * 255, 3);
    // And outside it, the scene shows through.
    const auto outside = box.toPixels(r.x - 60, r.y + r.h * 0.5f);
    const auto po = image.at(static_cast<int>(outside.x), static_cast<int>(outside.y));
    EXPECT_FALSE(std::abs(po.r - px.r) < 4 && std::abs(po.g - px.g) < 4 &&
                 std::abs(po.b - px.b) < 4);
}

TEST_P(WindowInProcess, TheSkyFillsOnlyWhatTheSceneLeaves) {
    frames(2);
    ASSERT_TRUE(world.ui().clickAction("BeginGame"));
    frames(30);
    const zelk::testing::TempDir folder;
    const auto path = folder / "sky.png";
    std::string error;
    ASSERT_TRUE(driver->screenshot(path.string(), error)) << error;
    const PngImage image = PngImage::load(path);

    // Where the renderer puts things: the same batch it builds for this frame.
    zelk::window::SceneBatch batch;
    batch.build(world, static_cast<float>(image.width) / static_cast<float>(image.height));
    const glm::vec3 bg = batch.view().background;
    const auto skyAt = [&](int y) { // the gradient, lighter at the top
        const glm::vec3 top = glm::min(bg * 1.25f + glm::vec3(0.04f), glm::vec3(1));
        const float height = 1.0f - (static_cast<float>(y) + 0.5f) / image.height;
        return glm::mix(bg * 0.75f, top, height) * 255.0f;
    };
    const auto near = [](Rgb px, glm::vec3 c, float within) {
        return std::abs(px.r - c.r) <= within && std::abs(px.g - c.g) <= within &&
               std::abs(px.b - c.b) <= within;
    };
    // The top corner looks far over the track: sky, drawn behind everything.
    EXPECT_TRUE(near(image.at(3, 3), skyAt(3), 3)) << "the sky is missing";
    // The cube is drawn over it: the sky comes last but only where nothing is.
    const engine::Vec3 p = scene->player->position();
    const glm::vec4 clip = batch.view().viewProjection * glm::vec4(p.x, p.y, p.z, 1);
    const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * image.width);
    const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * image.height);
    ASSERT_TRUE(x >= 0 && x < image.width && y >= 0 && y < image.height) << x << " " << y;
    EXPECT_FALSE(near(image.at(x, y), skyAt(y), 20)) << "the sky covers the cube";
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowInProcess,
                         ::testing::Values(WindowSize{540, 960}, WindowSize{900, 600}),
                         [](const auto& size) {
                             return std::to_string(size.param.width) + "x" +
                                    std::to_string(size.param.height);
                         });

} // namespace
