// Script waits. The flash and quake waits hold the script until their effect
// has ended, and the two auto-advance kinds time the message window's auto
// mode; the other kinds are placeholders until the wait manager is built.
#include "game/game_system.h"
#include "game/text/message_window_setup.h"

namespace {

// The auto-advance delay of each auto speed, in milliseconds.
constexpr u32 kAutoDelayMs[10] = {3000, 2500, 2000, 1750, 1500, 1250, 1000, 750, 500, 0};

bool IsAutoAdvanceWait(u32 kind) { return kind == WAIT_AUTO_VOICE || kind == WAIT_AUTO_DELAY; }

}  // namespace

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
    if (!IsAutoAdvanceWait(kind)) {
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

int GameSystem::RunAutoAdvance(u32 now, int click) {
    if (waitManager.kind == WAIT_NONE)
        waitManager.Start(WAIT_AUTO_VOICE, now, kAutoDelayMs[messageText.autoSpeed > 9 ? 9 : messageText.autoSpeed]);
    // With the voice setting the page also waits for its voice to end.
    const bool voiceDone = !variables.sys[SYS_AUTO_VOICE_CUT] || soundManager.IsBufferIdle(0);
    if (waitManager.kind == WAIT_AUTO_VOICE && !transition.running && voiceDone)
        waitManager.Start(WAIT_AUTO_DELAY, now, waitManager.parameter);
    if (waitManager.kind != WAIT_AUTO_DELAY) return 0;
    if (!click && now - waitManager.startTime < waitManager.parameter) return 0;
    waitManager.Clear();
    return 1;
}

int GameSystem::CancelAutoAdvance(int leaveAuto) {
    if (waitManager.kind == WAIT_NONE || IsAutoAdvanceWait(waitManager.kind)) waitManager.Clear();
    if (leaveAuto) {
        messageText.autoMode = 0;
        SetWidgetCheckedByCode(UI_WINDOW_AUTO, 0);
    }
    return 1;
}
