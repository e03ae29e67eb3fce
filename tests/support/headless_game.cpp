/*
 * Drives a game object from a test without a real screen or clock. Mouse messages wait in the
 * headless host until a frame step, which moves the virtual clock, dispatches what is waiting and
 * then runs the game's frame. The game object is built on first use, which leaves time to put the
 * system text and scripts into the folder beforehand. After a successful Start, the destructor
 * sees to the shutdown if the test has not.
 */
#include "tests/support/headless_game.h"

#include <cmath>

#include "game/program_entry.h"
#include "host/sys/backend.h"
#include "host/sys/clock.h"
#include "host/sys/headless.h"
#include "host/window/headless.h"
#include "host/window/window.h"
#include "tests/support/script_files.h"

namespace testsupport {

namespace {

const char kSystemTextFile[] = "script/_system.txt";

// x goes in the low 16 bits and y in the high ones. The casts through u16 keep a negative x from
// spilling into y: (-1, 2) packs to 0x0002FFFF.
iptr_t PackPoint(int x, int y) {
    return static_cast<iptr_t>((static_cast<u32>(static_cast<u16>(y)) << 16) | static_cast<u16>(x));
}

}  // namespace

HeadlessGame::HeadlessGame(const std::string& systemText) {
    host::UseHeadless();
    if (!systemText.empty()) SetSystemText(systemText);
}

HeadlessGame::HeadlessGame(HeadlessGame& first, const std::string& systemText) {
    first.Game();
    SetSystemText(systemText);
}

HeadlessGame::~HeadlessGame() { Shutdown(); }

bool HeadlessGame::SetSystemText(const std::string& text) { return folder_.AddFile(kSystemTextFile, text); }

bool HeadlessGame::AddScript(const std::string& name, const std::string& text, std::string* error) {
    return testsupport::AddScript(folder_, name, text, error);
}

bool HeadlessGame::AddIdleStartScript() { return testsupport::AddIdleStartScript(folder_); }

GameSystem& HeadlessGame::Game() {
    if (!game_) game_ = std::make_unique<GameSystem>();
    return *game_;
}

int HeadlessGame::Start() {
    // Only a result of 1 counts as started; after any other, Shutdown leaves the game alone.
    started_ = StartGame(Game()) == 1;
    return started_ ? 1 : 0;
}

// Leaves started_ as it is, because RunGame does its own shutdown and the destructor must not add
// a second.
int HeadlessGame::Run() { return RunGame(Game()); }

int HeadlessGame::Shutdown() {
    if (!started_) return 0;
    // Cleared before the call, so the destructor's Shutdown after an explicit one returns 0 at
    // once. The flag is set only in Start, which builds the game, so game_ is not null below.
    started_ = false;
    return game_->Shutdown();
}

void HeadlessGame::Pump() {
    host::window::Message msg;
    while (host::window::PeekMessage(&msg)) {
        // Goes on instead of stopping, so messages queued behind the quit are still dispatched.
        if (msg.message == host::window::WM_QUIT) continue;
        host::window::TranslateMessage(msg);
        host::window::DispatchMessage(msg);
    }
}

int HeadlessGame::NextFrame() {
    // The clock moves first, so the message handlers and the frame both see the new time.
    host::sys::headless::AdvanceTime(kFrameStepMs);
    Pump();
    return Game().Frame();
}

int HeadlessGame::RunFrames(int count) {
    int ran = 0;
    for (int i = 0; i < count; ++i) ran += NextFrame();
    return ran;
}

const u32* HeadlessGame::LastFrame(int* width, int* height) const {
    return host::window::headless::LastFrame(width, height);
}

u32 HeadlessGame::FramePixel(int x, int y) const {
    int w = 0, h = 0;
    const u32* frame = LastFrame(&w, &h);
    if (!frame || x < 0 || y < 0 || x >= w || y >= h) return 0;
    return frame[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

void HeadlessGame::KeyDown(int virtualKey) { host::window::headless::KeyDown(virtualKey); }

void HeadlessGame::KeyUp(int virtualKey) { host::window::headless::KeyUp(virtualKey); }

int HeadlessGame::PressKey(int virtualKey) {
    KeyDown(virtualKey);
    const int ran = NextFrame();
    // Released only after the frame has run, so that frame sees the key held; the release is left
    // for a later one.
    KeyUp(virtualKey);
    return ran;
}

void HeadlessGame::MoveMouse(int x, int y) { PushMouse(host::window::WM_MOUSEMOVE, x, y); }

void HeadlessGame::MouseDown(int x, int y, int button) {
    using namespace host::window;
    const u32 messages[kMouseButtonCount] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    // The button number indexes the table, and a number outside it sends nothing.
    if (button >= 0 && button < kMouseButtonCount) PushMouse(messages[button], x, y);
}

void HeadlessGame::MouseUp(int x, int y, int button) {
    using namespace host::window;
    const u32 messages[kMouseButtonCount] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    if (button >= 0 && button < kMouseButtonCount) PushMouse(messages[button], x, y);
}

int HeadlessGame::Click(int x, int y) {
    MoveMouse(x, y);
    MouseDown(x, y);
    const int ran = NextFrame();
    MouseUp(x, y);
    return ran;
}

void HeadlessGame::DesignToClient(int x, int y, int* clientX, int* clientY) {
    const InputVariables& in = Game().input.Variables();
    // The handlers map a client pixel p to (offset + p) * scale.
    auto unscale = [](int design, float scale) {
        // Rounds to the nearest client pixel. With scale 2 and offset 10, design 100 gives 50 - 10
        // = 40, and the handlers turn 40 back into 100. A scale of 0 passes the coordinate through
        // undivided.
        return scale != 0.0f ? static_cast<int>(std::lround(static_cast<float>(design) / scale)) : design;
    };
    *clientX = unscale(x, in.mouseScaleX) - in.mouseOffsetX;
    *clientY = unscale(y, in.mouseScaleY) - in.mouseOffsetY;
}

void HeadlessGame::PushMouse(u32 message, int x, int y) {
    int cx = 0, cy = 0;
    DesignToClient(x, y, &cx, &cy);
    host::window::headless::PushMessage(Game().gameWindow.Handle(), message, 0, PackPoint(cx, cy));
}

}  // namespace testsupport
