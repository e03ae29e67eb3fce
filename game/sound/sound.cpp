// The game's sound channels. Placeholder until sound is built.
#include "game/game_system.h"

int GameSystem::InitSoundChannels(int) { return 1; }
int GameSystem::UpdateSoundFades() { return 1; }
