// The settings defaults of section SYSTEM. Placeholder until they are built.
#include "game/game_system.h"

int GameSystem::LoadSystemDefaults() { return 1; }
