// The mini-game. Placeholder until it is built: none ever starts.
#include "game/game_system.h"

int GameSystem::StartMiniGame() { return 0; }

int GameSystem::MiniGameFrame(int) { return 0; }

int GameSystem::EndMiniGame() {
    systemMode = SYSTEM_GAME;
    return 1;
}
