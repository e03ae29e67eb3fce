// Per-frame input: the mouse position in design coordinates and its movement,
// three mouse buttons and the 256 virtual keys as small state machines, and the
// wheel as a per-frame step. Each InputManager owns its input variables; the
// window-message handlers below write those of the manager they are given.
#pragma once
#include "host/sys/types.h"
#include "host/window/window.h"

enum InputState : u8 {
    INPUT_UP = 0,
    INPUT_PRESSED = 1,   // went down this frame
    INPUT_HELD = 2,      // down for more than one frame
    INPUT_RELEASED = 3,  // went up this frame
};

enum ButtonEvent : u8 {
    BUTTON_EVENT_NONE = 0,
    BUTTON_EVENT_DOWN = 1,
    BUTTON_EVENT_UP = 2,
};

enum MouseButtonIndex : int { MOUSE_LEFT = 0, MOUSE_RIGHT = 1, MOUSE_MIDDLE = 2 };
constexpr int kMouseButtonCount = 3;
constexpr int kKeyCount = 256;

// Wheel modes.
constexpr u16 WHEEL_MODE_STANDARD = 0;  // delta / 120
constexpr u16 WHEEL_MODE_ONE_STEP = 1;  // one step per message
constexpr u16 WHEEL_MODE_DIVISOR = 2;   // delta / calibrated divisor
constexpr u16 WHEEL_MODE_CALIBRATE = 0xFFFF;
constexpr i32 kWheelDefaultDivisor = 120;

struct MouseButton {
    u8 state = INPUT_UP;
    u8 event = BUTTON_EVENT_NONE;
};

struct InputVariables {
    i32 mouseX = -1, mouseY = -1;
    MouseButton buttons[kMouseButtonCount];
    u8 keyboard[kKeyCount] = {};
    i32 wheelStep = 0;
    i32 wheelSum = 0;
    u32 wheelMessage = 0;
    // A button message makes the next frame run even without a timer tick.
    u32 buttonEvent = 0;
    // A press inside these raw window pixels captures the mouse.
    i32 clientWidth = 0, clientHeight = 0;
    i16 mouseOffsetX = 0, mouseOffsetY = 0;
    float mouseScaleX = 1.0f, mouseScaleY = 1.0f;
    u16 wheelMode = WHEEL_MODE_ONE_STEP;
    i32 wheelDivisor = kWheelDefaultDivisor;
};

class InputManager {
public:
    InputManager();
    virtual ~InputManager();
    // The window's handlers hold its address.
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Advances buttons and keys; 1 when any state changed.
    int Update(u32 windowActive);
    int UpdateMouse();
    // No button or key is down or has just changed, the wheel is still, the
    // mouse did not move since the last frame and no button message waits: the
    // next Update changes nothing unless a message comes first.
    bool AllUp() const;
    // direction 0 forward, 1 backward.
    int WheelTurned(int direction) const;
    void SetClientSize(int width, int height);
    void SetWheelMode(u16 mode);

    u8 Key(int virtualKey) const {
        return virtualKey >= 0 && virtualKey < kKeyCount ? keys_[virtualKey] : static_cast<u8>(INPUT_UP);
    }
    i32 MouseDx() const { return mouseDx_; }
    i32 MouseDy() const { return mouseDy_; }
    InputVariables& Variables() { return vars_; }
    const InputVariables& Variables() const { return vars_; }

private:
    InputVariables vars_;
    i32 prevMouseX_ = -1, prevMouseY_ = -1;
    i32 mouseDx_ = 0, mouseDy_ = 0;
    u8 keys_[kKeyCount] = {};
    u32 eventLatch_ = 0;
};

// The mouse handlers of the window's handler table; the context is the
// InputManager whose variables they write. All return 0.
iptr_t OnMouseMove(void* input, host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
iptr_t OnMouseWheel(void* input, host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
iptr_t OnLButtonDown(void* input, host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
iptr_t OnLButtonUp(void* input, host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
iptr_t OnRButtonDown(void* input, host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
iptr_t OnRButtonUp(void* input, host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
iptr_t OnMButtonDown(void* input, host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
iptr_t OnMButtonUp(void* input, host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
