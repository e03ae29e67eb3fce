/*
 * Turns the mouse position and button state into a widget's state, picture cell and knob position.
 * Setup fills in geometry and kind; a drag range has to be set after it, since Setup clears the
 * range. On each update UpdateMouse asks HitTest, changes state and checked, and ends in
 * SelectCell, which moves the source rectangle or the image slot. TakeHoverSound and DragKnob read
 * the state UpdateMouse left, so they belong after it. The fields hoverPlayed, grabPending and
 * previousState carry what has already been done from one call to the next.
 */
#include "game/ui/button.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/graphics/texture.h"
#include "engine/platform/input_manager.h"
#include "engine/platform/text_utils.h"

namespace {

constexpr int kSoundSetCount = 7;
// Layout 2 keeps the checked cells below the three unchecked ones.
constexpr i32 kLitCellOffset = 3;

}  // namespace

Button::Button() { Reset(1); }

Button::~Button() = default;

void Button::Reset(u32 resetRects) {
    sprite.Reset(int(resetRects));
    parent = nullptr;
    kind = KIND_NONE;
    cellLayout = 0;
    hitMode = HIT_NONE;
    checked = 0;
    std::memset(hitRect, 0, sizeof hitRect);
    std::memset(dragRange, 0, sizeof dragRange);
    std::memset(sourceRect, 0, sizeof sourceRect);
    name[0] = '\0';
    hoverSound[0] = clickSound[0] = '\0';
    hoverPlayed = 0;
    state = kButtonNormal;
    previousState = -1;
    imageSlot = baseImageSlot = 0;
    value = 0;
    eventCode = 0;
    cellStepX = cellStepY = 0;
    grabPending = 0;
    dragStartX = dragStartY = grabX = grabY = 0;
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
    std::memset(dragRange, 0, sizeof dragRange);
    kind = buttonKind;
    cellLayout = layout;
    hitMode = mode;
    // SelectCell adds the state to baseImageSlot and writes the sum to imageSlot, so repeated
    // state changes do not add up.
    imageSlot = baseImageSlot = slot;
    value = buttonValue;
    eventCode = code;
    ownerSlot = i16(owner);
    state = kButtonNormal;
    previousState = -1;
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

int Button::SetCaption(u16 id, const i32* rect) {
    captionId = id;
    if (rect) std::memcpy(captionRect, rect, sizeof captionRect);
    return 1;
}

int Button::SetName(const char* text) {
    CopyText(name, sizeof name, text ? text : "");
    return 1;
}

int Button::SetDragRange(i32 xMin, i32 yMin, i32 xMax, i32 yMax, u16 newKind) {
    // Layout data may give the limits either way round.
    if (xMin > xMax) std::swap(xMin, xMax);
    if (yMin > yMax) std::swap(yMin, yMax);
    dragRange[0] = xMin;
    dragRange[1] = yMin;
    dragRange[2] = xMax;
    dragRange[3] = yMax;
    if (newKind) kind = newKind;
    return 1;
}

int Button::SetSoundSet(int set) {
    // The names have one digit for the set: set 3 gives "sse_031" for hover and "sse_032" for the
    // click.
    if (set < 0 || set >= kSoundSetCount) return 0;
    std::snprintf(hoverSound, sizeof hoverSound, "sse_0%d1", set);
    std::snprintf(clickSound, sizeof clickSound, "sse_0%d2", set);
    return 1;
}

int Button::SetSoundNames(const char* hover, const char* click) {
    CopyText(hoverSound, sizeof hoverSound, hover ? hover : "");
    CopyText(clickSound, sizeof clickSound, click ? click : "");
    return 1;
}

void Button::SetScreenSize(i32 width, i32 height) {
    screenWidth = width;
    screenHeight = height;
}

int Button::SetState(u32 newState) {
    state = newState;
    // One more than the new state can never equal it, so SelectCell gets past its early return
    // even when the state has not changed.
    previousState = i32(newState + 1);
    return SelectCell();
}

int Button::SelectCell() {
    if (i32(state) == previousState) return 0;
    const i32 s = i32(state);
    const i32 x = sourceRect[0], y = sourceRect[1], w = sourceRect[2], h = sourceRect[3];
    switch (cellLayout) {
        case kCellPerImage: imageSlot = baseImageSlot + state; break;
        case kCellVertical: sprite.SetRect(x, y + h * s, w, h); break;
        // With y 0 and h 40, hover (state 1) takes the row at 40 when unchecked and the row at (1
        // + 3) * 40 = 160 when checked.
        case kCellVerticalLit: sprite.SetRect(x, y + h * (checked ? s + kLitCellOffset : s), w, h); break;
        case kCellHorizontal: sprite.SetRect(x + w * s, y, w, h); break;
        case kCellFreeSteps: sprite.SetRect(x + i32(cellStepX) * s, y + i32(cellStepY) * s, w, h); break;
        default: break;
    }
    previousState = s;
    return 1;
}

int Button::HitTest(i32 mx, i32 my, const Texture* mask) {
    float px = sprite.current.x, py = sprite.current.y;
    if (parent) {
        px += parent->current.x;
        py += parent->current.y;
    }
    const i32 ix = i32(px), iy = i32(py);
    const i32 hx = hitRect[0], hy = hitRect[1], hw = hitRect[2], hh = hitRect[3];
    const float fx = float(mx), fy = float(my);
    bool hit = true;
    switch (hitMode) {
        case HIT_NONE: hit = false; break;
        case HIT_RECT:
            // Both edges count as inside: a rectangle 100 wide at x 0 accepts 0 to 100.
            hit = px + float(hx) <= fx && fx <= px + float(hx) + float(hw) && py + float(hy) <= fy &&
                  fy <= py + float(hy) + float(hh);
            break;
        case HIT_DISTANCE: {
            // Squared in 64 bits, because the square of an offset of 46341 or more no longer fits
            // in 32. Comparing squares also saves the root.
            const i64 dx = i64(ix) - mx, dy = i64(iy) - my;
            hit = dx * dx + dy * dy <= i64(hx) * hx;
            break;
        }
        case HIT_RECT_ABS: hit = hx <= mx && mx <= hx + hw && hy <= my && my <= hy + hh; break;
        case HIT_RECT_CENTRED: {
            // On a screen 800 wide, a hit area 200 wide with the button at x 10 starts at 400 -
            // 100 + 10 = 310, before hitRect x is added.
            const i32 ox = screenWidth / 2 - hw / 2 + ix, oy = screenHeight / 2 - hh / 2 + iy;
            hit = ox + hx <= mx && mx <= ox + hx + hw && oy + hy <= my && my <= oy + hy + hh;
            break;
        }
        case HIT_MASK:
            // Without a mask this is a miss. The rectangle uses only the hit area's width and
            // height, not its x and y, and it is tested first so that the mask is asked only about
            // points within it.
            hit = mask && px <= fx && fx <= px + float(hw) && py <= fy && fy <= py + float(hh) &&
                  mask->HitTest(sourceRect[0], sourceRect[1], mx - ix, my - iy);
            break;
        default: break;
    }
    if (!hit) return 0;
    // A miss returns earlier and leaves the last grab offset in place.
    grabX = i16(mx - ix);
    grabY = i16(my - iy);
    return 1;
}

bool Button::IsSlider() const { return kind == SW_SLIDE || kind == KIND_SLIDE_2 || kind == KIND_SLIDE_3; }

int Button::UpdateMouse(i32 mx, i32 my, u32 mouseState, const Texture* mask) {
    if (kind == KIND_NONE || kind == KIND_IMAGE) return 0;
    // Faded buttons keep their state, so a fading parent cannot be clicked through.
    if (sprite.current.alpha < 1.0f || (parent && parent->current.alpha < 1.0f)) return 0;
    int result = 0;
    if (HitTest(mx, my, mask)) {
        switch (mouseState) {
            case INPUT_UP:
                state = kButtonHover;
                grabPending = 1;
                break;
            case INPUT_PRESSED:
                // Only the frame of the press changes checked; held and released frames enter
                // below this step, so a long press does not flip a switch again and again.
                if (kind == SW_PUSH || kind == KIND_SWITCH_FLAT)
                    checked = u8(1 - checked);
                else if (kind == SW_GROUP || kind == KIND_GROUP_ALT)
                    checked = 1;
                [[fallthrough]];
            case INPUT_HELD:
            case INPUT_RELEASED:
                state = kButtonPressed;
                // Only the first pressed frame records where the knob was grabbed. Later frames
                // must keep that offset, or the knob would not follow the mouse.
                if (grabPending) {
                    dragStartX = grabX;
                    dragStartY = grabY;
                    grabPending = 0;
                }
                result = 1;
                break;
            default: break;
        }
    } else if (kind == KIND_SWITCH_FLAT) {
        // This kind goes back to the normal state even when checked, unlike the last branch, which
        // shows a checked button as pressed.
        state = kButtonNormal;
        grabPending = 1;
    } else if (IsSlider() && mouseState == INPUT_HELD) {
        // A drag goes on while the mouse leaves the knob.
    } else {
        state = checked ? kButtonPressed : kButtonNormal;
        grabPending = 1;
    }
    // Leaving an unchecked button lets its hover sound play again on the next entry.
    if (state == kButtonNormal) hoverPlayed = 0;
    SelectCell();
    return result;
}

int Button::TakeHoverSound() {
    if (state != kButtonHover || checked || hoverPlayed) return 0;
    hoverPlayed = 1;
    return 1;
}

// Subtracting the grab offset keeps the grabbed point of the knob under the mouse. With a range of
// 100 to 300, a grab 5 pixels in and the mouse at 205, x becomes 200 and the fraction 100 / 200 =
// 0.5. A mouse at 400 is clamped to x 300, fraction 1.
int Button::DragKnob(i32 mx, i32 my, float* fractionX, float* fractionY) {
    if (!IsSlider() || state != kButtonPressed) return 0;
    const i32 xMin = dragRange[0], yMin = dragRange[1], xMax = dragRange[2], yMax = dragRange[3];
    i32 x = mx - dragStartX, y = my - dragStartY;
    // Equal limits lock the axis, so the knob keeps its coordinate. The fraction is skipped for
    // such an axis too, as its divisor would be 0.
    if (xMin == xMax)
        x = i32(sprite.current.x);
    else
        x = x < xMin ? xMin : (x > xMax ? xMax : x);
    if (yMin == yMax)
        y = i32(sprite.current.y);
    else
        y = y < yMin ? yMin : (y > yMax ? yMax : y);
    sprite.SetPosition(float(x), float(y), 0.0f);
    if (fractionX && xMin != xMax) *fractionX = float(x - xMin) / float(xMax - xMin);
    if (fractionY && yMin != yMax) *fractionY = float(y - yMin) / float(yMax - yMin);
    return 1;
}
