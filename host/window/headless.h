// Test controls and fault switches of the window module: its windows and
// message queue, display modes and message boxes. host::UseHeadless() selects
// the headless backend and resets everything here.
#pragma once
#include "host/sys/backend.h"
#include "host/sys/types.h"
#include "host/window/display.h"
#include "host/window/window.h"

namespace host::window::headless {

// Selects the backend of the whole module (windows, display modes, message
// boxes) and starts it afresh: every window is forgotten without being sent
// anything, the queue, keyboard state, capture and cursor count are cleared,
// the display-mode list is read again from the new backend, and queued
// answers, records and faults are dropped. UseHeadless() does Use(Headless).
void Use(Backend backend);

// ---- windows and the message queue ----

// Queues an input event as the window would report it (mouse coordinates in
// client pixels); also updates the keyboard and button state it implies.
// The helpers below send their message to the capture window, else to the first
// top-level window (null when there is none).
void PushMessage(WindowHandle w, u32 message, uptr_t wparam, iptr_t lparam);
// Sided modifiers (VK_LSHIFT ...) are reported as their generic key, as the
// keyboard did; the state keeps both.
void KeyDown(int virtualKey);
void KeyUp(int virtualKey);
void MouseMove(int x, int y);
void MouseButton(u32 downOrUpMessage, int x, int y);
void MouseWheel(int delta);
// Queued messages not yet taken.
int PendingMessages();
// The last presented frame of any window (null before the first), tightly packed.
const u32* LastFrame(int* width, int* height);
// PresentFrame and PresentLastFrame calls that showed a frame.
int PresentCount();
// Windows brought in line with the model by the backend: at a message poll,
// for each window, after a window was made, shown, moved, resized or given
// another style, or the display mode changed; never on a pass after nothing
// of that kind.
int NativeSyncCount();
WindowHandle CaptureWindow();
int CursorCount();
// Makes FindWindow see a copy of this class and title in another process.
void SimulateOtherWindow(const char* className, const char* title);
// Top-level windows cannot be made while set, as on the real backend without
// a display: CreateWindow answers null.
void FailWindows(bool fail);
// The backend keeps a frame of a top-level window's client size in storage
// of its own, as the real one does in the window surface, and hands it back
// to the window when the client size changes. Off by default.
void HoldFramesInBackend(bool hold);
// Bytes the windows keep of their own for their kept frames.
i64 WindowFrameBytes();

// ---- display modes ----

// The desktop mode and the enumerated list (default: 800x600, 1024x768, 1280x720,
// 1280x800, 1280x1024, 1920x1080 at 32 bits 60 Hz; desktop 1920x1080).
void SetDisplayModes(const DisplayMode& desktop, const DisplayMode* modes, int count);
// Makes the next ChangeDisplayMode calls answer this code (DISP_CHANGE_SUCCESSFUL: normal),
// CDS_TEST calls included, until it is set back (which also ends the faults
// of FailDisplayRequest).
void FailDisplayChange(int code);
// Makes only the requests of one kind answer this code: flags CDS_TEST,
// CDS_FULLSCREEN, CDS_RESET, or 0 for a plain change (and a return to the
// desktop); the other kinds go on working.
void FailDisplayRequest(u32 flags, int code);
// ChangeDisplayMode calls that changed the mode in force (not CDS_TEST, not failed).
int DisplayChangeCount();

// ---- message boxes ----

// Answers are taken in order, one per box, whatever buttons the box has.
void QueueAnswer(int answer);
int QueuedAnswers();
struct ShownBox {
    const char* text;  // Shift-JIS, valid until the next Reset
    const char* caption;
    u32 style;
    int answer;
};
int BoxCount();
ShownBox Box(int index);
// Called with the box text when a box finds no queued answer. Default: prints and aborts
// the process so that a forgotten answer can never hang or pass silently. Null
// restores the default; UseHeadless() does too.
using UnansweredHook = void (*)(const char* text, const char* caption);
void SetUnansweredHook(UnansweredHook hook);

// While set, a box without a queued answer is drawn and run as on the real
// backend: over its owner's last frame (for a null owner the first shown
// top-level window's), else in a window of its own, and answered by the
// queued input, which goes to the box's window. Once the box has taken every
// queued message the idle hook runs; when it queues nothing the box is
// unanswered (the unanswered hook, then the escape answer).
void DriveBoxes(bool drive);
// The picture with the box has been presented (LastFrame) when this runs.
using BoxIdleHook = void (*)();
void SetBoxIdleHook(BoxIdleHook hook);
// The window the box being driven is drawn in; null when none is shown.
WindowHandle BoxWindow();
// A button of the box being driven, in client pixels of its window; false
// when there is no such button.
bool BoxButton(int index, int* x, int* y, int* width, int* height);

}  // namespace host::window::headless
