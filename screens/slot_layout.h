// The layout of the save or the load screen. Placeholder until it is built.
#pragma once

class SlotLayout {
public:
    SlotLayout();
    virtual ~SlotLayout();
    SlotLayout(const SlotLayout&) = delete;
    SlotLayout& operator=(const SlotLayout&) = delete;
};
