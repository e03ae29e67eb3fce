// The message window's set-up from "_system". Bodies follow.
#include "game/text/message_window_setup.h"

#include "game/game_system.h"

const WindowButtonKey kWindowButtonKeys[kWindowButtonKeyCount] = {};

int ParseWindowButton(const char*, WindowButtonSpec*) { return 0; }
ButtonBarPlacement PlaceButtonBar(u16, i32, i32, i32, i32) { return ButtonBarPlacement{}; }
int MessageWindowSection(int, char*, size_t) { return 0; }
int MessageWindowImageName(const char*, int, char*, size_t) { return 0; }

int GameSystem::LoadMessageWindow(int, int) { return 1; }
int GameSystem::LoadMessageWindowConfig(int) { return 1; }
int GameSystem::LoadWindowButtons(int) { return 1; }
int GameSystem::SetWindowButtonAlpha(u16, float) { return 1; }
float GameSystem::AdjustLayoutY(float y) { return y; }
