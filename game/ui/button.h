// One button widget: a sprite with a cell image, a hit area and a kind that
// decides how it reacts to the mouse, plus the event code, value and free text
// the dispatcher acts on when it is clicked.
#pragma once
#include <cstddef>

#include "engine/graphics/sprite.h"
#include "host/sys/types.h"

class Texture;

enum ButtonKind : u16 {
    KIND_NONE = 0x000,         // inert: never hit, state untouched
    KIND_IMAGE = 0x100,        // drawn, never hit
    SW_ONE = 0x200,            // push button
    KIND_ITEM = 0x201,         // push button (choice and menu items)
    SW_PUSH = 0x202,           // on/off switch
    KIND_SWITCH_FLAT = 0x203,  // on/off switch shown unlit while the mouse is away
    SW_GROUP = 0x211,          // radio button
    KIND_GROUP_ALT = 0x212,    // radio button outside every radio group
    SW_SLIDE = 0x221,          // slider knob
    KIND_SLIDE_2 = 0x222,
    KIND_SLIDE_3 = 0x223,
};

enum HitTestMode : u8 {
    HIT_NONE = 0,
    HIT_RECT = 1,
    HIT_DISTANCE = 2,         // hitRect x is the radius
    HIT_RECT_ABS = 0x11,      // hitRect in screen coordinates
    HIT_RECT_CENTRED = 0x21,  // hitRect relative to the button centred on the screen
    HIT_MASK = 0xFF,          // the image's hit mask inside the button's rectangle
};

// Button states; a state also picks the image cell.
constexpr u32 kButtonNormal = 0;
constexpr u32 kButtonHover = 1;
constexpr u32 kButtonPressed = 2;

// Cell layouts: how the image cell follows the state.
constexpr u8 kCellPerImage = 0;     // one image slot per state
constexpr u8 kCellVertical = 1;     // vertical strip
constexpr u8 kCellVerticalLit = 2;  // vertical strip, checked cells three further down
constexpr u8 kCellHorizontal = 3;   // horizontal strip
constexpr u8 kCellFreeSteps = 4;    // cellStepX, cellStepY per state

constexpr size_t kButtonNameSize = 1024;
constexpr size_t kButtonSoundNameSize = 32;
// Sound set that takes two explicit names instead of a numbered set.
constexpr int kButtonSoundSetNamed = 99;

// Until start-up gives the design size.
constexpr i32 kButtonDefaultScreenWidth = 800;
constexpr i32 kButtonDefaultScreenHeight = 600;

class Button {
public:
    Button();
    virtual ~Button();
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;

    // Back to an unused button; the sprite's source rectangle is cleared only
    // with resetRects, and the caption rectangle and screen size are kept.
    void Reset(u32 resetRects);
    // Position, cell and hit area, kind, image, value and event code; the drag
    // range is cleared and the cell is selected afresh on the next update. 1.
    int Setup(i32 x, i32 y, i32 sourceX, i32 sourceY, i32 width, i32 height, u16 kind, u8 cellLayout, u8 hitMode,
              u32 imageSlot, u16 value, u32 eventCode, u16 ownerSlot);
    int SetParentSprite(Sprite* sprite);
    // rect (x, y, width, height) may be null to keep the caption rectangle. 1.
    int SetCaption(u16 captionId, const i32* rect);
    // Plain copy, cut to 1023 bytes on a character boundary. 1.
    int SetName(const char* text);
    // Limits given the wrong way round are swapped; a non-zero kind replaces
    // the kind. 1.
    int SetDragRange(i32 xMin, i32 yMin, i32 xMax, i32 yMax, u16 newKind);
    // Sets 0..6 give the hover and click sounds of that set; others change
    // nothing and return 0.
    int SetSoundSet(int set);
    // Each cut to its field; a null or empty name clears that sound.
    int SetSoundNames(const char* hover, const char* click);
    // The screen size of HIT_RECT_CENTRED.
    void SetScreenSize(i32 width, i32 height);

    // Sets the state and forces its cell to be applied. Returns SelectCell's result.
    int SetState(u32 newState);
    // Applies the cell of the current state; 0 when it is already applied.
    int SelectCell();
    // 1 when (mx, my) hits; the grab offset is stored then. mask is the texture
    // of imageSlot, needed by HIT_MASK only.
    int HitTest(i32 mx, i32 my, const Texture* mask);
    // The per-frame reaction to the mouse; mouseState is an InputState. 1 when
    // the left button is down, just pressed or just released over the button.
    int UpdateMouse(i32 mx, i32 my, u32 mouseState, const Texture* mask);
    // Moves a pressed slider knob within its drag range; the fractions of an
    // axis with an empty range are left untouched. 0 when not a pressed slider.
    int DragKnob(i32 mx, i32 my, float* fractionX, float* fractionY);

    // 1 once each time the mouse enters an unchecked button, for the
    // dispatcher to play the hover sound; returning to state 0 rearms it.
    int TakeHoverSound();
    bool IsSlider() const;

    Sprite sprite;
    // Offsets the button by its position and gates it by its alpha; not owned.
    Sprite* parent = nullptr;
    u16 kind = KIND_NONE;
    u8 cellLayout = 0;
    u8 hitMode = HIT_NONE;
    u8 checked = 0;          // on/off of switches and radio buttons; lights push buttons
    i32 hitRect[4] = {};     // x, y, width, height relative to the button
    i32 dragRange[4] = {};   // x min, y min, x max, y max of a knob's position
    i32 sourceRect[4] = {};  // the first cell in the image
    char name[kButtonNameSize] = {};
    char hoverSound[kButtonSoundNameSize] = {};
    char clickSound[kButtonSoundNameSize] = {};
    u8 hoverPlayed = 0;  // the hover sound was played since the mouse entered
    u32 state = kButtonNormal;
    i32 previousState = -1;  // state whose cell is applied; -1 forces a new selection
    u32 imageSlot = 0;
    u32 baseImageSlot = 0;
    u16 value = 0;
    u32 eventCode = 0;  // UiEvent
    u16 cellStepX = 0, cellStepY = 0;
    u16 grabPending = 0;  // 1 until a press has recorded the drag start
    i16 dragStartX = 0;
    i16 grabX = 0;  // mouse minus button position at the last hit
    i16 dragStartY = 0;
    i16 grabY = 0;
    Sprite secondSprite;
    // The region of the caption text texture drawn over the button.
    i32 captionRect[4] = {};
    u16 captionId = 0;   // 1: the caption is drawn
    i16 ownerSlot = -1;  // the screen slot that owns the button, -1 none
    i32 screenWidth = kButtonDefaultScreenWidth;
    i32 screenHeight = kButtonDefaultScreenHeight;
};
