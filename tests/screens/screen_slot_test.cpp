// The screen slots' state machine as the game frame runs it: opening and
// closing, paging with the wheel, the save and delete requests, the fades and
// the close that lets the script go on.
#include <gtest/gtest.h>

#include <string>

#include "game/game_system.h"
#include "host/window/headless.h"
#include "tests/support/headless_game.h"

using namespace host::window;

namespace {

constexpr u32 kNow = 5000;

class ScreenSlotTest : public ::testing::Test {
protected:
    GameSystem& Game() { return h.Game(); }
    ScreenSlot& Slot() { return Game().screenSlots[SCREEN_SLOT_SAVE]; }

    // The save screen as an opener leaves it: opened from a window button over
    // the message mode, idle on its pages.
    void OpenSave(i32 pageCount) {
        ScreenSlot& slot = Slot();
        slot.Reset();
        slot.kind = MODE_SAVE;
        slot.openState = SCR_IDLE_PAGED;
        slot.closeState = SCR_CLOSE;
        slot.resumeScriptOnClose = 0;
        slot.showWindowOnClose = 1;
        slot.savedWidgetCount = 3;
        slot.savedMode = MODE_MESSAGE;
        slot.savedSlot = SCREEN_SLOT_MESSAGE;
        slot.pageCount = pageCount;
        slot.state = SCR_IDLE_PAGED;
        Game().widgetCount = 9;
        Game().gameMode = MODE_SAVE;
        Game().screenSlotId = SCREEN_SLOT_SAVE;
        Game().saveBookkeeping.autoSaveBase = 60;
        Game().saveBookkeeping.autoSaveCount = 6;
    }
    void Wheel(int step) { Game().input.Variables().wheelStep = step; }
    void RightClick(bool down) {
        Game().input.Variables().buttons[MOUSE_RIGHT].state = down ? INPUT_PRESSED : INPUT_UP;
    }
    void Run(int advance = 0) { Game().UpdateScreen(SCREEN_SLOT_SAVE, advance, kNow); }

    testsupport::HeadlessGame h;
};

TEST_F(ScreenSlotTest, AResetSlotIsFreeWithItsDefaults) {
    ScreenSlot slot;
    slot.state = SCR_IDLE;
    slot.page = 4;
    slot.modeMenuHover = 1;
    slot.Reset();
    EXPECT_EQ(slot.state, SCR_FREE);
    EXPECT_EQ(slot.kind, 0xFFFF);
    EXPECT_EQ(slot.savedMode, 0xFFFF);
    EXPECT_EQ(slot.savedSlot, 11);
    EXPECT_EQ(slot.openState, SCR_IDLE);
    EXPECT_EQ(slot.closeState, SCR_RETURN);
    EXPECT_EQ(slot.resumeScriptOnClose, 1u);
    EXPECT_EQ(slot.buttonsDrawn, 1u);
    EXPECT_EQ(slot.page, 0);
    // The mode menu's hover survives a reset.
    EXPECT_EQ(slot.modeMenuHover, 1u);
}

TEST_F(ScreenSlotTest, TheWheelTurnsPagesWithWrapAround) {
    struct Case {
        i32 page;
        int wheel;
        i32 pageAfter;
    } cases[] = {
        {0, -1, 1},  // back
        {2, -1, 0},  // back from the last page wraps to the first
        {1, 1, 0},   // forward
        {0, 1, 2},   // forward from the first wraps to the last
    };
    for (const Case& c : cases) {
        OpenSave(3);
        Slot().page = c.page;
        Wheel(c.wheel);
        Run();
        EXPECT_EQ(Slot().page, c.pageAfter) << c.page << " " << c.wheel;
        EXPECT_EQ(Slot().state, SCR_REFRESH);
        // The refresh rebuilds the page and idles on it again.
        Wheel(0);
        Run();
        EXPECT_EQ(Slot().state, SCR_IDLE_PAGED);
    }
}

TEST_F(ScreenSlotTest, WithoutPagesTheWheelTurnsNothing) {
    for (int wheel : {-1, 1}) {
        OpenSave(0);
        for (int i = 0; i < 3; ++i) {
            Wheel(wheel);
            Run();
            EXPECT_EQ(Slot().page, 0) << wheel;
            EXPECT_EQ(Slot().state, SCR_IDLE_PAGED) << wheel;
        }
    }
}

TEST_F(ScreenSlotTest, ARightClickClosesOnlyTheStatesThatListenForIt) {
    struct Case {
        u16 state;
        u16 after;
    } cases[] = {
        {SCR_IDLE, SCR_IDLE},
        {SCR_IDLE_CLOSE, SCR_CLOSE},
        {SCR_IDLE_PAGED, SCR_CLOSE},
        {SCR_BACKLOG, SCR_CLOSE},
    };
    for (const Case& c : cases) {
        OpenSave(2);
        Slot().state = c.state;
        RightClick(true);
        Run();
        EXPECT_EQ(Slot().state, c.after) << std::hex << c.state;
    }
}

TEST_F(ScreenSlotTest, TheCloseFadesOutThenReturnsToTheMessageWindow) {
    OpenSave(2);
    Game().frameTime = kNow;
    Slot().state = SCR_CLOSE;
    Run();
    EXPECT_EQ(Slot().state, SCR_FADE_OUT_ALL);
    EXPECT_EQ(Slot().closeState, SCR_RETURN);
    // Half way the background is still fading.
    Game().UpdateScreen(SCREEN_SLOT_SAVE, 0, kNow + kScreenFadeMs / 2);
    EXPECT_EQ(Slot().state, SCR_FADE_OUT_ALL);
    // The step that arrives may still count as moving; the next one is still.
    for (u32 t = 1; t < 4 && Slot().state == SCR_FADE_OUT_ALL; ++t)
        Game().UpdateScreen(SCREEN_SLOT_SAVE, 0, kNow + kScreenFadeMs + t);
    EXPECT_EQ(Slot().state, SCR_RETURN);
    Game().script.runFlag = 0;
    Run();
    EXPECT_EQ(Slot().state, SCR_FREE);
    EXPECT_EQ(Game().gameMode, MODE_MESSAGE);
    EXPECT_EQ(Game().screenSlotId, SCREEN_SLOT_MESSAGE);
    EXPECT_EQ(Game().widgetCount, 3);
    // Opened by a button: the window comes back and the script keeps waiting.
    EXPECT_EQ(Game().messageText.windowShown, 1u);
    EXPECT_EQ(Game().script.runFlag, 0u);
}

TEST_F(ScreenSlotTest, AScreenTheScriptOpenedLetsItGoOnWhenItCloses) {
    OpenSave(2);
    Slot().resumeScriptOnClose = 1;
    Slot().showWindowOnClose = 0;
    Slot().state = SCR_RETURN;
    Game().script.runFlag = 0;
    Run();
    EXPECT_EQ(Game().script.runFlag, 1u);
    EXPECT_EQ(Game().messageText.windowShown, 0u);
}

TEST_F(ScreenSlotTest, ClosingAFreeSlotIsRefused) {
    EXPECT_EQ(Game().CloseScreen(SCREEN_SLOT_BACKLOG), 0);
    EXPECT_EQ(Game().CloseScreen(-1), 0);
    EXPECT_EQ(Game().CloseScreen(kScreenSlotCount), 0);
}

TEST_F(ScreenSlotTest, ReturningToTheChoiceShowsTheWindowAtOnceAndToExtrasHidesIt) {
    struct Case {
        u16 mode;
        u32 shown;
    } cases[] = {{MODE_SELECT, 1}, {MODE_RING_SELECT, 0}, {MODE_SCRIPT_MENU, 0}, {MODE_EXTRA, 0}};
    for (const Case& c : cases) {
        OpenSave(2);
        Slot().savedMode = c.mode;
        Game().messageText.windowShown = 1 - c.shown;
        ASSERT_EQ(Game().CloseScreen(SCREEN_SLOT_SAVE), 1);
        EXPECT_EQ(Game().messageText.windowShown, c.shown) << std::hex << c.mode;
        EXPECT_EQ(Game().messageText.windowSettled, c.shown) << std::hex << c.mode;
    }
}

TEST_F(ScreenSlotTest, SaveAndDeleteRefuseSlotsOutsideTheNumberedAndAutoRange) {
    struct Case {
        u16 request;
        u16 kind;
        u32 slot;
        bool refused;
    } cases[] = {
        {SCR_SAVE, MODE_SAVE, 0, true},                                              // the system data
        {SCR_SAVE, MODE_SAVE, 1, false},  {SCR_SAVE, MODE_SAVE, 66, false},          // the last auto-save
        {SCR_SAVE, MODE_SAVE, 67, true},  {SCR_SAVE, MODE_SAVE, 0xFFFFFFFFu, true},  // a page of -1
        {SCR_DELETE, MODE_SAVE, 0, true}, {SCR_DELETE, MODE_LOAD, 0, true},         {SCR_DELETE, MODE_LOAD, 5, false},
    };
    for (const Case& c : cases) {
        headless::Use(host::Backend::Headless);
        OpenSave(2);
        Slot().kind = c.kind;
        Game().saveLayout.selectedSlot = c.slot;
        Game().loadLayout.selectedSlot = c.slot;
        if (c.refused) headless::QueueAnswer(IDOK);
        Slot().state = c.request;
        Run();
        EXPECT_EQ(headless::BoxCount(), c.refused ? 1 : 0) << c.slot;
        EXPECT_EQ(Slot().state, SCR_REFRESH) << c.slot;
    }
}

TEST_F(ScreenSlotTest, ALoadOfASlotOutsideTheRangeReadsNothing) {
    OpenSave(2);
    Game().loadLayout.selectedSlot = 0;
    Slot().state = SCR_LOAD;
    Game().gameMode = MODE_LOAD;
    Run();
    // No read happened, so nothing closed the screens or changed the mode.
    EXPECT_EQ(Game().gameMode, MODE_LOAD);
}

TEST_F(ScreenSlotTest, AStateWithNoRowIsKept) {
    OpenSave(2);
    Slot().state = 0x0777;
    Run(1);
    EXPECT_EQ(Slot().state, 0x0777);
}

TEST_F(ScreenSlotTest, ExitEndsTheProgram) {
    OpenSave(2);
    Slot().state = SCR_EXIT;
    Run();
    EXPECT_EQ(Game().running, 0u);
}

TEST(ScreenSaveSlotRange, CoversTheNumberedSlotsAndTheRing) {
    EXPECT_EQ(IsScreenSaveSlot(0, 60, 6), 0);
    EXPECT_EQ(IsScreenSaveSlot(-1, 60, 6), 0);
    EXPECT_EQ(IsScreenSaveSlot(1, 60, 6), 1);
    EXPECT_EQ(IsScreenSaveSlot(66, 60, 6), 1);
    EXPECT_EQ(IsScreenSaveSlot(67, 60, 6), 0);
    EXPECT_EQ(IsScreenSaveSlot(1, 0, 0), 0);
}

}  // namespace
