/*
 * Checks the engine's number helpers on ordinary values and at their limits: rounding, saturating
 * addition, seeded random floats and clamped interpolation. The cases are calls on fixed inputs;
 * only the random test carries state, in its three generators.
 */
#include "engine/Math.h"
#include "engine/Random.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(Numbers, RoundToIntGoesToNearestWithTiesToEven) {
    // A tie goes to the even neighbour: 0.5 gives 0 and 2.5 gives 2, where rounding halves away
    // from zero would give 1 and 3.
    const std::pair<float, int> cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},   {-0.5f, 0},
                                           {-1.5f, -2}, {10.4f, 10}, {10.6f, 11}, {3.0f, 3}};
    for (auto [in, out] : cases) {
        EXPECT_EQ(engine::roundToInt(in), out) << in;
    }
    // A plain cast of NaN or an out-of-range float to int is undefined in C++, so these results
    // are fixed here.
    EXPECT_EQ(engine::roundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(engine::roundToInt(1e20f), INT32_MAX);
    EXPECT_EQ(engine::roundToInt(-1e20f), INT32_MIN);
}

TEST(Numbers, SaturatingAddStopsAtTheEndsOfTheRange) {
    EXPECT_EQ(engine::saturatingAdd(2, 3), 5);
    EXPECT_EQ(engine::saturatingAdd(INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(engine::saturatingAdd(INT32_MAX - 10, 200), INT32_MAX);
    EXPECT_EQ(engine::saturatingAdd(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(engine::saturatingAdd(INT32_MIN, INT32_MAX), -1);
}

TEST(Numbers, RandomIsSeededAndCoversItsRange) {
    engine::Random a(42), b(42), c(43);
    bool differs = false;
    float low = 1, high = 0;
    for (int i = 0; i < 200000; ++i) {
        const float va = a.value();
        EXPECT_EQ(va, b.value());
        differs |= va != c.value();
        low = std::min(low, va);
        high = std::max(high, va);
        ASSERT_GE(va, 0.0f);
        ASSERT_LE(va, 1.0f);
    }
    EXPECT_TRUE(differs);
    // If the draws are even, about 20 of the 200000 fall below 0.0001, and as many above 0.9999.
    EXPECT_LT(low, 0.0001f);
    EXPECT_GT(high, 0.9999f);
    for (int i = 0; i < 1000; ++i) {
        const float r = a.range(0.5f, 4.0f);
        ASSERT_GE(r, 0.5f);
        ASSERT_LE(r, 4.0f);
    }
}

TEST(Numbers, LerpClampsItsFactor) {
    EXPECT_EQ(engine::lerp(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_EQ(engine::lerp(2.0f, 4.0f, 7.0f), 4.0f);
    EXPECT_EQ(engine::lerp(2.0f, 4.0f, -1.0f), 2.0f);
}
