// The choice menu. Placeholder until it is built: nothing is offered, so the
// script goes on.
#include "game/game_system.h"

int GameSystem::LoadChoiceMenu() { return 1; }
int GameSystem::BuildChoice(u16, int, const char*, int) { return 1; }
int GameSystem::ChoiceFrame(int) { return 1; }
