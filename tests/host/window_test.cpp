/*
 * Checks the window module on the headless backend: creation and destruction, the message queue,
 * keyboard and mouse state, capture, the keys FindWindow looks for, presenting frames and syncing
 * native windows. Injected input and posted messages go into the queue, PeekMessage takes them out
 * one at a time, and DispatchMessage passes them to the window's procedure. That procedure records
 * its calls in g_seen, which tests clear before the step they look at. SetUp resets the module, so
 * handles and queued messages do not carry over between tests.
 */
#include "host/window/window.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <thread>
#include <vector>

#include "host/sys/backend.h"
#include "host/window/display.h"
#include "host/window/headless.h"

namespace hw = host::window;

namespace {

// One call of the window procedure, kept as it came.
struct Seen {
    hw::WindowHandle window;
    u32 message;
    uptr_t wparam;
    iptr_t lparam;
};
std::vector<Seen> g_seen;
// What the procedure answers to WM_CREATE; -1 makes creation fail.
iptr_t g_createAnswer = 0;

// WM_USER is answered with twice wparam, so a result shows whether this procedure ran: 21 gives
// 42, where the default answer is 0.
iptr_t RecordingProc(hw::WindowHandle w, u32 message, uptr_t wparam, iptr_t lparam) {
    g_seen.push_back(Seen{w, message, wparam, lparam});
    if (message == hw::WM_CREATE) return g_createAnswer;
    if (message == hw::WM_USER) return iptr_t(wparam * 2);
    return 0;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        // Cleared after the reset, together with the answer, so a test starts with an empty record
        // and windows that can be created.
        g_seen.clear();
        g_createAnswer = 0;
    }

    // Makes an 800 x 600 window with the recording procedure. The default popup style has no
    // border, so the client area has that size as well.
    hw::WindowHandle Make(const char* cls = "cls", const char* title = "title", u32 style = hw::WS_POPUP,
                          hw::WindowHandle parent = nullptr) {
        hw::WindowDesc d;
        d.className = cls;
        d.title = title;
        d.style = style;
        d.outerWidth = 800;
        d.outerHeight = 600;
        d.parent = parent;
        d.proc = &RecordingProc;
        return hw::CreateWindow(d);
    }

    // Takes the next message and fails the test if none is waiting.
    static hw::Message Take() {
        hw::Message m;
        EXPECT_TRUE(hw::PeekMessage(&m));
        return m;
    }
};

// Coordinates are signed 16-bit halves of lparam: 0xFFFB has to read as -5, not 65531.
int LowX(iptr_t lparam) { return i16(u16(u32(lparam) & 0xFFFF)); }
int HighY(iptr_t lparam) { return i16(u16(u32(lparam) >> 16)); }
// The inverse of LowX and HighY. The step through u16 keeps the sign bits of x out of the half
// that holds y: (-3, 71) becomes 0x0047FFFD.
iptr_t Point(int x, int y) { return iptr_t(u32(u16(i16(x))) | (u32(u16(i16(y))) << 16)); }

TEST_F(WindowTest, LifecycleSendsCreateAndDestroyAndNeverReusesHandles) {
    hw::WindowHandle w = Make();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, hw::WM_CREATE);
    EXPECT_EQ(g_seen[0].window, w);
    EXPECT_TRUE(hw::IsWindow(w));
    // Creating a window does not show it.
    EXPECT_FALSE(hw::IsVisible(w));

    hw::DestroyWindow(w);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].message, hw::WM_DESTROY);
    EXPECT_FALSE(hw::IsWindow(w));

    // A stale handle is harmless and never names a later window.
    hw::DestroyWindow(w);
    // The recording procedure would have answered 2, so 0 means that no procedure was called.
    EXPECT_EQ(hw::SendMessage(w, hw::WM_USER, 1, 0), 0);
    hw::WindowHandle next = Make();
    EXPECT_NE(next, w);
    EXPECT_FALSE(hw::IsWindow(w));
}

TEST_F(WindowTest, CreateAnsweredWithMinusOneFails) {
    g_createAnswer = -1;
    EXPECT_EQ(Make(), nullptr);
    // The failed window must not leave its class and title registered as a running one.
    EXPECT_FALSE(hw::FindWindow("cls", "title"));
}

TEST_F(WindowTest, PeekTakesOneMessageAtATimeInOrder) {
    hw::WindowHandle w = Make();
    hw::headless::KeyDown(hw::VK_SPACE);
    hw::headless::MouseMove(3, 4);
    ASSERT_TRUE(hw::PostMessage(w, hw::WM_USER, 5, 6));
    // Input and posted messages share one queue and keep the order in which they came.
    EXPECT_EQ(hw::headless::PendingMessages(), 3);

    hw::Message m = Take();
    EXPECT_EQ(m.message, hw::WM_KEYDOWN);
    EXPECT_EQ(m.window, w);
    EXPECT_EQ(hw::headless::PendingMessages(), 2);
    EXPECT_EQ(Take().message, hw::WM_MOUSEMOVE);
    m = Take();
    EXPECT_EQ(m.message, hw::WM_USER);
    EXPECT_EQ(m.wparam, 5u);
    EXPECT_EQ(m.lparam, 6);
    EXPECT_FALSE(hw::PeekMessage(&m));
}

TEST_F(WindowTest, DispatchCallsTheProcedureAndReturnsItsResult) {
    hw::WindowHandle w = Make();
    hw::PostMessage(w, hw::WM_USER, 21, 9);
    hw::Message m = Take();
    g_seen.clear();
    // 21 doubled by the procedure comes back through DispatchMessage.
    EXPECT_EQ(hw::DispatchMessage(m), 42);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].window, w);
    EXPECT_EQ(g_seen[0].lparam, 9);

    // No procedure: the default one answers.
    hw::WindowDesc d;
    d.className = "plain";
    hw::WindowHandle plain = hw::CreateWindow(d);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(hw::SendMessage(plain, hw::WM_USER, 21, 0), 0);
}

TEST_F(WindowTest, QuitComesAfterQueuedMessagesWithItsCode) {
    hw::WindowHandle w = Make();
    hw::PostMessage(w, hw::WM_USER, 1, 0);
    // The quit is held back until the queue is empty, so the message posted after it is still
    // delivered first. Its code arrives in wparam.
    hw::PostQuitMessage(7);
    hw::PostMessage(w, hw::WM_USER, 2, 0);
    EXPECT_EQ(Take().wparam, 1u);
    EXPECT_EQ(Take().wparam, 2u);
    hw::Message m = Take();
    EXPECT_EQ(m.message, hw::WM_QUIT);
    EXPECT_EQ(m.window, nullptr);
    EXPECT_EQ(m.wparam, 7u);
    // The quit is delivered once and does not stay in the queue.
    EXPECT_FALSE(hw::PeekMessage(&m));
    EXPECT_EQ(hw::DispatchMessage(m), 0);  // no window to call
}

TEST_F(WindowTest, CloseReachesTheProcedureWithoutDestroying) {
    hw::WindowHandle w = Make();
    hw::headless::PushMessage(w, hw::WM_CLOSE, 0, 0);
    hw::DispatchMessage(Take());
    EXPECT_TRUE(hw::IsWindow(w));
    // Unlike on Windows, the default procedure does not destroy the window on WM_CLOSE; a program
    // that wants that has to call DestroyWindow itself.
    EXPECT_EQ(hw::DefWindowProc(w, hw::WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(hw::IsWindow(w));
}

TEST_F(WindowTest, TranslateAddsTheCharacterRightAfterItsKey) {
    Make();
    hw::headless::KeyDown('A');
    hw::headless::MouseMove(1, 1);
    hw::Message key = Take();
    // The mouse move is already waiting, yet the character has to come before it, so it goes to
    // the front of the queue and not to the end.
    hw::TranslateMessage(key);
    hw::Message c = Take();
    EXPECT_EQ(c.message, hw::WM_CHAR);
    // The key code is the capital letter; without Shift it gives the small one.
    EXPECT_EQ(c.wparam, uptr_t('a'));
    EXPECT_EQ(c.window, key.window);
    EXPECT_EQ(Take().message, hw::WM_MOUSEMOVE);

    hw::headless::KeyDown(hw::VK_SHIFT);
    hw::headless::KeyDown('A');
    hw::TranslateMessage(Take());  // Shift: no character
    hw::Message shifted = Take();
    EXPECT_EQ(shifted.message, hw::WM_KEYDOWN);
    // Shift has not been released, so the same key now gives the capital.
    hw::TranslateMessage(shifted);
    EXPECT_EQ(Take().wparam, uptr_t('A'));

    // A function key has no character, so nothing is queued.
    hw::headless::KeyDown(hw::VK_F8);
    hw::TranslateMessage(Take());
    hw::Message none;
    EXPECT_FALSE(hw::PeekMessage(&none));
}

TEST_F(WindowTest, KeysSetAndClearTheKeyboardState) {
    Make();
    u8 state[256];
    hw::headless::KeyDown(hw::VK_RETURN);
    hw::GetKeyboardState(state);
    // The top bit of a state byte means down. GetAsyncKeyState carries the same fact in its sign,
    // hence the test for a negative value.
    EXPECT_TRUE(state[hw::VK_RETURN] & 0x80);
    EXPECT_LT(hw::GetAsyncKeyState(hw::VK_RETURN), 0);
    EXPECT_EQ(hw::GetAsyncKeyState(hw::VK_ESCAPE), 0);

    // A second press while down is a repeat: bit 30 of lparam.
    hw::headless::KeyDown(hw::VK_RETURN);
    EXPECT_EQ(Take().lparam & (iptr_t(1) << 30), 0);
    EXPECT_NE(Take().lparam & (iptr_t(1) << 30), 0);

    hw::headless::KeyUp(hw::VK_RETURN);
    hw::GetKeyboardState(state);
    EXPECT_FALSE(state[hw::VK_RETURN] & 0x80);
    EXPECT_EQ(hw::GetAsyncKeyState(hw::VK_RETURN), 0);
    // Key codes run from 0 to 255; others are answered as not pressed instead of reading outside
    // the table.
    EXPECT_EQ(hw::GetAsyncKeyState(-1), 0);
    EXPECT_EQ(hw::GetAsyncKeyState(256), 0);
}

TEST_F(WindowTest, SidedModifiersReportTheGenericKeyAndKeepBothInTheState) {
    Make();
    hw::headless::KeyDown(hw::VK_RSHIFT);
    // The message names the generic Shift even though one side was pressed; the side is kept only
    // in the keyboard state.
    EXPECT_EQ(Take().wparam, uptr_t(hw::VK_SHIFT));
    hw::headless::KeyDown(hw::VK_LSHIFT);
    // One side is let go while the other is held, so the generic key has to stay down until both
    // are up.
    hw::headless::KeyUp(hw::VK_RSHIFT);
    u8 state[256];
    hw::GetKeyboardState(state);
    EXPECT_TRUE(state[hw::VK_SHIFT] & 0x80) << "left Shift is still down";
    EXPECT_TRUE(state[hw::VK_LSHIFT] & 0x80);
    EXPECT_FALSE(state[hw::VK_RSHIFT] & 0x80);
    hw::headless::KeyUp(hw::VK_LSHIFT);
    hw::GetKeyboardState(state);
    EXPECT_FALSE(state[hw::VK_SHIFT] & 0x80);

    // A pushed generic key implies a side, and its release clears both.
    hw::headless::PushMessage(nullptr, hw::WM_KEYDOWN, hw::VK_CONTROL, 1);
    EXPECT_LT(hw::GetAsyncKeyState(hw::VK_LCONTROL), 0);
    hw::headless::PushMessage(nullptr, hw::WM_KEYUP, hw::VK_CONTROL, 1);
    EXPECT_EQ(hw::GetAsyncKeyState(hw::VK_LCONTROL), 0);
    EXPECT_EQ(hw::GetAsyncKeyState(hw::VK_CONTROL), 0);
}

TEST_F(WindowTest, MouseMessagesPackSignedClientPositionsAndButtonBits) {
    Make();
    hw::headless::MouseButton(hw::WM_LBUTTONDOWN, 10, 20);
    hw::Message m = Take();
    EXPECT_EQ(m.message, hw::WM_LBUTTONDOWN);
    EXPECT_EQ(LowX(m.lparam), 10);
    EXPECT_EQ(HighY(m.lparam), 20);
    // The button bits describe the state after the event: set in the message of the press, clear
    // in that of the release.
    EXPECT_EQ(m.wparam & hw::MK_LBUTTON, hw::MK_LBUTTON);
    EXPECT_LT(hw::GetAsyncKeyState(hw::VK_LBUTTON), 0);

    // Dragged outside the window while captured: negative coordinates.
    hw::headless::MouseMove(-5, -7);
    m = Take();
    EXPECT_EQ(LowX(m.lparam), -5);
    EXPECT_EQ(HighY(m.lparam), -7);
    EXPECT_EQ(m.wparam & hw::MK_LBUTTON, hw::MK_LBUTTON);

    hw::headless::MouseButton(hw::WM_LBUTTONUP, -5, -7);
    m = Take();
    EXPECT_EQ(m.message, hw::WM_LBUTTONUP);
    EXPECT_EQ(m.wparam & hw::MK_LBUTTON, 0u);
    EXPECT_EQ(hw::GetAsyncKeyState(hw::VK_LBUTTON), 0);

    hw::headless::MouseWheel(-2 * hw::WHEEL_DELTA);
    m = Take();
    EXPECT_EQ(m.message, hw::WM_MOUSEWHEEL);
    // The wheel distance is the signed upper half of wparam: two notches of 120 backwards give
    // -240, which would read as 65296 without the cast.
    EXPECT_EQ(i16(u16(m.wparam >> 16)), -240);
}

TEST_F(WindowTest, MovesWaitingTogetherArriveAsTheLatestOneInOrderWithTheRest) {
    hw::WindowHandle w = Make();
    // These 51 moves shrink to the last one, (50, 100). The press ends that run, the two moves
    // after it shrink to (-3, 71), and both wheel steps stay, which makes 5 messages.
    for (int i = 0; i <= 50; ++i) hw::headless::MouseMove(i, 2 * i);
    hw::headless::MouseButton(hw::WM_LBUTTONDOWN, 50, 100);
    hw::headless::MouseMove(60, 70);
    hw::headless::PushMessage(w, hw::WM_MOUSEMOVE, hw::MK_LBUTTON, Point(-3, 71));
    hw::headless::MouseWheel(hw::WHEEL_DELTA);
    hw::headless::MouseWheel(hw::WHEEL_DELTA);  // every notch counts
    EXPECT_EQ(hw::headless::PendingMessages(), 5);

    hw::Message m = Take();
    EXPECT_EQ(m.message, hw::WM_MOUSEMOVE);
    EXPECT_EQ(LowX(m.lparam), 50);
    EXPECT_EQ(HighY(m.lparam), 100);
    // This move came before the press, so it must not carry the button; merging across the press
    // would lose that.
    EXPECT_EQ(m.wparam & hw::MK_LBUTTON, 0u);
    EXPECT_EQ(Take().message, hw::WM_LBUTTONDOWN);
    m = Take();
    EXPECT_EQ(m.message, hw::WM_MOUSEMOVE);
    EXPECT_EQ(LowX(m.lparam), -3);
    EXPECT_EQ(HighY(m.lparam), 71);
    EXPECT_EQ(m.wparam & hw::MK_LBUTTON, hw::MK_LBUTTON);
    EXPECT_EQ(Take().message, hw::WM_MOUSEWHEEL);
    EXPECT_EQ(Take().message, hw::WM_MOUSEWHEEL);

    // Moves of different windows stay apart.
    hw::WindowHandle other = Make("other", "other");
    // The queue is empty at this point, so the count of 2 comes from these two moves alone.
    hw::headless::PushMessage(w, hw::WM_MOUSEMOVE, 0, 0);
    hw::headless::PushMessage(other, hw::WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(hw::headless::PendingMessages(), 2);
}

TEST_F(WindowTest, EveryPressIsAPressDoubleClicksIncluded) {
    Make();
    const struct {
        // The double-click message that goes in, the press expected out, and the key whose state
        // it sets.
        u32 dbl, down, vk;
    } cases[] = {
        {hw::WM_LBUTTONDBLCLK, hw::WM_LBUTTONDOWN, hw::VK_LBUTTON},
        {hw::WM_RBUTTONDBLCLK, hw::WM_RBUTTONDOWN, hw::VK_RBUTTON},
        {hw::WM_MBUTTONDBLCLK, hw::WM_MBUTTONDOWN, hw::VK_MBUTTON},
    };
    for (const auto& c : cases) {
        hw::headless::MouseButton(c.dbl, 1, 1);
        EXPECT_EQ(Take().message, c.down);
        // The same is checked for a message pushed as it is, the other way into the queue.
        hw::headless::PushMessage(nullptr, c.dbl, 0, 0);
        EXPECT_EQ(Take().message, c.down);
        EXPECT_LT(hw::GetAsyncKeyState(int(c.vk)), 0);
    }
}

TEST_F(WindowTest, CaptureRoutesInputAndEndsWithItsWindow) {
    hw::WindowHandle a = Make("a", "a");
    hw::WindowHandle b = Make("b", "b");
    hw::headless::MouseMove(1, 1);
    // Without a capture the input goes to the window made first, although b exists as well.
    EXPECT_EQ(Take().window, a);

    hw::SetCapture(b);
    EXPECT_EQ(hw::GetCapture(), b);
    EXPECT_EQ(hw::headless::CaptureWindow(), b);
    hw::headless::MouseMove(1, 1);
    EXPECT_EQ(Take().window, b);

    hw::ReleaseCapture();
    EXPECT_EQ(hw::GetCapture(), nullptr);
    hw::SetCapture(b);
    // Destroying the window that holds the capture has to free it, or input would be routed to a
    // dead handle.
    hw::DestroyWindow(b);
    EXPECT_EQ(hw::GetCapture(), nullptr);
    hw::SetCapture(b);  // a stale handle takes nothing
    EXPECT_EQ(hw::GetCapture(), nullptr);
}

TEST_F(WindowTest, CursorUsesADisplayCounter) {
    // Each hide takes one off and each show adds one, starting at 0, so two hides need two shows
    // before the counter is back.
    EXPECT_EQ(hw::ShowCursor(false), -1);
    EXPECT_EQ(hw::ShowCursor(false), -2);
    EXPECT_EQ(hw::ShowCursor(true), -1);
    EXPECT_EQ(hw::ShowCursor(true), 0);
    EXPECT_EQ(hw::headless::CursorCount(), 0);
}

TEST_F(WindowTest, FindWindowSeesEveryWindowOfTheKeyUntilTheLastGoes) {
    EXPECT_FALSE(hw::FindWindow("cls", "title"));
    hw::WindowHandle first = Make("cls", "title");
    // A second window with the same class and title is allowed in one process. The key belongs to
    // both, so destroying the first must not give it up.
    hw::WindowHandle second = Make("cls", "title");
    EXPECT_TRUE(hw::FindWindow("cls", "title"));
    EXPECT_FALSE(hw::FindWindow("cls", "other"));
    EXPECT_FALSE(hw::FindWindow("other", "title"));
    hw::DestroyWindow(first);
    EXPECT_TRUE(hw::FindWindow("cls", "title"));
    hw::DestroyWindow(second);
    EXPECT_FALSE(hw::FindWindow("cls", "title"));

    // Stands in for a window that this process does not own.
    hw::headless::SimulateOtherWindow("cls", "title");
    EXPECT_TRUE(hw::FindWindow("cls", "title"));
}

TEST_F(WindowTest, FindWindowSeesAWindowOfAnotherProcess) {
    hw::WindowHandle w = Make("game class", "\x8a\x6d\x94\x46");  // 確認
    // The child reports by exit code, 1 for found, and leaves with _exit so that it does not run
    // the parent's cleanup. The title is Shift-JIS, so the key has to cope with bytes above 0x7F.
    auto childFinds = [] {
        pid_t pid = fork();
        if (pid == 0) _exit(hw::FindWindow("game class", "\x8a\x6d\x94\x46") ? 1 : 0);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 1;
    };
    EXPECT_TRUE(childFinds());
    hw::DestroyWindow(w);
    EXPECT_FALSE(childFinds());
}

TEST_F(WindowTest, ChangingTheTitleMovesTheKey) {
    hw::WindowHandle w = Make("cls", "old");
    // The title is half of the key, so the old pair has to be released and the new one taken in
    // the same call.
    ASSERT_TRUE(hw::SetWindowTitle(w, "new"));
    EXPECT_FALSE(hw::FindWindow("cls", "old"));
    EXPECT_TRUE(hw::FindWindow("cls", "new"));
}

TEST_F(WindowTest, ChildWindowsHoldNoKeyAndGoBeforeTheirParent) {
    hw::WindowHandle parent = Make("cls", "title");
    hw::WindowHandle child = Make("child", "video", hw::WS_CHILD, parent);
    EXPECT_FALSE(hw::FindWindow("child", "video"));
    hw::PostMessage(parent, hw::WM_USER, 0, 0);
    hw::PostMessage(child, hw::WM_USER, 0, 0);
    // Drops the two WM_CREATE records, so exactly the two calls made by the destruction are
    // counted.
    g_seen.clear();
    hw::DestroyWindow(parent);
    ASSERT_EQ(g_seen.size(), 2u);
    // The child is told first, while its parent still exists.
    EXPECT_EQ(g_seen[0].window, child);
    EXPECT_EQ(g_seen[1].window, parent);
    EXPECT_FALSE(hw::IsWindow(child));
    EXPECT_EQ(hw::headless::PendingMessages(), 0) << "posted messages of destroyed windows are dropped";
}

TEST_F(WindowTest, PresentKeepsTheFrameTightAndPaintCanShowItAgain) {
    hw::WindowHandle w = Make();
    hw::PresentLastFrame(w);
    // With no frame kept there is nothing to show, so the request does not count as a present.
    EXPECT_EQ(hw::headless::PresentCount(), 0);

    // 2 x 2 pixels in rows of 3 (pitch 12 bytes).
    const u32 frame[] = {1, 2, 0xDEAD, 3, 4, 0xDEAD};
    hw::PresentFrame(w, frame, 2, 2, 12);
    int width = 0, height = 0;
    const u32* got = hw::headless::LastFrame(&width, &height);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    // The third pixel of each row is padding. The kept frame drops it, so its rows are 2 pixels
    // apart and not 3.
    EXPECT_EQ(std::vector<u32>(got, got + 4), (std::vector<u32>{1, 2, 3, 4}));

    hw::PresentLastFrame(w);
    // Showing the kept frame again counts like a present of its own: one plus one.
    EXPECT_EQ(hw::headless::PresentCount(), 2);
    got = hw::headless::LastFrame(&width, &height);
    EXPECT_EQ(got[3], 4u);

    // Bad requests are ignored.
    hw::PresentFrame(w, frame, 2, 2, 4);
    hw::PresentFrame(w, nullptr, 2, 2, 8);
    hw::PresentFrame(w, frame, 0, 2, 8);
    hw::PresentFrame(nullptr, frame, 2, 2, 8);
    // A pitch of 4 bytes cannot hold two pixels of 4 bytes each; the others lack pixels, width or
    // a window. The count and the kept frame stay as they were.
    EXPECT_EQ(hw::headless::PresentCount(), 2);
}

// A present of a part copies only that part into the kept frame, and only
// over the very frame it names; over another one the whole frame goes.
TEST_F(WindowTest, APartPresentedOverTheKeptFrameCopiesThePartAlone) {
    hw::WindowHandle w = Make();
    const std::vector<u32> first = {1, 2, 3, 4, 5, 6};
    // The number returned names the frame now kept and is not 0. The caller passes it back to say
    // which frame a later part belongs on.
    const u64 kept = hw::PresentFrame(w, first.data(), 3, 2, 12);
    ASSERT_NE(kept, 0u);
    // Outside the part the pixels differ too: they must stay as kept.
    const std::vector<u32> second = {10, 20, 30, 40, 50, 60};
    // The part starts at (1, 1) and is 2 wide and 1 high. In rows of 3 that is index 1 * 3 + 1 =
    // 4, so only pixels 4 and 5 change, to 50 and 60.
    const u64 next = hw::PresentFramePart(w, kept, second.data(), 3, 2, 12, 1, 1, 2, 1);
    // The contents changed, so the frame gets a new number and the old one is out of date.
    EXPECT_NE(next, kept);
    int width = 0, height = 0;
    const u32* got = hw::headless::LastFrame(&width, &height);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::vector<u32>(got, got + 6), (std::vector<u32>{1, 2, 3, 4, 50, 60}));
    // Named a frame that is no longer kept: all of it.
    hw::PresentFramePart(w, kept, second.data(), 3, 2, 12, 0, 0, 1, 1);
    got = hw::headless::LastFrame(&width, &height);
    // A part over the wrong frame would mix two pictures. The caller passes the full frame, so all
    // of it can be copied instead of the one pixel asked for.
    EXPECT_EQ(std::vector<u32>(got, got + 6), second);
    // A solid frame in between is another frame as well.
    const u64 solid = hw::PresentFrame(w, first.data(), 3, 2, 12);
    hw::PresentSolidFrame(w, 7, 3, 2);
    hw::PresentFramePart(w, solid, second.data(), 3, 2, 12, 0, 0, 1, 1);
    got = hw::headless::LastFrame(&width, &height);
    EXPECT_EQ(std::vector<u32>(got, got + 6), second);
}

// A backend that keeps a frame of the client size anyway (the real window
// surface) is where the kept frame lives: the window holds no copy of its
// own, and takes one only while no such storage fits or after it went.
TEST_F(WindowTest, AFrameOfTheClientSizeIsKeptByTheBackendAlone) {
    hw::headless::HoldFramesInBackend(true);
    hw::WindowHandle w = Make();
    // A popup has no border, so the client area is 3 x 2 too, the size of the frames below.
    ASSERT_TRUE(hw::SetWindowSize(w, 3, 2));
    const std::vector<u32> first = {1, 2, 3, 4, 5, 6};
    std::vector<u32> rows = {1, 2, 3, 0xDEAD, 4, 5, 6, 0xDEAD};  // pitch 16 bytes
    const u64 kept = hw::PresentFrame(w, rows.data(), 3, 2, 16);
    ASSERT_NE(kept, 0u);
    // Zero means that the window holds no copy of its own.
    EXPECT_EQ(hw::headless::WindowFrameBytes(), 0);
    int width = 0, height = 0;
    // Copies out the frame last shown, or gives an empty vector if there is none, so that results
    // can be compared by value.
    auto shown = [&] {
        const u32* p = hw::headless::LastFrame(&width, &height);
        return p ? std::vector<u32>(p, p + size_t(width) * size_t(height)) : std::vector<u32>();
    };
    EXPECT_EQ(shown(), first);
    // Equality goes by the pixels: this frame comes from other memory with a pitch of 12 instead
    // of 16, and still keeps its number.
    EXPECT_EQ(hw::PresentFrame(w, first.data(), 3, 2, 12), kept) << "an equal frame is the kept one";

    const std::vector<u32> second = {10, 20, 30, 40, 50, 60};
    const u64 next = hw::PresentFramePart(w, kept, second.data(), 3, 2, 12, 1, 1, 2, 1);
    EXPECT_NE(next, kept);
    EXPECT_EQ(shown(), (std::vector<u32>{1, 2, 3, 4, 50, 60}));
    EXPECT_EQ(hw::headless::WindowFrameBytes(), 0);

    // Another size than the client's: the window's own copy, until it fits again.
    const std::vector<u32> small = {7, 8};
    hw::PresentFrame(w, small.data(), 2, 1, 8);
    // Two pixels of 4 bytes: the frame does not match the 3 x 2 client area, so the window has to
    // keep it.
    EXPECT_EQ(hw::headless::WindowFrameBytes(), 2 * 4);
    EXPECT_EQ(shown(), small);
    hw::PresentFrame(w, first.data(), 3, 2, 12);
    EXPECT_EQ(hw::headless::WindowFrameBytes(), 0);
    EXPECT_EQ(shown(), first);

    // The storage goes with a resize: the frame comes back to the window first
    // and can still be shown again.
    ASSERT_TRUE(hw::SetWindowSize(w, 4, 4));
    hw::Message m;
    // The new size reaches the backend on a poll, not in SetWindowSize, so the frame is moved
    // here.
    hw::PeekMessage(&m);
    // The 3 x 2 frame at 4 bytes a pixel, 24 bytes, is now held by the window.
    EXPECT_EQ(hw::headless::WindowFrameBytes(), 3 * 2 * 4);
    EXPECT_EQ(shown(), first);
    const int presents = hw::headless::PresentCount();
    hw::PresentLastFrame(w);
    EXPECT_EQ(hw::headless::PresentCount(), presents + 1);

    // This frame has the new client size, so the backend takes over again and the window's copy is
    // dropped.
    hw::PresentSolidFrame(w, 9, 4, 4);
    EXPECT_EQ(hw::headless::WindowFrameBytes(), 0);
    EXPECT_EQ(shown(), std::vector<u32>(16, 9));
    // A destroyed window's last frame stays to be looked at.
    hw::DestroyWindow(w);
    EXPECT_EQ(shown(), std::vector<u32>(16, 9));
}

TEST_F(WindowTest, StyleSizeAndShowState) {
    int ow = 0, oh = 0;
    // The caption style adds 6 to the width and 25 to the height: 800 x 600 inside gives 806 x 625
    // outside. A popup adds nothing.
    hw::AdjustWindowSize(hw::WS_CAPTION | hw::WS_SYSMENU | hw::WS_MINIMIZEBOX, 800, 600, &ow, &oh);
    EXPECT_EQ(ow, 806);
    EXPECT_EQ(oh, 625);
    hw::AdjustWindowSize(hw::WS_POPUP, 800, 600, &ow, &oh);
    EXPECT_EQ(ow, 800);
    EXPECT_EQ(oh, 600);

    hw::WindowHandle w = Make("cls", "title", hw::WS_CAPTION | hw::WS_SYSMENU);
    int cw = 0, ch = 0;
    // The way back: the outer size less the frame is the client size.
    ASSERT_TRUE(hw::SetWindowSize(w, 806, 625));
    ASSERT_TRUE(hw::GetClientSize(w, &cw, &ch));
    EXPECT_EQ(cw, 800);
    EXPECT_EQ(ch, 600);
    ASSERT_TRUE(hw::SetWindowStyle(w, hw::WS_POPUP | hw::WS_VISIBLE));
    EXPECT_FALSE(hw::IsVisible(w)) << "only ShowWindow shows";
    // The visible bit is left out of the style that is stored; it is reported only once ShowWindow
    // has shown the window.
    EXPECT_EQ(hw::GetWindowStyle(w), hw::WS_POPUP);
    hw::GetClientSize(w, &cw, &ch);
    // The outer size stays when the style changes, and without a border all 806 pixels belong to
    // the client.
    EXPECT_EQ(cw, 806);

    EXPECT_TRUE(hw::ShowWindow(w, hw::SW_SHOWMINIMIZED));
    // A minimised window still counts as visible.
    EXPECT_TRUE(hw::IsVisible(w));
    EXPECT_TRUE(hw::IsMinimized(w));
    EXPECT_EQ(hw::GetWindowStyle(w), hw::WS_POPUP | hw::WS_VISIBLE);
    EXPECT_TRUE(hw::ShowWindow(w, hw::SW_SHOWNORMAL));
    EXPECT_FALSE(hw::IsMinimized(w));
    EXPECT_TRUE(hw::ShowWindow(w, hw::SW_HIDE));
    EXPECT_FALSE(hw::IsVisible(w));
    // An unknown show command is refused, like a null window on the next line.
    EXPECT_FALSE(hw::ShowWindow(w, 99));
    EXPECT_FALSE(hw::ShowWindow(nullptr, hw::SW_SHOW));

    // Positions may be negative, for a window partly off the screen. Moving leaves the size alone.
    ASSERT_TRUE(hw::SetWindowPosition(w, -12, 30));
    int x = 0, y = 0;
    ASSERT_TRUE(hw::GetWindowRect(w, &x, &y, &ow, &oh));
    EXPECT_EQ(x, -12);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(ow, 806);
}

// An idle loop polls a hundred times a second; the native windows are brought
// in line only after something they follow changed.
TEST_F(WindowTest, PollsSyncTheNativeWindowsOnlyAfterAChange) {
    hw::WindowHandle w = Make();
    ASSERT_NE(w, nullptr);
    hw::Message m;
    auto passes = [&m] {
        // Three polls, so that a sync repeated on each one would show up in the count.
        for (int i = 0; i < 3; ++i) hw::PeekMessage(&m);
    };
    passes();
    // The new window itself is the first change and costs a single sync.
    int syncs = hw::headless::NativeSyncCount();
    EXPECT_EQ(syncs, 1) << "a new window";
    const hw::DisplayMode small{1024, 768, 32, 60};
    const struct {
        const char* what;
        std::function<void()> change;
        // Whether the step changes something the native windows follow. The steps run in order on
        // the same window, each starting from the state the last one left.
        bool follows;
    } steps[] = {
        {"nothing", [] {}, false},
        {"shown", [&] { hw::ShowWindow(w, hw::SW_SHOW); }, true},
        {"minimised", [&] { hw::ShowWindow(w, hw::SW_MINIMIZE); }, true},
        {"moved", [&] { hw::SetWindowPosition(w, 10, 20); }, true},
        {"resized", [&] { hw::SetWindowSize(w, 640, 480); }, true},
        {"restyled", [&] { hw::SetWindowStyle(w, hw::WS_CAPTION); }, true},
        {"a message posted", [&] { hw::PostMessage(w, hw::WM_USER, 0, 0); }, false},
        {"a mode only tested", [&] { hw::ChangeDisplayMode(&small, hw::CDS_TEST); }, false},
        {"another display mode", [&] { hw::ChangeDisplayMode(&small, hw::CDS_FULLSCREEN); }, true},
        {"back to the desktop", [] { hw::RestoreDisplayMode(); }, true},
    };
    for (const auto& step : steps) {
        step.change();
        passes();
        // One more sync is expected for the three polls together, and none after a step such as a
        // posted message or a mode that was only tested.
        if (step.follows) ++syncs;
        EXPECT_EQ(hw::headless::NativeSyncCount(), syncs) << step.what;
    }
}

TEST_F(WindowTest, PostsFromAnotherThreadArriveInOrder) {
    hw::WindowHandle w = Make();
    std::thread poster([w] {
        for (uptr_t i = 0; i < 200; ++i) hw::PostMessage(w, hw::WM_USER, i, 0);
    });
    uptr_t expected = 0;
    hw::Message m;
    // PeekMessage does not wait, so the loop keeps asking while the other thread is still posting;
    // an empty queue is no failure.
    while (expected < 200) {
        if (hw::PeekMessage(&m)) {
            // Each value has to be the next in line, so a message lost, doubled or out of order
            // stops the test.
            ASSERT_EQ(m.wparam, expected);
            ++expected;
        }
    }
    poster.join();
}

TEST_F(WindowTest, UseHeadlessForgetsWindowsWithoutCallingThem) {
    hw::WindowHandle w = Make();
    hw::headless::KeyDown(hw::VK_SPACE);
    hw::SetCapture(w);
    hw::ShowCursor(false);
    // Cleared after the setup, so a WM_DESTROY sent by the reset would be seen.
    g_seen.clear();
    // The reset drops the window, its key, the queued press, the key state, the capture and the
    // cursor count, without telling the procedure.
    host::UseHeadless();
    EXPECT_TRUE(g_seen.empty());
    EXPECT_FALSE(hw::IsWindow(w));
    EXPECT_FALSE(hw::FindWindow("cls", "title"));
    EXPECT_EQ(hw::headless::PendingMessages(), 0);
    EXPECT_EQ(hw::GetAsyncKeyState(hw::VK_SPACE), 0);
    EXPECT_EQ(hw::GetCapture(), nullptr);
    EXPECT_EQ(hw::headless::CursorCount(), 0);
}

}  // namespace
