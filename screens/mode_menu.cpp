// The mode menu over script menus and extras. Placeholder until it is built.
#include "game/game_system.h"

int GameSystem::UpdateModeMenuHover(int) { return 1; }
