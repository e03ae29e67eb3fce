// One button widget of the widget list. Placeholder until it is built: only the
// fields its drawing reads.
#pragma once
#include "engine/graphics/sprite.h"
#include "host/sys/types.h"

class Button {
public:
    Button();
    virtual ~Button();
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;

    Sprite sprite;
    // Offsets the button by its position and gates it by its alpha; not owned.
    Sprite* parent = nullptr;
    u32 imageSlot = 0;
    // The region of the caption text texture drawn over the button.
    i32 captionRect[4] = {};
    u16 captionId = 0;  // 1: the caption is drawn
};

// The design size the buttons convert the mouse against.
void SetButtonScreenSize(int width, int height);
