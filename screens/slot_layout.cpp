/*
 * Defaults the layout's constructor and destructor, and gives five GameSystem calls constant
 * results that ignore any argument they take.
 */
#include "screens/slot_layout.h"

SlotLayout::SlotLayout() = default;
SlotLayout::~SlotLayout() = default;

#include "game/game_system.h"

int GameSystem::LoadSaveLayout() { return 1; }
int GameSystem::OpenSaveScreen(int) { return 0; }
int GameSystem::OpenLoadScreen(int) { return 0; }
int GameSystem::SelectSaveSlot(int) { return 0; }
int GameSystem::SelectLoadSlot(int) { return 0; }
