// The choice menu on the headless host: the items' places and widgets from the
// "SELECT" layout, the "$map" filter, the texts in their strips, and the
// menu's frame: an item click closes it, a window button does not, the
// requests written into its slot, and the window hidden and brought back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game_system.h"
#include "host/sys/sjis.h"
#include "tests/support/headless_game.h"

namespace {

// These repeat the numbers in SelectSection, so change both together. Neighbouring items lie kH +
// kNextY = 50 pixels apart.
constexpr i32 kW = 300, kH = 40, kPosY = 300, kNextY = 10;

// Gives a whole section whose last line is ended, so it can be appended to other sections. Only
// the text type varies between the tests.
std::string SelectSection(int textType) {
    return "[SELECT]\r\nSELECT_WIDTH=300\r\nSELECT_HEIGHT=40\r\nSELECT_POSY=300\r\nSELECT_NEXT_X=0\r\n"
           "SELECT_NEXT_Y=10\r\nSELECT_TEXT_TYPE=" +
           std::to_string(textType) + "\r\nSELECT_TEXT_FONT_SIZE=24\r\n";
}

class ChoiceTest : public ::testing::Test {
protected:
    // Table tests also call this directly to start each case with a new game. An ASSERT that fails
    // here then leaves only SetUp, and the calling test runs on.
    void SetUp() override {
        // The old host is destroyed before its successor is built, so the two do not exist at the
        // same time. References taken from the old game dangle from here on.
        h.reset();
        // One window button, so that the items start at widget 1.
        h = std::make_unique<testsupport::HeadlessGame>(testsupport::SystemText("Title", "Brand") +
                                                        "[MESSAGEWINDOW]\r\nTWB_SKIP=1,0,0,0,0,0,8,8\r\n" +
                                                        SelectSection(0));
        ASSERT_TRUE(h->AddIdleStartScript());
        ASSERT_EQ(h->Start(), 1);
        h->NextFrame();
        ASSERT_EQ(Game().messageText.windowButtonCount, 1);
        // Read before a menu is built, so it is the index the first item will get, here 1. Item(k)
        // counts from it.
        first = Game().widgetCount;
    }
    GameSystem& Game() { return h->Game(); }
    ScreenSlot& Slot() { return Game().screenSlots[SCREEN_SLOT_SELECT]; }
    const Button& Item(int k) { return Game().widgets[first + k]; }
    // The item text is written as UTF-8 in this source and converted, because the game works on
    // Shift-JIS. The tests expect 0 for a menu built and 1 for none.
    int Build(const char* items, int count, int filter = 0) {
        return Game().BuildChoice(0, count, host::sys::Utf8ToSjis(items).c_str(), filter);
    }
    // What the dispatcher leaves after a click on widget `index`.
    void ClickedWidget(int index) {
        // Writes the dispatcher's two results by hand, so ChoiceFrame is tested without placing
        // the mouse or running DispatchUiEvent.
        Game().uiEventHandled = 1;
        Game().clickedWidget = index;
        Game().ChoiceFrame(1);
    }

    std::unique_ptr<testsupport::HeadlessGame> h;
    i32 first = 0;
};

// An item such as "xOne,l1" loses its first character and has its two fields swapped: the widget's
// name becomes "l1,One".
TEST_F(ChoiceTest, ItemsAreStackedAroundTheAnchorAndMadeAsTheLayoutSays) {
    const struct {
        const char* what;
        const char* items;
        int count;
        int filter;
        std::vector<u8> map;  // "$map" 0.. when filtering
        std::vector<i32> ys;
        std::vector<std::string> names;  // label, shown text
    } cases[] = {
        {"one item sits on the anchor", "- xOne,l1", 1, 0, {}, {280}, {"l1,One"}},
        {"two items", "- xOne,l1 xTwo,l2", 2, 0, {}, {240, 290}, {"l1,One", "l2,Two"}},
        // Not centred exactly: the stack of three starts at 245, as layouts expect.
        {"three items", "- xA,a xB,b xC,c", 3, 0, {}, {245, 295, 345}, {"a,A", "b,B", "c,C"}},
        {"the map offers items 1 and 2 as a menu of two",
         "- xA,a xB,b xC,c",
         3,
         1,
         {0, 1, 1},
         {240, 290},
         {"b,B", "c,C"}},
        {"a two-byte first character is skipped whole",
         "- ＊はい,yes ＊いいえ,no",
         2,
         0,
         {},
         {240, 290},
         {"yes,はい", "no,いいえ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a game without the previous menu. The reference to the game has to be
        // taken after this call.
        SetUp();
        GameSystem& g = Game();
        for (size_t i = 0; i < c.map.size(); ++i) g.variables.map[i] = c.map[i];
        // Read before Build, which replaces both with the menu's own; the slot must have kept
        // these old values.
        const u16 modeBefore = g.gameMode, slotBefore = g.screenSlotId;
        EXPECT_EQ(Build(c.items, c.count, c.filter), 0);
        // Fatal on purpose, as the loop below reads that many items.
        ASSERT_EQ(g.widgetCount, first + i32(c.ys.size()));
        for (size_t k = 0; k < c.ys.size(); ++k) {
            const Button& b = Item(int(k));
            // With a width of 300 this puts the middle of the item at x = 250 + 150 = 400.
            EXPECT_EQ(b.sprite.current.x, 250.0f);
            EXPECT_EQ(b.sprite.current.y, float(c.ys[k])) << k;
            EXPECT_EQ(b.kind, KIND_ITEM);
            EXPECT_EQ(b.hitMode, HIT_RECT);
            EXPECT_EQ(b.cellLayout, kCellVertical);
            EXPECT_EQ(b.imageSlot, u32(kChoiceImageSlot));
            EXPECT_EQ(b.value, kChoiceItemValue);
            EXPECT_EQ(b.eventCode, kChoiceItemCode);
            EXPECT_EQ(b.ownerSlot, SCREEN_SLOT_SELECT);
            EXPECT_STREQ(b.hoverSound, "sse_051");
            EXPECT_STREQ(b.clickSound, "sse_052");
            EXPECT_EQ(b.captionId, 1);
            // The strips in the text texture touch each other, unlike the items on screen: item 1
            // has its text at y = 40, directly below strip 0.
            const i32 caption[4] = {0, i32(k) * kH, kW, kH};
            EXPECT_EQ(std::memcmp(b.captionRect, caption, sizeof caption), 0) << k;
            EXPECT_STREQ(b.name, host::sys::Utf8ToSjis(c.names[k].c_str()).c_str());
        }
        const ScreenSlot& s = Slot();
        EXPECT_EQ(s.state, SCR_START);
        EXPECT_EQ(s.kind, MODE_SELECT);
        // The range is half open. With one window button and two items, buttonsFirst is 1 and
        // buttonsEnd is 3, while savedWidgetCount keeps the 1 to go back to.
        EXPECT_EQ(s.buttonsFirst, u32(first));
        EXPECT_EQ(s.savedWidgetCount, u32(first));
        EXPECT_EQ(s.buttonsEnd, u32(g.widgetCount));
        EXPECT_EQ(s.savedMode, modeBefore);
        EXPECT_EQ(s.savedSlot, slotBefore);
        EXPECT_EQ(s.visible, 1u);
        EXPECT_EQ(g.gameMode, MODE_SELECT);
        EXPECT_EQ(g.screenSlotId, SCREEN_SLOT_SELECT);
        EXPECT_EQ(g.messageText.windowShown, 1u);
        EXPECT_EQ(g.messageText.windowSettled, 1u);
    }
}

TEST_F(ChoiceTest, AMapThatOffersNothingBuildsNothingAndTheScriptGoesOn) {
    GameSystem& g = Game();
    const u16 mode = g.gameMode;
    for (int i = 0; i < 3; ++i) g.variables.map[i] = 0;
    // The result 1 says that no menu opened, and mode, slot and widget list must be as before;
    // otherwise the script would wait for a choice nobody can make.
    EXPECT_EQ(Build("- xA,a xB,b xC,c", 3, 1), 1);
    EXPECT_EQ(g.widgetCount, first);
    EXPECT_EQ(Slot().state, SCR_FREE);
    EXPECT_EQ(g.gameMode, mode);
}

TEST_F(ChoiceTest, TheMapFilterReadsNoFurtherThanTheMapBank) {
    // The count comes from the script and may pass the bank's hundred bytes:
    // items beyond it are never offered, whatever lies after the bank.
    GameSystem& g = Game();
    std::memset(g.variables.map, 1, sizeof g.variables.map);
    // Ones here too, so that a filter running on into this bank would find items to offer and the
    // count below would show it.
    std::memset(g.variables.sta, 1, sizeof g.variables.sta);
    std::string items = "-";
    for (int i = 0; i < 120; ++i) items += " xT" + std::to_string(i) + ",l" + std::to_string(i);
    EXPECT_EQ(Build(items.c_str(), 120, 1), 0);
    // Of the 120 items only those with a byte in the bank are offered, so the last one is number
    // 99.
    EXPECT_EQ(g.widgetCount, first + 100);
    EXPECT_STREQ(g.widgets[g.widgetCount - 1].name, "l99,T99");
}

// Ten bytes are 120 pixels wide. Type 1 centres them, (300 - 120) / 2 + 6 = 96, and type 2 sets
// them right, 300 - 120 + 6 = 186. Type 0 and the unknown type 7 give just the offset 6.
TEST(ChoiceTextTest, TheTextIsPlacedInItsStripByTheTextType) {
    ChoiceMenu menu;
    menu.width = 300;
    menu.textFontSize = 24;
    menu.textPlusX = 6;
    const struct {
        u16 type;
        size_t bytes;  // 12 pixels a byte
        i32 x;
    } cases[] = {
        {0, 10, 6},
        {1, 10, 96},
        // Wider than the strip: starts left of it by half the excess.
        {1, 30, -24},
        {2, 10, 186},
        {7, 10, 6},
    };
    for (const auto& c : cases) {
        menu.textType = c.type;
        EXPECT_EQ(ChoiceTextX(menu, c.bytes), c.x) << c.type << " " << c.bytes;
    }
}

TEST_F(ChoiceTest, EachItemsTextIsDrawnIntoItsOwnStrip) {
    // The second item's text only: the first strip stays clear.
    ASSERT_EQ(Build("- x,a xはい,b", 2), 0);
    TextTexture* text = Game().graphicsManager.GetTextTexture(kChoiceTextTexture);
    ASSERT_NE(text, nullptr);
    // The pixel loop below uses 800 as its row length, so another width must stop the test here.
    ASSERT_EQ(text->imageWidth, 800u);
    u32* pixels = nullptr;
    ASSERT_EQ(text->CopyPixels(&pixels), 1);
    int ink[2] = {0, 0};
    // Counts the pixels whose top byte, the alpha, is not zero. Rows 0 to 39 go to ink[0] and rows
    // 40 to 79 to ink[1].
    for (int y = 0; y < 2 * kH; ++y)
        for (int x = 0; x < 800; ++x) ink[y / kH] += (pixels[y * 800 + x] >> 24) != 0;
    // CopyPixels hands over a buffer that the caller has to free.
    std::free(pixels);
    EXPECT_EQ(ink[0], 0);
    // A loose lower limit, so the test does not depend on the exact shapes of the glyphs.
    EXPECT_GT(ink[1], 20);
}

TEST_F(ChoiceTest, AnItemClickClosesTheMenuAndAWindowButtonClickDoesNot) {
    GameSystem& g = Game();
    ASSERT_EQ(Build("- xA,a xB,b", 2), 0);
    // Cleared by hand, so that the 1 at the end can only come from closing the menu.
    g.script.runFlag = 0;
    g.uiEventHandled = 0;
    // The first frame without a click takes the slot from SCR_START to SCR_IDLE, the state in
    // which the menu waits.
    g.ChoiceFrame(0);
    EXPECT_EQ(Slot().state, SCR_IDLE);

    ClickedWidget(0);  // the window button
    EXPECT_EQ(Slot().state, SCR_IDLE);
    EXPECT_EQ(g.widgetCount, first + 2);
    EXPECT_EQ(g.script.runFlag, 0u);

    ClickedWidget(first + 1);
    EXPECT_EQ(Slot().state, SCR_FREE);
    // Closing cuts the list back to the window's buttons, and the entries of the two items are
    // emptied as well, not just left beyond the count.
    EXPECT_EQ(g.widgetCount, g.messageText.windowButtonCount);
    EXPECT_EQ(g.widgets[first].kind, KIND_NONE);
    EXPECT_EQ(g.widgets[first + 1].kind, KIND_NONE);
    EXPECT_EQ(g.script.runFlag, 1u);
    // The next page of text sets them.
    EXPECT_EQ(g.gameMode, MODE_SELECT);
}

TEST_F(ChoiceTest, RequestsWrittenIntoTheSlotAreCarriedOut) {
    const struct {
        const char* what;
        u16 request;
        u16 after;
        u32 running;
    } cases[] = {
        {"a quick save goes back to waiting", SCR_QSAVE, SCR_IDLE, 1},
        // No quick save or resume point to read: back to waiting, not stuck.
        {"a failed quick load goes back to waiting", SCR_QLOAD, SCR_IDLE, 1},
        {"a failed resume goes back to waiting", SCR_RESUME, SCR_IDLE, 1},
        {"exit ends the program", SCR_EXIT, SCR_EXIT, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        GameSystem& g = Game();
        ASSERT_EQ(Build("- xA,a xB,b", 2), 0);
        // Brings the slot to SCR_IDLE first, since the requests are written over a menu that is
        // already waiting.
        g.ChoiceFrame(0);
        Slot().state = c.request;
        g.uiEventHandled = 0;
        g.ChoiceFrame(0);
        EXPECT_EQ(Slot().state, c.after);
        EXPECT_EQ(g.running, c.running);
        // After the exit request the slot keeps SCR_EXIT, so there is no waiting menu left to
        // click.
        if (c.after != SCR_IDLE) continue;
        // It still closes on an item.
        ClickedWidget(first);
        EXPECT_EQ(Slot().state, SCR_FREE);
    }
}

TEST_F(ChoiceTest, TheTitleAnswerPutsTheWidgetsBackAndReturnsToTheTitle) {
    GameSystem& g = Game();
    ASSERT_EQ(Build("- xA,a xB,b", 2), 0);
    g.ChoiceFrame(0);
    Slot().state = SCR_TITLE;
    // This and the hit floor get values other than their resting ones, so that the checks below
    // prove they were reset.
    Slot().modeMenuActive = 1;
    g.widgetHitFloor = 3;
    g.uiEventHandled = 0;
    g.ChoiceFrame(0);
    EXPECT_EQ(Slot().state, SCR_FREE);
    EXPECT_EQ(Slot().modeMenuActive, 0u);
    EXPECT_EQ(g.widgetCount, first);
    EXPECT_EQ(g.widgetHitFloor, -1);
    // The title's own mode until its transition has run.
    EXPECT_EQ(g.gameMode, MODE_NONE);
}

TEST_F(ChoiceTest, TheMenuHidesWithTheWindowAndAClickBringsBothBack) {
    GameSystem& g = Game();
    ASSERT_EQ(Build("- xA,a xB,b", 2), 0);
    g.ChoiceFrame(0);
    g.HideMessageWindow();
    g.ChoiceFrame(0);
    EXPECT_EQ(Slot().visible, 0u);

    // A click on no item slides the window back; the menu shows once it has come to rest.
    g.ChoiceFrame(1);
    // The two flags change at different times: windowShown at the click itself, windowSettled only
    // when the slide has ended. The menu waits for the second.
    EXPECT_EQ(g.messageText.windowShown, 1u);
    EXPECT_EQ(Slot().visible, 0u);
    // At most ten frames, so a menu that stays hidden fails the checks below instead of looping
    // for ever.
    for (int i = 0; i < 10 && !Slot().visible; ++i) {
        h->NextFrame();
        if (g.gameMode != MODE_SELECT) break;
    }
    EXPECT_EQ(g.messageText.windowSettled, 1u);
    EXPECT_EQ(Slot().visible, 1u);
    EXPECT_EQ(Slot().state, SCR_IDLE);
}

TEST(ChoiceCommandTest, TheChoiceCommandOpensTheMenuAndTheScriptWaits) {
    // This layout has no section for window buttons, so the items are counted from
    // windowButtonCount below and not from a fixed index.
    testsupport::HeadlessGame game(testsupport::SystemText("Title", "Brand") + SelectSection(1));
    ASSERT_TRUE(game.AddScript("start", host::sys::Utf8ToSjis("flow 20 u16:0 u8:2 \"- x左へ,left x右へ,right\"\n"
                                                              "text 0 \"choice passed\"\n")));
    ASSERT_EQ(game.Start(), 1);
    game.RunFrames(3);
    GameSystem& g = game.Game();
    EXPECT_EQ(g.gameMode, MODE_SELECT);
    EXPECT_EQ(g.screenSlots[SCREEN_SLOT_SELECT].state, SCR_IDLE);
    // A zero flag means the script is held at the choice, so its following text line has not been
    // run.
    EXPECT_EQ(g.script.runFlag, 0u);
    ASSERT_EQ(g.widgetCount, g.messageText.windowButtonCount + 2);
    EXPECT_STREQ(g.widgets[g.widgetCount - 1].name, host::sys::Utf8ToSjis("right,右へ").c_str());
    EXPECT_EQ(g.screenSlots[SCREEN_SLOT_SELECT].visible, 1u);
}

}  // namespace
