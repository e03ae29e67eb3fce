// The program's entry and main loop, and the handlers it registers itself.
#pragma once
#include "game/game_system.h"
#include "host/window/window.h"

// The program's start-up of one game object: Init, then the key, close, paint,
// command and char handlers in its window's table. 1, or 0 when Init failed
// (the failing step has told the player; nothing needs shutting down).
int StartGame(GameSystem& game);
// The program's status when its start failed (the failing step has said why).
constexpr int kStartFailedStatus = 1;

// Start-up, the message loop and shutdown of one game object: the program's
// exit status. kStartFailedStatus when the start failed (no loop, no
// shutdown), else the code of the quit message that ended the loop (0 when the
// player quit; a lost display quits with another), 0 when the loop ended otherwise.
int RunGame(GameSystem& game);

// What a pass of the message loop did, and how long it then waits for input:
// a short pause after a message or in skip mode, else until the frame timer's
// next tick, or through the game's quiet time (GameSystem::QuietMs, capped)
// when that is longer.
enum class LoopPass { Message, Frame, Idle };
u32 LoopWaitMs(LoopPass pass, bool skipMode, u32 msUntilTick, u32 quietMs);
// The wait after that pass of this game, at the clock's time now.
u32 NextLoopWaitMs(GameSystem& game, LoopPass pass);

// The program's handlers; the context is the GameSystem they act on.
iptr_t OnKeyDown(void* game, host::window::WindowHandle window, uptr_t key, iptr_t lparam);
iptr_t OnClose(void* game, host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
iptr_t OnPaint(void* game, host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
// Answers WM_COMMAND and WM_CHAR with 0.
iptr_t OnNoEffect(void* game, host::window::WindowHandle window, uptr_t wparam, iptr_t lparam);
