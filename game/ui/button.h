// One button widget of the widget list. Placeholder until it is built: the
// fields its drawing reads and those the message window's set-up gives it.
#pragma once
#include <cstddef>

#include "engine/graphics/sprite.h"
#include "host/sys/types.h"

constexpr size_t kButtonSoundNameSize = 32;

class Button {
public:
    Button();
    virtual ~Button();
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;

    // Back to an unused button; the sprite's source rectangle is cleared only
    // with resetRects, and the caption rectangle is kept.
    void Reset(u32 resetRects);
    // Position, cell and hit area, kind, image, value and event code. 1.
    int Setup(i32 x, i32 y, i32 sourceX, i32 sourceY, i32 width, i32 height, u16 kind, u8 cellLayout, u8 hitMode,
              u32 imageSlot, u16 value, u32 eventCode, u16 ownerSlot);
    int SetParentSprite(Sprite* sprite);
    // Sets 0..6 give the hover and click sounds of that set; others change nothing.
    int SetSoundSet(int set);
    // Each cut to its field; a null or empty name clears that sound.
    int SetSoundNames(const char* hover, const char* click);

    Sprite sprite;
    // Offsets the button by its position and gates it by its alpha; not owned.
    Sprite* parent = nullptr;
    u16 kind = 0;
    u8 cellLayout = 0;
    u8 hitMode = 0;
    i32 hitRect[4] = {};     // x, y, width, height relative to the button
    i32 sourceRect[4] = {};  // the first cell in the image
    char hoverSound[kButtonSoundNameSize] = {};
    char clickSound[kButtonSoundNameSize] = {};
    u32 imageSlot = 0;
    u32 baseImageSlot = 0;
    u16 value = 0;
    u32 eventCode = 0;  // UiEvent
    // The region of the caption text texture drawn over the button.
    i32 captionRect[4] = {};
    u16 captionId = 0;   // 1: the caption is drawn
    i16 ownerSlot = -1;  // the screen slot that owns the button, -1 none
};

// The design size the buttons convert the mouse against.
void SetButtonScreenSize(int width, int height);
