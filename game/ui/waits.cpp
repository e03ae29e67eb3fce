// Script waits. Placeholder until the wait manager is built.
#include "game/game_system.h"

int GameSystem::StartWait(u32, u32) { return 1; }
int GameSystem::WaitFrame(u32, int) { return 0; }
