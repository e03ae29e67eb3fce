// The game's modal yes/no question: a numbered picture with the question drawn
// in it, a yes and a no button, and the answer written into the screen slot
// that was current (screen mode) or handed to the script (script mode). The
// same object slides a short notice picture in and out without asking.
#pragma once
#include "engine/graphics/sprite.h"
#include "game/ui/button.h"
#include "host/sys/types.h"

constexpr u32 kConfirmImageSlot = 2208;
constexpr u32 kConfirmButtonSlot = 2209;
constexpr u32 kNoticeImageSlot = 2210;
// A yes request that asks for no slot request: the program ends.
constexpr u16 kConfirmQuitRequest = 0xFFFF;

// ConfirmState: the box's progress.
enum ConfirmState : u16 {
    CONFIRM_START_SCREEN = 0x0000,
    CONFIRM_START_SCRIPT = 0x0001,
    CONFIRM_ASKING_SCREEN = 0x0100,
    CONFIRM_ASKING_SCRIPT = 0x0101,
    CONFIRM_ANSWERED_SCREEN = 0xF000,
    CONFIRM_ANSWERED_SCRIPT = 0xF001,
};

// The notice's slide: in, held, out.
constexpr u32 kNoticeSlideMs = 200;
constexpr u32 kNoticeHoldMs = 1000;
constexpr float kNoticeDrop = 50.0f;

class ConfirmBox {
public:
    ConfirmBox();
    virtual ~ConfirmBox();
    ConfirmBox(const ConfirmBox&) = delete;
    ConfirmBox& operator=(const ConfirmBox&) = delete;

    Sprite boxSprite;
    Button yesButton;
    Button noButton;
    u16 savedMode = 0;
    u16 savedSlot = 0;
    u16 savedSlotState = 0;
    u16 yesRequest = kConfirmQuitRequest;
    Sprite noticeSprite;
    u32 noticeActive = 0;
    u32 noticeImageSlot = kNoticeImageSlot;
    u32 open = 0;
    u16 state = CONFIRM_START_SCREEN;
    u32 imageSlot = kConfirmImageSlot;
    u32 answer = 0;  // 1 after a click on yes
};
