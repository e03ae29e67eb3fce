// The message mode: each frame the wheel, the right click, Space, the window's
// slide and skip mode, then the page's states in screen slot 1.
#include "game/game_system.h"
#include "game/text/message_window_setup.h"

namespace {

// What a right click does, by the player's setting.
enum RightClickAction : u8 {
    RCLICK_SETTINGS = 0,
    RCLICK_TOGGLE_WINDOW = 1,
    RCLICK_SKIP = 2,
    RCLICK_AUTO = 3,
};

}  // namespace

int GameSystem::MessageModeFrame(int advance) {
    MessageText& text = messageText;
    int rightClick = input.Variables().buttons[MOUSE_RIGHT].state == INPUT_PRESSED;

    // Toward the player reads on; away opens the past pages.
    if (input.WheelTurned(1)) advance = 1;
    if (input.WheelTurned(0)) {
        text.skipMode = 0;
        SetWidgetCheckedByCode(UI_WINDOW_SKIP, 0);
        OpenBacklog(variables.sys[SYS_BWHEEL]);
    }

    const u16 pageState = screenSlots[SCREEN_SLOT_MESSAGE].state;
    if (text.scriptAuto || text.scriptAutoReturn) {
        advance = 0;
        rightClick = 0;
    } else if (rightClick && (pageState == SCR_TEXT || pageState == SCR_TEXT_DONE)) {
        switch (variables.sys[SYS_RCLICK]) {
            case RCLICK_SETTINGS:
                OpenSystemScreen(0);
                advance = 1;
                break;
            case RCLICK_TOGGLE_WINDOW: ShowMessageWindow(!text.windowShown, 0); break;
            case RCLICK_SKIP:
                text.skipMode = 1;
                SetWidgetCheckedByCode(UI_WINDOW_SKIP, 1);
                break;
            case RCLICK_AUTO:
                if (text.autoMode) {
                    CancelAutoAdvance(1);
                } else {
                    text.autoMode = 1;
                    SetWidgetCheckedByCode(UI_WINDOW_AUTO, 1);
                }
                break;
            default: break;
        }
    }

    if (input.Key(host::window::VK_SPACE) == INPUT_PRESSED) ShowMessageWindow(!text.windowShown, 0);

    const int busy = SettleMessageWindow();

    if (advance && variables.sys[SYS_VOICE_CUT]) CutVoice();
    if (!busy) UpdateScreen(SCREEN_SLOT_MESSAGE, advance, frameTime);

    // Skipping runs through pages; before the first one there is none to pass.
    if (text.skipMode && screenSlots[SCREEN_SLOT_MESSAGE].state != SCR_FREE) {
        text.windowShown = 0;
        text.Reveal(1);
        ShowMessageWindow(1, 1);
        script.runFlag = 1;
    }

    UpdateWindowButtonBar(0);
    UpdateSaveButtons();
    UpdateSceneBackButton();
    UpdateReturnButton();
    UpdateVoiceButton();
    return 1;
}

int GameSystem::RunMessageStates(ScreenSlot& slot, int advance, u32 now) {
    MessageText& text = messageText;
    if (slot.state == SCR_TEXT) {
        const int complete = text.Reveal(static_cast<u32>(advance));
        if (!complete && !advance) return 1;
        slot.state = SCR_TEXT_DONE;
        if (text.scriptAuto || text.scriptAutoReturn || text.autoMode) {
            CancelAutoAdvance(0);
            RunAutoAdvance(now, advance);
        }
        if (!advance) return 1;
        // The click was spent on showing the whole page.
        advance = 0;
    }
    if (text.scriptAuto || text.scriptAutoReturn) {
        if (RunAutoAdvance(now, advance)) script.runFlag = 1;
    }
    if (text.autoMode) {
        if (RunAutoAdvance(now, advance)) script.runFlag = 1;
    }
    if (advance) {
        if (text.windowShown)
            script.runFlag = 1;
        else
            ShowMessageWindow(1, 0);
    }
    return 1;
}
