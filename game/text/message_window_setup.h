// The message window as "_system" describes it: its image and text slots, the
// window buttons of the TWB_* keys with their event codes, and where the
// window-button bar stands shown and hidden. GameSystem::LoadMessageWindow and
// its helpers build the window from these.
#pragma once
#include <cstddef>

#include "game/ui/button.h"
#include "game/ui/ui_event.h"
#include "host/sys/types.h"

// Image slots of the window's pictures.
constexpr int kWindowBaseSlot = 2048;
constexpr int kWindowFrameSlot = 2049;
constexpr int kNamePlateSlot = 2050;  // nothing loads into it
constexpr int kClickWaitSlot = 2051;
constexpr int kWindowButtonSlot = 2053;
constexpr int kWindowMenuSlot = 2054;
constexpr int kScreenFrameSlot = 2055;
constexpr int kFaceSlot = 2067;
// Text slots: the page's name and lines, and their edge.
constexpr int kMessageTextSlot = 0;
constexpr int kMessageEdgeSlot = 1;

// What every window button is.
constexpr u16 kWindowButtonKind = SW_ONE;
constexpr u8 kWindowButtonCellLayout = kCellVertical;
constexpr u8 kWindowButtonHitMode = HIT_RECT;
constexpr u16 kWindowButtonValueBase = 0x100;  // + placement
constexpr u16 kWindowButtonSoundSet = 0;

// Placement of a window button.
constexpr i32 kOnWindow = 0;
constexpr i32 kOnBar = 1;

struct WindowButtonKey {
    const char* key;
    u32 eventCode;
    u8 silent;  // no hover or click sound
};
constexpr int kWindowButtonKeyCount = 18;
// In the order they are read.
extern const WindowButtonKey kWindowButtonKeys[kWindowButtonKeyCount];

// One TWB_* value: "present, placement, x, y, source x, source y, width, height";
// missing fields read 0.
struct WindowButtonEntry {
    i32 present;
    i32 placement;
    i32 x, y;              // relative to the window or the bar
    i32 sourceX, sourceY;  // first cell in "sys_window_button"
    i32 width, height;
};
// 1 when the button exists (a value is given and its first field is not 0).
int ParseWindowButton(const char* value, WindowButtonEntry* out);

// TEXT_BUTTON_TYPE.
enum ButtonBarType : u16 {
    BAR_NONE = 0,
    BAR_NONE_ALT = 1,
    BAR_TOP = 2,
    BAR_RIGHT = 3,
    BAR_BOTTOM = 4,
    BAR_LEFT = 5,
};

// Where the bar stands; the hidden position lies off its screen edge, level
// with the shown one, so a slide runs along one axis only.
struct ButtonBarPlacement {
    u32 slides;  // types 2..5; the others have no bar
    i32 shownX, shownY;
    i32 hiddenX, hiddenY;
};
// An unknown type places like BAR_NONE.
ButtonBarPlacement PlaceButtonBar(u16 type, i32 screenWidth, i32 screenHeight, i32 barWidth, i32 barHeight);

// Section name of window number n: "MESSAGEWINDOW", or "MESSAGEWINDOW%02d".
// Image name of window n: the base name, or "%s%02d" of it. Both 0 when the
// result does not fit.
int MessageWindowSection(int number, char* out, size_t outSize);
int MessageWindowImageName(const char* base, int number, char* out, size_t outSize);
