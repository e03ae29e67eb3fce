// The program's entry and main loop, and the handlers it registers itself.
#pragma once
#include "game/game_system.h"
#include "host/window/window.h"

// Start-up, the message loop and shutdown of one game object. 0.
int RunGame(GameSystem& game);

// The game the handlers act on; RunGame sets it for its run.
GameSystem* CurrentGame();
void SetCurrentGame(GameSystem* game);

iptr_t OnKeyDown(host::window::WindowHandle window, uptr_t key, iptr_t lparam);
iptr_t OnClose(host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
iptr_t OnPaint(host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
// Answers WM_COMMAND and WM_CHAR with 0.
iptr_t OnNoEffect(host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
