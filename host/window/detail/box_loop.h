// Message boxes drawn by us and their modal loop, and what both backends do
// with every box. Internal to host/window.
#pragma once
#include "host/sys/types.h"
#include "host/window/detail/backend.h"
#include "host/window/detail/box_renderer.h"
#include "host/window/window.h"

namespace host::window::detail {

enum class BoxOutcome {
    Chosen,      // a button was taken
    Unanswered,  // shown, but ended without a choice: a quit was posted, or the backend's events ran out
    NotShown,    // no window to draw it in and none could be made, or no font to draw with
};

// Draws the box inside its owner's top-level window (for a null owner the first
// shown top-level window) over that window's last frame, dimmed; with no such
// window, in a small window of its own sized to the text and centred on the
// desktop, gone when the box is. The picture goes through the backend's
// present, and the loop takes the window's input from the backend's events:
// a click on a button or Enter or Space takes the button in focus (at first
// the default one), Escape or closing the window answers escapeId, Left, Right
// and Tab move the focus. Messages for other windows, and the window's other
// messages, stay queued. Keys held down when the box came up count only once
// they have been released. *answer is the button taken, else escapeId.
BoxOutcome RunDrawnBox(WindowHandle owner, const char* text, const char* caption, u32 style, const ButtonSet& box,
                       int* answer);

// The window the box being run is drawn in, null when none runs.
WindowHandle RunningBoxWindow();
// Client rectangle of a button of the box being run; false when there is none.
bool RunningBoxButton(int index, BoxRect* client);

// The real backend's box: drawn by us; else asked on the terminal; else the
// text on stderr and the escape answer, not chosen.
int ShowBoxOrAsk(WindowHandle owner, const char* text, const char* caption, u32 style, const ButtonSet& box,
                 bool* chosen);

// An error box: the error icon, or a caption the engine marks its errors with
// ("エラー" or the word "error" in any case: "ERROR", "Script Error" ...).
bool IsErrorBox(u32 style, const char* caption);
// "caption: text" in UTF-8 on stderr.
void WriteBoxToStderr(const char* caption, const char* text);

}  // namespace host::window::detail
