// The full-screen movie mode. Placeholder until movies are built.
#include "game/game_system.h"

int GameSystem::MovieModeFrame(int) { return 1; }
