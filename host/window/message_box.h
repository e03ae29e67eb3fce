// Stands in for modal message boxes.
//
// Real backend: drawn by us with host/font glyphs inside the owner's window,
// over its last frame (full-screen safe), or in a small window of their own
// when there is no window of ours to draw in; a nested modal loop answers
// them. With no display at all the question is asked on the terminal; with no
// terminal either the text goes to stderr and the answer is the box's escape
// answer. An error box (the error icon, or a caption such as "エラー",
// "ERROR", "Script Error") also writes "caption: text" to stderr in UTF-8, on
// every backend.
// Headless: answers come from a queue the test fills; a box with no queued answer
// is a test failure (reported through the unanswered hook, then the escape answer),
// unless the test drives drawn boxes with input of its own.
// The queue, the hooks and the driving are in host/window/headless.h.
//
// Escape answer of the classic sets: IDCANCEL where there is a Cancel button,
// IDOK for MB_OK, IDNO for MB_YESNO (a box that could not be escaped before).
#pragma once
#include "host/sys/types.h"
#include "host/window/window.h"

namespace host::window {

// Texts are Shift-JIS. style: a button set (MB_OK, MB_OKCANCEL, MB_YESNOCANCEL,
// MB_YESNO, MB_RETRYCANCEL; others read as MB_OK), an icon and MB_DEFBUTTON2/3.
// Returns an ID* answer. *chosen (may be null) is false when nobody chose it:
// the box could be neither shown nor asked, and the escape answer stands in.
int MessageBox(WindowHandle owner, const char* text, const char* caption, u32 style, bool* chosen = nullptr);

struct BoxButton {
    int id;
    const char* label;  // Shift-JIS
};
// A box with buttons of its own, left to right; the focus starts on defaultId
// (the first button when defaultId is none of them) and Enter takes the button
// in focus; Escape or closing it answers escapeId. Headless: recorded with
// style MB_OK.
int MessageBoxButtons(WindowHandle owner, const char* text, const char* caption, const BoxButton* buttons, int count,
                      int defaultId, int escapeId, bool* chosen = nullptr);

}  // namespace host::window
