// Script waits: the one pending wait of the script or of the message window's
// auto mode, started by a command or an effect and run by the game frame. A
// script wait that ends sets the run flag again; the auto-advance kinds only
// time the message window and never change the game mode.
#include "game/game_system.h"
#include "game/text/message_window_setup.h"

namespace {

// The auto-advance delay of each auto speed, in milliseconds.
constexpr u32 kAutoDelayMs[10] = {3000, 2500, 2000, 1750, 1500, 1250, 1000, 750, 500, 0};

bool IsAutoAdvanceWait(u32 kind) { return kind == WAIT_AUTO_VOICE || kind == WAIT_AUTO_DELAY; }

bool Elapsed(const WaitManager& wait, u32 now) { return now - wait.startTime >= wait.parameter; }

}  // namespace

bool GameSystem::AutoVoiceDone() {
    // With the voice setting the page also waits for its voice to end.
    const bool voiceDone = !variables.sys[SYS_AUTO_VOICE_CUT] || soundManager.IsBufferIdle(0);
    return !transition.running && voiceDone;
}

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

int GameSystem::WaitFrame(u32 now, int click) {
    const u32 kind = waitManager.kind;
    bool ended = false;
    switch (kind) {
        case WAIT_NONE: return 0;
        case WAIT_TIME: ended = click || Elapsed(waitManager, now); break;
        case WAIT_TIME_NOSKIP: ended = Elapsed(waitManager, now); break;
        case WAIT_AUTO_VOICE:
            if (AutoVoiceDone()) waitManager.Start(WAIT_AUTO_DELAY, now, waitManager.parameter);
            return 1;
        case WAIT_AUTO_DELAY:
            if (!click && !Elapsed(waitManager, now)) return 1;
            waitManager.Clear();
            return 0;
        case WAIT_MUSIC_TIME:
            // Without music open the play time never grows: a click lets the
            // story go on rather than hold it for good.
            ended =
                soundManager.MusicPlayTime() >= waitManager.parameter || (click && !soundManager.Streamer().FileOpen());
            break;
        case WAIT_BUFFER0:
        case WAIT_BUFFER1:
        case WAIT_BUFFER2:
        case WAIT_BUFFER3: ended = click || soundManager.IsBufferIdle(static_cast<int>(kind - WAIT_BUFFER0)); break;
        case WAIT_MOVIE: ended = click || !MoviePlaying(); break;
        case WAIT_MOVIE_NOSKIP: ended = !MoviePlaying(); break;
        case WAIT_CLICK: ended = click != 0; break;
        case WAIT_FLASH: ended = !screenEffects.flashActive; break;
        case WAIT_QUAKE: ended = !screenEffects.quakeActive; break;
        // A kind nothing could end.
        default: ended = true; break;
    }
    if (!ended) return 1;
    waitManager.Clear();
    script.runFlag = 1;
    return 0;
}

int GameSystem::MoviePlaying() {
    const MovieSlot* movie = graphicsManager.GetMovieSlot(0);
    return movie && movie->IsPlaying();
}

int GameSystem::RunAutoAdvance(u32 now, int click) {
    if (waitManager.kind == WAIT_NONE)
        waitManager.Start(WAIT_AUTO_VOICE, now, kAutoDelayMs[messageText.autoSpeed > 9 ? 9 : messageText.autoSpeed]);
    if (waitManager.kind == WAIT_AUTO_VOICE && AutoVoiceDone())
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
