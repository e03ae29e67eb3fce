// Drawn message boxes on the headless backend: the real modal loop, fed with
// scripted keys, clicks and closes, over a window's presented frame or in a
// window of the box's own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/sys/backend.h"
#include "host/window/detail/box_renderer.h"
#include "host/window/display.h"
#include "host/window/headless.h"
#include "host/window/message_box.h"
#include "host/window/window.h"

namespace hw = host::window;
namespace hh = host::window::headless;

namespace {

// "終了してもよろしいですか？" / "確認"
const char kText[] =
    "\x8f\x49\x97\xb9\x82\xb5\x82\xc4\x82\xe0\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7\x82\xa9\x81\x48";
// Written as escapes so that the bytes stay the same whatever encoding the source is read in.
const char kCaption[] = "\x8a\x6d\x94\x46";

// What the idle hook does, pass by pass; past the end it queues nothing.
std::vector<std::function<void()>> g_steps;
// Index of the next step and, after a box, the number of steps that ran. A test that refills
// g_steps for a second box must set this back to 0, or the new steps are skipped.
size_t g_step = 0;
// Raised by the hook once for each box that ends without an answer, so tests can tell a real IDNO
// from the one returned for want of a choice.
int g_unanswered = 0;

void RunStep() {
    // The index moves on before the step is called, so each idle pass runs one step. Once the
    // steps are used up nothing more is queued, and a box still open then ends unanswered.
    if (g_step < g_steps.size()) g_steps[g_step++]();
}

void CountUnanswered(const char*, const char*) { ++g_unanswered; }

// Both halves are needed: the box answers on release, and only for a key it has seen go down.
void Press(int vk) {
    hh::KeyDown(vk);
    hh::KeyUp(vk);
}

// The zero defaults give an empty rectangle at the origin when the lookup of a button fails.
struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};

// Works only while a box is up, so it is called from steps. It uses EXPECT because ASSERT cannot
// be used in a function that returns a value.
Place Button(int index) {
    Place p;
    EXPECT_TRUE(hh::BoxButton(index, &p.x, &p.y, &p.width, &p.height)) << index;
    return p;
}

// Presses and releases at the same point, the middle of the button in client pixels, so the
// release falls on the button that was pressed.
void ClickButton(int index) {
    const Place p = Button(index);
    hh::MouseButton(hw::WM_LBUTTONDOWN, p.x + p.width / 2, p.y + p.height / 2);
    hh::MouseButton(hw::WM_LBUTTONUP, p.x + p.width / 2, p.y + p.height / 2);
}

// Copies the last frame, so a picture taken while the box is up can still be compared once it has
// gone. Without a frame the result is empty.
std::vector<u32> Shown(int* width = nullptr, int* height = nullptr) {
    int w = 0, h = 0;
    const u32* p = hh::LastFrame(&w, &h);
    if (width) *width = w;
    if (height) *height = h;
    return p ? std::vector<u32>(p, p + size_t(w) * size_t(h)) : std::vector<u32>();
}

class BoxLoopTest : public ::testing::Test {
protected:
    // The steps and counters are globals and outlive each fixture object, so every test must start
    // by clearing them.
    void SetUp() override {
        host::UseHeadless();
        // Turns on the real modal loop; the idle hook then feeds it from RunStep between passes.
        hh::DriveBoxes(true);
        hh::SetBoxIdleHook(&RunStep);
        hh::SetUnansweredHook(&CountUnanswered);
        g_steps.clear();
        g_step = 0;
        g_unanswered = 0;
    }

    // A shown game-like window with a patterned frame of the given size.
    hw::WindowHandle MakeWindow(int clientWidth, int clientHeight, int frameWidth, int frameHeight) {
        // Client and frame sizes are separate parameters so that a test can have the frame scaled.
        // WS_POPUP has no border, so the outer size set here is the client size as well.
        hw::WindowDesc d;
        d.className = "box test";
        d.title = "box test";
        d.style = hw::WS_POPUP;
        d.outerWidth = clientWidth;
        d.outerHeight = clientHeight;
        hw::WindowHandle w = hw::CreateWindow(d);
        EXPECT_NE(w, nullptr);
        hw::ShowWindow(w, hw::SW_SHOW);
        // The member is reused: a second window made in the same test replaces the pattern of the
        // first.
        frame.resize(size_t(frameWidth) * frameHeight);
        // Red grows by 7 a column and green by 3 a row, so a shifted picture shows up in a
        // comparison. Pixel (10, 20) has red 70 and green 60, giving 0xFF463CC0.
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x)
                frame[size_t(y) * frameWidth + x] =
                    0xFF000000u | u32(x * 7 & 0xFF) << 16 | u32(y * 3 & 0xFF) << 8 | 0xC0;
        // The last argument is the row length in bytes, four to a pixel with no padding.
        hw::PresentFrame(w, frame.data(), frameWidth, frameHeight, frameWidth * 4);
        return w;
    }

    // A box over a 400 x 300 frame, answered with Escape.
    void BoxOverTheFrameAndBack() {
        hw::WindowHandle w = MakeWindow(400, 300, 400, 300);
        // Read after MakeWindow, whose own present would otherwise be counted.
        const int presents = hh::PresentCount();
        std::vector<u32> during;
        // A static can be reached from a lambda that captures nothing. It outlives the local
        // vector, so it is pointed at the new one on each call.
        static std::vector<u32>* s_during;
        s_during = &during;
        // Runs from the idle hook inside MessageBox, when the box has already been drawn, so the
        // copy shows the box over the frame.
        g_steps = {[] {
            *s_during = Shown();
            EXPECT_NE(hh::BoxWindow(), nullptr);
            Press(hw::VK_ESCAPE);
        }};
        EXPECT_EQ(hw::MessageBox(w, kText, kCaption, hw::MB_OKCANCEL), hw::IDCANCEL);
        EXPECT_EQ(hh::BoxWindow(), nullptr);
        ASSERT_EQ(during.size(), frame.size());

        // Every pixel is the frame dimmed, but for the box's rectangle.
        int left = 400, top = 300, right = -1, bottom = -1;
        // Finds the smallest rectangle around all pixels that are not plain dimmed frame. The
        // bounds start inside out, so the first such pixel sets all four, and if there is none
        // right stays -1 and the ASSERT below fails.
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                const size_t i = size_t(y) * 400 + x;
                // A box pixel that happens to equal the dimmed frame is passed over too, which
                // does no harm while others reach the box's edges.
                if (during[i] == host::window::detail::DimmedColour(frame[i])) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        ASSERT_GE(right, left);
        // Compares the left and right margins. One pixel is allowed because an odd remainder
        // cannot be halved: a box from 99 to 299 leaves 99 and 100.
        EXPECT_LE(std::abs(left - (399 - right)), 1) << left << ".." << right;
        EXPECT_LE(std::abs(top - (299 - bottom)), 1) << top << ".." << bottom;
        // The span must stay under 400 - 28 = 372, so a box stretched across the frame fails.
        EXPECT_LT(right - left, 400 - 2 * 14);

        // Afterwards the window shows its own frame again.
        EXPECT_EQ(Shown(), frame);
        // At least two presents: one to show the box and one to put the frame back.
        EXPECT_GE(hh::PresentCount(), presents + 2);
    }

    std::vector<u32> frame;
};

TEST_F(BoxLoopTest, KeysMoveTheFocusAndAnswerOnRelease) {
    // Answers follow from the focus moving over the buttons in order, wrapping at both ends. With
    // Yes and No, two Rights come back to Yes; with three buttons, Left from the first lands on
    // Cancel. Escape ignores the focus and gives Cancel, or No where there is no Cancel.
    const struct {
        const char* what;
        u32 style;
        std::vector<int> keys;
        int answer;
    } cases[] = {
        {"Enter takes the default", hw::MB_YESNO, {hw::VK_RETURN}, hw::IDYES},
        {"the default may be the second", hw::MB_YESNO | hw::MB_DEFBUTTON2, {hw::VK_RETURN}, hw::IDNO},
        {"Space takes the focus too", hw::MB_OKCANCEL | hw::MB_DEFBUTTON2, {hw::VK_SPACE}, hw::IDCANCEL},
        {"Escape", hw::MB_OKCANCEL, {hw::VK_ESCAPE}, hw::IDCANCEL},
        {"Escape without Cancel", hw::MB_YESNO, {hw::VK_ESCAPE}, hw::IDNO},
        {"Right", hw::MB_YESNOCANCEL, {hw::VK_RIGHT, hw::VK_RIGHT, hw::VK_RETURN}, hw::IDCANCEL},
        {"Right wraps round", hw::MB_YESNO, {hw::VK_RIGHT, hw::VK_RIGHT, hw::VK_RETURN}, hw::IDYES},
        {"Left from the first", hw::MB_YESNOCANCEL, {hw::VK_LEFT, hw::VK_RETURN}, hw::IDCANCEL},
        {"Tab", hw::MB_RETRYCANCEL, {hw::VK_TAB, hw::VK_RETURN}, hw::IDCANCEL},
        {"Escape answers whatever has the focus", hw::MB_YESNOCANCEL, {hw::VK_RIGHT, hw::VK_ESCAPE}, hw::IDCANCEL},
    };
    hw::WindowHandle w = MakeWindow(320, 240, 320, 240);
    for (const auto& c : cases) {
        // Keys are queued before the box opens, and it finds them waiting, so this test needs no
        // steps.
        for (int vk : c.keys) Press(vk);
        // Starts false so that true can only have come from the box.
        bool chosen = false;
        EXPECT_EQ(hw::MessageBox(w, kText, kCaption, c.style, &chosen), c.answer) << c.what;
        EXPECT_TRUE(chosen) << c.what;
        // A key left in the queue would answer the box of the next case.
        EXPECT_EQ(hh::PendingMessages(), 0) << c.what << ": the box took its keys";
    }
    // Shift+Tab goes back.
    hh::KeyDown(hw::VK_SHIFT);
    // Shift is still down here, so the focus goes from the first button back round to the third,
    // Cancel.
    Press(hw::VK_TAB);
    hh::KeyUp(hw::VK_SHIFT);
    Press(hw::VK_RETURN);
    EXPECT_EQ(hw::MessageBox(w, kText, kCaption, hw::MB_YESNOCANCEL), hw::IDCANCEL);
    EXPECT_EQ(g_unanswered, 0);
    // Ten cases and the Shift+Tab box make 11, all recorded in order, so Box(0) is the first case.
    EXPECT_EQ(hh::BoxCount(), int(std::size(cases)) + 1);
    EXPECT_EQ(hh::Box(0).answer, hw::IDYES);
}

TEST_F(BoxLoopTest, KeysAlreadyDownCountOnlyAfterTheirRelease) {
    hw::WindowHandle w = MakeWindow(320, 240, 320, 240);
    // Enter held from before the box (with its auto-repeat) must not answer it.
    hh::KeyDown(hw::VK_RETURN);
    hh::KeyDown(hw::VK_RETURN);
    // The first step lets go of the old Enter, which must do nothing; Right then moves from Yes to
    // No, and a fresh Enter answers.
    g_steps = {[] { hh::KeyUp(hw::VK_RETURN); }, [] { Press(hw::VK_RIGHT); }, [] { Press(hw::VK_RETURN); }};
    EXPECT_EQ(hw::MessageBox(w, kText, kCaption, hw::MB_YESNO), hw::IDNO);
    // Had the old release counted, the box would have ended with Yes after one step.
    EXPECT_EQ(g_step, 3u);

    // A press whose release comes after the box is gone answers nothing.
    hh::KeyDown(hw::VK_RETURN);
    // Starts true so that the false below shows the box wrote it. All three steps are used up, so
    // no release ever comes and the result is No, although Yes has the focus.
    bool chosen = true;
    EXPECT_EQ(hw::MessageBox(w, kText, kCaption, hw::MB_YESNO, &chosen), hw::IDNO);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(g_unanswered, 1);
}

TEST_F(BoxLoopTest, ClicksTakeTheButtonReleasedOnWhereItWasPressed) {
    // The frame is half the client size: clicks are client pixels, scaled onto it.
    hw::WindowHandle w = MakeWindow(640, 480, 320, 240);
    // The first step clicks in the corner, outside every button, and must change nothing.
    g_steps = {
        [] {
            hh::MouseButton(hw::WM_LBUTTONDOWN, 2, 2);
            hh::MouseButton(hw::WM_LBUTTONUP, 2, 2);
        },
        [] {
            // Pressed on one button, released on another: nothing.
            const Place a = Button(0), b = Button(1);
            // Two pixels in from the corner keeps each point inside its button.
            hh::MouseButton(hw::WM_LBUTTONDOWN, a.x + 2, a.y + 2);
            hh::MouseMove(b.x + 2, b.y + 2);
            hh::MouseButton(hw::WM_LBUTTONUP, b.x + 2, b.y + 2);
        },
        [] { ClickButton(2); },
    };
    EXPECT_EQ(hw::MessageBox(w, kText, kCaption, hw::MB_YESNOCANCEL), hw::IDCANCEL);
    // Three steps run means neither the stray click nor the split one closed the box.
    EXPECT_EQ(g_step, 3u);
    // The button rectangle is in client pixels: twice the frame's.
    g_steps = {[] {
        // The width must exceed 2 x 14 x 5 - 2 = 138 client pixels, which a rectangle left in
        // frame pixels, half as wide, would be unlikely to reach.
        const Place p = Button(0);
        EXPECT_GT(p.width, 2 * 14 * 5 - 2);
        ClickButton(1);
    }};
    // Still 3 from the first box; left so, the single new step would never run.
    g_step = 0;
    EXPECT_EQ(hw::MessageBox(w, kText, kCaption, hw::MB_YESNO), hw::IDNO);
    EXPECT_EQ(g_unanswered, 0);
}

TEST_F(BoxLoopTest, TheBoxIsDrawnOverTheDimmedFrameCentredAndTheFrameComesBack) { BoxOverTheFrameAndBack(); }

// Where the backend holds the frame itself, the box takes a copy to draw over
// and the frame goes back into the backend's keeping afterwards.
TEST_F(BoxLoopTest, AFrameTheBackendHoldsIsHeldThereAgainAfterTheBox) {
    // Set before the window is made, because MakeWindow presents the frame that is to be held.
    hh::HoldFramesInBackend(true);
    BoxOverTheFrameAndBack();
    // No bytes remain with the window, so the copy the box drew over has been released.
    EXPECT_EQ(hh::WindowFrameBytes(), 0);
}

TEST_F(BoxLoopTest, ClosingTheWindowAnswersEscapeAndOtherMessagesStayQueued) {
    hw::WindowHandle w = MakeWindow(320, 240, 320, 240);
    hw::WindowHandle other = MakeWindow(100, 100, 10, 10);
    // A Space for another window must not press a button of this box, nor be lost from the queue.
    hh::PushMessage(other, hw::WM_KEYDOWN, hw::VK_SPACE, 1);
    hh::PushMessage(w, hw::WM_USER + 1, 7, 0);
    hw::PostMessage(w, hw::WM_USER + 2, 8, 0);
    // The close is sent to whichever window shows the box, here the owner itself, and it ends the
    // box, not the window's queue.
    g_steps = {[] { hh::PushMessage(hh::BoxWindow(), hw::WM_CLOSE, 0, 0); }};
    EXPECT_EQ(hw::MessageBox(w, kText, kCaption, hw::MB_YESNOCANCEL), hw::IDCANCEL);

    hw::Message m;
    // The three messages come out in the order they went in, so the box neither drops nor reorders
    // what it leaves.
    ASSERT_TRUE(hw::PeekMessage(&m));
    EXPECT_EQ(m.window, other);
    EXPECT_EQ(m.message, hw::WM_KEYDOWN);
    ASSERT_TRUE(hw::PeekMessage(&m));
    EXPECT_EQ(m.message, hw::WM_USER + 1);
    ASSERT_TRUE(hw::PeekMessage(&m));
    EXPECT_EQ(m.message, hw::WM_USER + 2);
    EXPECT_EQ(m.wparam, 8u);
    EXPECT_FALSE(hw::PeekMessage(&m)) << "the close went to the box";
}

TEST_F(BoxLoopTest, AQuitEndsTheBoxUnansweredAndStaysPosted) {
    hw::WindowHandle w = MakeWindow(320, 240, 320, 240);
    g_steps = {[] { hw::PostQuitMessage(3); }};
    // Starts true, so the false below must have been written by the box.
    bool chosen = true;
    EXPECT_EQ(hw::MessageBox(w, kText, kCaption, hw::MB_YESNO, &chosen), hw::IDNO);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(g_unanswered, 1);
    hw::Message m;
    // The quit is still there with its exit code 3, so the program's own message loop can end as
    // well.
    ASSERT_TRUE(hw::PeekMessage(&m));
    EXPECT_EQ(m.message, hw::WM_QUIT);
    EXPECT_EQ(m.wparam, 3u);
}

TEST_F(BoxLoopTest, QueuedAnswersStillComeFirst) {
    hw::WindowHandle w = MakeWindow(320, 240, 320, 240);
    // Read after the window's own present, so any change would come from the box.
    const int presents = hh::PresentCount();
    hh::QueueAnswer(hw::IDNO);
    EXPECT_EQ(hw::MessageBox(w, kText, kCaption, hw::MB_YESNO), hw::IDNO);
    // A queued answer skips the modal loop altogether, so nothing is presented.
    EXPECT_EQ(hh::PresentCount(), presents) << "nothing drawn";
    EXPECT_EQ(g_step, 0u);
}

TEST_F(BoxLoopTest, WithoutAShownWindowTheBoxHasASmallWindowOfItsOwn) {
    const struct {
        const char* what;
        bool makeWindow;
    } cases[] = {{"no window at all", false}, {"the only window hidden", true}};
    for (const auto& c : cases) {
        // Stays null in the first case, which then passes no owner at all.
        hw::WindowHandle hidden = nullptr;
        if (c.makeWindow) {
            hidden = MakeWindow(320, 240, 320, 240);
            hw::ShowWindow(hidden, hw::SW_HIDE);
        }
        // Statics again, so that the step can store what it measures; s_box is cleared for each
        // case so an old handle cannot pass for a new one.
        static hw::WindowHandle s_box;
        static int s_width, s_height, s_x, s_outerWidth, s_y, s_outerHeight, s_clientWidth, s_clientHeight;
        s_box = nullptr;
        g_step = 0;
        // All measuring happens while the box is up, because its window no longer exists when
        // MessageBox returns.
        g_steps = {[] {
            s_box = hh::BoxWindow();
            hw::GetWindowRect(s_box, &s_x, &s_y, &s_outerWidth, &s_outerHeight);
            hw::GetClientSize(s_box, &s_clientWidth, &s_clientHeight);
            Shown(&s_width, &s_height);
            Press(hw::VK_RETURN);
        }};
        bool chosen = false;
        EXPECT_EQ(hw::MessageBox(hidden, kText, kCaption, hw::MB_OKCANCEL, &chosen), hw::IDOK) << c.what;
        EXPECT_TRUE(chosen);
        ASSERT_NE(s_box, nullptr) << c.what;
        EXPECT_NE(s_box, hidden);
        EXPECT_FALSE(hw::IsWindow(s_box)) << c.what << ": closed with its box";
        EXPECT_FALSE(hw::FindWindow("", kCaption)) << "it holds no window key";
        // Sized to the box, centred on the desktop.
        EXPECT_EQ(s_width, s_clientWidth);
        EXPECT_EQ(s_height, s_clientHeight);
        EXPECT_LT(s_width, 800);
        EXPECT_LT(s_height, 300);
        const hw::DisplayMode desktop = hw::CurrentDisplayMode();
        // A centred window has twice its left edge plus its width equal to the desktop width. With
        // 1920 and a width of 301 the edge is 809, giving 1919, hence the tolerance of 1.
        EXPECT_LE(std::abs(2 * s_x + s_outerWidth - int(desktop.width)), 1);
        EXPECT_LE(std::abs(2 * s_y + s_outerHeight - int(desktop.height)), 1);
        if (hidden) {
            // The hidden owner must not be brought up to carry the box.
            EXPECT_FALSE(hw::IsVisible(hidden));
            hw::DestroyWindow(hidden);
        }
    }
}

TEST_F(BoxLoopTest, ANullOwnerDrawsInTheShownTopLevelWindowAndAChildsInItsParent) {
    hw::WindowHandle w = MakeWindow(320, 240, 320, 240);
    hw::WindowDesc d;
    // The child is never shown or given a frame, so the box cannot be drawn in it and goes up to
    // the parent.
    d.style = hw::WS_CHILD;
    d.parent = w;
    hw::WindowHandle child = hw::CreateWindow(d);
    ASSERT_NE(child, nullptr);
    static hw::WindowHandle s_box;
    // Both owners must lead to the same window: null by picking the shown top-level one, the child
    // through its parent.
    for (hw::WindowHandle owner : {hw::WindowHandle(nullptr), child}) {
        s_box = nullptr;
        g_step = 0;
        g_steps = {[] {
            s_box = hh::BoxWindow();
            Press(hw::VK_ESCAPE);
        }};
        hw::MessageBox(owner, kText, kCaption, hw::MB_OK);
        EXPECT_EQ(s_box, w);
    }
}

TEST_F(BoxLoopTest, ABoxTakesTheMouseCapture) {
    hw::WindowHandle w = MakeWindow(320, 240, 320, 240);
    hw::SetCapture(w);
    g_steps = {[] { Press(hw::VK_RETURN); }};
    hw::MessageBox(w, kText, kCaption, hw::MB_OK);
    // The capture is not handed back after the box, so a drag begun before it does not go on.
    EXPECT_EQ(hw::GetCapture(), nullptr);
}

}  // namespace
