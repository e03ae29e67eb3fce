// Stands in for modal message boxes.
//
// Real backend: an SDL2 message box. With no display at all it asks on the
// terminal; with no terminal either the answer is IDCANCEL (IDOK for MB_OK).
// Headless: answers come from a queue the test fills; a box with no queued answer
// is a test failure (reported through the failure hook, then IDCANCEL).
#pragma once
#include "host/sys/types.h"
#include "host/window/window.h"

namespace host::window {

// Texts are Shift-JIS. Returns an ID* answer.
int MessageBox(WindowHandle owner, const char* text, const char* caption, u32 style);

struct BoxButton {
    int id;
    const char* label;  // Shift-JIS
};
// A box with buttons of its own; Escape (or closing it) answers escapeId.
int MessageBoxButtons(WindowHandle owner, const char* text, const char* caption, const BoxButton* buttons,
                      int count, int defaultId, int escapeId);

namespace headless {
void QueueAnswer(int answer);
int QueuedAnswers();
struct ShownBox {
    const char* text;     // Shift-JIS, valid until the next Reset
    const char* caption;
    u32 style;
    int answer;
};
int BoxCount();
ShownBox Box(int index);
// Called with the box text when a box finds no queued answer. Default: prints and aborts
// the process so that a forgotten answer can never hang or pass silently.
using UnansweredHook = void (*)(const char* text, const char* caption);
void SetUnansweredHook(UnansweredHook hook);
}  // namespace headless

}  // namespace host::window
