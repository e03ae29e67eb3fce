// Variable and system commands. Placeholder until they are built: each is passed
// over.
#include "game/game_system.h"

int GameSystem::ExecSystemCommand(ScriptCommand) { return 1; }
