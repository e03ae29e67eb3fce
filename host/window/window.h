// Stands in for the top-level window, its message queue and window procedure,
// the cursor, mouse capture and the keyboard state.
//
// Real backend: SDL2. Headless: an in-memory window and a queue that tests fill
// through host/window/headless.h.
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

// True when a window of this class and title exists, in this process or in
// another one (a second copy of the program). The key is className + "\n" + title.
bool FindWindow(const char* className, const char* title);

// Makes the window (not yet visible; WS_VISIBLE shows it at once). WM_CREATE
// reaches proc before it returns, with lparam pointing to desc; a proc answering
// -1 makes the creation fail. A top-level window (no WS_CHILD) holds its
// class+title key until it is destroyed. Null when no window could be made (the
// real backend without a display). Handles are never reused. A child window
// (WS_CHILD) has no native window of its own in the real backend. UseHeadless()
// forgets every window without sending it anything.
WindowHandle CreateWindow(const WindowDesc& desc);
// Destroys the window's children and owned windows first; WM_DESTROY reaches
// proc, then the window and its posted messages are gone.
void DestroyWindow(WindowHandle w);
bool IsWindow(WindowHandle w);
void* GetUserData(WindowHandle w);

// SW_* command; false for no window or an unknown command. The native window
// follows at the next message poll or present, so a minimise undone at once
// never reaches the screen.
bool ShowWindow(WindowHandle w, int command);
bool IsVisible(WindowHandle w);
bool IsMinimized(WindowHandle w);
bool SetWindowPosition(WindowHandle w, int x, int y);
bool SetWindowSize(WindowHandle w, int outerWidth, int outerHeight);
bool GetWindowRect(WindowHandle w, int* x, int* y, int* outerWidth, int* outerHeight);
bool GetClientSize(WindowHandle w, int* width, int* height);
// WS_VISIBLE is ignored here: visibility changes through ShowWindow only.
bool SetWindowStyle(WindowHandle w, u32 style);
// Includes WS_VISIBLE while the window is shown.
u32 GetWindowStyle(WindowHandle w);
bool SetWindowTitle(WindowHandle w, const char* sjisTitle);
// Outer size of a window of this style around a client area (frame and caption
// as the original metrics gave them: caption 19 + 2 × 3 border for a framed one).
void AdjustWindowSize(u32 style, int clientWidth, int clientHeight, int* outerWidth, int* outerHeight);

// Takes at most one message without blocking; false when none is waiting.
// Queued messages come first, then WM_QUIT, then WM_PAINT for a window that
// needs drawing. Mouse messages carry the MK_* bits in wparam and the client
// position in lparam (x low word, y high word, signed 16-bit); WM_MOUSEWHEEL
// has the signed delta (WHEEL_DELTA per notch) in the high word of wparam.
// Double clicks arrive as plain button-down messages. Mouse moves that follow
// each other unread arrive as one, with the latest position.
bool PeekMessage(Message* msg);
// Sleeps up to ms between passes of a message loop, waking early when input
// comes for the windows (on the headless host, the clock simply moves on).
void WaitMessage(u32 ms);
// Adds WM_CHAR after a WM_KEYDOWN that has a character.
void TranslateMessage(const Message& msg);
// Calls the window procedure; returns its result.
iptr_t DispatchMessage(const Message& msg);
// Calls the procedure directly (synchronously).
iptr_t SendMessage(WindowHandle w, u32 message, uptr_t wparam, iptr_t lparam);
bool PostMessage(WindowHandle w, u32 message, uptr_t wparam, iptr_t lparam);
void PostQuitMessage(int exitCode);
// Ends a paint; WM_CLOSE does not destroy the window. Answers 0.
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

// Presents a finished frame: A8R8G8B8 pixels scaled onto the client area. The
// frame is kept; one equal to the kept frame is not scaled or uploaded again.
// A borderless window that covers the emulated display mode is shown
// desktop-sized, and mouse positions are scaled back to its client size.
// The result names the kept frame for PresentFramePart.
u64 PresentFrame(WindowHandle w, const u32* pixels, int width, int height, int pitchBytes);
// PresentFrame of a frame that differs from the kept one `kept` (what a
// present returned) only inside the part at (x, y): only that part is copied
// and shown anew. When the kept frame is another by now, the whole frame.
u64 PresentFramePart(WindowHandle w, u64 kept, const u32* pixels, int width, int height, int pitchBytes, int x, int y,
                     int partWidth, int partHeight);
// PresentFrame of a frame whose every pixel is `colour`; one equal to the
// frame shown last is neither copied nor uploaded again (an idle screen).
void PresentSolidFrame(WindowHandle w, u32 colour, int width, int height);
// Presents the kept frame again (a paint in the middle of a frame); nothing
// before the first frame.
void PresentLastFrame(WindowHandle w);

}  // namespace host::window
