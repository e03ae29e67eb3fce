#include "engine/platform/random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, FollowsTheClassicSequence) {
    SeedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(Random(), value);
    SeedRandom(0xFFFFFFFFu);  // the arithmetic wraps as a u32
    int v = Random();
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 32767);
    EXPECT_EQ(RandomSeed(), 0xFFFFFFFFu * 214013u + 2531011u);
}

}  // namespace
