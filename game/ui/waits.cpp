// Script waits. The flash and quake waits hold the script until their effect
// has ended; the other kinds are placeholders until the wait manager is built.
#include "game/game_system.h"

int GameSystem::StartWait(u32 kind, u32 parameter) {
    switch (kind) {
        case WAIT_TIME:
        case WAIT_TIME_NOSKIP:
        case WAIT_MUSIC_TIME:
        case WAIT_AUTO_VOICE:
        case WAIT_AUTO_DELAY: waitManager.Start(kind, frameTime, parameter); break;
        default: waitManager.Start(kind, 0, 0); break;
    }
    // The auto-advance waits run beside the message window's own mode.
    if (kind != WAIT_AUTO_VOICE && kind != WAIT_AUTO_DELAY) {
        gameMode = MODE_WAIT;
        screenSlotId = SCREEN_SLOT_WAIT;
    }
    return 1;
}

int GameSystem::WaitFrame(u32, int) {
    int ended = 0;
    switch (waitManager.kind) {
        case WAIT_NONE: return 0;
        case WAIT_FLASH: ended = !screenEffects.flashActive; break;
        case WAIT_QUAKE: ended = !screenEffects.quakeActive; break;
        default: return 1;
    }
    if (!ended) return 1;
    waitManager.Clear();
    script.runFlag = 1;
    return 0;
}
