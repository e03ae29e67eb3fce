// The engine's pseudo-random generator: the classic C-runtime one, so ranges
// (0 to 32767) and sequences are those the game was tuned with.
#pragma once
#include "host/sys/types.h"

void SeedRandom(u32 seed);
// 0 to 32767.
int Random();
u32 RandomSeed();
