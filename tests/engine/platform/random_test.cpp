/*
 * Compares the generator with known sequences for two seeds, then checks the range of its results
 * after the largest seed.
 */
#include "engine/platform/random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, FollowsTheClassicSequence) {
    // What the classic C runtime's rand() gives after srand(1) and srand(0).
    struct Case {
        u32 seed;
        int expected[8];
    };
    const Case cases[] = {
        {1, {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}},
        {0, {38, 7719, 21238, 2437, 8855, 11797, 8365, 32285}},
    };
    for (const Case& c : cases) {
        // Seeding restarts the sequence, so neither case depends on the numbers drawn before it.
        SeedRandom(c.seed);
        for (int value : c.expected) EXPECT_EQ(Random(), value) << "seed " << c.seed;
    }
    SeedRandom(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) {
        int v = Random();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

}  // namespace
