// Stand-in for the player-name dialog until it is built: it never runs, so the
// names stay as they are.
#include "game/game_system.h"

int GameSystem::RunPlayerNameDialog(int) { return 0; }
