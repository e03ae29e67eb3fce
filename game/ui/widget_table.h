// The game object's widget list storage: a fixed table of buttons, each built on
// its first use, so the many widgets a page never reaches cost no memory. Every
// widget answers the screen size last set for centred hit rectangles, whether it
// was built before or after.
#pragma once
#include "engine/graphics/lazy_array.h"
#include "game/ui/button.h"
#include "host/sys/types.h"

constexpr int kWidgetCount = 200;

class WidgetTable {
public:
    static constexpr int size() { return kWidgetCount; }

    Button& operator[](int i) { return Take(i); }
    const Button& operator[](int i) const { return Take(i); }

    void SetScreenSize(i32 width, i32 height) {
        screenWidth_ = width;
        screenHeight_ = height;
        buttons_.ForEachBuilt([width, height](Button& b) { b.SetScreenSize(width, height); });
    }

private:
    Button& Take(int i) const {
        const bool fresh = !buttons_.Built(i);
        Button& b = buttons_[i];
        if (fresh) b.SetScreenSize(screenWidth_, screenHeight_);
        return b;
    }

    mutable LazyArray<Button, kWidgetCount> buttons_;
    i32 screenWidth_ = kButtonDefaultScreenWidth;
    i32 screenHeight_ = kButtonDefaultScreenHeight;
};
