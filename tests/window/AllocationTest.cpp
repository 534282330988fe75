// A steady frame of drawing allocates nothing: the batches keep their memory and the glyph
// cache only grows for glyphs it has not seen. Counted with a replaced global operator new.

#include "DemoScene.h"
#include "FakeGlyphs.h"
#include "frontend/sdl/render/SceneBatch.h"
#include "frontend/sdl/ui/UiBatch.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

namespace {
std::atomic<long> allocations{0};
}

// Under AddressSanitizer the allocator stays the sanitizer's: Mesa's LLVM, loaded in this
// process for the window tests, allocates with its own operator new and would be freed here.
#if !defined(__SANITIZE_ADDRESS__)
#define ZELK_COUNT_ALLOCATIONS 1
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

TEST(SteadyFrame, BuildingTheSceneAndUiBatchesAllocatesNothing) {
#if !defined(ZELK_COUNT_ALLOCATIONS)
    GTEST_SKIP() << "allocations are counted in builds without AddressSanitizer";
#endif
    using namespace zelk::window;
    engine::World world;
    demo::DemoHandles& scene = demo::loadDemoScene(world, 120);
    FakeGlyphs font;
    UiAtlas atlas;
    GlyphCache glyphs(font, atlas.image(), atlas.packer());
    UiBatch ui(atlas, glyphs);
    SceneBatch batch;
    world.runFrame(1.0f / 60);
    ASSERT_TRUE(world.ui().clickAction("BeginGame"));
    const auto drawFrame = [&] {
        batch.build(world, 0.5625f);
        ui.build(world.ui().drawList(), Letterbox::fit(540, 960));
    };
    for (int i = 0; i < 30; ++i) { // warm up: lists grow, glyphs are cached
        world.runFrame(1.0f / 60);
        drawFrame();
    }
    ASSERT_GT(batch.particles().size(), 0u);
    ASSERT_GT(ui.quadCount(), 10u);
    for (int i = 0; i < 30; ++i) {
        world.runFrame(1.0f / 60);
        scene.energy->setValue(static_cast<float>(i)); // the UI changes from frame to frame
        const long before = allocations.load();
        drawFrame();
        EXPECT_EQ(allocations.load() - before, 0) << "frame " << i;
    }
}
