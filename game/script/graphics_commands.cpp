// Graphics commands. Placeholder until they are built: each is passed over.
#include "game/game_system.h"

int GameSystem::ExecGraphicsCommand(ScriptCommand) { return 1; }
