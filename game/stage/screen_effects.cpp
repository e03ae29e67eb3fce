// The flash and quake over the stage, run by the engine's screen effects. Each
// holds the script in a wait of its own until it has ended.
#include "game/game_system.h"

int GameSystem::StartFlash(u16 blendKind, u8 red, u8 green, u8 blue, u32 t1, u32 t2, u32 t3) {
    if (messageText.skipMode) return 0;
    const u32 width = windowSizes.designWidth, height = windowSizes.designHeight;
    if (!ScreenEffects::MakeFlashTexture(graphicsManager, width, height, red, green, blue)) return 0;
    screenEffects.BeginFlash(blendKind, width, height, frameTime, t1, t2, t3);
    StartWait(WAIT_FLASH, 0);
    return 1;
}

int GameSystem::StartQuake(i32 direction, i32 count) {
    if (messageText.skipMode) return 0;
    screenEffects.BeginQuake(direction, count, windowSizes.designWidth, windowSizes.designHeight, frameTime);
    StartWait(WAIT_QUAKE, 0);
    return 1;
}

int GameSystem::UpdateScreenEffects(u32, int) {
    screenEffects.Update(frameTime, int(messageText.skipMode));
    return 1;
}

int GameSystem::DrawScreenEffects() { return screenEffects.Draw(graphicsManager, StageOffset()); }
