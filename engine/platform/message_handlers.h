// The window procedure of the game window and the process-wide table of
// message handlers it forwards to. The table lives outside the game object so
// the procedure reaches it without one.
#pragma once
#include "host/sys/types.h"
#include "host/window/window.h"

using MessageHandler = iptr_t (*)(host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);

struct MessageHandlerEntry {
    u32 message;
    MessageHandler handler;
};

// Replaces the handler of a message that has one, else appends an entry.
// 1, or 0 when the table could not grow.
int SetMessageHandler(u32 message, MessageHandler handler);
// The handler registered for a message, or null.
MessageHandler FindMessageHandler(u32 message);
int MessageHandlerCount();
// Empties the table (the window's destruction does this).
void FreeMessageHandlers();

iptr_t GameWindowProc(host::window::WindowHandle window, u32 message, uptr_t wparam, iptr_t lparam);

// 1 while the game window is active (the last WM_ACTIVATE was not WA_INACTIVE).
extern u32 gWindowActive;
