// Stands in for modal message boxes.
//
// Real backend: an SDL2 message box. With no display at all it asks on the
// terminal; with no terminal either the answer is the box's escape answer.
// Headless: answers come from a queue the test fills; a box with no queued answer
// is a test failure (reported through the unanswered hook, then the escape answer).
// The queue and the hook are in host/window/headless.h.
//
// Escape answer of the classic sets: IDCANCEL where there is a Cancel button,
// IDOK for MB_OK, IDNO for MB_YESNO (a box that could not be escaped before).
#pragma once
#include "host/sys/types.h"
#include "host/window/window.h"

namespace host::window {

// Texts are Shift-JIS. style: a button set (MB_OK, MB_OKCANCEL, MB_YESNOCANCEL,
// MB_YESNO, MB_RETRYCANCEL; others read as MB_OK), an icon and MB_DEFBUTTON2/3.
// Returns an ID* answer.
int MessageBox(WindowHandle owner, const char* text, const char* caption, u32 style);

struct BoxButton {
    int id;
    const char* label;  // Shift-JIS
};
// A box with buttons of its own, left to right; Enter takes defaultId (the first
// button when defaultId is none of them), Escape or closing it answers escapeId.
// Headless: recorded with style MB_OK.
int MessageBoxButtons(WindowHandle owner, const char* text, const char* caption, const BoxButton* buttons, int count,
                      int defaultId, int escapeId);

}  // namespace host::window
