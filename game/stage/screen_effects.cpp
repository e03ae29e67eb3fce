// The flash and quake over the stage, run by the engine's screen effects.
#include "game/game_system.h"

int GameSystem::UpdateScreenEffects(u32, int) {
    screenEffects.Update(frameTime, int(messageText.skipMode));
    return 1;
}

int GameSystem::DrawScreenEffects() {
    return screenEffects.Draw(graphicsManager, ScreenOffset{windowSizes.screenOffsetX, windowSizes.screenOffsetY});
}
