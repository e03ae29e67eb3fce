// The layout of the save or the load screen. Placeholder until it is built.
#pragma once
#include "host/sys/types.h"

class SlotLayout {
public:
    SlotLayout();
    virtual ~SlotLayout();
    SlotLayout(const SlotLayout&) = delete;
    SlotLayout& operator=(const SlotLayout&) = delete;

    // The save-slot number of the slot button clicked last.
    u32 selectedSlot = 0;
    // The delete switch is on: a slot click deletes instead.
    u32 deleteMode = 0;
};
