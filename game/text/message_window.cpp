// The message window and the message mode. Placeholder until they are built.
#include "game/game_system.h"

int GameSystem::MessageModeFrame(int) { return 1; }
int GameSystem::DrawMessageWindow() { return 1; }
int GameSystem::DrawScreenFrame(int) {
    messageText.screenFramePending = 0;
    return 0;
}
int GameSystem::HideMessageWindow() { return 1; }
int GameSystem::BlankMessageTextures() { return 1; }
int GameSystem::LoadFaceImage(const char*, const char*) { return 1; }
int GameSystem::ClearFace() { return 1; }
