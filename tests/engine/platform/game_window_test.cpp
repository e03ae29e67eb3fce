/*
 * Exercises the game window on a headless host that keeps message boxes, display modes, cursor
 * counts and queued messages where a test can inspect them. Each fixture starts from a fresh host;
 * a test then scripts failures, calls the window, and compares the object's own state with what
 * the host recorded. An answer is queued before a call that is expected to open a box. The first
 * fixture serves mode lookup, placement, creation and display changes, while the second keeps two
 * windows alive to show that handlers and flags belong to one window.
 */
#include "engine/platform/game_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/input_manager.h"
#include "host/sys/backend.h"
#include "host/sys/debug.h"
#include "host/sys/headless.h"
#include "host/window/display.h"
#include "host/window/headless.h"
#include "host/window/message_box.h"

using namespace host::window;

namespace {

// "このプログラムはすでに起動されています。"
const char kAlreadyRunning[] =
    "\x82\xb1\x82\xcc\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xcd\x82\xb7\x82\xc5\x82\xc9\x8b\x4e"
    "\x93\xae\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42";
// "設定できる解像度がありませんでした。"
const char kNoSuchMode[] =
    "\x90\xdd\x92\xe8\x82\xc5\x82\xab\x82\xe9\x89\xf0\x91\x9c\x93\x78\x82\xaa\x82\xa0\x82\xe8\x82\xdc"
    "\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42";
// "解像度の変更に失敗しました。"
const char kChangeFailed[] =
    "\x89\xf0\x91\x9c\x93\x78\x82\xcc\x95\xcf\x8d\x58\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5"
    "\x82\xbd\x81\x42";
// "解像度のリセットに失敗しました。"
const char kResetFailed[] =
    "\x89\xf0\x91\x9c\x93\x78\x82\xcc\x83\x8a\x83\x5a\x83\x62\x83\x67\x82\xc9\x8e\xb8\x94\x73\x82\xb5"
    "\x82\xdc\x82\xb5\x82\xbd\x81\x42";

// Depth and refresh rate have defaults because most lookups turn on the size; a case names them
// where they decide the result.
DisplayMode Mode(u32 w, u32 h, u32 bits = 32, u32 hz = 60) {
    DisplayMode m;
    m.width = w;
    m.height = h;
    m.bitsPerPixel = bits;
    m.refreshRate = hz;
    return m;
}

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }

    // An empty list is allowed and goes through with a count of zero. The desktop mode need not
    // appear in the list, which the monitor aspect cases rely on.
    void SetModes(const DisplayMode& desktop, std::vector<DisplayMode> modes) {
        headless::SetDisplayModes(desktop, modes.data(), static_cast<int>(modes.size()));
    }

    void ExpectBox(int index, const char* text, const char* caption) {
        // Index 0 is the first box since the host was set up. This fatal check leaves only the
        // helper, before it reads a box that was not shown; the calling test carries on.
        ASSERT_GT(headless::BoxCount(), index);
        headless::ShownBox box = headless::Box(index);
        EXPECT_STREQ(box.text, text);
        EXPECT_STREQ(box.caption, caption);
    }

    // The window as a person would see it after a failed change: framed and
    // shown normally, centred.
    void ExpectFramedAndShown(GameWindow& w) {
        EXPECT_EQ(w.IsFullscreen(), 0u);
        // WS_CAPTION is made of two bits, so the whole mask is compared; a nonzero test would also
        // accept a plain border.
        EXPECT_EQ(w.Style() & WS_CAPTION, WS_CAPTION);
        // The style is read from the window itself here, to catch an object that believes it is
        // framed while the real window is still a popup.
        EXPECT_EQ(GetWindowStyle(w.Handle()) & WS_POPUP, 0u);
        EXPECT_TRUE(IsVisible(w.Handle()));
        EXPECT_FALSE(IsMinimized(w.Handle()));
        int x, y, ow, oh;
        ASSERT_TRUE(GetWindowRect(w.Handle(), &x, &y, &ow, &oh));
        EXPECT_EQ(ow, w.OuterWidth());
        EXPECT_EQ(oh, w.OuterHeight());
        int cw, ch;
        GetClientSize(w.Handle(), &cw, &ch);
        // The client size is fixed, so this helper suits only tests that create an 800x600 window.
        EXPECT_EQ(cw, 800);
        EXPECT_EQ(ch, 600);
        // The centre is taken from the mode in force now, not the desktop mode, because a failed
        // return may leave the display in the small mode. The shift then rounds a negative
        // difference down: (800 - 806) >> 1 is -3.
        DisplayMode now = CurrentDisplayMode();
        EXPECT_EQ(x, (static_cast<int>(now.width) - ow) >> 1);
        EXPECT_EQ(y, (static_cast<int>(now.height) - oh) >> 1);
    }
};

// The codes are 1 for 16:9, 2 for 4:3, 3 for 16:10 and 0 for none of these. 1366x768 has a ratio
// of 1.7786 against 1.7778 for 16:9 and must still count as 16:9, so the comparison needs some
// tolerance.
TEST(Aspect, ClassifiesSizes) {
    struct Case {
        int w, h, aspect;
    };
    const Case cases[] = {{800, 600, 2},  {1024, 768, 2},  {1280, 720, 1},  {1920, 1080, 1}, {1366, 768, 1},
                          {1280, 800, 3}, {1680, 1050, 3}, {1280, 1024, 0}, {1000, 700, 0}};
    for (const Case& c : cases) EXPECT_EQ(ClassifyAspect(c.w, c.h), c.aspect) << c.w << "x" << c.h;
}

TEST_F(GameWindowTest, ClassifiesTheLargestMonitorMode) {
    struct Case {
        const char* name;
        std::vector<DisplayMode> modes;
        int aspect;
    };
    // This numbering differs from that of ClassifyAspect: 1 is 16:10, 2 is 17:10, 3 is 5:4, and
    // 16:9 falls to 0. In the first row 1680x1050 replaces 800x600, and 1680 / 1050 = 1.6 gives 1.
    // In the third row the smaller mode comes last and must not replace the larger one.
    const Case cases[] = {
        {"16:10", {Mode(800, 600), Mode(1680, 1050)}, 1},
        {"17:10", {Mode(1024, 768), Mode(1360, 800)}, 2},
        {"5:4", {Mode(1280, 1024), Mode(800, 600)}, 3},
        {"16:9 is none of them", {Mode(1920, 1080)}, 0},
        {"no modes", {}, 0},
        // A deeper mode replaces a larger one: the answer follows the order.
        {"depth replaces size", {Mode(1920, 1080, 16), Mode(1280, 1024, 32)}, 3},
        {"size replaces depth", {Mode(1280, 1024, 32), Mode(1920, 1080, 16)}, 0},
    };
    for (const Case& c : cases) {
        SetModes(Mode(1920, 1080), c.modes);
        EXPECT_EQ(ClassifyMonitorAspect(), c.aspect) << c.name;
    }
}

TEST_F(GameWindowTest, FindsTheFirstFittingDisplayMode) {
    SetModes(Mode(1920, 1080),
             {Mode(640, 480), Mode(1280, 720), Mode(1024, 768), Mode(1280, 1024), Mode(1600, 1200), Mode(1920, 1080)});
    struct Case {
        int minW, minH, aspect;
        int found, w, h;
    };
    // The aspect argument has yet another numbering: 1 accepts 4:3 and 2 accepts 16:9. Asking for
    // 800x600 with aspect 0 stops at 1280x720, the first mode large enough, while aspect 1 passes
    // over it to 1024x768. For 1100x700 with aspect 1, both 1280x720 and 1280x1024 are large
    // enough but have the wrong shape, so 1600x1200 is found. Aspects 3 and -1 match nothing.
    const Case cases[] = {
        {800, 600, 0, 1, 1280, 720},  {800, 600, 1, 1, 1024, 768},   {1100, 700, 1, 1, 1600, 1200},
        {1000, 500, 2, 1, 1280, 720}, {1300, 700, 2, 1, 1920, 1080}, {2000, 1000, 0, 0, 0, 0},
        {640, 480, 3, 0, 0, 0},       {0, 0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Zero is also the size expected from the rows that find nothing, so a failed search may
        // not leave a candidate's size behind.
        int w = 0, h = 0;
        EXPECT_EQ(FindDisplayMode(c.minW, c.minH, &w, &h, c.aspect), c.found) << c.minW << "," << c.aspect;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    // Both outputs may be null when the caller only wants to know whether a mode exists.
    EXPECT_EQ(FindDisplayMode(800, 600, nullptr, nullptr, 0), 1);
}

TEST_F(GameWindowTest, PlacesTheWindowAtEachAnchor) {
    GameWindow w;
    ASSERT_EQ(w.Create(nullptr, "anchor", "anchor", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    struct Display {
        u32 width, height;
    };
    // The second display is smaller than the window: negative places, halves
    // rounded toward minus infinity.
    for (Display d : {Display{1920, 1080}, Display{640, 480}}) {
        // The display changes while the window exists, so placement has to read the current mode
        // on each call and not one remembered from creation.
        SetModes(Mode(d.width, d.height), {Mode(d.width, d.height)});
        const int dx = static_cast<int>(d.width) - w.OuterWidth();
        const int dy = static_cast<int>(d.height) - w.OuterHeight();
        // Integer division rounds toward zero, so the negative case is negated, rounded up and
        // negated back: -165 becomes -(166 / 2) = -83, where -165 / 2 would give -82.
        const int hx = dx >= 0 ? dx / 2 : -((-dx + 1) / 2);
        const int hy = dy >= 0 ? dy / 2 : -((-dy + 1) / 2);
        // Anchor 0 is the centre; 1 to 8 then run clockwise from the top edge to the top left
        // corner.
        const int expected[9][2] = {{hx, hy}, {hx, 0}, {dx, 0}, {dx, hy}, {dx, dy}, {hx, dy}, {0, dy}, {0, hy}, {0, 0}};
        for (int anchor = 0; anchor < 9; ++anchor) {
            // These start values match no expected place, so an output left unwritten shows up as
            // a failure.
            int x = 12345, y = 12345;
            EXPECT_EQ(w.PlaceAtAnchor(anchor, 0, &x, &y), 1);
            EXPECT_EQ(x, expected[anchor][0]) << "anchor " << anchor << " on " << d.width;
            EXPECT_EQ(y, expected[anchor][1]) << "anchor " << anchor << " on " << d.width;
            // With the second argument 0 the place is only computed; with 1 the window is moved
            // there too, and both outputs may be null.
            ASSERT_EQ(w.PlaceAtAnchor(anchor, 1, nullptr, nullptr), 1);
            int wx, wy, ow, oh;
            GetWindowRect(w.Handle(), &wx, &wy, &ow, &oh);
            EXPECT_EQ(wx, expected[anchor][0]);
            EXPECT_EQ(wy, expected[anchor][1]);
        }
        EXPECT_EQ(w.PlaceAtAnchor(9, 0, nullptr, nullptr), 0);
        EXPECT_EQ(w.PlaceAtAnchor(-1, 0, nullptr, nullptr), 0);
    }
    // An odd negative difference must round down, not toward zero.
    SetModes(Mode(641, 481), {Mode(641, 481)});
    int x, y;
    w.PlaceAtAnchor(ANCHOR_CENTER, 0, &x, &y);
    // Subtracting one before the division rounds a negative difference down whether it is odd or
    // even: -165 gives -166 / 2 = -83, and -166 gives -167 / 2 = -83.
    EXPECT_EQ(x, (641 - w.OuterWidth() - 1) / 2);
}

TEST_F(GameWindowTest, CreatesAFramedWindowOfTheClientSize) {
    GameWindow w;
    ASSERT_EQ(w.Create(nullptr, "cls", "title", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    // The exact style matters: it has no sizing border and no maximize box, so the user cannot
    // drag the client area to another size.
    EXPECT_EQ(w.Style(), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    int cw, ch;
    GetClientSize(w.Handle(), &cw, &ch);
    EXPECT_EQ(cw, 800);
    EXPECT_EQ(ch, 600);
    EXPECT_GT(w.OuterWidth(), 800);
    EXPECT_GT(w.OuterHeight(), 600);
    // Create leaves the window hidden; showing it is a separate step.
    EXPECT_FALSE(IsVisible(w.Handle()));
    // The window procedure finds its object through this pointer, so a GameWindow must stay at the
    // same address while its window exists.
    EXPECT_EQ(GetUserData(w.Handle()), &w);
    w.Destroy();
    EXPECT_EQ(w.Handle(), nullptr);
}

TEST_F(GameWindowTest, RefusesASecondCopy) {
    GameWindow first, second;
    ASSERT_EQ(first.Create(nullptr, "same class", "same title", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    // Queued before Create, because the box is opened and answered inside that call.
    headless::QueueAnswer(IDOK);
    EXPECT_EQ(second.Create(nullptr, "same class", "same title", 800, 600, WINDOW_MODE_FRAMED, nullptr), 0);
    EXPECT_EQ(second.Handle(), nullptr);
    ExpectBox(0, kAlreadyRunning, "ERROR");
    EXPECT_EQ(headless::Box(0).style, MB_OK);

    // Another game (other class name) may run beside it.
    GameWindow other;
    EXPECT_EQ(other.Create(nullptr, "other class", "same title", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    // And once the first has gone, the same game starts again.
    first.Destroy();
    // The same object is used again, so the refused Create must have left it in a state from which
    // it can start.
    EXPECT_EQ(second.Create(nullptr, "same class", "same title", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
}

TEST_F(GameWindowTest, DisplayModeChangesAndTheirFailureBoxes) {
    struct Case {
        const char* name;
        bool reset;
        u32 w, h, bits, hz;
        // DISP_CHANGE_SUCCESSFUL here means that no failure is forced; the mode list alone then
        // decides the result.
        int failCode;
        int result;
        const char* box;  // null: none
        const char* caption;
    };
    // A change tells a missing mode from a refused one by its text, while a reset uses one text
    // for both. Size and depth must match a listed mode. The 1280x720 reset shows that a reset can
    // go to a size other than the desktop's.
    const Case cases[] = {
        {"change", false, 1024, 768, 32, 60, DISP_CHANGE_SUCCESSFUL, 1, nullptr, nullptr},
        {"other refresh rate is accepted", false, 1024, 768, 32, 75, DISP_CHANGE_SUCCESSFUL, 1, nullptr, nullptr},
        {"no such size", false, 1000, 700, 32, 60, DISP_CHANGE_SUCCESSFUL, 0, kNoSuchMode, "Display Change Error!!"},
        {"no such depth", false, 1024, 768, 16, 60, DISP_CHANGE_SUCCESSFUL, 0, kNoSuchMode, "Display Change Error!!"},
        {"change refused", false, 1024, 768, 32, 60, DISP_CHANGE_BADMODE, 0, kChangeFailed, "Display Change Error!!"},
        {"reset", true, 1280, 720, 32, 60, DISP_CHANGE_SUCCESSFUL, 1, nullptr, nullptr},
        {"reset, no such size", true, 1000, 700, 32, 60, DISP_CHANGE_SUCCESSFUL, 0, kResetFailed,
         "Display Reset Error!!"},
        {"reset refused", true, 1280, 720, 32, 60, DISP_CHANGE_FAILED, 0, kResetFailed, "Display Reset Error!!"},
    };
    for (const Case& c : cases) {
        // Each row needs a fresh host: boxes and display changes from the row before would
        // otherwise upset the box index and the count of zero.
        host::UseHeadless();
        SetModes(Mode(1920, 1080),
                 {Mode(800, 600), Mode(1024, 768, 32, 60), Mode(1024, 768, 32, 75), Mode(1280, 720), Mode(1920, 1080)});
        GameWindow w;
        ASSERT_EQ(w.Create(nullptr, "modes", "modes", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
        headless::FailDisplayChange(c.failCode);
        if (c.box) headless::QueueAnswer(IDOK);
        int result = c.reset ? w.ResetDisplayMode(c.w, c.h, c.bits, c.hz) : w.ChangeDisplayMode(c.w, c.h, c.bits, c.hz);
        EXPECT_EQ(result, c.result) << c.name;
        if (c.box) {
            ExpectBox(0, c.box, c.caption);
            EXPECT_EQ(headless::Box(0).style, MB_OK) << c.name;
        } else {
            EXPECT_EQ(headless::BoxCount(), 0) << c.name;
            EXPECT_EQ(CurrentDisplayMode().width, c.w) << c.name;
            EXPECT_EQ(CurrentDisplayMode().height, c.h) << c.name;
        }
    }
}

// Nothing here calls Show although the window is created hidden, so the display changes themselves
// must leave it visible and not minimized.
TEST_F(GameWindowTest, ChangingToTheDesktopSizeRestoresTheDesktop) {
    GameWindow w;
    ASSERT_EQ(w.Create(nullptr, "desk", "desk", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    ASSERT_EQ(w.ChangeDisplayMode(1024, 768, 32, 60), 1);
    ASSERT_EQ(CurrentDisplayMode().width, 1024u);
    EXPECT_EQ(w.ChangeDisplayMode(1920, 1080, 32, 60), 1);
    EXPECT_EQ(CurrentDisplayMode().width, 1920u);
    EXPECT_EQ(CurrentDisplayMode().height, 1080u);
    EXPECT_TRUE(IsVisible(w.Handle()));
    EXPECT_FALSE(IsMinimized(w.Handle()));
}

TEST_F(GameWindowTest, FailedDesktopRestoreIsReportedAndTheWindowShown) {
    GameWindow w;
    ASSERT_EQ(w.Create(nullptr, "desk", "desk", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    // The display has not been changed at this point, yet RestoreDesktopMode still makes its
    // request and reports the refusal.
    headless::FailDisplayChange(DISP_CHANGE_FAILED);
    headless::QueueAnswer(IDOK);
    EXPECT_EQ(w.RestoreDesktopMode(), 0);
    ExpectBox(0, kResetFailed, "Display Reset Error!!");
    ExpectFramedAndShown(w);
}

TEST_F(GameWindowTest, FullScreenAndBack) {
    GameWindow w;
    ASSERT_EQ(w.Create(nullptr, "fs", "fs", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    // Kept from before the switch, since full screen drops the frame and leaving it must bring
    // back the same outer size.
    const u16 framedW = w.OuterWidth(), framedH = w.OuterHeight();
    ASSERT_EQ(w.EnterFullscreen(1), 1);
    EXPECT_EQ(w.IsFullscreen(), 1u);
    EXPECT_EQ(w.Style(), WS_POPUP);
    // The mode asked for is the client size, 800x600, not the larger outer size of the framed
    // window.
    EXPECT_EQ(CurrentDisplayMode().width, 800u);
    EXPECT_TRUE(IsVisible(w.Handle()));
    EXPECT_FALSE(IsMinimized(w.Handle()));
    EXPECT_EQ(w.EnterFullscreen(1), 1);  // already there: nothing changes
    EXPECT_EQ(w.IsFullscreen(), 1u);

    ASSERT_EQ(w.LeaveFullscreen(1), 1);
    EXPECT_EQ(CurrentDisplayMode().width, 1920u);
    EXPECT_EQ(w.OuterWidth(), framedW);
    EXPECT_EQ(w.OuterHeight(), framedH);
    ExpectFramedAndShown(w);
    // Leaving when already framed counts as success and opens no box, just like entering twice.
    EXPECT_EQ(w.LeaveFullscreen(1), 1);
    EXPECT_EQ(headless::BoxCount(), 0);
}

TEST_F(GameWindowTest, FailedFullScreenChangeRestoresTheFramedWindow) {
    GameWindow w;
    ASSERT_EQ(w.Create(nullptr, "fs", "fs", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    w.Show(1);
    // This failure also hits the test request, so the change is refused before it is made. The
    // window may already have lost its frame by then and must get it back.
    headless::FailDisplayChange(DISP_CHANGE_BADMODE);
    headless::QueueAnswer(IDOK);
    EXPECT_EQ(w.EnterFullscreen(1), 0);
    ExpectBox(0, kChangeFailed, "Display Change Error!!");
    ExpectFramedAndShown(w);
    EXPECT_EQ(CurrentDisplayMode().width, 1920u);
}

// A change whose test request passes can still fail when it is made: the
// full-screen change, and the reset that goes back to the desktop.
TEST_F(GameWindowTest, AChangeThatPassedItsTestCanStillFail) {
    GameWindow w;
    ASSERT_EQ(w.Create(nullptr, "fs", "fs", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    w.Show(1);
    // Only requests carrying CDS_FULLSCREEN fail, so the test request before it still passes and
    // the failure comes at the change itself.
    headless::FailDisplayRequest(CDS_FULLSCREEN, DISP_CHANGE_FAILED);
    headless::QueueAnswer(IDOK);
    EXPECT_EQ(w.EnterFullscreen(1), 0);
    ExpectBox(0, kChangeFailed, "Display Change Error!!");
    ExpectFramedAndShown(w);
    EXPECT_EQ(CurrentDisplayMode().width, 1920u);

    // Setting the success code lifts the forced failure, so the same window can go full screen
    // after a failed attempt.
    headless::FailDisplayRequest(CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL);
    ASSERT_EQ(w.EnterFullscreen(1), 1);
    ASSERT_EQ(CurrentDisplayMode().width, 800u);
    headless::FailDisplayRequest(CDS_RESET, DISP_CHANGE_FAILED);
    headless::QueueAnswer(IDOK);
    EXPECT_EQ(w.LeaveFullscreen(1), 0);
    // Index 1, because the box from the failed full-screen change is still in the record.
    ExpectBox(1, kResetFailed, "Display Reset Error!!");
    ExpectFramedAndShown(w);
}

TEST_F(GameWindowTest, FailedReturnFromFullScreenRestoresTheFramedWindow) {
    GameWindow w;
    ASSERT_EQ(w.Create(nullptr, "fs", "fs", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    ASSERT_EQ(w.EnterFullscreen(1), 1);
    headless::FailDisplayChange(DISP_CHANGE_FAILED);
    headless::QueueAnswer(IDOK);
    EXPECT_EQ(w.LeaveFullscreen(1), 0);
    // One failed return opens one box, however many steps it involves.
    EXPECT_EQ(headless::BoxCount(), 1);
    ExpectFramedAndShown(w);
}

TEST_F(GameWindowTest, FullScreenWithoutModeChangeKeepsTheDisplay) {
    GameWindow w;
    ASSERT_EQ(w.Create(nullptr, "fs", "fs", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    ASSERT_EQ(w.EnterFullscreen(0), 1);
    // An argument of 0 leaves the display alone, so the count covers every request and not only
    // those that succeed.
    EXPECT_EQ(headless::DisplayChangeCount(), 0);
    int x, y, ow, oh;
    GetWindowRect(w.Handle(), &x, &y, &ow, &oh);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_EQ(w.LeaveFullscreen(0), 1);
    EXPECT_EQ(headless::DisplayChangeCount(), 0);
    ExpectFramedAndShown(w);
}

TEST_F(GameWindowTest, ResizeByClientOrOuterSize) {
    GameWindow w;
    // Without a window Resize reports failure and has nothing to act on.
    EXPECT_EQ(w.Resize(100, 100, 1), 0);
    ASSERT_EQ(w.Create(nullptr, "rs", "rs", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    // The frame thickness is measured and not assumed, so the outer size expected for a 1024x768
    // client area holds for whatever frame the host uses.
    const int frameW = w.OuterWidth() - 800, frameH = w.OuterHeight() - 600;
    ASSERT_EQ(w.Resize(1024, 768, 1), 1);
    EXPECT_EQ(w.ClientWidth(), 1024);
    EXPECT_EQ(w.OuterWidth(), 1024 + frameW);
    EXPECT_EQ(w.OuterHeight(), 768 + frameH);
    int cw, ch;
    GetClientSize(w.Handle(), &cw, &ch);
    EXPECT_EQ(cw, 1024);
    EXPECT_EQ(ch, 768);
    // With a last argument of 0 the size includes the frame, so the outer size is exactly what was
    // passed.
    ASSERT_EQ(w.Resize(500, 400, 0), 1);
    EXPECT_EQ(w.OuterWidth(), 500);
    EXPECT_EQ(w.OuterHeight(), 400);
}

TEST_F(GameWindowTest, EnsureCursorVisibleShowsOnce) {
    GameWindow w;
    // The host cursor is a counter and not a switch, so the checks compare against its starting
    // value.
    const int base = headless::CursorCount();
    w.SetCursorVisible(0);
    EXPECT_EQ(headless::CursorCount(), base - 1);
    EXPECT_EQ(w.EnsureCursorVisible(), 1);
    // The second call must not raise the counter again: at base + 1 a single later hide would no
    // longer hide the cursor.
    EXPECT_EQ(w.EnsureCursorVisible(), 0);
    EXPECT_EQ(headless::CursorCount(), base);
    EXPECT_EQ(w.IsCursorVisible(), 1u);
}

TEST_F(GameWindowTest, DestroyFreesTheHandlerTable) {
    GameWindow w;
    ASSERT_EQ(w.Create(nullptr, "d", "d", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    // The lambda captures nothing, so it can convert to a plain function pointer; handlers get
    // their state through the context argument, null here.
    w.SetMessageHandler(
        WM_USER, [](void*, WindowHandle, uptr_t, iptr_t) -> iptr_t { return 0; }, nullptr);
    ASSERT_EQ(w.Handlers().Count(), 1);
    w.Destroy();
    EXPECT_EQ(w.Handlers().Count(), 0);
    w.Destroy();  // again, harmlessly
}

TEST_F(GameWindowTest, DebugPrintFormatsWithABound) {
    host::sys::headless::ClearDebugLog();
    DebugPrint("mode %dx%d %s", 800, 600, "ok");
    EXPECT_NE(std::strstr(host::sys::headless::DebugLog(), "mode 800x600 ok"), nullptr);
    host::sys::headless::ClearDebugLog();
    std::string longText(5000, 'a');
    DebugPrint("%s", longText.c_str());
    // The 5000 characters have to be cut to the 4096 limit, with room for at most one more
    // character beyond it in the log.
    EXPECT_LT(std::strlen(host::sys::headless::DebugLog()), 4096u + 2);
}

// The procedure reaches each window's own table and flag through its user data.
class GameWindowProcTest : public ::testing::Test {
protected:
    // Both windows must exist before a test body runs; a fatal failure in SetUp makes the test
    // framework skip the body. The class names differ, since a second window of the same class and
    // title would be refused.
    void SetUp() override {
        host::UseHeadless();
        ASSERT_EQ(first.Create(nullptr, "first", "first", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
        ASSERT_EQ(second.Create(nullptr, "second", "second", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    }

    // Counts its calls in the int its context points at; answers wparam + lparam.
    static iptr_t Count(void* context, WindowHandle, uptr_t wparam, iptr_t lparam) {
        ++*static_cast<int*>(context);
        return static_cast<iptr_t>(wparam) + lparam;
    }

    // Packs a point as mouse messages carry it, x in the low 16 bits and y in the high 16.
    // Point(10, 20) is 20 * 65536 + 10 = 1310730. The u16 casts keep the sign bits of a negative x
    // out of the y half.
    static iptr_t Point(int x, int y) {
        return static_cast<iptr_t>((static_cast<u32>(static_cast<u16>(y)) << 16) | static_cast<u16>(x));
    }

    GameWindow first, second;
};

TEST_F(GameWindowProcTest, MessagesReachTheHandlerWithItsContext) {
    int calls = 0;
    ASSERT_EQ(first.SetMessageHandler(WM_KEYDOWN, Count, &calls), 1);
    // Count answers 3 + 4, so a result of 7 shows that both parameters arrive and that the
    // handler's answer becomes the message's result.
    EXPECT_EQ(SendMessage(first.Handle(), WM_KEYDOWN, 3, 4), 7);
    EXPECT_EQ(calls, 1);
    // Through the queue as well.
    headless::PushMessage(first.Handle(), WM_KEYDOWN, 5, 0);
    Message msg;
    while (PeekMessage(&msg)) DispatchMessage(msg);
    EXPECT_EQ(calls, 2);
    // Unhandled messages go to the default.
    EXPECT_EQ(SendMessage(first.Handle(), WM_CHAR, 'a', 0), DefWindowProc(first.Handle(), WM_CHAR, 'a', 0));
    EXPECT_EQ(calls, 2);
}

TEST_F(GameWindowProcTest, ActivationSetsTheFlagAndStillReachesTheHandler) {
    int calls = 0;
    first.SetMessageHandler(WM_ACTIVATE, Count, &calls);
    struct Case {
        uptr_t wparam;
        u32 active;
    };
    // Only the low word counts.
    const Case cases[] = {{WA_INACTIVE, 0}, {1, 1}, {0x10000, 0}, {2, 1}, {0x20000 | 1, 1}};
    for (const Case& c : cases) {
        SendMessage(first.Handle(), WM_ACTIVATE, c.wparam, 0);
        EXPECT_EQ(first.IsActive(), c.active) << c.wparam;
    }
    // One call for each row: the procedure updates the flag and passes the message on, whether the
    // window gains or loses activation.
    EXPECT_EQ(calls, 5);
    // A fresh window starts active.
    GameWindow fresh;
    EXPECT_EQ(fresh.IsActive(), 1u);
}

TEST_F(GameWindowProcTest, TwoWindowsShareNoHandlersAndNoActiveFlag) {
    int calls = 0;
    first.SetMessageHandler(WM_CLOSE, Count, &calls);
    EXPECT_EQ(first.Handlers().Count(), 1);
    EXPECT_EQ(second.Handlers().Count(), 0);
    EXPECT_EQ(second.Handlers().Find(WM_CLOSE), nullptr);
    // Both windows run the same procedure, so a table shared between them would let this message
    // reach the first window's handler.
    SendMessage(second.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(calls, 0);

    SendMessage(first.Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(first.IsActive(), 0u);
    EXPECT_EQ(second.IsActive(), 1u);

    // The first one's table goes with it; the second keeps its own.
    second.SetMessageHandler(WM_CLOSE, Count, &calls);
    // The second handler is registered before this call, so the checks below would notice if
    // Destroy emptied more than its own table.
    first.Destroy();
    EXPECT_EQ(first.Handlers().Count(), 0);
    EXPECT_EQ(second.Handlers().Count(), 1);
    SendMessage(second.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(GameWindowProcTest, MouseMessagesMoveOnlyTheirOwnWindowsInput) {
    InputManager firstInput, secondInput;
    // Each input manager is passed as the handler's context, and that pointer is all that ties a
    // window to its input. It has to stay valid for as long as mouse messages are sent.
    first.SetMessageHandler(WM_MOUSEMOVE, OnMouseMove, &firstInput);
    first.SetMessageHandler(WM_LBUTTONDOWN, OnLButtonDown, &firstInput);
    second.SetMessageHandler(WM_MOUSEMOVE, OnMouseMove, &secondInput);
    second.SetMessageHandler(WM_LBUTTONDOWN, OnLButtonDown, &secondInput);

    SendMessage(first.Handle(), WM_MOUSEMOVE, 0, Point(10, 20));
    SendMessage(first.Handle(), WM_LBUTTONDOWN, 0, Point(10, 20));
    EXPECT_EQ(firstInput.Variables().mouseX, 10);
    EXPECT_EQ(firstInput.Variables().mouseY, 20);
    EXPECT_EQ(firstInput.Variables().buttons[MOUSE_LEFT].event, BUTTON_EVENT_DOWN);
    // -1 is the position before any mouse message arrives, so it shows that the second manager was
    // never touched.
    EXPECT_EQ(secondInput.Variables().mouseX, -1);
    EXPECT_EQ(secondInput.Variables().mouseY, -1);
    EXPECT_EQ(secondInput.Variables().buttons[MOUSE_LEFT].event, BUTTON_EVENT_NONE);
    EXPECT_EQ(secondInput.Variables().buttonEvent, 0u);

    SendMessage(second.Handle(), WM_MOUSEMOVE, 0, Point(300, 400));
    EXPECT_EQ(firstInput.Variables().mouseX, 10);
    EXPECT_EQ(secondInput.Variables().mouseX, 300);
}

TEST_F(GameWindowProcTest, DestroyPostsQuitAndNoHandlerSeesIt) {
    int calls = 0;
    // Registered so that the zero below means the message was withheld from the table, not that
    // nobody was listening.
    first.SetMessageHandler(WM_DESTROY, Count, &calls);
    first.Destroy();
    EXPECT_EQ(calls, 0);
    Message msg;
    // The loop empties the whole queue and remembers a match, because WM_QUIT may stand behind
    // other messages.
    bool sawQuit = false;
    while (PeekMessage(&msg)) sawQuit = sawQuit || msg.message == WM_QUIT;
    EXPECT_TRUE(sawQuit);
}

TEST_F(GameWindowProcTest, HandlersRegisteredBeforeTheWindowSeeItsCreation) {
    // WM_CREATE is sent while Create is still running, so the procedure must already reach this
    // object by then, and Create must keep handlers that were set before it.
    GameWindow third;
    int calls = 0;
    third.SetMessageHandler(WM_CREATE, Count, &calls);
    ASSERT_EQ(third.Create(nullptr, "third", "third", 800, 600, WINDOW_MODE_FRAMED, nullptr), 1);
    EXPECT_EQ(calls, 1);
}

}  // namespace
