/*
 * Checks how a platform pool hands out copies, using one pooler alone in a world. The pool makes
 * its copies in the world's first frame, and a request returns the first disabled one in list
 * order or adds a new one at the end. A request does not reserve anything: a copy counts as taken
 * once the caller enables it, and as free again once it is disabled.
 */
#include "track/TrackFixture.h"

#include <gtest/gtest.h>

namespace zelk::testing {
namespace {

struct PoolWorld {
    explicit PoolWorld(std::int32_t amount) {
        // Building only sets the pool up; a test must run a frame before the copies exist.
        world.build([&] {
            pool = &world.createObject("pool").addBehaviour<BasicPlatformPooler>();
            pool->pooledAmount = amount;
            pool->pooledObject = [](engine::World& w) -> engine::GameObject& {
                engine::GameObject& copy = w.createObject("copy");
                copy.setLocalPosition({0, 5, 0});
                return copy;
            };
        });
    }
    engine::World world;
    BasicPlatformPooler* pool = nullptr;
};

TEST(PlatformPool, TheFirstFrameMakesTheCopiesDisabledWhereTheTemplatePutsThem) {
    PoolWorld w(3);
    // A frame of zero length is enough to run the set-up.
    w.world.runFrame(0);
    ASSERT_EQ(w.pool->pooledObjects.size(), 3u);
    for (engine::GameObject* copy : w.pool->pooledObjects) {
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->localPosition(), (engine::Vec3{0, 5, 0}));
    }
}

TEST(PlatformPool, ARequestReturnsTheFirstFreeCopyAndTheSameOneUntilItIsEnabled) {
    PoolWorld w(3);
    w.world.runFrame(0);
    auto& copies = w.pool->pooledObjects;
    EXPECT_EQ(w.pool->GetPooledObject(), copies[0]);
    EXPECT_EQ(w.pool->GetPooledObject(), copies[0]);
    copies[0]->setActive(true);
    copies[1]->setActive(true);
    EXPECT_EQ(w.pool->GetPooledObject(), copies[2]);
    copies[0]->setActive(false); // sunk: free again, and first in list order
    EXPECT_EQ(w.pool->GetPooledObject(), copies[0]);
}

TEST(PlatformPool, WhenEveryCopyIsInUseThePoolGrowsByOne) {
    for (const std::int32_t amount : {0, -2, 2}) {
        PoolWorld w(amount);
        w.world.runFrame(0);
        // The size is read here, not taken from the amount, because 0 and -2 are tried as well as
        // 2.
        const std::size_t start = w.pool->pooledObjects.size();
        for (engine::GameObject* copy : w.pool->pooledObjects) {
            copy->setActive(true);
        }
        engine::GameObject* grown = w.pool->GetPooledObject();
        ASSERT_NE(grown, nullptr);
        // The grown copy comes back disabled like the others, so enabling it stays the caller's
        // job.
        EXPECT_FALSE(grown->activeSelf());
        EXPECT_EQ(w.pool->pooledObjects.size(), start + 1);
        EXPECT_EQ(w.pool->pooledObjects.back(), grown);
    }
}

TEST(PlatformPool, ARequestBeforeTheFirstFrameIsServedByGrowing) {
    PoolWorld w(2);
    engine::GameObject* early = w.pool->GetPooledObject();
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(w.pool->pooledObjects.size(), 1u);
    w.world.runFrame(0);
    // One copy from the early request and two from the set-up make three.
    EXPECT_EQ(w.pool->pooledObjects.size(), 3u); // the set-up still makes its copies
    EXPECT_EQ(w.pool->pooledObjects.front(), early);
}

TEST(PlatformPool, APoolWithoutATemplateServesNothingAndKeepsNoEmptyEntries) {
    engine::World world;
    BasicPlatformPooler* pool = nullptr;
    world.build([&] {
        pool = &world.createObject("pool").addBehaviour<BasicPlatformPooler>();
        pool->pooledAmount = 2;
    });
    world.runFrame(0);
    EXPECT_EQ(pool->GetPooledObject(), nullptr);
    EXPECT_TRUE(pool->pooledObjects.empty());
}

} // namespace
} // namespace zelk::testing
