/*
 * Tests listing, changing and restoring the display mode against the headless backend, which holds
 * a table of modes, a desktop mode and a count of changes. SetUp calls UseHeadless before each
 * test, so that a table or failure set by one test does not reach the next.
 */
#include "host/window/display.h"

#include <gtest/gtest.h>

#include "host/sys/backend.h"
#include "host/window/constants.h"
#include "host/window/headless.h"

namespace hw = host::window;

namespace {

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }

    // Asks by size alone; the other fields of the mode keep the values they are constructed with.
    static int Change(u32 w, u32 h, u32 flags) {
        hw::DisplayMode m;
        m.width = w;
        m.height = h;
        return hw::ChangeDisplayMode(&m, flags);
    }
};

TEST_F(DisplayTest, DefaultTableListsTheCommonModesAndTheDesktop) {
    hw::DisplayMode m;
    ASSERT_TRUE(hw::EnumDisplayMode(0, &m));
    EXPECT_EQ(m.width, 800u);
    EXPECT_EQ(m.height, 600u);
    int count = 0;
    while (hw::EnumDisplayMode(count, &m)) ++count;
    // The call that ended the loop failed and left m as it was, so m still holds the mode before
    // it.
    EXPECT_EQ(m.width, 1920u) << "the last listed mode";
    EXPECT_FALSE(hw::EnumDisplayMode(-1, &m));
    hw::DisplayMode desk = hw::CurrentDisplayMode();
    EXPECT_EQ(desk.width, 1920u);
    EXPECT_EQ(desk.height, 1080u);
    EXPECT_EQ(desk.bitsPerPixel, 32u);
}

TEST_F(DisplayTest, ChangeTakesAListedModeOfTheSizeAndTestOnlyChecks) {
    // 1024x768 is listed twice, with 75 Hz first, to show which entry wins. The desktop size set
    // below is not in the list.
    const hw::DisplayMode modes[] = {{640, 480, 16, 60}, {1024, 768, 32, 75}, {1024, 768, 32, 60}};
    hw::headless::SetDisplayModes({1280, 1024, 32, 60}, modes, 3);

    EXPECT_EQ(Change(1024, 768, hw::CDS_TEST), hw::DISP_CHANGE_SUCCESSFUL);
    // A test answers as the real change would, but neither the current mode nor the count moves.
    EXPECT_EQ(hw::CurrentDisplayMode().width, 1280u);
    EXPECT_EQ(hw::headless::DisplayChangeCount(), 0);

    EXPECT_EQ(Change(1024, 768, hw::CDS_FULLSCREEN), hw::DISP_CHANGE_SUCCESSFUL);
    hw::DisplayMode now = hw::CurrentDisplayMode();
    EXPECT_EQ(now.width, 1024u);
    EXPECT_EQ(now.refreshRate, 75u) << "first listed mode of that size";
    EXPECT_EQ(hw::headless::DisplayChangeCount(), 1);

    EXPECT_EQ(Change(1600, 900, hw::CDS_TEST), hw::DISP_CHANGE_BADMODE);
    EXPECT_EQ(Change(1600, 900, hw::CDS_FULLSCREEN), hw::DISP_CHANGE_BADMODE);
    EXPECT_EQ(hw::CurrentDisplayMode().width, 1024u);

    // The desktop's size is always there, listed or not.
    EXPECT_EQ(Change(1280, 1024, hw::CDS_RESET), hw::DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(hw::CurrentDisplayMode().width, 1280u);

    // The listed entry has 16 bits against the desktop's 32, so the depth shows that the whole
    // entry was taken. A null mode and RestoreDisplayMode both lead back to the desktop.
    Change(640, 480, 0);
    EXPECT_EQ(hw::CurrentDisplayMode().bitsPerPixel, 16u);
    EXPECT_EQ(hw::ChangeDisplayMode(nullptr, 0), hw::DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(hw::CurrentDisplayMode().width, 1280u);
    Change(640, 480, 0);
    hw::RestoreDisplayMode();
    EXPECT_EQ(hw::CurrentDisplayMode().width, 1280u);
}

// The injected answer comes before the lookup in the table: 1024x768 fails even for a test, and
// nothing is counted or changed. Injecting success clears it.
TEST_F(DisplayTest, InjectedFailureAnswersEveryChangeUntilCleared) {
    hw::headless::FailDisplayChange(hw::DISP_CHANGE_FAILED);
    EXPECT_EQ(Change(1024, 768, hw::CDS_TEST), hw::DISP_CHANGE_FAILED);
    EXPECT_EQ(Change(1024, 768, hw::CDS_FULLSCREEN), hw::DISP_CHANGE_FAILED);
    EXPECT_EQ(hw::CurrentDisplayMode().width, 1920u);
    EXPECT_EQ(hw::headless::DisplayChangeCount(), 0);

    hw::headless::FailDisplayChange(hw::DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Change(1024, 768, hw::CDS_FULLSCREEN), hw::DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(hw::CurrentDisplayMode().width, 1024u);
}

TEST_F(DisplayTest, UseHeadlessRestoresTheDefaultTable) {
    const hw::DisplayMode only[] = {{640, 480, 32, 60}};
    hw::headless::SetDisplayModes({640, 480, 32, 60}, only, 1);
    hw::headless::FailDisplayChange(hw::DISP_CHANGE_RESTART);
    // Has to undo both the one-entry table and the injected failure; with either left over, the
    // change to 800x600 would not succeed.
    host::UseHeadless();
    EXPECT_EQ(hw::CurrentDisplayMode().width, 1920u);
    EXPECT_EQ(Change(800, 600, 0), hw::DISP_CHANGE_SUCCESSFUL);
}

}  // namespace
