#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/sys/backend.h"
#include "host/window/display.h"
#include "host/window/headless.h"
#include "host/window/message_box.h"
#include "host/window/window.h"

namespace hw = host::window;

namespace {

int g_creates = 0;

iptr_t CountingProc(hw::WindowHandle w, u32 message, uptr_t wparam, iptr_t lparam) {
    if (message == hw::WM_CREATE) ++g_creates;
    return hw::DefWindowProc(w, message, wparam, lparam);
}

hw::WindowHandle MakeWindow() {
    hw::WindowDesc d;
    d.className = "backend";
    d.title = "backend";
    d.style = hw::WS_POPUP;
    d.outerWidth = 64;
    d.outerHeight = 48;
    d.proc = &CountingProc;
    return hw::CreateWindow(d);
}

// The whole module on the headless backend: a window, its queue, presents,
// the display table and a message box.
void ExpectHeadlessModule() {
    hw::WindowHandle w = MakeWindow();
    ASSERT_NE(w, nullptr);
    hw::headless::KeyDown(hw::VK_SPACE);
    hw::Message m;
    ASSERT_TRUE(hw::PeekMessage(&m));
    EXPECT_EQ(m.window, w);
    EXPECT_EQ(m.message, hw::WM_KEYDOWN);

    const u32 frame[] = {0xFF112233, 0xFF445566};
    hw::PresentFrame(w, frame, 2, 1, 8);
    int width = 0, height = 0;
    const u32* shown = hw::headless::LastFrame(&width, &height);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(shown[1], 0xFF445566u);
    EXPECT_EQ(hw::headless::PresentCount(), 1);

    EXPECT_EQ(hw::CurrentDisplayMode().width, 1920u);
    hw::headless::QueueAnswer(hw::IDNO);
    EXPECT_EQ(hw::MessageBox(w, "q", "c", hw::MB_YESNO), hw::IDNO);
    EXPECT_EQ(hw::headless::BoxCount(), 1);
}

class WindowBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_creates = 0;
        // The real backend below must find no display, whatever this machine has.
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    }
    void TearDown() override { host::UseHeadless(); }
};

// host/sys stays real here (ctest runs each test in a process of its own), so
// the window's instance lock is a real one: it goes to a folder of the test's own.
TEST_F(WindowBackendTest, SelectingHeadlessAloneGivesAWorkingModule) {
    char folder[] = "/tmp/orvanto-window-backend-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("XDG_RUNTIME_DIR", folder, 1);

    hw::headless::Use(host::Backend::Headless);
    ExpectHeadlessModule();

    hw::headless::Use(host::Backend::Headless);  // lets go of the lock
    std::filesystem::remove_all(folder);
}

TEST_F(WindowBackendTest, TheModuleSelectionDecidesNotTheHostWideOne) {
    host::UseHeadless();
    hw::headless::Use(host::Backend::Real);
    // The real backend without a display: no window, no desktop mode.
    EXPECT_EQ(MakeWindow(), nullptr);
    EXPECT_EQ(g_creates, 0);
    EXPECT_EQ(hw::CurrentDisplayMode().width, 0u);
    EXPECT_FALSE(hw::EnumDisplayMode(0, nullptr));

    hw::headless::Use(host::Backend::Headless);
    ExpectHeadlessModule();
}

// SDL falls back to a driver that shows nothing; a window there is no window.
TEST_F(WindowBackendTest, ADriverThatShowsNothingIsNoDisplay) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "x11,offscreen", 1);
    hw::headless::Use(host::Backend::Real);
    EXPECT_EQ(MakeWindow(), nullptr);
    EXPECT_EQ(g_creates, 0);
    EXPECT_EQ(hw::CurrentDisplayMode().width, 0u);
}

TEST_F(WindowBackendTest, SelectingStartsTheModuleAfresh) {
    hw::headless::Use(host::Backend::Headless);
    hw::WindowHandle w = MakeWindow();
    ASSERT_NE(w, nullptr);
    hw::headless::MouseMove(5, 5);
    hw::ShowCursor(false);
    const hw::DisplayMode only[] = {{640, 480, 32, 60}};
    hw::headless::SetDisplayModes(only[0], only, 1);
    hw::headless::FailDisplayChange(hw::DISP_CHANGE_FAILED);
    hw::headless::QueueAnswer(hw::IDOK);

    hw::headless::Use(host::Backend::Headless);
    EXPECT_FALSE(hw::IsWindow(w));
    EXPECT_FALSE(hw::FindWindow("backend", "backend"));
    EXPECT_EQ(hw::headless::PendingMessages(), 0);
    EXPECT_EQ(hw::headless::CursorCount(), 0);
    EXPECT_EQ(hw::CurrentDisplayMode().width, 1920u);
    EXPECT_EQ(hw::ChangeDisplayMode(nullptr, 0), hw::DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(hw::headless::QueuedAnswers(), 0);
}

}  // namespace
