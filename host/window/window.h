// Stands in for the top-level window, its message queue and window procedure,
// the cursor, mouse capture and the keyboard state.
//
// Real backend: SDL2. Headless: an in-memory window and a queue that tests fill.
#pragma once
#include "host/sys/types.h"
#include "host/window/constants.h"

namespace host::window {

struct Window;  // opaque; null means "no window"
using WindowHandle = Window*;
using WindowProc = iptr_t (*)(WindowHandle, u32 message, uptr_t wparam, iptr_t lparam);

struct Message {
    WindowHandle window = nullptr;
    u32 message = 0;
    uptr_t wparam = 0;
    iptr_t lparam = 0;
};

struct WindowDesc {
    const char* className = "";  // Shift-JIS
    const char* title = "";      // Shift-JIS
    u32 style = 0;
    u32 classStyle = 0;
    int x = 0, y = 0;
    int outerWidth = 0, outerHeight = 0;
    WindowHandle parent = nullptr;
    WindowProc proc = nullptr;
    void* userData = nullptr;
};

// Makes the window (not yet visible). WM_CREATE reaches proc before it returns.
WindowHandle CreateWindow(const WindowDesc& desc);
// WM_DESTROY reaches proc, then the window is gone.
void DestroyWindow(WindowHandle w);
bool IsWindow(WindowHandle w);
void* GetUserData(WindowHandle w);

bool ShowWindow(WindowHandle w, int command);
bool IsVisible(WindowHandle w);
bool IsMinimized(WindowHandle w);
bool SetWindowPosition(WindowHandle w, int x, int y);
bool SetWindowSize(WindowHandle w, int outerWidth, int outerHeight);
bool GetWindowRect(WindowHandle w, int* x, int* y, int* outerWidth, int* outerHeight);
bool GetClientSize(WindowHandle w, int* width, int* height);
bool SetWindowStyle(WindowHandle w, u32 style);
u32 GetWindowStyle(WindowHandle w);
bool SetWindowTitle(WindowHandle w, const char* sjisTitle);
// Outer size of a window of this style around a client area (frame and caption
// as the original metrics gave them: caption 19 + 2 × 3 border for a framed one).
void AdjustWindowSize(u32 style, int clientWidth, int clientHeight, int* outerWidth, int* outerHeight);

// Takes at most one message without blocking; false when none is waiting.
bool PeekMessage(Message* msg);
// Adds WM_CHAR after a WM_KEYDOWN that has a character.
void TranslateMessage(const Message& msg);
// Calls the window procedure; returns its result.
iptr_t DispatchMessage(const Message& msg);
// Calls the procedure directly (synchronously).
iptr_t SendMessage(WindowHandle w, u32 message, uptr_t wparam, iptr_t lparam);
bool PostMessage(WindowHandle w, u32 message, uptr_t wparam, iptr_t lparam);
void PostQuitMessage(int exitCode);
iptr_t DefWindowProc(WindowHandle w, u32 message, uptr_t wparam, iptr_t lparam);
// Marks the client area as drawn (ends a paint).
void ValidateWindow(WindowHandle w);

// Keyboard: 256 bytes, high bit set for keys that are down (virtual-key index).
void GetKeyboardState(u8 state[256]);
// High bit set (as i16) while the key or mouse button is physically down.
i16 GetAsyncKeyState(int virtualKey);

void SetCapture(WindowHandle w);
void ReleaseCapture();
WindowHandle GetCapture();
// Display counter semantics: returns the new count; shown while >= 0.
int ShowCursor(bool show);

// Presents a finished frame: A8R8G8B8 pixels scaled onto the client area.
void PresentFrame(WindowHandle w, const u32* pixels, int width, int height, int pitchBytes);

namespace headless {
// Queues an input event as the window would report it (mouse coordinates in
// client pixels); also updates the keyboard and button state it implies.
void PushMessage(WindowHandle w, u32 message, uptr_t wparam, iptr_t lparam);
void KeyDown(int virtualKey);
void KeyUp(int virtualKey);
void MouseMove(int x, int y);
void MouseButton(u32 downOrUpMessage, int x, int y);
void MouseWheel(int delta);
// Queued messages not yet taken.
int PendingMessages();
// The last presented frame (empty before the first).
const u32* LastFrame(int* width, int* height);
int PresentCount();
WindowHandle CaptureWindow();
int CursorCount();
}  // namespace headless

}  // namespace host::window
