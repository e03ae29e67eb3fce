/*
 * Runs, closes and draws the modal screens, each a ScreenSlot driven by its state field.
 * UpdateScreen acts on one state per call, and a state written during a call is acted on by the
 * next one. A screen sent to SCR_CLOSE fades out and then reaches SCR_RETURN, where CloseScreen
 * frees its textures and puts back the widget count, game mode and slot id it had saved.
 * DrawScreens walks the slots separately and shows what the updates left in them. An opener calls
 * Reset first and then fills in its states, ranges and image slots.
 */
#include "screens/screen_slot.h"

#include <cstring>

#include "game/game_system.h"
#include "host/window/message_box.h"

namespace {

// "セーブに失敗しました"
const char kSaveFailed[] = "\x83\x5a\x81\x5b\x83\x75\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "データの削除に失敗しました"
const char kDeleteFailed[] =
    "\x83\x66\x81\x5b\x83\x5e\x82\xcc\x8d\xed\x8f\x9c\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "エラー"
const char kErrorCaption[] = "\x83\x47\x83\x89\x81\x5b";

// DrawScreens starts its walk here, so slots 0 and 1 are skipped even with visible set.
constexpr int kFirstDrawnSlot = 2;
constexpr int kQuickSaveSlot = 999;
constexpr int kResumeSaveSlot = 998;
const char kBacklogCloseSound[] = "sse_042";
const char kSaveCloseSound[] = "sse_022";
const char kLoadCloseSound[] = "sse_032";
const char kSystemCloseSound[] = "sse_012";

// One fade step of the background and, with all, of every drawn part: 1 while
// any of them still moves.
int StepFade(ScreenSlot& slot, u32 now, int all) {
    int moving = slot.background.Update(now, 0) != 0;
    // Without all, the parts keep their current look. With it, every drawn part is stepped even
    // once one is known to move, so none falls behind the others.
    if (all)
        for (int i = 0; i < kScreenPartCount; ++i)
            if (slot.partDrawn[i] && slot.parts[i].Update(now, 0) != 0) moving = 1;
    return moving;
}

// Queues one key that takes alpha from 1 to 0 over kScreenFadeMs, 500 ms. The start time is not
// set here: the caller must follow with StartAt.
void StartFadeOut(Sprite& sprite) {
    sprite.Reset(0);
    sprite.SetAlpha(1.0f);
    sprite.BeginKey();
    sprite.KeyAlpha(TWEEN_LERP, 0.0f);
    sprite.KeyDuration(kScreenFadeMs);
    sprite.CommitKey();
}

}  // namespace

ScreenSlot::ScreenSlot() {
    std::memset(&modeMenu.current, 0, sizeof modeMenu.current);
    Reset();
}

ScreenSlot::~ScreenSlot() = default;

void ScreenSlot::Reset() {
    std::memset(baseImageName, 0, sizeof baseImageName);
    std::memset(partImageNames, 0, sizeof partImageNames);
    background.Reset(1);
    for (Sprite& part : parts) part.Reset(1);
    visible = 0;
    std::memset(partDrawn, 0, sizeof partDrawn);
    std::memset(textDrawn, 0, sizeof textDrawn);
    // By default the script runs on when the screen closes and the message window is hidden; an
    // opener that wants otherwise sets these after Reset.
    resumeScriptOnClose = 1;
    showWindowOnClose = 0;
    kind = kNoSavedMode;
    savedMode = kNoSavedMode;
    savedSlot = kNoSavedSlot;
    buttonsDrawn = 1;
    savedWidgetCount = 0;
    itemCount = 0;
    buttonsFirst = buttonsEnd = 0;
    extraButtonsFirst = extraButtonsEnd = 0;
    state = SCR_FREE;
    layoutType = 0;
    anyItemShown = 0;
    nextItemIndex = 0;
    modeMenuActive = 0;
    // The mode menu's sprite is zeroed as a record, not reset as a sprite.
    std::memset(&modeMenu.current, 0, sizeof modeMenu.current);
    std::memset(&modeMenu.start, 0, sizeof modeMenu.start);
    std::memset(&modeMenu.target, 0, sizeof modeMenu.target);
    std::memset(&modeMenu.delta, 0, sizeof modeMenu.delta);
    modeMenu.ClearKeys();
    modeMenuType = 0;
    modeMenuX = modeMenuY = modeMenuWidth = modeMenuHeight = 0;
    std::memset(modeMenuRect, 0, sizeof modeMenuRect);
    firstImageSlot = 0;
    partImageSlot = 0;
    firstTextSlot = 0;
    // SCR_START and the fade-in move on to openState. With closeState at SCR_RETURN a right click
    // closes without a fade, unless the opener picks another state.
    openState = SCR_IDLE;
    closeState = SCR_RETURN;
    resumeState = SCR_IDLE;
    page = 0;
    pageCount = 0;
    drawCallback = nullptr;
}

// The sum is made in 64 bits, so it cannot wrap. With a base of 100 and a count of 10, slots 1 to
// 110 pass, while 0 and 111 are refused.
int IsScreenSaveSlot(i64 slot, u32 autoSaveBase, u32 autoSaveCount) {
    return slot >= 1 && slot <= static_cast<i64>(autoSaveBase) + autoSaveCount;
}

// Releases the 20 image and 5 text slots counted from the screen's first ones, skipping those
// without a texture. Part images are covered only when partImageSlot lies inside those 20.
int GameSystem::FreeScreenTextures(ScreenSlot* slot) {
    if (!slot) return 0;
    for (int i = 0; i < kScreenImageSlots; ++i)
        if (Texture* texture = graphicsManager.GetTexture(static_cast<int>(slot->firstImageSlot) + i))
            texture->Release();
    for (int i = 0; i < kScreenTextCount; ++i)
        if (TextTexture* text = graphicsManager.GetTextTexture(static_cast<int>(slot->firstTextSlot) + i))
            text->Release();
    return 1;
}

// Puts back what the slot saved. A slot already at SCR_FREE returns 0 before anything is restored,
// so a second close cannot write old values over a newer mode or widget count.
int GameSystem::CloseScreen(int slotId) {
    if (slotId < 0 || slotId >= kScreenSlotCount) return 0;
    ScreenSlot& slot = screenSlots[slotId];
    if (slot.state == SCR_FREE) return 0;
    FreeScreenTextures(&slot);
    widgetCount = static_cast<i32>(slot.savedWidgetCount);
    gameMode = slot.savedMode;
    screenSlotId = slot.savedSlot;
    slot.state = SCR_FREE;
    slot.modeMenuActive = 0;
    widgetHitFloor = -1;
    ShowMessageWindow(static_cast<int>(slot.showWindowOnClose), 0);
    // gameMode is already the restored mode here, so the choice depends on what the game returns
    // to, not on the screen being closed.
    switch (gameMode) {
        case MODE_SELECT:
            // Forced, so that a window that counts as shown is drawn again.
            messageText.windowShown = 0;
            messageText.windowSettled = 0;
            ShowMessageWindow(1, 1);
            break;
        case MODE_RING_SELECT:
        case MODE_SCRIPT_MENU:
        case MODE_EXTRA:
            messageText.windowShown = 1;
            ShowMessageWindow(0, 1);
            break;
        default: break;
    }
    return 1;
}

int GameSystem::PageScreen(ScreenSlot& slot, int step) {
    // Without pages there is nothing to turn to: a page outside 0 .. count - 1
    // would make slot numbers of the system data or below.
    if (slot.pageCount < 1) return 0;
    // With 5 pages, page 4 plus 1 gives 5 and wraps to 0, and page 0 minus 1 gives -1 and wraps to
    // 4. A larger step past either end lands on the first or last page instead of carrying over.
    slot.page += step;
    if (slot.page >= slot.pageCount) slot.page = 0;
    if (slot.page < 0) slot.page = slot.pageCount - 1;
    slot.state = SCR_REFRESH;
    return 1;
}

int GameSystem::CheckedSaveSlot(u32 slot) const {
    if (!IsScreenSaveSlot(slot, saveBookkeeping.autoSaveBase, saveBookkeeping.autoSaveCount)) return 0;
    return 1;
}

int GameSystem::ReportSaveFailure(const char* text) {
    host::window::MessageBox(gameWindow.Handle(), text, kErrorCaption,
                             host::window::MB_OK | host::window::MB_ICONERROR);
    return 1;
}

int GameSystem::UpdateScreen(int slotId, int advance, u32 now) {
    if (slotId < 0 || slotId >= kScreenSlotCount) return 1;
    ScreenSlot& slot = screenSlots[slotId];
    const int rightClick = input.Variables().buttons[MOUSE_RIGHT].state == INPUT_PRESSED;
    const int wheelBack = input.WheelTurned(1);
    const int wheelForward = input.WheelTurned(0);

    switch (slot.state) {
        case SCR_START: slot.state = slot.openState; break;
        case SCR_TEXT:
        case SCR_TEXT_DONE: RunMessageStates(slot, advance, now); break;
        case SCR_REFRESH:
            // Set first so that a kind without a case below settles at idle instead of refreshing
            // on every call.
            slot.state = SCR_IDLE;
            switch (slot.kind) {
                case MODE_SAVE:
                    BuildSaveSlots(slot.page);
                    slot.state = SCR_IDLE_PAGED;
                    break;
                case MODE_LOAD:
                    BuildLoadSlots(slot.page);
                    slot.state = SCR_IDLE_PAGED;
                    break;
                case MODE_BACKLOG:
                    LayoutBacklog();
                    slot.state = slot.openState;
                    break;
                case MODE_SYSTEM:
                    BuildSystemPage(slot.page);
                    slot.state = SCR_IDLE_CLOSE;
                    break;
                default: break;
            }
            break;
        case SCR_SAVE:
            // A refused slot number ends the test before WriteSaveFile, so nothing is written, and
            // it is reported like a failed write.
            if (!CheckedSaveSlot(saveLayout.selectedSlot) || !WriteSaveFile(static_cast<int>(saveLayout.selectedSlot)))
                ReportSaveFailure(kSaveFailed);
            // Success or not, the page is rebuilt on the next call, and the request does not
            // repeat.
            slot.state = SCR_REFRESH;
            break;
        case SCR_QSAVE:
            if (!WriteSaveFile(kQuickSaveSlot)) ReportSaveFailure(kSaveFailed);
            slot.state = slot.resumeState;
            break;
        case SCR_LOAD:
            if (CheckedSaveSlot(loadLayout.selectedSlot))
                ReadSaveFile(static_cast<int>(loadLayout.selectedSlot),
                             static_cast<int>(screenSlots[SCREEN_SLOT_LOAD].savedWidgetCount));
            break;
        case SCR_QLOAD:
        case SCR_RESUME:
            ReadSaveFile(slot.state == SCR_QLOAD ? kQuickSaveSlot : kResumeSaveSlot, messageText.windowButtonCount);
            break;
        case SCR_DELETE: {
            // One request serves both screens, so kind picks whose selected slot is meant. For
            // other kinds the pointer is null and nothing is deleted.
            const SlotLayout* layout = slot.kind == MODE_SAVE   ? &saveLayout
                                       : slot.kind == MODE_LOAD ? &loadLayout
                                                                : nullptr;
            if (layout &&
                (!CheckedSaveSlot(layout->selectedSlot) || !DeleteSaveFile(static_cast<int>(layout->selectedSlot))))
                ReportSaveFailure(kDeleteFailed);
            slot.state = SCR_REFRESH;
            break;
        }
        case SCR_FADE_IN:
        case SCR_FADE_IN_ALL:
            if (!StepFade(slot, now, slot.state == SCR_FADE_IN_ALL)) slot.state = slot.openState;
            break;
        case SCR_IDLE_CLOSE:
            if (rightClick) slot.state = slot.closeState;
            break;
        case SCR_IDLE_PAGED:
            if (wheelBack)
                PageScreen(slot, 1);
            else if (wheelForward)
                PageScreen(slot, -1);
            else if (rightClick)
                slot.state = slot.closeState;
            break;
        case SCR_BACKLOG: {
            int moved = 0;
            if (wheelBack) moved = backlog.Scroll(1);
            if (wheelForward) moved = backlog.Scroll(-1);
            if (moved) {
                slot.state = SCR_REFRESH;
                backlog.UpdateSliderKnob();
                if (backlog.sliderWidget >= 0 && backlog.sliderWidget < widgetCount)
                    widgets[backlog.sliderWidget].sprite.SetPosition(backlog.knobX, backlog.knobY, 0.0f);
            }
            // Tested last, so a right click in the same call as a scroll replaces SCR_REFRESH with
            // closeState.
            if (rightClick) slot.state = slot.closeState;
            break;
        }
        case SCR_BACKLOG_MW:
            if (wheelForward) {
                ShowBacklogEntry(-1);
            } else if (wheelBack) {
                if (!ShowBacklogEntry(1)) slot.state = slot.closeState;
            }
            if (rightClick) slot.state = slot.closeState;
            break;
        case SCR_GALLERY: GalleryViewerStep(slot, advance, now); break;
        case SCR_CHARA_VIEW: CharaViewStep(slot, advance); break;
        case SCR_ALBUM: AlbumStep(slot, advance); break;
        case SCR_MENU_WAIT:
            if (uiEventHandled) slot.state = SCR_RETURN;
            break;
        case SCR_CLOSE:
            // Save and load also fade part 1, so they switch to the state that steps the parts; in
            // plain SCR_FADE_OUT only the background is stepped.
            slot.state = SCR_FADE_OUT;
            switch (slot.kind) {
                case MODE_SAVE:
                    FadeOutSaveScreen();
                    slot.state = SCR_FADE_OUT_ALL;
                    break;
                case MODE_BACKLOG: FadeOutBacklog(); break;
                case MODE_LOAD:
                    FadeOutLoadScreen();
                    slot.state = SCR_FADE_OUT_ALL;
                    break;
                case MODE_SYSTEM: FadeOutSystemScreen(); break;
                default: break;
            }
            break;
        case SCR_FADE_OUT:
        case SCR_FADE_OUT_ALL:
            if (!StepFade(slot, now, slot.state == SCR_FADE_OUT_ALL)) slot.state = slot.closeState;
            break;
        case SCR_RETURN: {
            // Read before CloseScreen, and the script set running only after it, so that the
            // script finds the former mode and widget count in place.
            const u32 resume = slot.resumeScriptOnClose;
            CloseScreen(slotId);
            if (resume) script.runFlag = 1;
            break;
        }
        case SCR_EXIT: running = 0; break;
        case SCR_TITLE_CLOSE:
            CloseScreen(slotId);
            ReturnToTitle();
            break;
        case SCR_TITLE: ReturnToTitle(); break;
        default: break;
    }
    return 1;
}

int GameSystem::FadeOutScreen(int slotId, int withPart1, const char* sound) {
    ScreenSlot& slot = screenSlots[slotId];
    // closeState may be the SCR_CLOSE that led here; left so, the end of the fade would start
    // another fade.
    slot.closeState = SCR_RETURN;
    StartFadeOut(slot.background);
    if (withPart1) StartFadeOut(slot.parts[1]);
    // The closing sound plays on the system-sound channel at the volume it has.
    PlaySoundChannel(kSystemSoundChannel, sound, 0, kBaseVolumePercent, 1, 0);
    slot.background.StartAt(frameTime);
    if (withPart1) slot.parts[1].StartAt(frameTime);
    return 1;
}

int GameSystem::FadeOutBacklog() { return FadeOutScreen(SCREEN_SLOT_BACKLOG, 0, kBacklogCloseSound); }
int GameSystem::FadeOutSaveScreen() { return FadeOutScreen(SCREEN_SLOT_SAVE, 1, kSaveCloseSound); }
int GameSystem::FadeOutLoadScreen() { return FadeOutScreen(SCREEN_SLOT_LOAD, 1, kLoadCloseSound); }
int GameSystem::FadeOutSystemScreen() { return FadeOutScreen(SCREEN_SLOT_SYSTEM, 0, kSystemCloseSound); }

// Draws slots in ascending order, so a higher slot covers a lower one. Within a slot the order is
// background, buttons, parts 0 to 4, extra buttons, texts, parts 5 to 9 and mode menu, with the
// callback run after the background and again after parts 0 to 4. Nothing is drawn while a
// transition runs.
int GameSystem::DrawScreens() {
    if (transition.running) return 1;
    for (int id = kFirstDrawnSlot; id < kScreenSlotCount; ++id) {
        ScreenSlot& slot = screenSlots[id];
        if (slot.state == SCR_FREE || !slot.visible) continue;
        DrawImageSprite(static_cast<int>(slot.firstImageSlot), slot.background.current);
        if (slot.drawCallback) slot.drawCallback(*this, 0);
        if (slot.buttonsDrawn) DrawButtons(static_cast<int>(slot.buttonsFirst), static_cast<int>(slot.buttonsEnd));
        for (int i = 0; i < kScreenPartCount / 2; ++i)
            if (slot.partDrawn[i]) DrawImageSprite(static_cast<int>(slot.partImageSlot) + i, slot.parts[i].current);
        if (slot.drawCallback) slot.drawCallback(*this, 1);
        // Zero in either bound means no extra range, so such a range cannot start at button 0.
        if (slot.buttonsDrawn && slot.extraButtonsFirst && slot.extraButtonsEnd)
            DrawButtons(static_cast<int>(slot.extraButtonsFirst), static_cast<int>(slot.extraButtonsEnd));
        // Texts have no sprite of their own: they are drawn with the background's, and so move and
        // fade with it.
        for (int i = 0; i < kScreenTextCount; ++i)
            if (slot.textDrawn[i]) DrawTextSprite(static_cast<int>(slot.firstTextSlot) + i, slot.background.current);
        for (int i = kScreenPartCount / 2; i < kScreenPartCount; ++i)
            if (slot.partDrawn[i]) DrawImageSprite(static_cast<int>(slot.partImageSlot) + i, slot.parts[i].current);
        // Both flags are needed, since Reset clears modeMenuActive but keeps modeMenuHover from
        // the last use.
        if (slot.modeMenuActive && slot.modeMenuHover) {
            DrawImageSprite(static_cast<int>(slot.modeMenuImage), slot.modeMenu.current);
            DrawButtons(static_cast<int>(slot.modeMenuButtonsFirst), static_cast<int>(slot.modeMenuButtonsEnd));
        }
    }
    return 1;
}
