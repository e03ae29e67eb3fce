// The record in which one system screen runs. Placeholder until screens are
// built: every slot stays free.
#pragma once
#include "host/sys/types.h"

// ScreenState: the slot is not in use.
constexpr u16 SCR_FREE = 0xFFFF;
// ScreenState: open, with nothing under way.
constexpr u16 SCR_IDLE = 0x100;

class ScreenSlot {
public:
    ScreenSlot();
    virtual ~ScreenSlot();
    ScreenSlot(const ScreenSlot&) = delete;
    ScreenSlot& operator=(const ScreenSlot&) = delete;

    u16 state = SCR_FREE;
};
