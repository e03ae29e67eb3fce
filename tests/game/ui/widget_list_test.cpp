// The widget list: describing the next widget, a full list, finding widgets
// by event code and the radio groups.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "game/game_system.h"
#include "host/sys/headless.h"
#include "tests/support/headless_game.h"

namespace {

// Two distinct codes, so a lookup by one can be seen to pass over widgets that carry the other.
constexpr u32 kCode = 0x300101, kOtherCode = 0x300102;

class WidgetListTest : public ::testing::Test {
protected:
    GameSystem& Game() { return h.Game(); }
    // Commits one 10 x 10 widget at (0, 10 x index) of that kind, code and value.
    void Add(u16 kind, u32 code, u16 value) {
        // A failed ASSERT in here leaves only this helper, not the test that called it, so a test
        // goes on with fewer widgets than it counts on.
        GameSystem& g = Game();
        ASSERT_EQ(g.ResetNextWidget(), 1);
        // The reset above does not advance the count, so it is still the index of the widget being
        // described: the fourth widget (count 3) lands at y = 30.
        const i32 y = g.widgetCount * 10;
        // The closing 1 commits the widget. The 10-pixel height matters later: vertical cells of
        // that height put the cell for state 2 at rectY 20.
        ASSERT_EQ(g.AddButton(0, y, 0, 0, 10, 10, kind, kCellVertical, HIT_RECT, 2138, value, code, 10, nullptr, 1), 1);
    }
    // Counts the occurrences in the whole debug log so far. Reading does not empty the log, so
    // counts add up over a test unless it calls ClearDebugLog first.
    int Count(const char* text) {
        int n = 0;
        // The ++p steps past the start of each match; without it strstr would find the same match
        // for ever.
        for (const char* p = host::sys::headless::DebugLog(); (p = std::strstr(p, text)) != nullptr; ++p) ++n;
        return n;
    }

    // Each test gets its own fixture object and with it its own game, so widgets added by one test
    // are not seen by the next.
    testsupport::HeadlessGame h;
};

// Only the last call of a description commits the widget, and a reset clears
// what the widget's earlier use left.
TEST_F(WidgetListTest, OneWidgetIsDescribedByCallsThatAdvanceOnlyOnTheLast) {
    GameSystem& g = Game();
    g.widgets[0].SetName("stale");
    // Planted so that the later check for 0 shows the reset at work; none of the describing calls
    // below is given a checked flag.
    g.widgets[0].checked = 1;
    Sprite parent;
    ASSERT_EQ(g.ResetNextWidget(), 1);
    // The trailing 0 keeps the widget open for further calls. The parent is stored by address, as
    // the check against &parent shows, not as a copy.
    ASSERT_EQ(
        g.AddButton(10, 20, 30, 40, 50, 60, SW_SLIDE, kCellFreeSteps, HIT_RECT, 2138, 7, kCode, 0xFFFF, &parent, 0), 1);
    // The ends are given in reverse: 300 comes first but is expected in dragRange[2], and 100 in
    // dragRange[0], so the smaller end is stored first. The call also replaces the kind SW_SLIDE
    // given above.
    ASSERT_EQ(g.SetWidgetRange(300, 0, 100, 0, KIND_SLIDE_2, 0), 1);
    ASSERT_EQ(g.SetWidgetCaption(1, 5, 6, 7, 8, 0), 1);
    ASSERT_EQ(g.SetWidgetCellStep(3, 4, 0), 1);
    // With 99 as the set the two names are stored as given; set 2 further down puts its own name
    // in their place.
    ASSERT_EQ(g.SetWidgetSound(99, "hover", "click", 0), 1);
    // Five describing calls have ended in 0, so the widget is still not counted.
    EXPECT_EQ(g.widgetCount, 0);
    // The percent signs must come through untouched: the name is stored as plain text, not
    // expanded as a format.
    ASSERT_EQ(g.SetWidgetName("voice_%s_%d", 1), 1);
    EXPECT_EQ(g.widgetCount, 1);

    const Button& b = g.widgets[0];
    EXPECT_EQ(b.checked, 0);
    EXPECT_STREQ(b.name, "voice_%s_%d");
    EXPECT_EQ(b.kind, KIND_SLIDE_2);
    EXPECT_EQ(b.dragRange[0], 100);
    EXPECT_EQ(b.dragRange[2], 300);
    EXPECT_EQ(b.captionId, 1);
    EXPECT_EQ(b.captionRect[3], 8);
    EXPECT_EQ(b.cellStepX, 3);
    EXPECT_EQ(b.cellStepY, 4);
    EXPECT_STREQ(b.hoverSound, "hover");
    EXPECT_STREQ(b.clickSound, "click");
    EXPECT_EQ(b.ownerSlot, -1);
    EXPECT_EQ(b.parent, &parent);
    EXPECT_EQ(b.value, 7);
    EXPECT_EQ(b.eventCode, kCode);

    // A numbered set ignores the names.
    ASSERT_EQ(g.ResetNextWidget(), 1);
    // Any of the describing calls can be the last one: here a sound alone, with no AddButton,
    // commits the second widget.
    ASSERT_EQ(g.SetWidgetSound(2, "hover", "click", 1), 1);
    EXPECT_STREQ(g.widgets[1].hoverSound, "sse_021");
    EXPECT_EQ(g.widgetCount, 2);
}

TEST_F(WidgetListTest, AFullListRefusesEveryNextWidgetOperationAndSaysSoOnce) {
    GameSystem& g = Game();
    // Every operation that takes a commit flag passes 1, so one that was not refused would move
    // the count or write a widget.
    const std::function<int(GameSystem&)> ops[] = {
        [](GameSystem& s) { return s.ResetNextWidget(); },
        [](GameSystem& s) { return s.AddButton(0, 0, 0, 0, 1, 1, SW_ONE, 1, 1, 1, 1, kCode, 1, nullptr, 1); },
        [](GameSystem& s) { return s.SetWidgetRange(0, 0, 1, 1, SW_SLIDE, 1); },
        [](GameSystem& s) { return s.SetWidgetCaption(1, 0, 0, 1, 1, 1); },
        [](GameSystem& s) { return s.SetWidgetName("x", 1); },
        [](GameSystem& s) { return s.SetWidgetCellStep(1, 1, 1); },
        [](GameSystem& s) { return s.SetWidgetSound(99, "a", "b", 1); },
    };
    host::sys::headless::ClearDebugLog();
    // Setting the count by hand avoids filling the list widget by widget. One place is left, and
    // the next commit takes it.
    g.widgetCount = kWidgetCount - 1;
    g.widgets[kWidgetCount - 1].SetName("last");
    // The last place is still usable: "kept" replaces "last" and the count reaches kWidgetCount.
    ASSERT_EQ(g.SetWidgetName("kept", 1), 1);
    for (const auto& op : ops) {
        EXPECT_EQ(op(g), 0);
        EXPECT_EQ(g.widgetCount, kWidgetCount);
    }
    // Neither the reset nor the name "x" from the table has reached the last widget, so a refused
    // call writes nothing there.
    EXPECT_STREQ(g.widgets[kWidgetCount - 1].name, "kept");
    // Seven refusals in a row leave a single message.
    EXPECT_EQ(Count("widget list full"), 1);

    // Room again, then full again: a new overflow is reported.
    g.widgetCount = kWidgetCount - 1;
    // This success is what lets the next overflow be reported again. It does not advance the
    // count, so the line below fills the list by hand.
    ASSERT_EQ(g.ResetNextWidget(), 1);
    g.widgetCount = kWidgetCount;
    EXPECT_EQ(g.ResetNextWidget(), 0);
    // The log was not cleared in between, so the total is the earlier message plus one new one.
    EXPECT_EQ(Count("widget list full"), 2);
}

TEST_F(WidgetListTest, WidgetsAreFoundByEventCodeAmongThoseInUse) {
    GameSystem& g = Game();
    // With no match the calls differ: reading a value and showing give -1, but setting the checked
    // flag still returns 1, so its result cannot tell whether a widget was found.
    EXPECT_EQ(g.GetWidgetValueByCode(kCode), -1);
    EXPECT_EQ(g.ShowWidgetsByCode(kCode, 1), -1);
    EXPECT_EQ(g.SetWidgetCheckedByCode(kCode, 1), 1);

    Add(SW_ONE, kCode, 3);
    Add(SW_ONE, kOtherCode, 4);
    Add(SW_ONE, kCode, 5);
    Add(SW_ONE, kCode, 6);
    g.widgetCount = 3;  // the fourth is abandoned
    // The last match in use wins: widgets 0 and 2 carry kCode with values 3 and 5, and the 6 of
    // widget 3 lies past the count.
    EXPECT_EQ(g.GetWidgetValueByCode(kCode), 5);
    EXPECT_EQ(g.GetWidgetValueByCode(0x999), -1);

    // Hiding works through the sprite's alpha. Widgets 0 and 2 match; widget 1 has another code
    // and widget 3 is past the count, so both stay at 1.0.
    EXPECT_EQ(g.ShowWidgetsByCode(kCode, 0), 2);
    EXPECT_EQ(g.widgets[0].sprite.current.alpha, 0.0f);
    EXPECT_EQ(g.widgets[1].sprite.current.alpha, 1.0f);
    EXPECT_EQ(g.widgets[3].sprite.current.alpha, 1.0f);
    EXPECT_EQ(g.ShowWidgetsByCode(0x999, 0), -1);
    EXPECT_EQ(g.ShowWidgetsByCode(kCode, 1), 2);
    EXPECT_EQ(g.widgets[2].sprite.current.alpha, 1.0f);

    // Lit and unlit widgets show their new cell on the next selection.
    EXPECT_EQ(g.SetWidgetCheckedByCode(kCode, 1), 1);
    // Checking also sets the state to 2, and unchecking sets it back to 0, but the picture waits
    // for SelectCell: state 2 times the cell height of 10 gives rectY 20.
    EXPECT_EQ(g.widgets[0].checked, 1);
    EXPECT_EQ(g.widgets[0].state, 2u);
    EXPECT_EQ(g.widgets[1].checked, 0);
    EXPECT_EQ(g.widgets[3].checked, 0);
    EXPECT_EQ(g.widgets[0].SelectCell(), 1);
    EXPECT_EQ(g.widgets[0].sprite.current.rectY, 20);
    EXPECT_EQ(g.SetWidgetCheckedByCode(kCode, 0), 1);
    EXPECT_EQ(g.widgets[2].checked, 0);
    EXPECT_EQ(g.widgets[2].state, 0u);
    EXPECT_EQ(g.widgets[0].SelectCell(), 1);
    EXPECT_EQ(g.widgets[0].sprite.current.rectY, 0);
}

TEST_F(WidgetListTest, RadioGroupsAreTheRadioButtonsOfOneCodeAndValue) {
    GameSystem& g = Game();
    // On an empty list the two calls that change a group return 0, while the ordinal lookups and
    // the enabling call return -1.
    EXPECT_EQ(g.UncheckRadioGroup(SW_GROUP, 1, kCode, 0), 0);
    EXPECT_EQ(g.SelectRadioButton(SW_GROUP, 1, kCode, 0, 1), 0);
    EXPECT_EQ(g.GetRadioOrdinal(SW_GROUP, 1, kCode, 0), -1);
    EXPECT_EQ(g.GetRadioOrdinalByCode(SW_GROUP, kCode, 0), -1);
    EXPECT_EQ(g.SetRadioWidgetsEnabled(kCode, 1), -1);

    Add(SW_GROUP, kCode, 1);        // 0: member 0
    Add(SW_GROUP, kCode, 2);        // 1: another group
    Add(SW_GROUP, kCode, 1);        // 2: member 1
    Add(KIND_GROUP_ALT, kCode, 1);  // 3: reacts like one, belongs to none
    Add(SW_GROUP, kOtherCode, 1);   // 4: another code
    Add(SW_GROUP, kCode, 1);        // 5: member 2

    // An index outside the group gets the ordinal of the last member. For value 1 the members are
    // 0, 2 and 5, so index 2 gives 1, while 3, 1 and 4 give 2. By code alone widget 1 joins in, so
    // the members are 0, 1, 2 and 5, and index 5 gives 3.
    const struct {
        int index, ordinal, byCode;
    } ordinals[] = {{0, 0, 0}, {2, 1, 2}, {5, 2, 3}, {3, 2, 3}, {1, 2, 1}, {4, 2, 3}};
    for (const auto& c : ordinals) {
        EXPECT_EQ(g.GetRadioOrdinal(SW_GROUP, 1, kCode, c.index), c.ordinal) << c.index;
        EXPECT_EQ(g.GetRadioOrdinalByCode(SW_GROUP, kCode, c.index), c.byCode) << c.index;
    }
    EXPECT_EQ(g.GetRadioOrdinal(SW_GROUP, 9, kCode, 0), -1);
    // Widget 3 has this very kind, code and value, yet the alternative kind is not accepted as a
    // group.
    EXPECT_EQ(g.GetRadioOrdinal(KIND_GROUP_ALT, 1, kCode, 3), -1);

    for (int i = 0; i < 6; ++i) g.widgets[i].checked = 1;
    EXPECT_EQ(g.UncheckRadioGroup(KIND_GROUP_ALT, 1, kCode, 3), 0);
    EXPECT_EQ(g.widgets[0].checked, 1);
    // The last argument is a list index, and that widget is spared: of members 0, 2 and 5, widget
    // 2 stays checked.
    EXPECT_EQ(g.UncheckRadioGroup(SW_GROUP, 1, kCode, 2), 1);
    const u8 afterUncheck[] = {0, 1, 1, 1, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g.widgets[i].checked, afterUncheck[i]) << i;
    EXPECT_EQ(g.widgets[0].state, 0u);  // follows on its next update

    // Without refresh the cell waits for the next update; with it, it shows now.
    EXPECT_EQ(g.SelectRadioButton(SW_GROUP, 1, kCode, 2, 0), 1);
    // Here the 2 was an ordinal, not a list index: the third member is widget 5. Widgets 1, 3 and
    // 4 are still 1 only because the loop above set them.
    const u8 afterSelect[] = {0, 1, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g.widgets[i].checked, afterSelect[i]) << i;
    EXPECT_EQ(g.widgets[5].state, 2u);
    EXPECT_EQ(g.widgets[5].sprite.current.rectY, 0);
    EXPECT_EQ(g.SelectRadioButton(SW_GROUP, 1, kCode, 0, 1), 1);
    EXPECT_EQ(g.widgets[0].sprite.current.rectY, 20);
    EXPECT_EQ(g.widgets[5].checked, 0);
    // An ordinal with no member still returns 1 and leaves the whole group unchecked.
    EXPECT_EQ(g.SelectRadioButton(SW_GROUP, 1, kCode, 3, 1), 1);  // past the last member
    for (int i : {0, 2, 5}) EXPECT_EQ(g.widgets[i].checked, 0) << i;

    // Disabling goes by code alone, so it takes both values and the alternative kind too; only
    // widget 4, with the other code, keeps its kind. Success is 0 here, not 1.
    EXPECT_EQ(g.SetRadioWidgetsEnabled(kCode, 0), 0);
    const u16 disabled[] = {KIND_NONE, KIND_NONE, KIND_NONE, KIND_NONE, SW_GROUP, KIND_NONE};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g.widgets[i].kind, disabled[i]) << i;
    EXPECT_EQ(g.SetRadioWidgetsEnabled(kCode, 1), 0);
    // Enabling does not bring back the earlier kind: widget 3 was KIND_GROUP_ALT and returns as
    // SW_GROUP.
    EXPECT_EQ(g.widgets[3].kind, SW_GROUP);
}

// Start-up hands the design size to every widget's centred hit test.
TEST(WidgetScreenSizeTest, StartUpGivesTheDesignSizeToTheWidgets) {
    testsupport::HeadlessGame h(
        "[GAMESYSTEM]\nGAME_TITLE=T\nBRAND_NAME=B\nDEF_WINDOW_WIDTH=1024\nDEF_WINDOW_HEIGHT=768\n[END]\n");
    ASSERT_TRUE(h.AddIdleStartScript());
    ASSERT_EQ(h.Start(), 1);
    GameSystem& g = h.Game();
    // The last widget stands for the whole list, since a loop that stopped early would miss it.
    Button& b = g.widgets[kWidgetCount - 1];
    EXPECT_EQ(b.screenWidth, 1024);
    EXPECT_EQ(b.screenHeight, 768);
    // A reset must leave the screen size alone, or centred hit tests would go wrong after the
    // widget's next use.
    b.Reset(1);
    EXPECT_EQ(b.screenWidth, 1024);
}

// Centred hit rectangles use the screen size last set, also in widgets that
// were first used after it was set.
TEST_F(WidgetListTest, TheScreenSizeReachesWidgetsUsedBeforeAndAfterItIsSet) {
    GameSystem& g = Game();
    // Naming widget 0 makes it used before the size is set; 150 and the last one are first touched
    // afterwards.
    g.widgets[0].SetName("used");
    g.SetButtonScreenSize(1024, 768);
    for (int index : {0, 150, kWidgetCount - 1}) {
        Button& b = g.widgets[index];
        EXPECT_EQ(b.screenWidth, 1024) << index;
        EXPECT_EQ(b.screenHeight, 768) << index;
        // Setup must keep the screen size too, because the centred hit test works from it. The
        // first point tested below is the exact top left corner, which counts as inside.
        b.Setup(0, 0, 0, 0, 40, 20, SW_ONE, kCellVertical, HIT_RECT_CENTRED, 2138, 0, kCode, 0);
        // At (0, 0) the 40 x 20 area starts at (512 - 20, 384 - 10), not (400 - 20, 300 - 10).
        EXPECT_EQ(b.HitTest(492, 374, nullptr), 1) << index;
        EXPECT_EQ(b.HitTest(380, 290, nullptr), 0) << index;
    }
}

}  // namespace
