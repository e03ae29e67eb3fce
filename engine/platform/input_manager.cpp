#include "engine/platform/input_manager.h"

#include <cstring>

InputVariables gInput;

void ResetInputVariables() { gInput = InputVariables{}; }

namespace {

// Mouse words are signed: under capture a drag left of or above the window
// gives negative client coordinates.
i32 LowWord(iptr_t value) { return static_cast<i16>(static_cast<u16>(static_cast<uptr_t>(value) & 0xFFFF)); }
i32 HighWord(iptr_t value) {
    return static_cast<i16>(static_cast<u16>((static_cast<uptr_t>(value) >> 16) & 0xFFFF));
}

i32 ToDesign(i32 pixel, i16 offset, float scale) {
    return static_cast<i16>(static_cast<i32>((offset + pixel) * scale));
}

void ButtonDown(int index, host::window::WindowHandle window, iptr_t lparam) {
    MouseButton& button = gInput.buttons[index];
    if (button.state != INPUT_UP) button.state = INPUT_UP;
    button.event = BUTTON_EVENT_DOWN;
    gInput.buttonEvent = 1;
    i32 x = LowWord(lparam), y = HighWord(lparam);
    if (x >= 1 && x <= gInput.clientWidth && y >= 1 && y <= gInput.clientHeight) host::window::SetCapture(window);
}

void ButtonUp(int index) {
    gInput.buttons[index].event = BUTTON_EVENT_UP;
    gInput.buttonEvent = 1;
    host::window::ReleaseCapture();
}

}  // namespace

InputManager::InputManager() {
    gInput.mouseX = gInput.mouseY = -1;
    for (MouseButton& button : gInput.buttons) button = MouseButton{};
    std::memset(gInput.keyboard, 0, sizeof gInput.keyboard);
    gInput.wheelStep = 0;
    gInput.wheelSum = 0;
    gInput.wheelMessage = 0;
    gInput.buttonEvent = 0;
    SetWheelMode(WHEEL_MODE_ONE_STEP);
}

InputManager::~InputManager() = default;

int InputManager::Update(u32 windowActive) {
    int changed = 0;
    u8 buttonsBefore[kMouseButtonCount];
    for (int i = 0; i < kMouseButtonCount; ++i) buttonsBefore[i] = gInput.buttons[i].state;

    MouseButton& left = gInput.buttons[MOUSE_LEFT];
    // A press the window did not receive (e.g. it began outside) still counts.
    if (windowActive && host::window::GetAsyncKeyState(host::window::VK_LBUTTON) < 0 &&
        left.event == BUTTON_EVENT_NONE) {
        left.state = INPUT_UP;
        left.event = BUTTON_EVENT_DOWN;
    }
    for (int i = 0; i < kMouseButtonCount; ++i) {
        MouseButton& button = gInput.buttons[i];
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

    host::window::GetKeyboardState(gInput.keyboard);
    for (int i = 0; i < kKeyCount; ++i) {
        u8 before = keys_[i];
        bool down = windowActive && (gInput.keyboard[i] & 0x80) != 0;
        if (down) {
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
        gInput.buttonEvent = 0;
    } else if (gInput.buttonEvent) {
        eventLatch_ = 1;
    }
    return changed;
}

int InputManager::UpdateMouse() {
    if (prevMouseX_ != -1 && prevMouseY_ != -1) {
        mouseDx_ = gInput.mouseX - prevMouseX_;
        mouseDy_ = gInput.mouseY - prevMouseY_;
    } else {
        mouseDx_ = mouseDy_ = 0;
    }
    prevMouseX_ = gInput.mouseX;
    prevMouseY_ = gInput.mouseY;
    if (!gInput.wheelMessage) gInput.wheelStep = 0;
    gInput.wheelMessage = 0;
    return 1;
}

int InputManager::WheelTurned(int direction) const {
    if (direction == 0) return gInput.wheelStep > 0 ? 1 : 0;
    if (direction == 1) return gInput.wheelStep < 0 ? 1 : 0;
    return 0;
}

void InputManager::SetClientSize(int width, int height) {
    gInput.clientWidth = width;
    gInput.clientHeight = height;
}

void InputManager::SetWheelMode(u16 mode) {
    if (mode <= WHEEL_MODE_DIVISOR) {
        gInput.wheelMode = mode;
        gInput.wheelDivisor = kWheelDefaultDivisor;
    } else if (mode == WHEEL_MODE_CALIBRATE) {
        gInput.wheelMode = mode;
    }
}

iptr_t OnMouseMove(host::window::WindowHandle, uptr_t, iptr_t lparam) {
    gInput.mouseX = ToDesign(LowWord(lparam), gInput.mouseOffsetX, gInput.mouseScaleX);
    gInput.mouseY = ToDesign(HighWord(lparam), gInput.mouseOffsetY, gInput.mouseScaleY);
    return 0;
}

iptr_t OnMouseWheel(host::window::WindowHandle, uptr_t wparam, iptr_t) {
    const i32 delta = HighWord(static_cast<iptr_t>(wparam));
    switch (gInput.wheelMode) {
        case WHEEL_MODE_STANDARD:
            gInput.wheelStep = delta / host::window::WHEEL_DELTA;
            break;
        case WHEEL_MODE_ONE_STEP:
            if (delta > 0) gInput.wheelStep = 1;
            else if (delta < 0) gInput.wheelStep = -1;
            break;
        case WHEEL_MODE_DIVISOR:
            if (gInput.wheelDivisor != 0) gInput.wheelStep = delta / gInput.wheelDivisor;
            break;
        case WHEEL_MODE_CALIBRATE:
            if (delta != 0) gInput.wheelDivisor = delta < 0 ? -delta : delta;
            if (gInput.wheelDivisor >= kWheelDefaultDivisor) {
                gInput.wheelDivisor = kWheelDefaultDivisor;
                gInput.wheelMode = WHEEL_MODE_STANDARD;
            } else {
                gInput.wheelMode = WHEEL_MODE_DIVISOR;
            }
            break;
        default:
            break;
    }
    gInput.wheelSum += gInput.wheelStep;
    gInput.wheelMessage = 1;
    return 0;
}

iptr_t OnLButtonDown(host::window::WindowHandle window, uptr_t, iptr_t lparam) {
    ButtonDown(MOUSE_LEFT, window, lparam);
    return 0;
}
iptr_t OnLButtonUp(host::window::WindowHandle, uptr_t, iptr_t) {
    ButtonUp(MOUSE_LEFT);
    return 0;
}
iptr_t OnRButtonDown(host::window::WindowHandle window, uptr_t, iptr_t lparam) {
    ButtonDown(MOUSE_RIGHT, window, lparam);
    return 0;
}
iptr_t OnRButtonUp(host::window::WindowHandle, uptr_t, iptr_t) {
    ButtonUp(MOUSE_RIGHT);
    return 0;
}
iptr_t OnMButtonDown(host::window::WindowHandle window, uptr_t, iptr_t lparam) {
    ButtonDown(MOUSE_MIDDLE, window, lparam);
    return 0;
}
iptr_t OnMButtonUp(host::window::WindowHandle, uptr_t, iptr_t) {
    ButtonUp(MOUSE_MIDDLE);
    return 0;
}
