#include "game/program_entry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
constexpr u32 WM_TEST_QUIT_CODE = WM_USER + 5;
constexpr u32 WM_TEST_ESCAPE = WM_USER + 6;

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
        if (gScript[i] == WM_KEYDOWN || gScript[i] == WM_KEYUP)
            headless::PushMessage(window, gScript[i], VK_ESCAPE, 1);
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

iptr_t TestQuitWithCode(void*, WindowHandle, uptr_t, iptr_t) {
    PostQuitMessage(5);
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
        window.SetMessageHandler(WM_TEST_QUIT_CODE, TestQuitWithCode, &game);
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

TEST_F(ProgramEntryTest, TheQuitMessagesCodeIsTheStatus) {
    static const u32 script[] = {WM_TEST_QUIT_CODE};
    Script(script);
    EXPECT_EQ(h.Run(), 5);
    EXPECT_EQ(h.Game().gameWindow.Handle(), nullptr) << "shut down";
}

// The quit question drawn over the game's frame and answered with keys, as a
// player would: No keeps the game, Yes ends it.
std::vector<u32> gGameFrame, gShownFrame;
int gIdle = 0;

void AnswerQuitQuestion() {
    // A question that keeps coming back would keep the game running.
    if (gIdle > 4) {
        PostQuitMessage(99);
        return;
    }
    int w = 0, hgt = 0;
    const u32* shown = headless::LastFrame(&w, &hgt);
    ASSERT_NE(shown, nullptr);
    gShownFrame.assign(shown, shown + size_t(w) * size_t(hgt));
    // The first question is answered No (Right, Enter), the second Yes (Enter).
    if (gIdle++ == 0) {
        headless::KeyDown(VK_RIGHT);
        headless::KeyUp(VK_RIGHT);
    }
    headless::KeyDown(VK_RETURN);
    headless::KeyUp(VK_RETURN);
}

iptr_t PressEscape(void*, WindowHandle, uptr_t, iptr_t) {
    headless::KeyDown(VK_ESCAPE);
    headless::KeyUp(VK_ESCAPE);
    return 0;
}

iptr_t KeepFrame(void*, WindowHandle window, uptr_t, iptr_t) {
    SendMessage(window, WM_PAINT, 0, 0);
    int w = 0, hgt = 0;
    const u32* pixels = headless::LastFrame(&w, &hgt);
    if (pixels) gGameFrame.assign(pixels, pixels + size_t(w) * size_t(hgt));
    return 0;
}

TEST_F(ProgramEntryTest, TheQuitQuestionIsDrawnInTheGameWindowAndAnsweredByKeys) {
    h.Game().gameWindow.SetMessageHandler(WM_TEST_PAINT, KeepFrame, &h.Game());
    h.Game().gameWindow.SetMessageHandler(WM_TEST_ESCAPE, PressEscape, &h.Game());
    // Escape, released before the question comes up, as a player's press is;
    // the second press only once the first question is gone.
    static const u32 script[] = {WM_TEST_PAINT, WM_KEYDOWN, WM_KEYUP, WM_TEST_AFTER_NO, WM_TEST_ESCAPE};
    Script(script);
    gIdle = 0;
    gGameFrame.clear();
    headless::DriveBoxes(true);
    headless::SetBoxIdleHook(&AnswerQuitQuestion);
    EXPECT_EQ(h.Run(), 0);

    EXPECT_EQ(gIdle, 2);
    EXPECT_EQ(gSeen.runningAfterNo, 1u);
    ASSERT_EQ(headless::BoxCount(), 2);
    EXPECT_EQ(headless::Box(0).answer, IDNO);
    EXPECT_EQ(headless::Box(1).answer, IDYES);
    // The question was drawn into a frame of the game's own size.
    ASSERT_FALSE(gGameFrame.empty());
    ASSERT_EQ(gShownFrame.size(), gGameFrame.size());
    EXPECT_NE(gShownFrame, gGameFrame);
    EXPECT_EQ(h.Game().running, 0u);
}

void SecondCopy(GameSystem& g) { headless::SimulateOtherWindow(g.windowClassName, g.gameTitle); }
void NoWindow(GameSystem&) { headless::FailWindows(true); }
void NoFault(GameSystem&) {}

// What each failed start says on stderr, in UTF-8: "ERROR: このプログラム...",
// "エラー: ..." and "エラー: スクリプト...".
const char kSaysSecondCopy[] =
    "ERROR: \xe3\x81\x93\xe3\x81\xae\xe3\x83\x97\xe3\x83\xad\xe3\x82\xb0\xe3\x83\xa9\xe3\x83\xa0";
const char kSaysError[] = "\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc: ";
const char kSaysNoScript[] =
    "\xe3\x82\xa8\xe3\x83\xa9\xe3\x83\xbc: \xe3\x82\xb9\xe3\x82\xaf\xe3\x83\xaa\xe3\x83\x97\xe3\x83\x88";

TEST(ProgramStatusTest, EveryFailedStartEndsWithTheFailureStatusAndSaysWhy) {
    struct Case {
        const char* what;
        bool script;
        void (*fault)(GameSystem&);
        const char* said;
    };
    const Case cases[] = {
        {"a second copy", true, SecondCopy, kSaysSecondCopy},
        {"no window (no display)", true, NoWindow, kSaysError},
        {"no scripts", false, NoFault, kSaysNoScript},
    };
    for (const auto& c : cases) {
        testsupport::HeadlessGame h;
        if (c.script) {
            ASSERT_TRUE(h.AddIdleStartScript());
        }
        c.fault(h.Game());
        // Every box of the failing start takes its escape answer.
        headless::SetUnansweredHook([](const char*, const char*) {});
        testing::internal::CaptureStderr();
        EXPECT_EQ(h.Run(), kStartFailedStatus) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.said), std::string::npos) << c.what << ": " << err;
        EXPECT_GE(headless::BoxCount(), 1) << c.what;
        EXPECT_EQ(host::sys::headless::SleptMs(), 0u) << c.what << ": no loop ran";
    }
}

TEST_F(ProgramEntryTest, FailedStartRunsNoLoopAndNoShutdown) {
    headless::SimulateOtherWindow(h.Game().windowClassName, h.Game().gameTitle);
    headless::QueueAnswer(IDOK);
    headless::QueueAnswer(IDOK);
    EXPECT_EQ(h.Run(), kStartFailedStatus);
    EXPECT_STREQ(headless::Box(0).text, kAlreadyRunning);
    EXPECT_EQ(headless::BoxCount(), 2);
    EXPECT_EQ(host::sys::headless::SleptMs(), 0u);
    // The timer period begun by the start-up is still held: no shutdown ran.
    EXPECT_EQ(host::sys::TimerPeriodDepth(), 1);
}

// The loop sleeps to the next frame tick once a pass had nothing to read, so
// an unchanging page wakes it about twice a frame, not a hundred times a second;
// through a quiet time longer than that, up to the cap.
TEST(LoopWaitTest, WaitsForTheNextTickOrThroughAQuietTimeUnlessBusy) {
    struct Case {
        LoopPass pass;
        bool skip;
        u32 untilTick, quiet, wait;
    } cases[] = {
        {LoopPass::Message, false, 30, 0, 5},    // more messages may wait
        {LoopPass::Message, false, 30, 200, 5},  // even on a quiet page
        {LoopPass::Frame, true, 30, 0, 5},       // skip mode draws every pass
        {LoopPass::Idle, true, 30, 200, 5},
        {LoopPass::Frame, false, 28, 0, 28},
        {LoopPass::Frame, false, 2, 0, 5},  // never less than the busy pause
        {LoopPass::Frame, false, 0, 0, 5},  // a late frame
        {LoopPass::Idle, false, 17, 0, 17},
        {LoopPass::Idle, false, 0, 0, 1},  // never a spin
        {LoopPass::Idle, false, 5000, 0, 34},
        {LoopPass::Frame, false, 28, 180, 180},  // to the quiet time's end
        {LoopPass::Idle, false, 17, 180, 180},
        {LoopPass::Idle, false, 0, 180, 180},  // a tick waiting counts once woken
        {LoopPass::Frame, false, 28, 10, 28},  // a short quiet time changes nothing
        {LoopPass::Idle, false, 17, 5000, kQuietWaitCapMs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoopWaitMs(c.pass, c.skip, c.untilTick, c.quiet), c.wait)
            << int(c.pass) << " skip " << c.skip << " until " << c.untilTick << " quiet " << c.quiet;
}

}  // namespace
