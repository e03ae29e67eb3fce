// Save data and the system data. Placeholder until saving is built: nothing is
// read or written.
#include "game/game_system.h"

int GameSystem::ReadSaveFile(int, int) { return 0; }
int GameSystem::WriteSaveFile(int) { return 1; }
int GameSystem::SaveResumePoint(int deleteFlag) { return deleteFlag ? 1 : 0; }
int GameSystem::AutoSave(int) { return 0; }
