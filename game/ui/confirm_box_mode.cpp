// The confirmation box as the game opens, runs and draws it. Placeholder until
// the box is built: the close request is answered by the quit question.
#include "game/game_system.h"

int GameSystem::OpenConfirmBox(int, u32, int) {
    AskQuit();
    return 1;
}
int GameSystem::ConfirmBoxFrame() { return 1; }
int GameSystem::DrawConfirmBox() { return 1; }
int GameSystem::UpdateNotice(u32) { return 1; }
