// The widgets' event dispatcher: when it reacts at all, which widgets it
// tests, slider drags, the hover and click sounds, radio buttons, the action of
// each event code, and the indexes from layout and system data it must not
// trust.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/game_system.h"
#include "game/ui/ui_event.h"
#include "host/sys/debug.h"
#include "host/sys/file.h"
#include "host/sys/headless.h"
#include "tests/support/headless_game.h"
#include "tests/support/sound_encoder.h"

namespace {

// The confirmation box as the dispatcher sees it: asked, and open or not.
class BoxStandIn : public GameSystem {
public:
    // Records the question and returns the result the test has chosen. It does not set
    // confirmBox.open, so the dispatcher still reacts to the next click.
    int OpenConfirmBox(int picture, u32 yesRequest, int screenMode) override {
        asked.push_back({picture, yesRequest, screenMode});
        return opens;
    }
    int ShowNotice(int picture) override {
        notices.push_back(picture);
        return 1;
    }
    struct Question {
        int picture;
        u32 request;
        int screenMode;
    };
    std::vector<Question> asked;
    std::vector<int> notices;
    // Set to 0 to play a box that cannot be shown, as when its picture is absent.
    int opens = 1;
};

// Side of the square test widgets. Column 2 covers x = 40 to 59 and has its middle at 50.
constexpr i32 kSize = 20;
constexpr u16 kOwner = SCREEN_SLOT_SYSTEM;

class UiEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests read only the names of the sounds, so one short tone serves for all the files.
        const std::string tone = testsupport::EncodeWav(testsupport::SineTone(440, 0.1, 22050, 1, 0.5), 1, 22050);
        for (const char* name : {"hover_a", "hover_b", "click_a", "click_b", "sse_990"})
            h.Folder().AddFile(std::string("sse/") + name + ".wav", tone);
        Fresh();
    }
    // An empty list, the window shown, one screen open in its slot.
    void Fresh() {
        // Only the count is cut; the old entries stay in the array until Add resets them. The
        // system variables, sound channels and recorded questions are left alone too, so tests
        // that depend on them clear them themselves.
        g.widgetCount = 0;
        g.widgetHitFloor = -1;
        g.messageText.windowShown = 1;
        g.messageText.windowButtonCount = 0;
        g.gallery.viewerState = 0;
        g.charaView.hidden = 0;
        g.charaView.heldMove = 0;
        g.gameMode = MODE_SYSTEM;
        for (ScreenSlot& s : g.screenSlots) s.state = SCR_FREE;
        g.screenSlots[kOwner].state = SCR_IDLE;
    }

    // Commits a widget at column `column` of a row of kSize squares.
    Button& Add(u32 code, u16 kind = SW_ONE, u16 value = 0, u16 owner = kOwner, const char* name = "",
                int column = -1) {
        // Without a column the widget takes the next free place, so its index and its column agree
        // and Click(i) hits widget i. A given column lets widgets overlap.
        const int x = (column < 0 ? g.widgetCount : column) * kSize;
        EXPECT_EQ(g.ResetNextWidget(), 1);
        EXPECT_EQ(
            g.AddButton(x, 0, 0, 0, kSize, kSize, kind, kCellVertical, HIT_RECT, 2138, value, code, owner, nullptr, 0),
            1);
        g.SetWidgetName(name, 1);
        // Refers to an entry of the widget array. After the count is set back, a later Add uses
        // the same entry again and changes what this reference shows.
        return g.widgets[g.widgetCount - 1];
    }
    // One dispatcher call with the mouse at the middle of column `column`.
    u32 At(int column, u32 left, int dy = 0) {
        // Writes the input state directly and calls the dispatcher once; no frame of the game
        // runs, so drawing and screens do not interfere.
        InputVariables& in = g.input.Variables();
        in.mouseX = column * kSize + kSize / 2;
        in.mouseY = kSize / 2 + dy;
        in.buttons[MOUSE_LEFT].state = u8(left);
        return g.DispatchUiEvent();
    }
    // A hover frame, then the press.
    u32 Click(int column) {
        // The frame with the button up lets the widget enter its hover state first. Only the
        // result of the press is returned, and the button is left down.
        At(column, INPUT_UP);
        return At(column, INPUT_PRESSED);
    }
    // The name stays on the channel until it is reset, so a test that wants to prove silence must
    // reset the channel first.
    const char* SystemSound() { return g.soundChannels[kSystemSoundChannel].name; }
    // Puts a file where that slot's save belongs. The tests need it to exist; its content is no
    // real save.
    void WriteSave(int slot) {
        char path[1100];
        ASSERT_EQ(SaveFilePath(g.locator.SaveFolder(), slot, path, sizeof path), 1);
        std::FILE* f = host::sys::OpenFile(path, "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("save", f);
        std::fclose(f);
    }

    // Must stay declared before the game: members are built in this order, and BuildGame is called
    // on the host.
    testsupport::HeadlessGame h;
    BoxStandIn& g = h.BuildGame<BoxStandIn>();
};

TEST_F(UiEventsTest, NothingReactsWhileTheGameIsBusyElsewhere) {
    const struct {
        const char* what;
        std::function<void(GameSystem&, u32)> set;
    } cases[] = {
        {"empty list", [](GameSystem& x, u32 on) { x.widgetCount = on ? 0 : 1; }},
        {"confirmation box", [](GameSystem& x, u32 on) { x.confirmBox.open = on; }},
        {"script auto", [](GameSystem& x, u32 on) { x.messageText.scriptAuto = on; }},
        {"script auto return", [](GameSystem& x, u32 on) { x.messageText.scriptAutoReturn = on; }},
        {"gallery viewer", [](GameSystem& x, u32 on) { x.gallery.viewerState = on; }},
        {"character viewer hidden", [](GameSystem& x, u32 on) { x.charaView.hidden = on; }},
        {"transition", [](GameSystem& x, u32 on) { x.transition.running = on; }},
        {"ring animating", [](GameSystem& x, u32 on) { x.ringSelect.animating = on; }},
    };
    Button& b = Add(UI_SET_RCLICK, SW_ONE);
    b.SetSoundNames("hover_a", "click_a");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The values 7 and 3 are stale on purpose: the byte must stay, while both indexes must be
        // cleared to -1 even though the dispatcher does nothing else.
        g.variables.sys[SYS_RCLICK] = 7;
        g.clickedWidget = g.hoveredWidget = 3;
        // Switches one obstacle on, and off again at the end of the case, so that two of them are
        // not tested together. For the empty list the widget's entry stays and only the count
        // hides it.
        c.set(g, 1);
        EXPECT_EQ(At(0, INPUT_UP), 0u);
        EXPECT_EQ(g.hoveredWidget, -1);
        EXPECT_EQ(At(0, INPUT_PRESSED), 0u);
        EXPECT_EQ(g.clickedWidget, -1);
        // The widget is under the mouse, yet it must not even change to its hover look.
        EXPECT_EQ(b.state, kButtonNormal);
        EXPECT_STREQ(SystemSound(), "");
        EXPECT_EQ(g.variables.sys[SYS_RCLICK], 7);
        c.set(g, 0);
    }
    // The same click with nothing in the way.
    EXPECT_EQ(Click(0), 1u);
    EXPECT_EQ(g.clickedWidget, 0);
    EXPECT_STREQ(SystemSound(), "click_a");
    EXPECT_EQ(g.variables.sys[SYS_RCLICK], 255) << "a plain button's ordinal is -1, stored as its low byte";
}

TEST_F(UiEventsTest, WidgetsBelowTheFirstLiveOneDoNotReact) {
    const struct {
        const char* what;
        std::function<void(GameSystem&)> set;
        // Index of the first widget that reacts; a click on a lower one must return 0. With four
        // widgets, a 4 means that none reacts.
        int firstLive;
    } cases[] = {
        {"window shown", [](GameSystem&) {}, 0},
        {"window hidden: its buttons are inert",
         [](GameSystem& x) {
             // The first two widgets belong to the window and die with it, while 2 and 3 stay
             // live.
             x.messageText.windowShown = 0;
             x.messageText.windowButtonCount = 2;
         },
         2},
        {"choice under a screen",
         [](GameSystem& x) {
             // The choice is open but the current mode is another screen's, so everything before
             // its buttonsEnd is covered.
             x.screenSlots[SCREEN_SLOT_SELECT].state = SCR_IDLE;
             x.screenSlots[SCREEN_SLOT_SELECT].buttonsEnd = 3;
         },
         3},
        {"choice on show",
         [](GameSystem& x) {
             x.screenSlots[SCREEN_SLOT_SELECT].state = SCR_IDLE;
             x.screenSlots[SCREEN_SLOT_SELECT].buttonsEnd = 3;
             // Now the choice itself has the mode, and the same buttonsEnd no longer blocks
             // anything.
             x.gameMode = MODE_SELECT;
         },
         0},
        {"choice end past the list",
         [](GameSystem& x) {
             x.screenSlots[SCREEN_SLOT_SELECT].state = SCR_IDLE;
             // An end beyond the list is cut to the four widgets present; nothing reacts and
             // nothing outside the list is read.
             x.screenSlots[SCREEN_SLOT_SELECT].buttonsEnd = 0xFFFFFFFF;
         },
         4},
        {"hit floor over the choice",
         [](GameSystem& x) {
             x.screenSlots[SCREEN_SLOT_SELECT].state = SCR_IDLE;
             x.screenSlots[SCREEN_SLOT_SELECT].buttonsEnd = 3;
             // A floor that is set wins over the end of the choice: widgets 1 and 2 react although
             // they lie below 3.
             x.widgetHitFloor = 1;
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        for (int i = 0; i < 4; ++i) Add(0);
        c.set(g);
        for (int i = 0; i < 4; ++i) {
            // Every column is tried in turn, the dead ones too, and a dead one must leave
            // clickedWidget at -1 and its own look normal.
            EXPECT_EQ(Click(i), i >= c.firstLive ? 1u : 0u) << i;
            EXPECT_EQ(g.clickedWidget, i >= c.firstLive ? i : -1) << i;
            EXPECT_EQ(g.widgets[i].state, i >= c.firstLive ? kButtonPressed : kButtonNormal) << i;
        }
    }
}

// A knob acts only while it is held and moved; a press and its release at
// once change nothing, and no sound plays while it is dragged.
TEST_F(UiEventsTest, AKnobActsInEveryFrameOfItsDragOnly) {
    Button& knob = Add(UI_SET_SOUND_VOLUME, SW_SLIDE, 0x200);
    // The knob travels from 0 to 100 pixels, so its position can be read directly as the
    // percentage.
    knob.SetDragRange(0, 0, 100, 0, 0);
    knob.SetSoundNames("hover_a", "click_a");
    // No position the knob takes on press or release gives 42, so a value written too early would
    // be seen.
    g.variables.sys[SYS_VOLUME_MUSIC] = 42;

    EXPECT_EQ(Click(0), 1u) << "the press is a click";
    EXPECT_STREQ(SystemSound(), "click_a");
    EXPECT_EQ(At(0, INPUT_RELEASED), 0u);
    EXPECT_EQ(g.variables.sys[SYS_VOLUME_MUSIC], 42);

    // The click sound's name must go before the next grab, and again after it, so that the empty
    // name at the end covers the drag alone.
    g.soundChannels[kSystemSoundChannel].Reset(1);
    Click(0);
    g.soundChannels[kSystemSoundChannel].Reset(1);
    const struct {
        int dx;
        int volume;
    } drag[] = {{50, 50}, {75, 75}, {500, 100}, {-500, 0}};
    // The press took hold at x = 10, so a mouse at 60 moves the knob by 50. Moves of 500 and -500
    // are held at the ends of the range, 100 and 0.
    for (const auto& d : drag) {
        SCOPED_TRACE(d.dx);
        InputVariables& in = g.input.Variables();
        in.mouseX = kSize / 2 + d.dx;
        in.buttons[MOUSE_LEFT].state = INPUT_HELD;
        // Every frame of the drag counts as a handled event, although the button was not newly
        // pressed.
        EXPECT_EQ(g.DispatchUiEvent(), 1u);
        EXPECT_EQ(g.clickedWidget, 0);
        EXPECT_EQ(g.variables.sys[SYS_VOLUME_MUSIC], d.volume);
        // The channel has to follow the stored percentage at once, converted to the millibel
        // scale.
        EXPECT_EQ(g.soundChannels[kMusicChannel].baseVolume, PercentToMillibel(d.volume));
    }
    EXPECT_STREQ(SystemSound(), "");
}

TEST_F(UiEventsTest, TheLaterHoverSoundPlaysAndAClickSoundWinsOverIt) {
    // Both widgets lie on the same square, so both are under the mouse; the one added later wins.
    Add(0, SW_ONE, 0, kOwner, "", 0).SetSoundNames("hover_a", "click_a");
    Add(0, SW_ONE, 0, kOwner, "", 0).SetSoundNames("hover_b", "click_b");
    EXPECT_EQ(At(0, INPUT_UP), 0u);
    EXPECT_EQ(g.hoveredWidget, 1);
    EXPECT_STREQ(SystemSound(), "hover_b");
    g.soundChannels[kSystemSoundChannel].Reset(1);
    // The mouse has not moved since the last call, so no widget is newly entered and the channel
    // stays empty.
    At(0, INPUT_UP);
    EXPECT_STREQ(SystemSound(), "") << "once per entry";

    // A widget fading out keeps its hover state and its sound may still be chosen.
    g.widgetCount = 0;
    // Widgets in different columns this time: the first is left by the mouse and then put by hand
    // into the condition of one that is fading.
    Button& fading = Add(0, SW_ONE, 0, kOwner, "", 1);
    fading.SetSoundNames("hover_a", "click_a");
    Button& other = Add(0, SW_ONE, 0, kOwner, "", 0);
    other.SetSoundNames("hover_b", "click_b");
    At(1, INPUT_UP);
    At(0, INPUT_UP);
    // Hover state, sound still owed and half transparent: together these keep the widget a
    // candidate for the hover sound although the mouse is elsewhere.
    fading.state = kButtonHover;
    fading.hoverPlayed = 0;
    fading.sprite.SetAlpha(0.5f);
    g.soundChannels[kSystemSoundChannel].Reset(1);
    EXPECT_EQ(At(0, INPUT_PRESSED), 1u);
    EXPECT_EQ(g.clickedWidget, 1);
    // The fading widget has a hover sound waiting, but the click sound of the other one takes the
    // channel.
    EXPECT_STREQ(SystemSound(), "click_b");

    // Without a click sound the hover sound plays.
    other.SetSoundNames("hover_b", "");
    // The sound is owed again, so that the next call has something to fall back on when the
    // clicked widget has no click sound.
    fading.hoverPlayed = 0;
    g.soundChannels[kSystemSoundChannel].Reset(1);
    At(0, INPUT_UP);
    EXPECT_EQ(At(0, INPUT_PRESSED), 1u);
    // The sound comes from widget 0 although widget 1 was clicked: sound and click are chosen
    // separately.
    EXPECT_STREQ(SystemSound(), "hover_a");
}

TEST_F(UiEventsTest, TheCheckedRadioButtonStaysCheckedAndActsAgain) {
    // Same code, kind and value make the three one group. The ordinal, the button's place within
    // it, is the setting that gets stored.
    for (int i = 0; i < 3; ++i) Add(UI_SET_TEXTSPEED, SW_GROUP, 3);
    g.widgets[1].checked = 1;
    // Unlike a switch, a checked radio button is not turned off by a second click, and its action
    // runs again.
    EXPECT_EQ(Click(1), 1u);
    EXPECT_EQ(g.widgets[1].checked, 1);
    EXPECT_EQ(g.widgets[0].checked + g.widgets[2].checked, 0);
    EXPECT_EQ(g.variables.sys[SYS_TEXTSPEED], 1);
    // The setting is kept twice, in the system byte and in the message's live value, and both must
    // follow the click.
    EXPECT_EQ(g.messageText.textSpeed, 1);

    EXPECT_EQ(Click(2), 1u);
    EXPECT_EQ(g.widgets[1].checked, 0);
    EXPECT_EQ(g.widgets[2].checked, 1);
    EXPECT_EQ(g.variables.sys[SYS_TEXTSPEED], 2);
}

// A click on the last of three radio buttons, ordinal 2, of each settings row
// that keeps it in a "$sys" byte.
TEST_F(UiEventsTest, SettingsRowsKeepTheOrdinalInTheirByte) {
    const struct {
        u32 code;
        u16 value;
        // The plain position in the bank rather than a name, which pins the place where each
        // setting is stored.
        int index;
    } cases[] = {
        {UI_SET_GRAPHIC, 0, 10},          {UI_SET_ECSTACY_NAVI_COUNT, 0, 13},
        {UI_SET_TEST_GRAPHIC, 0, 7},      {UI_SET_RCLICK, 0, 60},
        {UI_SET_BWHEEL, 0, 61},           {UI_SET_TEXTSPEED, 0, 20},
        {UI_SET_WINDOW_BASE_DRAW, 0, 55}, {UI_SET_AUTOSPEED, 0, 30},
        {UI_SET_AUTO_VOICE_CUT, 0, 33},   {UI_SET_SKIP, 0, 40},
        {UI_SET_SKIP_V_STOP, 0, 44},      {UI_SET_SELECT_EFFECT, 0, 70},
        {UI_SET_VOICE_CUT, 0, 164},       {UI_SET_E_SPOT, 0x402, 112},
        {UI_SET_MES_CONFIRM, 0x803, 123}, {UI_SET_SOUND_HSE, 0x301, 171},
        {UI_ALBUM_PHOTOFRAME, 0, 71},     {UI_MG_SET01, 0, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        // Setting the count back is enough here, because Add resets each entry before using it.
        g.widgetCount = 0;
        for (int i = 0; i < 3; ++i) Add(c.code, SW_GROUP, c.value);
        // A 9 is no ordinal of a group of three, so finding 2 afterwards proves that the click
        // wrote this byte.
        g.variables.sys[c.index] = 9;
        EXPECT_EQ(Click(2), 1u);
        EXPECT_EQ(g.variables.sys[c.index], 2);
    }
    // The auto speed is also kept in the message state, and the later rows of the table must not
    // have disturbed it.
    EXPECT_EQ(g.messageText.autoSpeed, 2);
}

// Each case clicks one widget of that code (after `members` radio buttons of
// its group, so its ordinal is `members`) in a game set up by `before`.
TEST_F(UiEventsTest, EachCodeActs) {
    using Check = std::function<void(BoxStandIn&)>;
    // The functions get the game after the widgets have been added, so they may refer to them by
    // index; the clicked one is number `members`.
    const struct {
        const char* what;
        u32 code;
        u16 kind;
        u16 value;
        int members;
        Check before, after;
    } cases[] = {
        {"skip", UI_WINDOW_SKIP, SW_ONE, 0, 0, [](BoxStandIn&) {},
         [](BoxStandIn& x) {
             // The skip button shows the running mode by staying checked, and the auto button
             // below does the same.
             EXPECT_EQ(x.messageText.skipMode, 1u);
             EXPECT_EQ(x.widgets[0].checked, 1);
         }},
        {"auto on", UI_WINDOW_AUTO, SW_ONE, 0, 0, [](BoxStandIn& x) { x.messageText.autoMode = 0; },
         [](BoxStandIn& x) {
             EXPECT_EQ(x.messageText.autoMode, 1u);
             EXPECT_EQ(x.widgets[0].checked, 1);
         }},
        {"auto off", UI_WINDOW_AUTO, SW_ONE, 0, 0, [](BoxStandIn& x) { x.messageText.autoMode = 1; },
         [](BoxStandIn& x) { EXPECT_EQ(x.messageText.autoMode, 0u); }},
        {"jump", UI_WINDOW_JUMP, SW_ONE, 0, 0, [](BoxStandIn&) {},
         [](BoxStandIn&) { EXPECT_NE(std::strstr(host::sys::headless::DebugLog(), "_BCW_JUMP\n"), nullptr); }},
        {"scene back", UI_WINDOW_SCENE_BACK, SW_ONE, 0, 0, [](BoxStandIn& x) { x.script.runFlag = 0; },
         [](BoxStandIn& x) { EXPECT_EQ(x.script.runFlag, 1u); }},
        {"page changes", UI_SCREEN_PAGE, SW_GROUP, 7, 2, [](BoxStandIn& x) { x.screenSlots[kOwner].page = 0; },
         [](BoxStandIn& x) {
             // The third radio button has ordinal 2, which becomes the page. A refresh is
             // requested only if the page differs from the one shown.
             EXPECT_EQ(x.screenSlots[kOwner].page, 2);
             EXPECT_EQ(x.screenSlots[kOwner].state, SCR_REFRESH);
         }},
        {"same page", UI_SCREEN_PAGE, SW_GROUP, 7, 2, [](BoxStandIn& x) { x.screenSlots[kOwner].page = 2; },
         [](BoxStandIn& x) { EXPECT_EQ(x.screenSlots[kOwner].state, SCR_IDLE); }},
        {"close", UI_SCREEN_CLOSE, SW_ONE, 0, 0, [](BoxStandIn&) {},
         [](BoxStandIn& x) { EXPECT_EQ(x.screenSlots[kOwner].state, SCR_RETURN); }},
        {"title", UI_WINDOW_TITLE, SW_ONE, 0, 0, [](BoxStandIn&) {},
         [](BoxStandIn& x) {
             // The click only puts the question; picture 2 belongs to the title and picture 1 to
             // the exit, each with the request a yes would write.
             ASSERT_EQ(x.asked.size(), 1u);
             EXPECT_EQ(x.asked[0].picture, 2);
             EXPECT_EQ(x.asked[0].request, SCR_TITLE);
             EXPECT_EQ(x.asked[0].screenMode, 1);
         }},
        {"exit", UI_WINDOW_EXIT, SW_ONE, 0, 0, [](BoxStandIn&) {},
         [](BoxStandIn& x) {
             ASSERT_EQ(x.asked.size(), 1u);
             EXPECT_EQ(x.asked[0].picture, 1);
             EXPECT_EQ(x.asked[0].request, SCR_EXIT);
         }},
        {"save screen over the choice", UI_WINDOW_SAVE, SW_ONE, 0, 0, [](BoxStandIn& x) { x.gameMode = MODE_SELECT; },
         [](BoxStandIn& x) { EXPECT_EQ(x.widgetHitFloor, 1); }},
        {"system screen from the message", UI_WINDOW_SYSTEM, SW_ONE, 0, 0,
         [](BoxStandIn& x) { x.gameMode = MODE_MESSAGE; }, [](BoxStandIn& x) { EXPECT_EQ(x.widgetHitFloor, -1); }},
        {"save delete switch", UI_SAVE_DELETE, SW_PUSH, 0, 0, [](BoxStandIn& x) { x.saveLayout.deleteMode = 0; },
         [](BoxStandIn& x) { EXPECT_EQ(x.saveLayout.deleteMode, 1u); }},
        {"load delete switch off", UI_LOAD_DELETE, SW_PUSH, 0, 0,
         [](BoxStandIn& x) {
             // The switch has to start checked to match the mode, so that the click turns both
             // off.
             x.loadLayout.deleteMode = 1;
             x.widgets[0].checked = 1;
         },
         [](BoxStandIn& x) { EXPECT_EQ(x.loadLayout.deleteMode, 0u); }},
        {"gallery picture", UI_GALLERY_CG, SW_ONE, 0, 0, [](BoxStandIn&) {},
         [](BoxStandIn& x) { EXPECT_EQ(x.gallery.viewerState, 1u); }},
        {"gallery music stop", UI_GALLERY_MUSIC_STOP, SW_ONE, 5, 1,
         [](BoxStandIn& x) {
             // Widget 0 plays the part of the music button and widget 1 stops it, so the click on
             // one has to release the other.
             x.gallery.musicButton = 0;
             x.widgets[0].checked = 1;
             x.widgets[0].state = kButtonPressed;
         },
         [](BoxStandIn& x) {
             EXPECT_EQ(x.widgets[0].checked, 0);
             EXPECT_EQ(x.widgets[0].state, kButtonNormal);
             // The old state is kept beside the new one, while gallery.musicButton still names the
             // button after the stop.
             EXPECT_EQ(x.widgets[0].previousState, i32(kButtonPressed));
             EXPECT_EQ(x.gallery.musicButton, 0);
         }},
        {"viewer hide", UI_VIEWER_HIDE, SW_ONE, 0, 0,
         [](BoxStandIn& x) {
             x.screenSlots[SCREEN_SLOT_EXTRA].buttonsDrawn = 1;
             x.screenSlots[SCREEN_SLOT_EXTRA].textDrawn[0] = 1;
         },
         [](BoxStandIn& x) {
             EXPECT_EQ(x.screenSlots[SCREEN_SLOT_EXTRA].buttonsDrawn, 0u);
             EXPECT_EQ(x.screenSlots[SCREEN_SLOT_EXTRA].textDrawn[0], 0u);
             EXPECT_EQ(x.charaView.hidden, 1u);
         }},
        {"viewer end", UI_VIEWER_END, SW_ONE, 0, 0,
         [](BoxStandIn& x) { x.screenSlots[SCREEN_SLOT_EXTRA].closeState = SCR_FADE_OUT; },
         [](BoxStandIn& x) { EXPECT_EQ(x.screenSlots[SCREEN_SLOT_EXTRA].state, SCR_FADE_OUT); }},
        {"viewer move right", UI_VIEWER_MOVE_X, SW_ONE, 1, 0, [](BoxStandIn&) {},
         [](BoxStandIn& x) { EXPECT_EQ(x.charaView.heldMove, 2u); }},
        {"viewer move up", UI_VIEWER_MOVE_Y, SW_ONE, 0, 0, [](BoxStandIn&) {},
         [](BoxStandIn& x) { EXPECT_EQ(x.charaView.heldMove, 11u); }},
        {"viewer grow", UI_VIEWER_SCALE, SW_ONE, 1, 0, [](BoxStandIn&) {},
         [](BoxStandIn& x) { EXPECT_EQ(x.charaView.heldMove, 22u); }},
        {"viewer scale of another value", UI_VIEWER_SCALE, SW_ONE, 2, 0, [](BoxStandIn&) {},
         [](BoxStandIn& x) { EXPECT_EQ(x.charaView.heldMove, 0u); }},
        {"album return", UI_ALBUM_RETURN, SW_ONE, 0, 0,
         [](BoxStandIn& x) { x.screenSlots[SCREEN_SLOT_EXTRA].closeState = SCR_CLOSE; },
         [](BoxStandIn& x) { EXPECT_EQ(x.screenSlots[SCREEN_SLOT_EXTRA].state, SCR_CLOSE); }},
        {"full screen leaves the window sizes inert", UI_SET_SCREEN, SW_GROUP, 0, 1,
         [](BoxStandIn& x) {
             // A third widget, placed at (200, 200) away from the row so the click cannot hit it,
             // stands for a window size button.
             x.ResetNextWidget();
             x.AddButton(200, 200, 0, 0, kSize, kSize, SW_GROUP, kCellVertical, HIT_RECT, 2138, 16, UI_SET_WINDOW_SIZE,
                         kOwner, nullptr, 1);
         },
         [](BoxStandIn& x) {
             EXPECT_EQ(x.variables.sys[SYS_SCREEN], 1);
             EXPECT_EQ(x.widgets[0].kind, SW_GROUP);
             // The size button is emptied and no longer reacts, while the screen mode button that
             // was clicked keeps its kind.
             EXPECT_EQ(x.widgets[2].kind, KIND_NONE);
         }},
        {"sound group off", UI_SET_SOUND, SW_GROUP, 0x102, 0,
         [](BoxStandIn& x) {
             x.variables.sys[SYS_SOUND_ON + 2] = 1;
             // The low byte of 0x102 picks switch 2, which governs channel 2 and the system sounds
             // together.
             x.soundChannels[2].enabled = x.soundChannels[kSystemSoundChannel].enabled = 1;
         },
         [](BoxStandIn& x) {
             EXPECT_EQ(x.variables.sys[SYS_SOUND_ON + 2], 0);
             // The sum is zero only if both channels are off; channel 3 shows that other groups
             // are left alone.
             EXPECT_EQ(x.soundChannels[2].enabled + x.soundChannels[kSystemSoundChannel].enabled, 0u);
             EXPECT_EQ(x.soundChannels[3].enabled, 1u);
         }},
        {"sound group on", UI_SET_SOUND, SW_GROUP, 0x103, 1,
         [](BoxStandIn& x) { x.soundChannels[3].enabled = x.soundChannels[4].enabled = 0; },
         [](BoxStandIn& x) {
             EXPECT_EQ(x.variables.sys[SYS_SOUND_ON + 3], 1);
             // Value 0x103 with ordinal 1 switches group 3 on, and channels 3 and 4 go together,
             // hence the sum of 2.
             EXPECT_EQ(x.soundChannels[3].enabled + x.soundChannels[4].enabled, 2u);
         }},
        {"duck off", UI_SET_VP_SOUND_DOWN, SW_GROUP, 0x111, 0, [](BoxStandIn& x) { x.voiceDucks[1].enabled = 1; },
         [](BoxStandIn& x) {
             EXPECT_EQ(x.voiceDucks[1].enabled, 0u);
             // Value 0x111 names duck 1 alone, so its two neighbours must still be enabled.
             EXPECT_EQ(x.voiceDucks[0].enabled + x.voiceDucks[2].enabled, 2u);
         }},
        {"sound check", UI_SET_SOUND_CHECK, SW_ONE, 0x500, 0, [](BoxStandIn&) {},
         [](BoxStandIn& x) { EXPECT_STREQ(x.soundChannels[kVoiceChannel].name, "sse_990"); }},
        {"window colour default", UI_SET_WINDOW_STAT_DEFAULT, SW_ONE, 0, 0, [](BoxStandIn&) {},
         [](BoxStandIn& x) {
             const u8* stat = &x.variables.sys[SYS_WINDOW_STAT];
             // The colour is kept as four bytes with the highest first: 0x11, 0x22, 0x33, 0x44.
             EXPECT_EQ(stat[0] << 24 | stat[1] << 16 | stat[2] << 8 | stat[3], 0x11223344);
         }},
        {"a code of no action is still a click", 0x123456, SW_ONE, 0, 0, [](BoxStandIn&) {},
         [](BoxStandIn& x) { EXPECT_EQ(x.screenSlots[kOwner].state, SCR_IDLE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        // Fresh does not empty this list, and several cases require exactly one question.
        g.asked.clear();
        for (int i = 0; i < c.members; ++i) Add(c.code, c.kind, c.value);
        Add(c.code, c.kind, c.value);
        // Runs after the widgets are added, since some cases change widgets[0] before the click.
        c.before(g);
        EXPECT_EQ(Click(c.members), 1u);
        EXPECT_EQ(g.clickedWidget, c.members);
        c.after(g);
    }
}

// The requests that may want the player's yes first: written only when no
// question is needed or the box opened.
TEST_F(UiEventsTest, RequestsWaitForTheQuestionTheSettingsAskFor) {
    constexpr int kSlot = 3;
    const struct {
        const char* what;
        u32 code;
        int file;        // the save file of that request exists
        int confirm;     // the player's confirmation byte for it
        int deleteMode;  // of the save or load layout
        int opens;       // the box can be shown
        int picture;     // of the question asked, 0 none
        u16 state;       // of the owner slot afterwards
    } cases[] = {
        {"resume without its file", UI_WINDOW_RETURN, 0, 0, 0, 1, 0, SCR_IDLE},
        {"resume always asks", UI_WINDOW_RETURN, 1, 0, 0, 1, 4, SCR_RESUME},
        {"resume refused", UI_WINDOW_RETURN, 1, 0, 0, 0, 4, SCR_IDLE},
        {"quick load without its file", UI_WINDOW_QLOAD, 0, 1, 0, 1, 0, SCR_IDLE},
        {"quick load, no question", UI_WINDOW_QLOAD, 1, 0, 0, 1, 0, SCR_QLOAD},
        {"quick load asks", UI_WINDOW_QLOAD, 1, 1, 0, 1, 4, SCR_QLOAD},
        {"quick load refused", UI_WINDOW_QLOAD, 1, 1, 0, 0, 4, SCR_IDLE},
        {"save to an empty slot", UI_SAVE_SLOT, 0, 1, 0, 0, 0, SCR_SAVE},
        {"save over, no question", UI_SAVE_SLOT, 1, 0, 0, 0, 0, SCR_SAVE},
        {"save over asks", UI_SAVE_SLOT, 1, 1, 0, 1, 3, SCR_SAVE},
        {"save over refused", UI_SAVE_SLOT, 1, 1, 0, 0, 3, SCR_IDLE},
        {"delete an empty slot", UI_SAVE_SLOT, 0, 0, 1, 1, 0, SCR_IDLE},
        {"delete asks", UI_SAVE_SLOT, 1, 0, 1, 1, 5, SCR_DELETE},
        {"delete refused", UI_LOAD_SLOT, 1, 0, 1, 0, 5, SCR_IDLE},
        {"load an empty slot", UI_LOAD_SLOT, 0, 1, 0, 1, 0, SCR_LOAD},
        {"load asks", UI_LOAD_SLOT, 1, 1, 0, 1, 4, SCR_LOAD},
        {"load refused", UI_LOAD_SLOT, 1, 1, 0, 0, 4, SCR_IDLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        g.asked.clear();
        // For a refused box this is 0: the question is still recorded, but the request must not
        // reach the slot.
        g.opens = c.opens;
        // Removes the test slot's file and those of resume (998) and quick load (999), so a file
        // from an earlier case cannot count as present.
        for (int slot : {kSlot, 998, 999}) {
            char path[1100];
            ASSERT_EQ(SaveFilePath(g.locator.SaveFolder(), slot, path, sizeof path), 1);
            host::sys::RemoveFile(path);
        }
        const int saveScreen = c.code == UI_SAVE_SLOT;
        const int fileSlot = c.code == UI_WINDOW_RETURN ? 998 : c.code == UI_WINDOW_QLOAD ? 999 : kSlot;
        if (c.file) WriteSave(fileSlot);
        // Four confirmation bytes: 0 for saving, 1 for loading, 2 for the quick save and 3 for the
        // quick load. Clearing them all lets only this case's byte decide.
        std::memset(&g.variables.sys[SYS_MES_CONFIRM], 0, 4);
        g.variables.sys[SYS_MES_CONFIRM + (c.code == UI_WINDOW_QLOAD ? 3 : saveScreen ? 0 : 1)] = u8(c.confirm);
        // Each of the two screens has its own delete mode, so it must be set in the layout that
        // belongs to the clicked code.
        SlotLayout& layout = saveScreen ? g.saveLayout : g.loadLayout;
        layout.deleteMode = u32(c.deleteMode);
        layout.selectedSlot = kSlot;
        Add(c.code, SW_ONE, kSlot);

        // The click counts as handled even if nothing is requested. Saving over slot 3 with its
        // confirmation set, for example, asks with picture 3 and writes SCR_SAVE only if the box
        // opens.
        EXPECT_EQ(Click(0), 1u);
        EXPECT_EQ(g.screenSlots[kOwner].state, c.state);
        if (c.picture) {
            ASSERT_EQ(g.asked.size(), 1u);
            EXPECT_EQ(g.asked[0].picture, c.picture);
            EXPECT_EQ(g.asked[0].screenMode, 1);
        } else {
            // Without a file, or with the confirmation off, no question may appear; resume is the
            // exception that asks without looking at a confirmation byte.
            EXPECT_TRUE(g.asked.empty());
        }
    }
}

TEST_F(UiEventsTest, QuickRequestsGoToTheChoiceMenuOrResumeTheOwnersState) {
    Add(UI_WINDOW_QSAVE);
    EXPECT_EQ(Click(0), 1u);
    EXPECT_EQ(g.screenSlots[kOwner].state, SCR_QSAVE);
    // The request overwrites the owner's state, so the old one is kept for the screen to go back
    // to.
    EXPECT_EQ(g.screenSlots[kOwner].resumeState, SCR_IDLE);
    EXPECT_TRUE(g.notices.empty());

    g.variables.sys[SYS_MES_CONFIRM + 2] = 1;
    // With the choice menu as the current slot the request goes there, and the button's owner
    // stays as it was.
    g.screenSlotId = SCREEN_SLOT_SELECT;
    g.screenSlots[SCREEN_SLOT_SELECT].state = SCR_IDLE;
    g.screenSlots[kOwner].state = SCR_IDLE;
    EXPECT_EQ(Click(0), 1u);
    EXPECT_EQ(g.screenSlots[SCREEN_SLOT_SELECT].state, SCR_QSAVE);
    EXPECT_EQ(g.screenSlots[kOwner].state, SCR_IDLE);
    // With the third confirmation byte set the quick save also shows notice 6; the first click,
    // made before it was set, showed none.
    EXPECT_EQ(g.notices, std::vector<int>{6});
}

// Indexes into the "$sys" bank, the ducks, the widgets and the screen slots
// come from layout and system data; out of range they change nothing.
TEST_F(UiEventsTest, IndexesFromOutsideStayInTheirTables) {
    const struct {
        u32 code;
        u16 kind;
        u16 value;
    } cases[] = {
        {UI_SET_WINDOW_STAT, SW_SLIDE, 0x7f0},   {UI_SET_SOUND, SW_GROUP, 0x1ff},
        {UI_SET_SOUND_VOLUME, SW_SLIDE, 0x2ff},  {UI_SET_SOUND_HSE, SW_GROUP, 0x3f0},
        {UI_SET_E_SPOT, SW_GROUP, 0x4f5},        {UI_SET_MES_CONFIRM, SW_GROUP, 0x8f5},
        {UI_SET_VP_SOUND_DOWN, SW_GROUP, 0x11f}, {UI_SET_VP_SOUND_DOWN_VOLUME, SW_SLIDE, 0x11f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code << " " << c.value);
        Fresh();
        // Copies of both whole banks, so that a stray write to any byte in them is found and not
        // just one next to the expected place.
        std::vector<u8> sys(g.variables.sys, g.variables.sys + kBankSize);
        std::vector<u8> hsc(g.variables.hsc, g.variables.hsc + kSeenBankSize);
        for (VoiceDuck& d : g.voiceDucks) {
            // Zeroed for every case, so that any switch or volume written to the wrong duck shows
            // up below.
            d.enabled = 0;
            d.volume = 0;
        }
        // A neighbour with the same value but no action comes first; the widget under test is
        // therefore number 1, in column 1.
        Add(0, SW_GROUP, c.value);
        Button& b = Add(c.code, c.kind, c.value);
        // The range starts at the widget's own x of 20, as the knob stands in column 1.
        b.SetDragRange(kSize, 0, kSize + 100, 0, 0);
        // The click is still reported; only its effect is dropped when the index is out of range.
        EXPECT_EQ(Click(1), 1u);
        if (c.kind == SW_SLIDE) {
            // A knob writes only while it is dragged, so the press alone would not reach the index
            // check of the slider codes.
            g.input.Variables().mouseX += 30;
            g.input.Variables().buttons[MOUSE_LEFT].state = INPUT_HELD;
            EXPECT_EQ(g.DispatchUiEvent(), 1u);
        }
        EXPECT_EQ(std::vector<u8>(g.variables.sys, g.variables.sys + kBankSize), sys);
        EXPECT_EQ(std::vector<u8>(g.variables.hsc, g.variables.hsc + kSeenBankSize), hsc);
        for (const VoiceDuck& d : g.voiceDucks) {
            EXPECT_EQ(d.enabled, 0u);
            EXPECT_EQ(d.volume, 0);
        }
    }
}

// The settings screen's voice rows act on the character the value's low byte
// names, and a byte past the table reaches no record.
TEST_F(UiEventsTest, CharacterRowsSwitchAndScaleTheirOwnCharacter) {
    CharacterTable& t = g.characterTable;
    // The table is filled in this order: reset, add the records, finish. The first record gets
    // index 0 with volume 100, the second index 1 with volume 80.
    t.Reset();
    ASSERT_EQ(t.AddRecord("Mina,mina,100"), 1);
    ASSERT_EQ(t.AddRecord("Sora,sora,80"), 1);
    ASSERT_EQ(t.Finish(), 1);

    // The low byte 1 names the second character. As a single button it toggles, so the first click
    // turns the voice off and the second turns it on again.
    Add(UI_SET_CHARASET, SW_ONE, 0x501);
    EXPECT_EQ(Click(0), 1u);
    EXPECT_EQ(t.records[1].voiceOn, 0u);
    EXPECT_EQ(t.records[0].voiceOn, 1u);
    EXPECT_EQ(Click(0), 1u);
    EXPECT_EQ(t.records[1].voiceOn, 1u);

    Fresh();
    // Two radio buttons for character 0: the ordinal itself is the new setting, 0 for off and 1
    // for on.
    Add(UI_SET_CHARASET, SW_GROUP, 0x600);
    Add(UI_SET_CHARASET, SW_GROUP, 0x600);
    EXPECT_EQ(Click(0), 1u) << "ordinal 0 switches the voice off";
    EXPECT_EQ(t.records[0].voiceOn, 0u);
    EXPECT_EQ(Click(1), 1u);
    EXPECT_EQ(t.records[0].voiceOn, 1u);

    Fresh();
    Button& knob = Add(UI_SET_CHARA_VOLUME, SW_SLIDE, 0x001);
    knob.SetDragRange(0, 0, 100, 0, 0);
    Click(0);
    InputVariables& in = g.input.Variables();
    // Forty pixels from where the press took hold, on a range of 100, give volume 40; the other
    // character keeps its 100.
    in.mouseX = kSize / 2 + 40;
    in.buttons[MOUSE_LEFT].state = INPUT_HELD;
    EXPECT_EQ(g.DispatchUiEvent(), 1u);
    EXPECT_EQ(t.records[1].volume, 40);
    EXPECT_EQ(t.records[0].volume, 100);

    // Taken after the changes above, so the comparison below covers just the two clicks with the
    // low byte 0xff.
    std::vector<CharacterRecord> before(t.records, t.records + kCharacterRecordCount);
    for (u16 value : {u16(0x5ff), u16(0x6ff)}) {
        Fresh();
        Add(UI_SET_CHARASET, SW_ONE, value);
        EXPECT_EQ(Click(0), 1u);
    }
    for (int i = 0; i < kCharacterRecordCount; ++i) {
        EXPECT_EQ(t.records[i].voiceOn, before[size_t(i)].voiceOn) << i;
        EXPECT_EQ(t.records[i].volume, before[size_t(i)].volume) << i;
    }
}

TEST_F(UiEventsTest, WidgetAndSlotIndexesFromOutsideStayInTheirTables) {
    // The window colour's knobs start at a widget index kept in the system data.
    for (int i = 0; i < 4; ++i) Add(0, SW_SLIDE).SetDragRange(0, 0, 255, 0, 0);
    // This is widget 4 and the one that gets clicked; the four before it are the knobs.
    Add(UI_SET_WINDOW_STAT_DEFAULT);
    // Set up by hand in the entry just past the list of five. It is a proper knob, so only the
    // check against the count keeps it from being moved.
    g.widgets[5].Setup(0, 0, 0, 0, kSize, kSize, SW_SLIDE, kCellVertical, HIT_RECT, 2138, 0, 0, kOwner);
    g.widgets[5].SetDragRange(0, 0, 255, 0, 0);
    // Starting at 2, the four knobs would be 2 to 5: two real ones, then the clicked button, then
    // the entry past the list. From 198 and 255 on, all lie beyond the list.
    for (int first : {2, 198, 255}) {
        SCOPED_TRACE(first);
        // A position no colour byte can give, so a knob that was moved is recognised. Widget 4 is
        // left in place because it must be hit.
        for (int i : {0, 1, 2, 3, 5}) g.widgets[i].sprite.SetPosition(-1.0f, 0.0f, 0.0f);
        g.variables.sys[SYS_WINDOW_SLIDER] = u8(first);
        EXPECT_EQ(Click(4), 1u);
        if (first == 2) {
            // The range of 0 to 255 makes the position equal to the byte, here the first two of
            // the default colour.
            EXPECT_EQ(g.widgets[2].sprite.current.x, float(0x11));
            EXPECT_EQ(g.widgets[3].sprite.current.x, float(0x22));
        }
        EXPECT_EQ(g.widgets[5].sprite.current.x, -1.0f) << "past the list";
    }

    // Owner slots: none, and past the table.
    Fresh();
    // Far beyond the one widget in the list, for the stop button, which has to check this index
    // before releasing anything.
    g.gallery.musicButton = 250;
    for (u32 code : {UI_SCREEN_CLOSE, UI_SCREEN_PAGE, UI_WINDOW_QSAVE, UI_GALLERY_MUSIC_STOP}) {
        // No owner, the first index past the table, and the two values on either side of the sign
        // of a 16-bit number, as a signed comparison would let 0x8000 through.
        for (u16 owner : {u16(0xFFFF), u16(kScreenSlotCount), u16(0x7FFF), u16(0x8000)}) {
            SCOPED_TRACE(testing::Message() << std::hex << code << " " << owner);
            g.widgetCount = 0;
            Add(code, SW_GROUP, 1, owner);
            EXPECT_EQ(Click(0), 1u);
            // Every slot is compared, since a wrong index could have landed in any of them.
            for (int s = 0; s < kScreenSlotCount; ++s)
                EXPECT_EQ(g.screenSlots[s].state, s == kOwner ? SCR_IDLE : SCR_FREE) << s;
        }
    }
}

// Choice items jump to the label before the comma of their name; scene and
// ring entries call a script, and one that does not exist does nothing.
TEST_F(UiEventsTest, ChoiceItemsJumpAndEntriesCallScripts) {
    ASSERT_TRUE(h.AddScript("main", "label a\nlabel b\n"));
    ASSERT_TRUE(h.AddScript("scene01", "label x\n"));
    // The scripts were added after the game was built, so it has to look at its files again before
    // it can load them.
    g.locator.RecheckFiles();
    const struct {
        const char* what;
        u32 code;
        u16 owner;
        u16 value;
        const char* name;
        const char* script;  // loaded afterwards
        // Label b is the second line of main, so a jump there gives 1; a label that is not found
        // leaves the script at 0.
        int position;        // in main
        // A jump stays at depth 0, while calling another script puts the caller on the stack and
        // gives 1.
        int depth;
        u16 ownerState;    // of the owner slot
        u16 currentState;  // of the current slot, the script menu's
        int mapByte;       // $map[5]
    } cases[] = {
        {"choice menu item", UI_CHOICE_ITEM, SCREEN_SLOT_SELECT, 5, "b,text", "main", 1, 0, SCR_IDLE, SCR_IDLE, 1},
        {"script menu item", UI_CHOICE_ITEM, SCREEN_SLOT_SCRIPT_MENU, 5, "b,text", "main", 1, 0, SCR_RETURN, SCR_RETURN,
         0},
        {"extras item", UI_CHOICE_ITEM, SCREEN_SLOT_EXTRA, 5, "b", "main", 1, 0, SCR_IDLE, SCR_RETURN, 1},
        {"a label not found", UI_CHOICE_ITEM, SCREEN_SLOT_SELECT, 5, "zz,text", "main", 0, 0, SCR_IDLE, SCR_IDLE, 1},
        {"scene by its first field", UI_GALLERY_SCENE, kOwner, 0x310, "scene01,caption", "scene01", 0, 1, SCR_RETURN,
         SCR_IDLE, 1},
        {"scene by its whole name", UI_GALLERY_SCENE, kOwner, 0x300, "scene01", "scene01", 0, 1, SCR_RETURN, SCR_IDLE,
         1},
        {"scene of another value", UI_GALLERY_SCENE, kOwner, 0x301, "scene01", "main", 0, 0, SCR_IDLE, SCR_IDLE, 1},
        {"missing scene", UI_GALLERY_SCENE, kOwner, 0x300, "nope", "main", 0, 0, SCR_IDLE, SCR_IDLE, 1},
        {"ring entry", UI_RING_LEAF, kOwner, 0, "scene01", "scene01", 0, 1, SCR_IDLE, SCR_IDLE, 1},
        {"ring end", UI_RING_END, kOwner, 0, "b,x", "main", 1, 0, SCR_IDLE, SCR_IDLE, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        ASSERT_EQ(g.LoadScript("main"), 1);
        while (g.script.Depth() > 0) g.script.PopCall();
        // Each case starts at label a with an empty call stack and a held script, so whatever
        // moved afterwards was moved by the click.
        g.script.frame.position = 0;
        g.script.runFlag = 0;
        // Offered at first; of the items with value 5 only the script menu's clears it, so that
        // entry is not offered again.
        g.variables.map[5] = 1;
        g.screenSlotId = SCREEN_SLOT_SCRIPT_MENU;
        for (u16 slot : {SCREEN_SLOT_SELECT, SCREEN_SLOT_SCRIPT_MENU, SCREEN_SLOT_EXTRA, kOwner})
            g.screenSlots[slot].state = SCR_IDLE;
        g.screenSlots[SCREEN_SLOT_RING_SELECT].state = SCR_IDLE;
        // What the ring would have saved on opening: the one widget added below, the system mode
        // and the script menu as current slot. Closing the ring puts these back.
        g.screenSlots[SCREEN_SLOT_RING_SELECT].savedWidgetCount = 1;
        g.screenSlots[SCREEN_SLOT_RING_SELECT].savedMode = MODE_SYSTEM;
        g.screenSlots[SCREEN_SLOT_RING_SELECT].savedSlot = SCREEN_SLOT_SCRIPT_MENU;
        Add(c.code, KIND_ITEM, c.value, c.owner, c.name);

        EXPECT_EQ(Click(0), 1u);
        EXPECT_STREQ(g.script.frame.name, c.script);
        // For a called script only name and depth are compared; the position matters just for
        // jumps within main.
        if (std::strcmp(c.script, "main") == 0) {
            EXPECT_EQ(g.script.frame.position, c.position);
        }
        EXPECT_EQ(g.script.Depth(), c.depth);
        EXPECT_EQ(g.screenSlots[c.owner].state, c.ownerState);
        EXPECT_EQ(g.screenSlots[SCREEN_SLOT_SCRIPT_MENU].state, c.currentState);
        EXPECT_EQ(g.variables.map[5], c.mapByte);
        // A scene that could not be called is the one case that leaves the script held. A choice
        // item releases it even if its label is not found.
        const bool moved = c.depth > 0 || c.code != UI_GALLERY_SCENE;
        EXPECT_EQ(g.script.runFlag, moved ? 1u : 0u);
        // The ring closes at its end entry always, but at a script entry only if the call
        // succeeded, so a wrong name leaves it open for another pick.
        const bool ringClosed = c.code == UI_RING_END || (c.code == UI_RING_LEAF && c.depth > 0);
        EXPECT_EQ(g.screenSlots[SCREEN_SLOT_RING_SELECT].state, ringClosed ? SCR_FREE : SCR_IDLE);
    }
}

// The frame hands the dispatcher the scripted mouse, and a click it took does
// not also reach the message; the window's buttons are dead while it is hidden.
TEST(UiEventsFrameTest, TheFrameDispatchesTheMouseAndKeepsTheClickItTook) {
    testsupport::HeadlessGame h;
    ASSERT_TRUE(h.AddIdleStartScript());
    ASSERT_EQ(h.Start(), 1);
    h.NextFrame();
    GameSystem& g = h.Game();
    ASSERT_EQ(g.gameMode, MODE_MESSAGE);
    // Drops the widgets the start made, so that the button added here is widget 0.
    g.widgetCount = 0;
    g.ResetNextWidget();
    g.AddButton(100, 100, 0, 0, 50, 50, SW_GROUP, kCellVertical, HIT_RECT, 2138, 0, UI_SET_RCLICK, 0xFFFF, nullptr, 1);
    // Counts the button as one of the window's, which is what makes it inert while the window is
    // hidden.
    g.messageText.windowButtonCount = 1;
    for (u32 shown : {0u, 1u}) {
        SCOPED_TRACE(shown);
        g.messageText.windowShown = shown;
        // Neither an ordinal of this one-button group nor its default, so an untouched byte can be
        // told from the 0 a click stores.
        g.variables.sys[SYS_RCLICK] = 9;
        h.MoveMouse(120, 120);
        h.NextFrame();
        // Click runs a frame of its own; the handled flag is read directly afterwards, before the
        // next frame can change it.
        h.Click(120, 120);
        EXPECT_EQ(g.uiEventHandled, shown);
        EXPECT_EQ(g.variables.sys[SYS_RCLICK], shown ? 0 : 9);
        // The release ends this press, so that the second pass, with the window shown, starts with
        // a new one.
        h.MouseUp(120, 120);
        h.NextFrame();
    }
}

}  // namespace
