// The native operations of the window module, one table per backend. The
// module's model (windows and queue, display modes, message boxes) calls the
// selected table for everything outside the process; the table is chosen once,
// by host::UseHeadless() or host::window::headless::Use(). Internal to host/window.
#pragma once
#include <vector>

#include "host/sys/types.h"
#include "host/window/display.h"
#include "host/window/window.h"

namespace host::window::detail {

struct WindowData;

struct Button {
    int id;
    const char* label;    // Shift-JIS
    const char* keyword;  // for the terminal, or null
};

// A message box's buttons left to right, the one in focus at first (which
// Enter takes) and the answer of Escape and of closing the box.
struct ButtonSet {
    std::vector<Button> buttons;
    int defaultId = IDOK;
    int escapeId = IDOK;
};

struct BackendOps {
    // Gives a new top-level window its native side (w->native, which may stay
    // null); false when no window can be made at all, e.g. without a display.
    bool (*openNative)(WindowData* w);
    // Frees the native side, if any; the window itself stays.
    void (*closeNative)(WindowData* w);
    // The window's title changed.
    void (*retitleNative)(WindowData* w);
    // Brings the native window in line with the model (shown, minimised,
    // place, size, style, covering the display). Called before a pump for
    // each window, only after something of that kind changed.
    void (*syncNative)(WindowData* w);
    // Turns the events waiting for the native windows into queued messages.
    // Never blocks.
    void (*pumpEvents)();
    // Where a frame of this size can be kept without a copy of the module's
    // own: storage of the backend's that shows it as it is (the real window
    // surface of that size), rows *pitchPixels apart; null for none. The
    // backend hands a frame back (TakeFrameBack) before its storage goes.
    u32* (*frameStore)(WindowData* w, int width, int height, int* pitchPixels);
    // Shows the window's kept frame, or records the present when it has no
    // native side.
    void (*present)(WindowData* w);
    // w may be null (a window already gone).
    void (*captureMouse)(WindowData* w, bool capture);
    void (*showCursor)(bool shown);

    // The desktop mode and the mode list in enumeration order, read once per
    // selection; desktop comes in as all zero at 32 bits 60 Hz, modes empty.
    void (*readDisplayModes)(DisplayMode* desktop, std::vector<DisplayMode>* modes);
    // DISP_CHANGE_SUCCESSFUL, or the code a change with these CDS_* flags is
    // to fail with.
    int (*displayChangeFault)(u32 flags);

    // Shows a modal box and returns the id of the button taken; texts are
    // Shift-JIS and never null. *chosen: false when nobody chose the answer
    // (the box could not be shown or asked, and the escape answer stands in).
    int (*showBox)(WindowHandle owner, const char* text, const char* caption, u32 style, const ButtonSet& box,
                   bool* chosen);
    // Waits up to ms for native events between passes of a box's loop. False
    // when none can come any more (the headless backend once the test's idle
    // hook queued nothing): the box then ends unanswered.
    bool (*waitEvents)(u32 ms);
    // Sleeps up to ms between passes of the main loop, ending early once
    // input waits for a native window.
    void (*waitMessage)(u32 ms);
};

extern const BackendOps kSdlBackend;
extern const BackendOps kHeadlessBackend;

// The selected table: the SDL one until something selects another.
const BackendOps& Ops();

// The parts the selection starts afresh.
void ResetWindowModel();      // closes native sides through the table still selected
void ResetDisplayModel();     // the mode list is read again at the next call
void ResetHeadlessRecords();  // queued answers, shown boxes, the hooks, the window and display faults

}  // namespace host::window::detail
