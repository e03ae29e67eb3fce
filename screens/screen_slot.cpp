#include "screens/screen_slot.h"

#include "game/game_system.h"

ScreenSlot::ScreenSlot() = default;
ScreenSlot::~ScreenSlot() = default;

int GameSystem::UpdateScreen(int, int, u32) { return 1; }
int GameSystem::DrawScreens() { return 1; }
int GameSystem::CloseScreen(int slot) {
    if (slot < 0 || slot >= kScreenSlotCount) return 0;
    screenSlots[slot].state = SCR_FREE;
    return 1;
}
