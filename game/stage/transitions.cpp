// Transitions of the stage. Placeholder until they are built: nothing is
// prepared, so nothing ever runs.
#include "game/game_system.h"

int GameSystem::PrepareTransition(int, int) { return 1; }
int GameSystem::StartTransition() { return 1; }
int GameSystem::DrawTransition() { return 1; }
int GameSystem::LoadTransitionMask(const char*) { return 0; }
