// Menus that scripts build from buttons. Placeholder until they are built: a
// menu shows no button, so the script goes on.
#include "game/game_system.h"

int GameSystem::OpenMapMenu(int, const char*, const char*, const char*, const char*, int) { return 1; }
int GameSystem::AddMapButton(i16, i16, i16, i16, const char*) { return 1; }
int GameSystem::OpenEntryMenu(int, const char*, const char*, const char*) { return 1; }
int GameSystem::AddEntryRecord(u16, const u8*) { return 1; }
