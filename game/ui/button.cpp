#include "game/ui/button.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/text_utils.h"

namespace {

constexpr int kSoundSetCount = 7;

}  // namespace

Button::Button() { Reset(1); }

Button::~Button() = default;

void Button::Reset(u32 resetRects) {
    sprite.Reset(int(resetRects));
    parent = nullptr;
    kind = 0;
    cellLayout = 0;
    hitMode = 0;
    std::memset(hitRect, 0, sizeof hitRect);
    std::memset(sourceRect, 0, sizeof sourceRect);
    hoverSound[0] = clickSound[0] = '\0';
    imageSlot = baseImageSlot = 0;
    value = 0;
    eventCode = 0;
    captionId = 0;
    ownerSlot = -1;
}

int Button::Setup(i32 x, i32 y, i32 sourceX, i32 sourceY, i32 width, i32 height, u16 buttonKind, u8 layout, u8 mode,
                  u32 slot, u16 buttonValue, u32 code, u16 owner) {
    sprite.SetPosition(float(x), float(y), 0.0f);
    hitRect[0] = 0;
    hitRect[1] = 0;
    hitRect[2] = width;
    hitRect[3] = height;
    kind = buttonKind;
    cellLayout = layout;
    hitMode = mode;
    imageSlot = baseImageSlot = slot;
    value = buttonValue;
    eventCode = code;
    ownerSlot = i16(owner);
    sourceRect[0] = sourceX;
    sourceRect[1] = sourceY;
    sourceRect[2] = width;
    sourceRect[3] = height;
    sprite.SetRect(sourceX, sourceY, width, height);
    return 1;
}

int Button::SetParentSprite(Sprite* parentSprite) {
    parent = parentSprite;
    return 1;
}

int Button::SetSoundSet(int set) {
    if (set < 0 || set >= kSoundSetCount) return 0;
    std::snprintf(hoverSound, sizeof hoverSound, "sse_0%d1", set);
    std::snprintf(clickSound, sizeof clickSound, "sse_0%d2", set);
    return 1;
}

int Button::SetSoundNames(const char* hover, const char* click) {
    CopyText(hoverSound, sizeof hoverSound, hover);
    CopyText(clickSound, sizeof clickSound, click);
    return 1;
}

void SetButtonScreenSize(int, int) {}
