#include "screens/slot_layout.h"

SlotLayout::SlotLayout() = default;
SlotLayout::~SlotLayout() = default;

#include "game/game_system.h"

int GameSystem::LoadSaveLayout() { return 1; }
