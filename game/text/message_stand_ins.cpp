// Operations of parts not built yet that the message mode and the screen slots
// call. Placeholders until those parts are built: no screen opens, no widget
// changes, and the auto advance is the wait manager's two kinds alone.
#include "game/game_system.h"

namespace {

// The auto-advance delay of each auto speed, in milliseconds.
constexpr u32 kAutoDelayMs[10] = {3000, 2500, 2000, 1750, 1500, 1250, 1000, 750, 500, 0};

}  // namespace

int GameSystem::BuildSaveSlots(int) { return 1; }
int GameSystem::BuildLoadSlots(int) { return 1; }
int GameSystem::LayoutBacklog() { return 1; }
int GameSystem::BuildSystemPage(int) { return 1; }
int GameSystem::ShowBacklogEntry(int) { return 0; }
int GameSystem::GalleryViewerStep(ScreenSlot&, int, u32) { return 1; }
int GameSystem::CharaViewStep(ScreenSlot&, int) { return 1; }
int GameSystem::AlbumStep(ScreenSlot&, int) { return 1; }
int GameSystem::OpenBacklog(int) { return 0; }
int GameSystem::OpenSystemScreen(int) { return 0; }
int GameSystem::DeleteSaveFile(int) { return 1; }
int GameSystem::ShowWidgetsByCode(u32, int) { return 1; }
int GameSystem::WindowButtonOnBar(u32) { return 0; }
int GameSystem::ReplayingGalleryScene() { return 0; }
int GameSystem::ResumeSaveExists() { return 0; }

int GameSystem::RunAutoAdvance(u32 now, int click) {
    if (waitManager.kind == WAIT_NONE) {
        waitManager.kind = WAIT_AUTO_VOICE;
        waitManager.startTime = now;
        waitManager.parameter = kAutoDelayMs[messageText.autoSpeed > 9 ? 9 : messageText.autoSpeed];
    }
    // With the voice setting the page also waits for its voice to end.
    const bool voiceDone = !variables.sys[SYS_AUTO_VOICE_CUT] || soundManager.IsBufferIdle(0);
    if (waitManager.kind == WAIT_AUTO_VOICE && !transition.running && voiceDone) {
        waitManager.kind = WAIT_AUTO_DELAY;
        waitManager.startTime = now;
    }
    if (waitManager.kind != WAIT_AUTO_DELAY) return 0;
    if (!click && now - waitManager.startTime < waitManager.parameter) return 0;
    waitManager.kind = WAIT_NONE;
    waitManager.startTime = waitManager.parameter = 0;
    return 1;
}

int GameSystem::CancelAutoAdvance(int leaveAuto) {
    const u32 kind = waitManager.kind;
    if (kind == WAIT_NONE || kind == WAIT_AUTO_VOICE || kind == WAIT_AUTO_DELAY) {
        waitManager.kind = WAIT_NONE;
        waitManager.startTime = waitManager.parameter = 0;
    }
    if (leaveAuto) {
        messageText.autoMode = 0;
        SetWidgetCheckedByCode(0x200102, 0);
    }
    return 1;
}
