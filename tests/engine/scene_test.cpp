#include "engine/World.h"

#include <gtest/gtest.h>

namespace {
struct Looper : engine::Behaviour {
    engine::WaitForSeconds wait{0.1f};
    int* ticks = nullptr;
    engine::Routine CO() {
        for (;;) {
            co_await wait;
            ++*ticks;
        }
    }
    void start() override { startRoutine(CO()); }
};
} // namespace

TEST(Scenes, ReloadEndsEverythingButTheKeptObject) {
    engine::World world;
    int sceneTicks = 0, keptTicks = 0, builds = 0;
    world.registerScene("Game", [&](engine::World& w) {
        ++builds;
        auto& plain = w.createObject("plain");
        plain.setTag("Plain");
        plain.addBehaviour<Looper>().ticks = &sceneTicks;
        if (builds == 1) {
            auto& kept = w.createObject("manager");
            kept.setTag("theGP");
            kept.addBehaviour<Looper>().ticks = &keptTicks;
            kept.keepAcrossLoads();
        }
    });
    ASSERT_TRUE(world.loadScene("Game"));
    for (int i = 0; i < 30; ++i) {
        world.runFrame(0.02f);
    }
    EXPECT_GT(sceneTicks, 0);
    EXPECT_GT(keptTicks, 0);
    EXPECT_EQ(world.routines().running(), 2u);

    world.loadScene("Game");
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(world.objects().size(), 2u); // the kept manager and a fresh plain object
    ASSERT_NE(world.findWithTag("theGP"), nullptr);
    EXPECT_EQ(world.findWithTag("theGP")->name(), "manager");
    // The scene's routines ended with the reload (the kept manager's go on); the fresh object
    // starts its own at its first frame.
    EXPECT_EQ(world.routines().running(), 1u);
    const int keptBefore = keptTicks;
    for (int i = 0; i < 10; ++i) {
        world.runFrame(0.02f);
    }
    EXPECT_EQ(world.routines().running(), 2u);
    EXPECT_GT(keptTicks, keptBefore);
}

TEST(Scenes, LoadRequestedDuringAFrameHappensAtItsEnd) {
    engine::World world;
    int builds = 0;
    struct Restarter : engine::Behaviour {
        bool sawOldScene = false;
        void update() override {
            world().loadScene("Game");
            sawOldScene = world().findWithTag("Old") != nullptr;
        }
    };
    Restarter* restarter = nullptr;
    world.registerScene("Game", [&](engine::World& w) {
        auto& o = w.createObject("o");
        o.setTag(builds++ == 0 ? "Old" : "New");
        if (builds == 1) {
            restarter = &o.addBehaviour<Restarter>();
        }
    });
    world.loadScene("Game");
    world.runFrame(0.02f);
    EXPECT_EQ(builds, 2);
    EXPECT_NE(world.findWithTag("New"), nullptr);
    EXPECT_EQ(world.findWithTag("Old"), nullptr);
    EXPECT_FALSE(world.loadScene("Missing"));
}

TEST(Scenes, FindWithTagSkipsInactiveObjects) {
    engine::World world;
    auto& a = world.createObject("a");
    a.setTag("Player");
    auto& b = world.createObject("b");
    b.setTag("Player");
    EXPECT_EQ(world.findWithTag("Player"), &a);
    a.setActive(false);
    EXPECT_EQ(world.findWithTag("Player"), &b);
    EXPECT_EQ(world.findWithTag(world.internTag(std::string("Play") + "er")), &b);
}

TEST(Scenes, ADuplicateMayRemoveItselfWhenCreatedDuringALoad) {
    engine::World world;
    struct SelfRemover : engine::Behaviour {
        void created() override { world().destroy(gameObject()); }
    };
    world.registerScene("Game", [](engine::World& w) {
        w.createObject("duplicate").addBehaviour<SelfRemover>();
        w.createObject("other").setTag("Other");
    });
    world.loadScene("Game"); // outside a frame: removal waits for the hooks to finish
    ASSERT_EQ(world.objects().size(), 1u);
    EXPECT_EQ(world.objects()[0]->name(), "other");
}

// A scene's draws follow from its own seed: the first load's is the launch seed, each later
// load has a seed of its own (so a restart does not replay the last track), the same in every
// launch of that seed, unless a seed is chosen, which holds until it is cleared.
TEST(Scenes, EachLoadDrawsFromItsOwnSeed) {
    auto loads = [](bool choose) {
        engine::World world(engine::WorldOptions{.seed = 42});
        std::vector<std::uint64_t> draws, seeds;
        world.registerScene("Game", [&](engine::World& w) {
            draws.push_back(w.random().next());
            seeds.push_back(w.sceneSeed());
        });
        for (int load = 0; load < 5; ++load) {
            if (choose && load == 2) {
                world.setSceneSeed(7);
            }
            if (choose && load == 4) {
                world.setSceneSeed(std::nullopt);
            }
            world.random().next(); // whatever the last scene drew
            world.loadScene("Game");
        }
        return std::pair{draws, seeds};
    };
    const auto [draws, seeds] = loads(false);
    EXPECT_EQ(seeds[0], 42u);
    EXPECT_EQ(draws[0], engine::Random(42).next());
    EXPECT_NE(seeds[1], seeds[0]);
    EXPECT_NE(seeds[2], seeds[1]);
    EXPECT_EQ(loads(false), loads(false));

    const auto [chosenDraws, chosenSeeds] = loads(true);
    EXPECT_EQ(chosenSeeds[1], seeds[1]);
    EXPECT_EQ(chosenSeeds[2], 7u);
    EXPECT_EQ(chosenSeeds[3], 7u);
    EXPECT_EQ(chosenDraws[3], engine::Random(7).next());
    EXPECT_EQ(chosenSeeds[4], seeds[4]) << "cleared: the launch's stream again";
}

TEST(Scenes, AReloadBuildsTheNewSceneFromTheBlocksTheOldOneLeft) {
    // Objects, behaviours, components and their lists come from the world's block pool: once a
    // scene has been built, building it again after an unload takes no new chunk.
    engine::World world;
    int ticks = 0;
    world.registerScene("Game", [&](engine::World& w) {
        for (int i = 0; i < 300; ++i) {
            auto& root = w.createObject("platform");
            root.addCollider({1, 1, 1});
            root.addRenderer();
            root.addAnimator();
            root.addBehaviour<Looper>().ticks = &ticks;
            auto& child = w.createObject("coin", &root);
            child.addCollider({0.3f, 0.3f, 0.3f}, {}, true);
        }
    });
    ASSERT_TRUE(world.loadScene("Game"));
    world.runFrame(0.02f);
    const std::size_t chunks = world.blocks().chunks();
    EXPECT_GT(chunks, 0u);
    for (int reload = 0; reload < 3; ++reload) {
        world.loadScene("Game");
        world.runFrame(0.02f);
    }
    EXPECT_EQ(world.objects().size(), 600u);
    EXPECT_EQ(world.blocks().chunks(), chunks);
}
