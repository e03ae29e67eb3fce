#include "game/program_entry.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/random.h"
#include "host/sys/clock.h"
#include "host/sys/headless.h"
#include "host/window/headless.h"
#include "host/window/message_box.h"
#include "tests/support/headless_game.h"

using namespace host::window;

namespace {

// "[ Title ]を終了してもよろしいですか？"
const char kQuitTitle[] =
    "[ Title ]\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xc4\x82\xe0\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7"
    "\x82\xa9\x81\x48";
// "このプログラムはすでに起動されています。"
const char kAlreadyRunning[] =
    "\x82\xb1\x82\xcc\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xcd\x82\xb7\x82\xc5\x82\xc9\x8b\x4e"
    "\x93\xae\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42";

constexpr u32 WM_TEST_PAINT = WM_USER + 1;
constexpr u32 WM_TEST_AFTER_NO = WM_USER + 2;
constexpr u32 WM_TEST_QUIT = WM_USER + 3;
constexpr u32 WM_TEST_HIDE_CURSOR = WM_USER + 4;

// What the scripted messages saw while the loop ran.
struct Seen {
    int presents = 0;
    u32 pixel = 0xFFFFFFFFu;
    u32 runningAfterNo = 0;
    int cursorHidden = 0, cursorAfterNo = -1;
    u64 sleptAtQuit = 0;
};
Seen gSeen;

// The test's messages are queued once the window exists, in the order given.
const u32* gScript = nullptr;
int gScriptLength = 0;

iptr_t QueueScript(void*, WindowHandle window, uptr_t, iptr_t) {
    for (int i = 0; i < gScriptLength; ++i) {
        if (gScript[i] == WM_KEYDOWN)
            headless::PushMessage(window, WM_KEYDOWN, VK_ESCAPE, 1);
        else
            headless::PushMessage(window, gScript[i], 0, 0);
    }
    return 0;
}

iptr_t TestPaint(void*, WindowHandle window, uptr_t, iptr_t) {
    SendMessage(window, WM_PAINT, 0, 0);
    gSeen.presents = headless::PresentCount();
    int w = 0, h = 0;
    if (const u32* pixels = headless::LastFrame(&w, &h)) gSeen.pixel = pixels[w * h / 2];
    return 0;
}

iptr_t AfterNo(void* game, WindowHandle, uptr_t, iptr_t) {
    gSeen.runningAfterNo = static_cast<GameSystem*>(game)->running;
    gSeen.cursorAfterNo = headless::CursorCount();
    return 0;
}

iptr_t HideCursor(void* game, WindowHandle, uptr_t, iptr_t) {
    static_cast<GameSystem*>(game)->gameWindow.SetCursorVisible(0);
    gSeen.cursorHidden = headless::CursorCount();
    return 0;
}

iptr_t TestQuit(void*, WindowHandle, uptr_t, iptr_t) {
    gSeen.sleptAtQuit = host::sys::headless::SleptMs();
    SeedRandom(1234);
    PostQuitMessage(0);
    return 0;
}

// The game's window gets the test's handlers before the program starts it.
class ProgramEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSeen = Seen{};
        ASSERT_TRUE(h.AddIdleStartScript());
        GameSystem& game = h.Game();
        GameWindow& window = game.gameWindow;
        window.SetMessageHandler(WM_CREATE, QueueScript, &game);
        window.SetMessageHandler(WM_TEST_PAINT, TestPaint, &game);
        window.SetMessageHandler(WM_TEST_AFTER_NO, AfterNo, &game);
        window.SetMessageHandler(WM_TEST_QUIT, TestQuit, &game);
        window.SetMessageHandler(WM_TEST_HIDE_CURSOR, HideCursor, &game);
    }

    template <int N>
    void Script(const u32 (&messages)[N]) {
        gScript = messages;
        gScriptLength = N;
    }

    testsupport::HeadlessGame h;
};

TEST_F(ProgramEntryTest, EscapeAnsweredNoThenYes) {
    static const u32 script[] = {WM_TEST_PAINT, WM_TEST_HIDE_CURSOR, WM_KEYDOWN, WM_TEST_AFTER_NO, WM_KEYDOWN};
    Script(script);
    headless::QueueAnswer(IDNO);
    headless::QueueAnswer(IDYES);
    EXPECT_EQ(h.Run(), 0);
    const GameSystem& game = h.Game();

    // The window painted a black frame of the design size.
    EXPECT_GE(gSeen.presents, 1);
    EXPECT_EQ(gSeen.pixel & 0x00FFFFFFu, 0u);
    // No kept it running with the hidden cursor shown again; Yes ended the
    // loop and the shutdown ran.
    EXPECT_LT(gSeen.cursorHidden, 0);
    EXPECT_GE(gSeen.cursorAfterNo, 0);
    EXPECT_EQ(gSeen.runningAfterNo, 1u);
    ASSERT_EQ(headless::BoxCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(headless::Box(i).text, kQuitTitle);
        EXPECT_EQ(headless::Box(i).style, MB_YESNO | MB_ICONQUESTION);
    }
    EXPECT_EQ(headless::Box(0).answer, IDNO);
    EXPECT_EQ(headless::Box(1).answer, IDYES);
    EXPECT_EQ(game.running, 0u);
    EXPECT_EQ(game.gameWindow.Handle(), nullptr);
    EXPECT_EQ(game.gameWindow.Handlers().Count(), 0);
}

TEST_F(ProgramEntryTest, QuitEndsTheLoopWithoutAFinalSleepAndShutsDown) {
    static const u32 script[] = {WM_TEST_QUIT};
    Script(script);
    EXPECT_EQ(h.Run(), 0);
    const GameSystem& game = h.Game();
    // One pass slept and drew a random number after the scripted message; the
    // quit pass did neither.
    EXPECT_EQ(host::sys::headless::SleptMs(), gSeen.sleptAtQuit + 5);
    EXPECT_EQ(RandomSeed(), 1234u * 214013u + 2531011u);
    EXPECT_EQ(game.running, 0u);
    EXPECT_EQ(game.gameWindow.Handle(), nullptr);
    EXPECT_EQ(game.gameWindow.Handlers().Count(), 0);
    EXPECT_EQ(host::sys::TimerPeriodDepth(), 0);
}

TEST_F(ProgramEntryTest, FailedStartRunsNoLoopAndNoShutdown) {
    headless::SimulateOtherWindow(h.Game().windowClassName, h.Game().gameTitle);
    headless::QueueAnswer(IDOK);
    headless::QueueAnswer(IDOK);
    EXPECT_EQ(h.Run(), 0);
    EXPECT_STREQ(headless::Box(0).text, kAlreadyRunning);
    EXPECT_EQ(headless::BoxCount(), 2);
    EXPECT_EQ(host::sys::headless::SleptMs(), 0u);
    // The timer period begun by the start-up is still held: no shutdown ran.
    EXPECT_EQ(host::sys::TimerPeriodDepth(), 1);
}

}  // namespace
