/*
 * Turns mouse messages and the keyboard state into per-frame input states. The On... handlers run
 * as messages arrive and only note events, positions and wheel steps in the InputVariables of the
 * InputManager passed as their context. Update then advances each button and key by one state per
 * call, and UpdateMouse works out movement and ages the wheel step, so both belong once in each
 * frame, after the messages.
 */
#include "engine/platform/input_manager.h"

namespace {

// Mouse words are signed: under capture a drag left of or above the window
// gives negative client coordinates.
i32 LowWord(iptr_t value) { return static_cast<i16>(static_cast<u16>(static_cast<uptr_t>(value) & 0xFFFF)); }
// Casting through i16 brings the sign back: a word of 0xFFF6 reads as -10. The wheel handler uses
// this for its delta as well.
i32 HighWord(iptr_t value) { return static_cast<i16>(static_cast<u16>((static_cast<uptr_t>(value) >> 16) & 0xFFFF)); }

i32 ToDesign(i32 pixel, i16 offset, float scale) {
    return static_cast<i16>(static_cast<i32>((offset + pixel) * scale));
}

// The cast is unchecked, so the context registered with a handler must be an InputManager pointer.
InputVariables& VariablesOf(void* input) { return static_cast<InputManager*>(input)->Variables(); }

// Going back to INPUT_UP makes the next Update report a fresh press, even if the previous release
// has not been worked off. The capture test uses raw window pixels, not design coordinates, and
// starts at 1, so a press at x 0 takes no capture.
void ButtonDown(InputVariables& in, int index, host::window::WindowHandle window, iptr_t lparam) {
    MouseButton& button = in.buttons[index];
    if (button.state != INPUT_UP) button.state = INPUT_UP;
    button.event = BUTTON_EVENT_DOWN;
    in.buttonEvent = 1;
    i32 x = LowWord(lparam), y = HighWord(lparam);
    if (x >= 1 && x <= in.clientWidth && y >= 1 && y <= in.clientHeight) host::window::SetCapture(window);
}

void ButtonUp(InputVariables& in, int index) {
    in.buttons[index].event = BUTTON_EVENT_UP;
    in.buttonEvent = 1;
    host::window::ReleaseCapture();
}

}  // namespace

InputManager::InputManager() { SetWheelMode(WHEEL_MODE_ONE_STEP); }

InputManager::~InputManager() = default;

// Returns 1 when a button or key state differs from the one before the call. A button's down event
// stays set until its up message, giving INPUT_PRESSED and then INPUT_HELD; after the up message
// come INPUT_RELEASED for one call and INPUT_UP, which also clears the event.
int InputManager::Update(u32 windowActive) {
    int changed = 0;
    // Copied before the press check below, which may itself reset the left button's state.
    u8 buttonsBefore[kMouseButtonCount];
    for (int i = 0; i < kMouseButtonCount; ++i) buttonsBefore[i] = vars_.buttons[i].state;

    MouseButton& left = vars_.buttons[MOUSE_LEFT];
    // A press the window did not receive (e.g. it began outside) still counts.
    if (windowActive && host::window::GetAsyncKeyState(host::window::VK_LBUTTON) < 0 &&
        left.event == BUTTON_EVENT_NONE) {
        left.state = INPUT_UP;
        left.event = BUTTON_EVENT_DOWN;
    }
    for (int i = 0; i < kMouseButtonCount; ++i) {
        MouseButton& button = vars_.buttons[i];
        if (button.event == BUTTON_EVENT_DOWN) {
            button.state = button.state == INPUT_UP ? INPUT_PRESSED : INPUT_HELD;
        } else if (button.event == BUTTON_EVENT_UP) {
            if (button.state == INPUT_RELEASED) {
                button.state = INPUT_UP;
                button.event = BUTTON_EVENT_NONE;
            } else {
                button.state = INPUT_RELEASED;
            }
        }
        if (button.state != buttonsBefore[i]) changed = 1;
    }

    host::window::GetKeyboardState(vars_.keyboard);
    for (int i = 0; i < kKeyCount; ++i) {
        u8 before = keys_[i];
        // The high bit marks a key that is down. While the window is inactive every key counts as
        // not down.
        bool down = windowActive && (vars_.keyboard[i] & 0x80) != 0;
        if (down) {
            // A key down for three frames gives pressed, held, held, up; one down for a single
            // frame gives pressed, released, up.
            keys_[i] = before == INPUT_UP ? INPUT_PRESSED : INPUT_HELD;
        } else {
            // A key held past one frame goes straight back to up.
            keys_[i] = before == INPUT_PRESSED ? INPUT_RELEASED : INPUT_UP;
        }
        if (keys_[i] != before) changed = 1;
    }

    // A button message keeps its flag for the frame after it, then clears.
    if (eventLatch_) {
        eventLatch_ = 0;
        vars_.buttonEvent = 0;
    } else if (vars_.buttonEvent) {
        eventLatch_ = 1;
    }
    return changed;
}

int InputManager::UpdateMouse() {
    // A previous coordinate of -1 stands for no earlier position and gives no movement.
    if (prevMouseX_ != -1 && prevMouseY_ != -1) {
        mouseDx_ = vars_.mouseX - prevMouseX_;
        mouseDy_ = vars_.mouseY - prevMouseY_;
    } else {
        mouseDx_ = mouseDy_ = 0;
    }
    prevMouseX_ = vars_.mouseX;
    prevMouseY_ = vars_.mouseY;
    // A wheel step lasts through the first call after its message and is cleared by the second, if
    // no new message came between.
    if (!vars_.wheelMessage) vars_.wheelStep = 0;
    vars_.wheelMessage = 0;
    return 1;
}

// Also looks at what is still pending: button events, the latch, the wheel, and a mouse position
// that UpdateMouse has not taken up yet.
bool InputManager::AllUp() const {
    for (const MouseButton& b : vars_.buttons)
        if (b.state != INPUT_UP || b.event != BUTTON_EVENT_NONE) return false;
    for (u8 k : keys_)
        if (k != INPUT_UP) return false;
    if (vars_.buttonEvent || eventLatch_ || vars_.wheelStep || vars_.wheelMessage) return false;
    return mouseDx_ == 0 && mouseDy_ == 0 && vars_.mouseX == prevMouseX_ && vars_.mouseY == prevMouseY_;
}

int InputManager::WheelTurned(int direction) const {
    if (direction == 0) return vars_.wheelStep > 0 ? 1 : 0;
    if (direction == 1) return vars_.wheelStep < 0 ? 1 : 0;
    return 0;
}

void InputManager::SetClientSize(int width, int height) {
    vars_.clientWidth = width;
    vars_.clientHeight = height;
}

// Modes up to WHEEL_MODE_DIVISOR also reset the divisor. Calibration keeps the old one until a
// wheel message brings a new value, and unknown modes change nothing.
void InputManager::SetWheelMode(u16 mode) {
    if (mode <= WHEEL_MODE_DIVISOR) {
        vars_.wheelMode = mode;
        vars_.wheelDivisor = kWheelDefaultDivisor;
    } else if (mode == WHEEL_MODE_CALIBRATE) {
        vars_.wheelMode = mode;
    }
}

iptr_t OnMouseMove(void* input, host::window::WindowHandle, uptr_t, iptr_t lparam) {
    InputVariables& in = VariablesOf(input);
    in.mouseX = ToDesign(LowWord(lparam), in.mouseOffsetX, in.mouseScaleX);
    in.mouseY = ToDesign(HighWord(lparam), in.mouseOffsetY, in.mouseScaleY);
    return 0;
}

iptr_t OnMouseWheel(void* input, host::window::WindowHandle, uptr_t wparam, iptr_t) {
    InputVariables& in = VariablesOf(input);
    const i32 delta = HighWord(static_cast<iptr_t>(wparam));
    switch (in.wheelMode) {
        // WHEEL_DELTA is 120, so a delta of 240 gives 2 steps and one of 60 gives 0.
        case WHEEL_MODE_STANDARD: in.wheelStep = delta / host::window::WHEEL_DELTA; break;
        case WHEEL_MODE_ONE_STEP:
            if (delta > 0)
                in.wheelStep = 1;
            else if (delta < 0)
                in.wheelStep = -1;
            break;
        case WHEEL_MODE_DIVISOR:
            if (in.wheelDivisor != 0) in.wheelStep = delta / in.wheelDivisor;
            break;
        case WHEEL_MODE_CALIBRATE:
            // The size of the turn becomes the divisor. If -30 arrives and 30 is below
            // kWheelDefaultDivisor, the mode becomes WHEEL_MODE_DIVISOR, and a later -60 gives -2
            // steps.
            if (delta != 0) in.wheelDivisor = delta < 0 ? -delta : delta;
            if (in.wheelDivisor >= kWheelDefaultDivisor) {
                in.wheelDivisor = kWheelDefaultDivisor;
                in.wheelMode = WHEEL_MODE_STANDARD;
            } else {
                in.wheelMode = WHEEL_MODE_DIVISOR;
            }
            break;
        default: break;
    }
    in.wheelSum += in.wheelStep;
    in.wheelMessage = 1;
    return 0;
}

// The six button handlers differ only in index and direction; each returns 0, which HandleMessage
// passes on as the final answer.
iptr_t OnLButtonDown(void* input, host::window::WindowHandle window, uptr_t, iptr_t lparam) {
    ButtonDown(VariablesOf(input), MOUSE_LEFT, window, lparam);
    return 0;
}
iptr_t OnLButtonUp(void* input, host::window::WindowHandle, uptr_t, iptr_t) {
    ButtonUp(VariablesOf(input), MOUSE_LEFT);
    return 0;
}
iptr_t OnRButtonDown(void* input, host::window::WindowHandle window, uptr_t, iptr_t lparam) {
    ButtonDown(VariablesOf(input), MOUSE_RIGHT, window, lparam);
    return 0;
}
iptr_t OnRButtonUp(void* input, host::window::WindowHandle, uptr_t, iptr_t) {
    ButtonUp(VariablesOf(input), MOUSE_RIGHT);
    return 0;
}
iptr_t OnMButtonDown(void* input, host::window::WindowHandle window, uptr_t, iptr_t lparam) {
    ButtonDown(VariablesOf(input), MOUSE_MIDDLE, window, lparam);
    return 0;
}
iptr_t OnMButtonUp(void* input, host::window::WindowHandle, uptr_t, iptr_t) {
    ButtonUp(VariablesOf(input), MOUSE_MIDDLE);
    return 0;
}
