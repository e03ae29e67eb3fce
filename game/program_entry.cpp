#include "game/program_entry.h"

#include <algorithm>
#include <cstdio>

#include "engine/platform/random.h"
#include "host/sys/clock.h"
#include "host/window/message_box.h"

using namespace host::window;

namespace {

// "[ %s ]を終了してもよろしいですか？"
const char kQuitQuestion[] =
    "[ %s ]\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xc4\x82\xe0\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7"
    "\x82\xa9\x81\x48";
// "確認"
const char kConfirmCaption[] = "\x8a\x6d\x94\x46";

constexpr u32 kBusySleepMs = 5;
// A frame tick is at most this far away.
constexpr u32 kLongestWaitMs = 1000 / kFrameTicksPerSecond + 1;

}  // namespace

int GameSystem::AskQuit() {
    gameWindow.EnsureCursorVisible();
    char text[kSystemTextSize + sizeof kQuitQuestion];
    std::snprintf(text, sizeof text, kQuitQuestion, gameTitle);
    int answer = MessageBox(gameWindow.Handle(), text, kConfirmCaption, MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) running = 0;
    return answer;
}

iptr_t OnKeyDown(void* context, WindowHandle, uptr_t key, iptr_t) {
    auto* game = static_cast<GameSystem*>(context);
    if (!game) return 0;
    // Enter acts only through the per-frame key states; F8's display settings
    // dialog is not part of this program yet.
    if (key == VK_ESCAPE) game->AskQuit();
    return 0;
}

iptr_t OnClose(void* context, WindowHandle, uptr_t, iptr_t) {
    auto* game = static_cast<GameSystem*>(context);
    if (!game) return 0;
    // The game frame answers the request with its own question; display setup,
    // the mini-game and a full-window movie have no frame of that kind and ask here.
    if (game->systemMode != SYSTEM_DISPLAY_SETUP && !game->miniGame && !game->windowedMovie.IsPlaying()) {
        game->exitRequest = 1;
    } else {
        game->AskQuit();
    }
    return 0;
}

iptr_t OnPaint(void* context, WindowHandle window, uptr_t, iptr_t) {
    auto* game = static_cast<GameSystem*>(context);
    // A playing full-window movie paints the window itself.
    if (game && !game->windowedMovie.IsPlaying()) {
        const u16 mode = game->systemMode;
        if (mode == SYSTEM_GAME || mode == SYSTEM_DISPLAY_SETUP || mode == SYSTEM_MINIGAME) {
            if (game->frameBusy) {
                PresentLastFrame(window);
            } else if (mode == SYSTEM_MINIGAME) {
                game->MiniGameFrame(0);
            } else {
                game->Draw();
            }
        }
    }
    ValidateWindow(window);
    return 0;
}

iptr_t OnNoEffect(void*, WindowHandle, uptr_t, iptr_t) { return 0; }

int StartGame(GameSystem& game) {
    if (!game.Init(nullptr)) return 0;
    GameWindow& window = game.gameWindow;
    window.SetMessageHandler(WM_KEYDOWN, OnKeyDown, &game);
    window.SetMessageHandler(WM_CLOSE, OnClose, &game);
    window.SetMessageHandler(WM_COMMAND, OnNoEffect, &game);
    window.SetMessageHandler(WM_CHAR, OnNoEffect, &game);
    window.SetMessageHandler(WM_PAINT, OnPaint, &game);
    return 1;
}

u32 LoopWaitMs(LoopPass pass, bool skipMode, u32 msUntilTick, u32 quietMs) {
    // In skip mode a frame runs on every pass.
    if (pass == LoopPass::Message || skipMode) return kBusySleepMs;
    // Input wakes the wait, so nothing is lost by sleeping to the next tick
    // instead of looking every few milliseconds; a late frame still leaves
    // the busy pause.
    const u32 untilTick = std::min(msUntilTick, kLongestWaitMs);
    // The ticks slept through are seen by the frame that runs on waking.
    const u32 quiet = std::min(quietMs, kQuietWaitCapMs);
    if (quiet > untilTick) return quiet;
    if (pass == LoopPass::Frame) return std::max(untilTick, kBusySleepMs);
    return std::max(untilTick, 1u);
}

u32 NextLoopWaitMs(GameSystem& game, LoopPass pass) {
    const u32 quiet = pass == LoopPass::Message ? 0 : game.QuietMs(host::sys::TimeMs());
    return LoopWaitMs(pass, game.messageText.skipMode != 0, game.frameTimer.MsUntilNextTick(), quiet);
}

int RunGame(GameSystem& game) {
    if (!StartGame(game)) return kStartFailedStatus;
    int status = 0;
    while (game.running) {
        LoopPass pass = LoopPass::Message;
        Message msg;
        if (PeekMessage(&msg)) {
            if (msg.message == WM_QUIT) {
                game.running = 0;
                status = static_cast<int>(static_cast<iptr_t>(msg.wparam));
                break;
            }
            TranslateMessage(msg);
            DispatchMessage(msg);
        } else {
            pass = game.Frame() ? LoopPass::Frame : LoopPass::Idle;
        }
        WaitMessage(NextLoopWaitMs(game, pass));
        // The sequence advances once per pass, whatever the game draws.
        Random();
    }
    game.Shutdown();
    return status;
}
