// The record in which one modal screen runs (the message window, the choice
// menu, the system screens and the extras), its lifecycle states and the
// one-shot requests the buttons write into it. The game object keeps twelve,
// indexed by ScreenSlotId; GameSystem::UpdateScreen runs their state machine.
#pragma once
#include "engine/graphics/sprite.h"
#include "host/sys/types.h"

class GameSystem;

// ScreenState: the lifecycle values of ScreenSlot::state.
constexpr u16 SCR_START = 0x0000;
constexpr u16 SCR_TEXT = 0x0002;  // message window: text being revealed
constexpr u16 SCR_REFRESH = 0x0010;
constexpr u16 SCR_FADE_IN = 0x0050;
constexpr u16 SCR_FADE_IN_ALL = 0x0051;
constexpr u16 SCR_IDLE = 0x0100;
constexpr u16 SCR_IDLE_CLOSE = 0x0102;
constexpr u16 SCR_IDLE_PAGED = 0x0103;
constexpr u16 SCR_TEXT_DONE = 0x0110;  // message window: waiting for a click or auto
constexpr u16 SCR_BACKLOG = 0x0120;
constexpr u16 SCR_BACKLOG_MW = 0x0122;
constexpr u16 SCR_GALLERY = 0x0130;
constexpr u16 SCR_CHARA_VIEW = 0x0135;
constexpr u16 SCR_ALBUM = 0x0140;
constexpr u16 SCR_MENU_WAIT = 0x0180;
constexpr u16 SCR_CLOSE = 0x1000;
constexpr u16 SCR_FADE_OUT = 0x1010;
constexpr u16 SCR_FADE_OUT_ALL = 0x1011;
constexpr u16 SCR_RETURN = 0xF000;
constexpr u16 SCR_FREE = 0xFFFF;

// ScreenRequest: one-shot values written into ScreenSlot::state.
constexpr u16 SCR_SAVE = 0x0020;
constexpr u16 SCR_QSAVE = 0x0021;
constexpr u16 SCR_LOAD = 0x0030;
constexpr u16 SCR_QLOAD = 0x0031;
constexpr u16 SCR_RESUME = 0x0032;
constexpr u16 SCR_DELETE = 0x0040;
constexpr u16 SCR_EXIT = 0xFF01;
constexpr u16 SCR_TITLE_CLOSE = 0xFF02;
constexpr u16 SCR_TITLE = 0xFF03;

constexpr int kScreenNameSize = 64;
constexpr int kScreenPartCount = 10;
constexpr int kScreenTextCount = 5;
// Image slots a screen owns from its first one; freed when it closes.
constexpr int kScreenImageSlots = 20;
constexpr u32 kScreenFadeMs = 500;
constexpr u16 kNoSavedMode = 0xFFFF;
constexpr u16 kNoSavedSlot = 11;

// Extra drawing of a screen: phase 0 after the background, 1 after parts 0-4.
using ScreenDrawCallback = int (*)(GameSystem& game, int phase);

class ScreenSlot {
public:
    ScreenSlot();
    virtual ~ScreenSlot();
    ScreenSlot(const ScreenSlot&) = delete;
    ScreenSlot& operator=(const ScreenSlot&) = delete;

    // Every field to its value before a screen opens; the first step of every
    // opener. The mode menu's hover, image and button range are kept.
    void Reset();

    char baseImageName[kScreenNameSize];
    char partImageNames[kScreenPartCount][kScreenNameSize];
    Sprite background;
    Sprite parts[kScreenPartCount];
    u32 visible;
    u32 partDrawn[kScreenPartCount];
    u32 textDrawn[kScreenTextCount];
    u32 resumeScriptOnClose;
    // The message window's state (1 shown) that CloseScreen restores.
    u32 showWindowOnClose;
    u16 kind;  // the screen's own GameMode; the message window uses 1
    u16 savedMode;
    u16 savedSlot;
    u32 buttonsDrawn;
    u32 savedWidgetCount;
    // Slots per page of the save and load screens, items still to come of a
    // script menu, gallery buttons.
    u32 itemCount;
    u32 buttonsFirst, buttonsEnd;
    u32 extraButtonsFirst, extraButtonsEnd;  // drawn after parts 0-4
    u16 state;                               // a ScreenState or a pending ScreenRequest
    u16 layoutType;
    u32 anyItemShown;
    u32 nextItemIndex;
    u32 modeMenuActive;
    Sprite modeMenu;
    u16 modeMenuType;
    u32 modeMenuHover = 0;
    i16 modeMenuX, modeMenuY, modeMenuWidth, modeMenuHeight;
    i32 modeMenuRect[4];
    u32 modeMenuImage = 0;
    u32 modeMenuButtonsFirst = 0, modeMenuButtonsEnd = 0;
    u32 firstImageSlot;
    u32 partImageSlot;
    u32 firstTextSlot;
    u16 openState;
    u16 closeState;
    u16 resumeState;  // entered after a quick save
    i32 page;
    i32 pageCount;
    ScreenDrawCallback drawCallback;
};

// Save-slot numbers a screen may write, read or delete: the numbered slots
// and the auto-save ring after them (1 .. base + count), never the system data
// (0). The resume (998) and quick (999) saves have requests of their own.
int IsScreenSaveSlot(i64 slot, u32 autoSaveBase, u32 autoSaveCount);
