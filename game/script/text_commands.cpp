// Text commands. Placeholder until they are built: a line of text ends the batch
// as it will, with nothing yet to show it.
#include "game/game_system.h"

int GameSystem::ExecTextCommand(ScriptCommand) { return 0; }
