// The confirmation box as the game opens, runs and draws it, and the notice
// that slides in after a quick save.
#include <cstdio>

#include "game/game_system.h"

namespace {

const char kMessageSection[] = "MESSAGE";
const char kButtonPicture[] = "sys_message_button";

// Place and size of the box, place and size of its buttons, and the step from the yes to the no
// button. The fields start at zero, so all are defined before the reads.
struct BoxLayout {
    i32 x = 0, y = 0, width = 0, height = 0;
    i32 buttonX = 0, buttonY = 0, buttonWidth = 0, buttonHeight = 0;
    i32 nextX = 0, nextY = 0;
};

BoxLayout ReadBoxLayout(ConfigFile& config) {
    BoxLayout l;
    config.GetInt(kMessageSection, "MES_POS_X", &l.x);
    config.GetInt(kMessageSection, "MES_POS_Y", &l.y);
    config.GetInt(kMessageSection, "MES_WIDTH", &l.width);
    config.GetInt(kMessageSection, "MES_HEIGHT", &l.height);
    config.GetInt(kMessageSection, "MES_B_POS_X", &l.buttonX);
    config.GetInt(kMessageSection, "MES_B_POS_Y", &l.buttonY);
    config.GetInt(kMessageSection, "MES_B_WIDTH", &l.buttonWidth);
    config.GetInt(kMessageSection, "MES_B_HEIGHT", &l.buttonHeight);
    config.GetInt(kMessageSection, "MES_B_NEXT_X", &l.nextX);
    config.GetInt(kMessageSection, "MES_B_NEXT_Y", &l.nextY);
    return l;
}

// Pads the number to two digits: 3 gives sys_message_base_03. A name too long for the buffer is
// cut but still terminated.
void BoxPictureName(int number, char* out, size_t outSize) {
    std::snprintf(out, outSize, "sys_message_base_%02d", number);
}

// Adds one step that lasts ms and ends at that place and alpha, so the order of the calls is the
// order of the movement.
void KeyNotice(Sprite& sprite, u32 ms, float x, float y, float alpha) {
    sprite.BeginKey();
    sprite.KeyDuration(ms);
    sprite.KeyPosition(TWEEN_LERP, x, TWEEN_LERP, y, TWEEN_NONE, 0.0f);
    sprite.KeyAlpha(TWEEN_LERP, alpha);
    sprite.CommitKey();
}

}  // namespace

// Loads both pictures before it touches any state, so a failed load returns 0 with the box, the
// mode and the slot as they were. On success it saves what the answer will need, places the
// question and switches gameMode.
int GameSystem::OpenConfirmBox(int picture, u32 yesRequest, int screenMode) {
    ConfirmBox& box = confirmBox;
    // A second question is refused while one is open; otherwise savedMode would become
    // MODE_MESSAGE_BOX and the mode to go back to would be lost.
    if (box.open) return 0;
    char name[64];
    BoxPictureName(picture, name, sizeof name);
    if (!LoadImage(name, kConfirmImageSlot, RES_SYSTEM)) return 0;
    if (!LoadImage(kButtonPicture, kConfirmButtonSlot, RES_SYSTEM)) return 0;

    box.savedMode = gameMode;
    box.savedSlot = screenSlotId;
    // The current slot number may lie outside the table; SCR_FREE then fills the field and is not
    // written back, since the answer checks the same limit.
    box.savedSlotState = screenSlotId < kScreenSlotCount ? screenSlots[screenSlotId].state : SCR_FREE;
    box.boxSprite.Reset(1);
    box.noticeSprite.Reset(1);
    box.noticeActive = 0;
    box.noticeImageSlot = 0;
    box.answer = 0;
    // The cast keeps the low 16 bits, so the quit request 0xFFFF comes through unchanged.
    box.yesRequest = static_cast<u16>(yesRequest);
    box.open = 1;
    box.imageSlot = kConfirmImageSlot;

    const BoxLayout l = ReadBoxLayout(systemConfig);
    box.boxSprite.SetPosition(static_cast<float>(l.x), static_cast<float>(l.y), 0.0f);
    box.boxSprite.SetRect(0, 0, l.width, l.height);

    // Button places are relative to the box: a box at x 100 with MES_B_POS_X 20 and MES_B_NEXT_X
    // 150 has yes at 120 and no at 270.
    const i32 yesX = l.x + l.buttonX, yesY = l.y + l.buttonY;
    box.yesButton.Reset(1);
    box.yesButton.Setup(yesX, yesY, 0, 0, l.buttonWidth, l.buttonHeight, SW_ONE, kCellVertical, HIT_RECT,
                        kConfirmButtonSlot, 0, 0, 0xFFFF);
    box.noButton.Reset(1);
    box.noButton.Setup(yesX + l.nextX, yesY + l.nextY, l.buttonWidth, 0, l.buttonWidth, l.buttonHeight, SW_ONE,
                       kCellVertical, HIT_RECT, kConfirmButtonSlot, 1, 0, 0xFFFF);

    gameMode = MODE_MESSAGE_BOX;
    box.state = screenMode ? CONFIRM_START_SCREEN : CONFIRM_START_SCRIPT;
    return 1;
}

// Moves the question on by at most one state per call, so an answer found in one frame takes
// effect in the next. Returns 0 only when no question is open.
int GameSystem::ConfirmBoxFrame() {
    ConfirmBox& box = confirmBox;
    if (!box.open) return 0;
    switch (box.state) {
        // Shown for one frame before it takes input.
        case CONFIRM_START_SCREEN: box.state = CONFIRM_ASKING_SCREEN; break;
        case CONFIRM_START_SCRIPT: box.state = CONFIRM_ASKING_SCRIPT; break;
        case CONFIRM_ASKING_SCREEN:
        case CONFIRM_ASKING_SCRIPT: {
            const InputVariables& in = input.Variables();
            const u32 left = in.buttons[MOUSE_LEFT].state;
            const u16 answered = box.state == CONFIRM_ASKING_SCREEN ? CONFIRM_ANSWERED_SCREEN : CONFIRM_ANSWERED_SCRIPT;
            int hit = -1;
            if (box.yesButton.UpdateMouse(in.mouseX, in.mouseY, left, nullptr))
                hit = 0;
            else if (box.noButton.UpdateMouse(in.mouseX, in.mouseY, left, nullptr))
                hit = 1;
            if (hit >= 0 && left == INPUT_PRESSED) {
                box.answer = hit == 0 ? 1 : 0;
                box.state = answered;
            }
            // A right press is a no, even together with a click on yes: the
            // question is never answered yes by accident.
            if (in.buttons[MOUSE_RIGHT].state == INPUT_PRESSED) {
                box.answer = 0;
                box.state = answered;
            }
            break;
        }
        case CONFIRM_ANSWERED_SCREEN:
            // The mode and the current slot are put back first, because the answer goes into the
            // slot the question was asked over: yesRequest on a yes, its old state on a no.
            box.open = 0;
            gameMode = box.savedMode;
            screenSlotId = box.savedSlot;
            if (screenSlotId < kScreenSlotCount) {
                screenSlots[screenSlotId].state = box.answer ? box.yesRequest : box.savedSlotState;
                // Only a yes ends the program: a slot that was free before the
                // question keeps the word the quit request is written as.
                if (box.answer && screenSlots[screenSlotId].state == kConfirmQuitRequest) running = 0;
            } else if (box.answer && box.yesRequest == kConfirmQuitRequest) {
                running = 0;
            }
            break;
        // yesRequest is not read in script mode: a yes ends the program, a no sets runFlag so that
        // the script goes on.
        case CONFIRM_ANSWERED_SCRIPT:
            box.open = 0;
            gameMode = box.savedMode;
            screenSlotId = box.savedSlot;
            if (box.answer)
                running = 0;
            else
                script.runFlag = 1;
            break;
        default: break;
    }
    return 1;
}

// With y at 300 the picture starts invisible at 250, reaches 300 after 200 ms, stays for 1000 ms
// and fades out down to 350 in another 200 ms, 1400 ms in all. A failed load returns 0 before the
// sprite is touched.
int GameSystem::ShowNotice(int picture) {
    ConfirmBox& box = confirmBox;
    char name[64];
    BoxPictureName(picture, name, sizeof name);
    if (!LoadImage(name, kNoticeImageSlot, RES_SYSTEM)) return 0;
    const BoxLayout l = ReadBoxLayout(systemConfig);
    const float x = static_cast<float>(l.x), y = static_cast<float>(l.y);
    Sprite& sprite = box.noticeSprite;
    sprite.Reset(1);
    sprite.SetRect(0, 0, l.width, l.height);
    sprite.SetPosition(x, y - kNoticeDrop, 0.0f);
    sprite.SetAlpha(0.0f);
    KeyNotice(sprite, kNoticeSlideMs, x, y, 1.0f);
    KeyNotice(sprite, kNoticeHoldMs, x, y, 1.0f);
    KeyNotice(sprite, kNoticeSlideMs, x, y + kNoticeDrop, 0.0f);
    sprite.StartAt(frameTime);
    box.noticeImageSlot = kNoticeImageSlot;
    box.noticeActive = 1;
    return 1;
}

int GameSystem::UpdateNotice(u32 now) {
    ConfirmBox& box = confirmBox;
    // A 0 from Update is taken as the end of the slide, and from then on the notice is no longer
    // drawn.
    if (box.noticeActive && box.noticeSprite.Update(now, 0) == 0) box.noticeActive = 0;
    return 1;
}

// The notice is drawn even without a question, and before the box when both show. The result tells
// only whether a question is open.
int GameSystem::DrawConfirmBox() {
    ConfirmBox& box = confirmBox;
    if (box.noticeActive) DrawImageSprite(static_cast<int>(box.noticeImageSlot), box.noticeSprite.current);
    if (!box.open) return 0;
    DrawImageSprite(static_cast<int>(box.imageSlot), box.boxSprite.current);
    for (const Button* b : {&box.yesButton, &box.noButton})
        DrawImageSprite(static_cast<int>(b->imageSlot), b->sprite.current);
    return 1;
}
