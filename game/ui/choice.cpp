// The choice menu as the game builds and runs it: one push button per offered
// item in screen slot 2, with the message window behind, closed when an item
// was clicked; the same frame carries out the requests written into the slot.
#include <cstdio>
#include <cstring>

#include "engine/platform/text_utils.h"
#include "game/game_system.h"

namespace {

const char kChoicePicture[] = "sys_select";
constexpr int kQuickSaveSlot = 999;
constexpr int kResumeSaveSlot = 998;

// The "$map" byte of item i; items beyond the bank are never offered.
bool ItemOffered(const VariableStore& variables, int i, int filter) {
    if (!filter) return true;
    return i >= 0 && static_cast<size_t>(i) < kMapBankSize && variables.map[i] != 0;
}

// Item i's shown text and label, from the space-separated items text: field
// i + 1, its first character skipped, split at the first comma.
void ReadItem(const char* items, int i, char* text, size_t textSize, char* label, size_t labelSize) {
    char field[kChoiceFieldSize];
    GetToken(items, i + 1, ' ', field, sizeof field);
    const int lead = CopyMbChar(field, nullptr, 0);
    const char* rest = field + lead;
    GetToken(rest, 0, ',', text, textSize);
    GetToken(rest, 1, ',', label, labelSize);
}

}  // namespace

int GameSystem::LoadChoiceMenu() {
    choiceMenu.ReadLayout(systemConfig);
    LoadImage(kChoicePicture, kChoiceImageSlot, RES_SYSTEM);
    CreateTextTexture(kChoiceTextTexture, messageText.fontFace, choiceMenu.textFontSize, 0, windowSizes.designWidth,
                      windowSizes.designHeight);
    return 1;
}

int GameSystem::BuildChoice(u16, int count, const char* items, int filter) {
    if (!items) items = "";
    int n = 0;
    for (int i = 0; i < count; ++i) n += ItemOffered(variables, i, filter);
    if (n == 0) return 1;

    ScreenSlot& slot = screenSlots[SCREEN_SLOT_SELECT];
    slot.Reset();
    slot.savedWidgetCount = slot.buttonsFirst = static_cast<u32>(widgetCount);
    slot.kind = MODE_SELECT;
    slot.openState = SCR_IDLE;
    slot.closeState = SCR_RETURN;
    slot.visible = 1;

    LoadImage(kChoicePicture, kChoiceImageSlot, RES_SYSTEM);
    const ChoiceMenu& menu = choiceMenu;
    CreateTextTexture(kChoiceTextTexture, messageText.fontFace, menu.textFontSize, 0, windowSizes.designWidth,
                      windowSizes.designHeight);
    TextTexture* texts = graphicsManager.GetTextTexture(kChoiceTextTexture);
    if (texts) texts->SetAlpha(0);

    const i32 w = menu.width, h = menu.height;
    i32 x = (static_cast<i32>(windowSizes.designWidth) - w) >> 1;
    i32 y = ChoiceStackTop(n, menu.posY, h, menu.nextY);
    i32 textY = ((h - static_cast<i32>(menu.textFontSize)) >> 1) + menu.textPlusY;
    i32 captionY = 0;
    for (int i = 0; i < count; ++i) {
        if (!ItemOffered(variables, i, filter)) continue;
        char text[kChoicePartSize], label[kChoicePartSize];
        ReadItem(items, i, text, sizeof text, label, sizeof label);
        // The dispatcher reads the label back from the name.
        char name[kButtonNameSize];
        std::snprintf(name, sizeof name, "%s,%s", label, text);
        ResetNextWidget();
        SetWidgetSound(kChoiceItemSoundSet, nullptr, nullptr, 0);
        AddButton(x, y, 0, 0, w, h, KIND_ITEM, kCellVertical, HIT_RECT, kChoiceImageSlot, kChoiceItemValue,
                  kChoiceItemCode, SCREEN_SLOT_SELECT, nullptr, 0);
        SetWidgetCaption(1, 0, captionY, w, h, 0);
        SetWidgetName(name, 1);
        if (texts) texts->DrawText(ChoiceTextX(menu, std::strlen(text)), textY, text);
        x += menu.nextX;
        y += menu.nextY + h;
        textY += h;
        captionY += h;
    }

    slot.savedSlot = screenSlotId;
    slot.buttonsEnd = static_cast<u32>(widgetCount);
    slot.state = SCR_START;
    slot.openState = SCR_IDLE;
    slot.closeState = SCR_RETURN;
    slot.savedMode = gameMode;
    gameMode = MODE_SELECT;
    screenSlotId = SCREEN_SLOT_SELECT;

    // At once even while the window is still sliding in.
    messageText.windowShown = 0;
    ShowMessageWindow(1, 1);
    return 0;
}

int GameSystem::ChoiceFrame(int click) {
    MessageText& text = messageText;
    ScreenSlot& slot = screenSlots[SCREEN_SLOT_SELECT];
    if (click && !text.windowShown) ShowMessageWindow(1, 0);

    const int busy = SettleMessageWindow();
    // The menu hides together with the window.
    slot.visible = text.windowShown && text.windowSettled ? 1 : 0;

    const i32 windowButtons = text.windowButtonCount;
    if (!busy) {
        if (slot.state == SCR_START) slot.state = SCR_IDLE;
        if (slot.state == SCR_IDLE && uiEventHandled && clickedWidget >= windowButtons) slot.state = SCR_RETURN;
        switch (slot.state) {
            case SCR_RETURN:
                for (i32 i = windowButtons; i < widgetCount && i < kWidgetCount; ++i) widgets[i].kind = KIND_NONE;
                widgetCount = windowButtons;
                slot.Reset();
                // The dispatcher has jumped to the item's label; the next page
                // of text sets the mode and slot words.
                script.runFlag = 1;
                break;
            case SCR_QSAVE:
                WriteSaveFile(kQuickSaveSlot);
                slot.state = SCR_IDLE;
                break;
            case SCR_QLOAD:
            case SCR_RESUME:
                // A load that fails would otherwise be tried again every frame
                // and the menu could never close.
                if (!ReadSaveFile(slot.state == SCR_QLOAD ? kQuickSaveSlot : kResumeSaveSlot, windowButtons))
                    slot.state = SCR_IDLE;
                break;
            case SCR_EXIT: running = 0; break;
            case SCR_TITLE:
                screenSlotId = slot.savedSlot;
                widgetCount = static_cast<i32>(slot.savedWidgetCount);
                gameMode = slot.savedMode;
                slot.state = SCR_FREE;
                slot.modeMenuActive = 0;
                widgetHitFloor = -1;
                ReturnToTitle();
                break;
            default: break;
        }
    }

    UpdateWindowButtonBar(0);
    UpdateSaveButtons();
    UpdateReturnButton();
    UpdateVoiceButton();
    return 1;
}
