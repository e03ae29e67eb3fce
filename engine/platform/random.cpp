/*
 * Each draw advances one shared seed; seed 1 gives 41 first.
 */
#include "engine/platform/random.h"

namespace {
u32 gSeed = 1;
}  // namespace

void SeedRandom(u32 seed) { gSeed = seed; }

int Random() {
    gSeed = gSeed * 214013u + 2531011u;
    return static_cast<int>((gSeed >> 16) & 0x7FFF);
}

u32 RandomSeed() { return gSeed; }
