// The message mode on the headless host: a page shown and revealed, the
// click, skip, auto, wheel and right-click rules, Space, the text on screen,
// and the face chosen for the speaker.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/game_system.h"
#include "game/text/message_face.h"
#include "host/sys/sjis.h"
#include "host/window/constants.h"
#include "host/window/headless.h"
#include "tests/support/headless_game.h"
#include "tests/support/message_page.h"

using namespace host::window;

namespace {

// Where the start helper is expected to put the window and its text; SetUp checks the three,
// because the pixel test below derives its screen rows from them.
constexpr int kWindowY = 400, kTextX = 20, kTextY = 20;

// Tests set the fields of MessageText directly, drive frames by hand and read script.runFlag: 0
// while the page holds the script, 1 once the page has let it go on. GoogleTest builds a new
// fixture for each test, so no mode or page carries over from one test to the next.
class MessageModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::StartOnMessageWindow(*h));
        ASSERT_EQ(Text().windowY, kWindowY);
        ASSERT_EQ(Text().textX, kTextX);
        ASSERT_EQ(Text().textY, kTextY);
    }
    GameSystem& Game() { return h->Game(); }
    MessageText& Text() { return Game().messageText; }
    u16 PageState() { return Game().screenSlots[SCREEN_SLOT_MESSAGE].state; }
    // The text and the name go in as Shift-JIS, and a null name stays null instead of becoming an
    // empty string. Clearing runFlag after the page is set up means that a later 1 comes from the
    // page going on, not from the script having been running before.
    void Show(const char* utf8, const char* name = nullptr, const char* voice = nullptr) {
        const std::string text = host::sys::Utf8ToSjis(utf8);
        const std::string who = name ? host::sys::Utf8ToSjis(name) : std::string();
        ASSERT_EQ(Game().ShowMessage(text.c_str(), name ? who.c_str() : nullptr, voice), 1);
        Game().script.runFlag = 0;
    }
    // Frames until the window has slid in and the page is being revealed.
    void Settle() {
        // Six frames of 34 ms are about 204 ms, which the auto mode test subtracts from its
        // expected wait. A change to this count has to be made there too.
        for (int i = 0; i < 6; ++i) h->NextFrame();
        ASSERT_EQ(Text().windowSettled, 1u);
    }
    // The button goes down and one frame runs; the release is queued after it and has not been
    // handled when this returns. The checks that follow a call therefore see the effect of the
    // press within a single frame.
    void RightClick() {
        h->MouseDown(400, 300, MOUSE_RIGHT);
        h->NextFrame();
        h->MouseUp(400, 300, MOUSE_RIGHT);
    }

    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>();
};

TEST_F(MessageModeTest, AClickShowsTheWholePageAndTheNextOneGoesOn) {
    Show("春の夜、月が昇った。");
    EXPECT_EQ(Game().gameMode, MODE_MESSAGE);
    EXPECT_EQ(Game().screenSlotId, SCREEN_SLOT_MESSAGE);
    Settle();
    EXPECT_EQ(PageState(), SCR_TEXT);
    // A revealLine other than -1 means that the reveal is still running, so the first click has
    // something to finish.
    EXPECT_NE(Text().revealLine, -1);

    h->Click(400, 300);
    EXPECT_EQ(Text().revealLine, -1);
    EXPECT_EQ(PageState(), SCR_TEXT_DONE);
    // The click that completes the page must not also release the script; that takes the second
    // click.
    EXPECT_EQ(Game().script.runFlag, 0u);
    h->NextFrame();
    h->Click(400, 300);
    EXPECT_EQ(Game().script.runFlag, 1u);
}

TEST_F(MessageModeTest, TheTextIsRevealedStepByStepAtTheSetSpeed) {
    Text().textSpeed = 4;  // 8 pixels a frame
    Show("ゆっくり");
    Settle();
    const u16 shown = Text().lineWidths[0].shown;
    h->NextFrame();
    // Speed 4 adds 8 pixels to the line's shown width in one frame, measured from wherever the
    // settling frames left it.
    EXPECT_EQ(Text().lineWidths[0].shown, shown + 8);
    // The bound of 20 frames, or 160 more pixels at this speed, makes a reveal that never ends
    // fail the state check instead of hanging the test.
    for (int i = 0; i < 20 && PageState() == SCR_TEXT; ++i) h->NextFrame();
    EXPECT_EQ(PageState(), SCR_TEXT_DONE);
    EXPECT_EQ(Game().script.runFlag, 0u);
}

TEST_F(MessageModeTest, SkipModeShowsThePageAndGoesOnInTheSameFrame) {
    Show("飛ばされる行");
    Settle();
    // Skip is switched on after the page has settled, so the single frame below must both finish
    // the reveal and release the script. The window stays shown and settled through it.
    Text().skipMode = 1;
    h->NextFrame();
    EXPECT_EQ(Text().revealLine, -1);
    EXPECT_EQ(Game().script.runFlag, 1u);
    EXPECT_EQ(Text().windowShown, 1u);
    EXPECT_EQ(Text().windowSettled, 1u);
}

TEST_F(MessageModeTest, AutoModeGoesOnAfterItsDelayWithoutAClick) {
    // With the voice setting the delay starts when the page's voice has ended.
    const struct {
        const char* what;
        u8 voiceCut;
        u32 afterMs;
    } cases[] = {{"without the voice setting", 0, 500}, {"waiting for the voice", 1, 1500 + 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game().variables.sys[SYS_AUTO_VOICE_CUT] = c.voiceCut;
        Text().autoMode = 1;
        Text().autoSpeed = 8;  // 500 ms
        // At speed 9 the page is complete by the end of Settle, so the frames counted below
        // measure the auto delay and not the reveal.
        Text().textSpeed = 9;
        Show("自動で進む", nullptr, "v1");
        Settle();
        ASSERT_EQ(PageState(), SCR_TEXT_DONE);
        EXPECT_EQ(Game().script.runFlag, 0u);
        int frames = 0;
        // The limit of 100 frames is about 3400 ms, well past the longest expected wait, so a page
        // that never goes on ends in a failed check.
        while (!Game().script.runFlag && frames < 100) {
            h->NextFrame();
            ++frames;
        }
        EXPECT_EQ(Game().script.runFlag, 1u);
        // At 34 ms a frame, give or take the frame it starts on; the voice
        // began before the page settled.
        const u32 expected = c.voiceCut ? 1500 - 6 * testsupport::kFrameStepMs + 500 : 500;
        // Two frames of slack either way. Without the voice setting the wait is 500 ms, so 432 to
        // 568 ms pass, which is 13 to 16 frames. With it the wait is 1500 - 204 + 500 = 1796 ms,
        // so 1728 to 1864 ms pass, which is 51 to 54 frames.
        EXPECT_GE(frames * testsupport::kFrameStepMs, expected - 2 * testsupport::kFrameStepMs);
        EXPECT_LE(frames * testsupport::kFrameStepMs, expected + 2 * testsupport::kFrameStepMs);
        // The first case ends roughly 700 ms after its page was shown, before a 1500 ms voice is
        // over, so the voice is stopped to keep it out of the next case's timing.
        Game().StopVoice();
    }
}

TEST_F(MessageModeTest, TheWheelTowardThePlayerReadsOnAndAwayEndsSkip) {
    Show("ホイール");
    Settle();
    // A negative delta is the turn toward the player. It acts as a click does: the first turn
    // completes the page, the second releases the script.
    headless::MouseWheel(-WHEEL_DELTA);
    h->NextFrame();
    EXPECT_EQ(Text().revealLine, -1);
    EXPECT_EQ(Game().script.runFlag, 0u);
    headless::MouseWheel(-WHEEL_DELTA);
    h->NextFrame();
    EXPECT_EQ(Game().script.runFlag, 1u);

    Game().script.runFlag = 0;
    Show("次の行");
    Settle();
    Text().skipMode = 1;
    headless::MouseWheel(WHEEL_DELTA);
    h->NextFrame();
    EXPECT_EQ(Text().skipMode, 0u);
}

TEST_F(MessageModeTest, TheRightClickActsByTheSetting) {
    struct Case {
        u8 setting;
        u32 skipAfter, autoAfter, shownAfter, runAfter;
    } cases[] = {
        {1, 0, 0, 0, 0},  // the window hidden
        {2, 1, 0, 1, 1},  // skip: the whole page shown and the script on, in this frame
        {3, 0, 1, 1, 0},  // auto on
        {7, 0, 0, 1, 0},  // nothing
    };
    for (const Case& c : cases) {
        Game().variables.sys[SYS_RCLICK] = c.setting;
        // The cases share one game, so a skip or auto mode switched on by the case before has to
        // be cleared first. The window hidden by setting 1 is brought back by the next page, or
        // Settle would fail.
        Text().skipMode = Text().autoMode = 0;
        Show("右クリック");
        Settle();
        // The page must still be revealing here; otherwise revealLine would be -1 in each case and
        // could not tell the skip setting from the rest.
        ASSERT_EQ(PageState(), SCR_TEXT);
        RightClick();
        EXPECT_EQ(Text().skipMode, c.skipAfter) << int(c.setting);
        EXPECT_EQ(Text().autoMode, c.autoAfter) << int(c.setting);
        EXPECT_EQ(Text().windowShown, c.shownAfter) << int(c.setting);
        EXPECT_EQ(Game().script.runFlag, c.runAfter) << int(c.setting);
        EXPECT_EQ(Text().revealLine == -1, c.skipAfter == 1) << int(c.setting);
    }
    // Under the script's auto mode the right click is ignored.
    Game().variables.sys[SYS_RCLICK] = 2;
    Text().skipMode = 0;
    // Setting 2 turned skip on in the loop above, so a skipMode still at 0 after the same click
    // shows that the script's auto mode blocked it.
    Text().scriptAuto = 1;
    Show("スクリプトの自動");
    Settle();
    RightClick();
    EXPECT_EQ(Text().skipMode, 0u);
}

TEST_F(MessageModeTest, SpaceHidesTheWindowAndAClickBringsItBackBeforeGoingOn) {
    // The page is already complete when Space hides the window, so a click would normally release
    // the script. That runFlag stays 0 after the first click shows that the click was spent on
    // bringing the window back.
    Text().textSpeed = 9;
    Show("スペース");
    Settle();
    h->PressKey(VK_SPACE);
    EXPECT_EQ(Text().windowShown, 0u);
    for (int i = 0; i < 6; ++i) h->NextFrame();
    ASSERT_EQ(Text().windowSettled, 0u);
    h->Click(400, 300);
    EXPECT_EQ(Text().windowShown, 1u);
    EXPECT_EQ(Game().script.runFlag, 0u);
    Settle();
    h->Click(400, 300);
    EXPECT_EQ(Game().script.runFlag, 1u);
}

TEST_F(MessageModeTest, TheTextAppearsInsideTheWindow) {
    Text().textSpeed = 9;
    Show("月の光が静かに差し込む。", "ミナ");
    Text().namePlateWidth = 200;
    Text().namePlateHeight = 30;
    // The name plate starts 40 pixels above the window, at row 360, and is 30 high. The check for
    // stray text therefore covers the rows above 360, so the speaker's name does not count.
    Text().namePlateY = -40;
    Settle();
    h->NextFrame();
    // Bright text pixels in the first line's band, none above the window.
    int inLine = 0, above = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const u32 p = h->FramePixel(x, y);
            // Bright means that each of the three colour bytes is above 200, which picks out the
            // light glyphs and passes over their black outline.
            const bool bright = ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200;
            if (!bright) continue;
            // The first line's band is rows 420 to 455: window top 400 plus text offset 20, then
            // 36 rows.
            if (y >= kWindowY + kTextY && y < kWindowY + kTextY + 36 && x >= kTextX) ++inLine;
            if (y < kWindowY - 40) ++above;
        }
    EXPECT_GT(inLine, 100);
    EXPECT_EQ(above, 0);
    // The outline is black around the glyphs: some dark pixels sit in the band too.
    EXPECT_EQ(Text().revealLine, -1);
}

TEST_F(MessageModeTest, ThePageGoesIntoTheBacklog) {
    const int before = Game().backlog.count;
    Show("記録される");
    ASSERT_EQ(Game().backlog.count, before + 1);
    // With entries counted from 0, the old count is the index of the new entry. The backlog holds
    // the line as laid out, in Shift-JIS and with its leading full-width indent, not the raw
    // script text.
    EXPECT_EQ(std::string(Game().backlog.EntryAt(before)->lines[0]), host::sys::Utf8ToSjis("　記録される"));
}

TEST_F(MessageModeTest, TheEdgeNeedsTheSlotAfterItsOwn) {
    // Slot numbers that cannot be used are refused with 0; slot 0, the text slot of this page,
    // succeeds.
    EXPECT_EQ(Game().BuildTextEdge(99, 2), 0);
    EXPECT_EQ(Game().BuildTextEdge(-1, 2), 0);
    EXPECT_EQ(Game().BuildTextEdge(0, 2), 1);
}

// Puts picture names straight into the first layer set, so the face search can be tested without
// loading an image.
class SpeakerFaceTest : public MessageModeTest {
protected:
    // The whole name field is zeroed and at most its size minus one is copied, so the name stays
    // terminated. The name table counts from kFirstFrontLayer while the front banks count from 0;
    // both indexes must mean the same layer.
    void Layer(int frontLayer, const char* name) {
        LayerSet& stage = Game().layerSets[0];
        std::memset(stage.imageNames[kFirstFrontLayer + frontLayer][0].name, 0, kLayerImageNameSize);
        std::strncpy(stage.imageNames[kFirstFrontLayer + frontLayer][0].name, name, kLayerImageNameSize - 1);
        stage.frontBanks[frontLayer].shown[0] = 1;
    }
    // The face field is emptied first, so an empty result means that this search found nothing and
    // is not a leftover from the case before.
    std::string Face(const char* voice) {
        Text().page.face[0] = '\0';
        Game().FindSpeakerFace(voice);
        return Text().page.face;
    }
};

TEST_F(SpeakerFaceTest, TheVoiceNamePicksTheLayerItBeginsLike) {
    Layer(2, "c01abcdefXY");
    // The face is "f" plus the layer's picture name. With size 0, comparing no bytes would match
    // any voice, yet "v01_0001" finds none. With size 20, "c01abcdefgh" and "c01abcdefXY" agree on
    // nine bytes and differ on the tenth, so the match shows that the comparison stops at nine.
    struct Case {
        i32 compareSize;
        const char* voice;
        const char* face;
    } cases[] = {
        {3, "c01_0001", "fc01abcdefXY"},
        {3, "c02_0001", ""},
        {0, "v01_0001", ""},                  // compares at least one byte
        {20, "c01abcdefgh", "fc01abcdefXY"},  // at most nine
    };
    for (const Case& c : cases) {
        Text().faceCompareSize = c.compareSize;
        EXPECT_EQ(Face(c.voice), c.face) << c.compareSize << " " << c.voice;
    }
}

TEST_F(SpeakerFaceTest, APendingFaceKeyWinsAndALongPictureNameGivesNoFace) {
    Text().faceCompareSize = 3;
    Layer(0, "c01_a");
    ASSERT_EQ(Text().SetFaceKey("f_key"), 1);
    // Layer 0 would match this voice and give "fc01_a", but the pending key is taken instead. It
    // serves one search: the flag is 0 afterwards and the next search looks at the layers again.
    EXPECT_EQ(Face("c01_0001"), "f_key");
    EXPECT_EQ(Text().faceKeyPending, 0u);
    // "f" and a 31-byte picture name do not fit the face field.
    Layer(0, std::string(kLayerImageNameSize - 1, 'c').c_str());
    // The voice does match the first three bytes of the picture name, so the empty face comes from
    // the length and not from a failed comparison.
    EXPECT_EQ(Face("ccc_0001"), "");
}

TEST(FaceCostumeTest, TheCodeIsWrittenOnlyInsideTheName) {
    CostumeCodes costume;
    costume.Parse("3,2,aa,bb");
    // Codes are counted from 1, so k = 2 picks "bb" and k = 0 changes nothing. Position 3 counts
    // after the leading "f", which makes it index 4: "fc01xx_0" has its "xx" at indexes 4 and 5
    // replaced. "fc01x" ends at index 4, so the two-byte code does not fit and the name is left
    // whole.
    struct Case {
        const char* face;
        u32 k;
        const char* after;
    } cases[] = {
        {"fc01xx_0", 2, "fc01bb_0"},  // after the "f", at position 3
        {"fc01x", 2, "fc01x"},        // the code would run past the end
        {"fc01xx_0", 3, "fc01xx_0"},  // no third code
        {"fc01xx_0", 0, "fc01xx_0"},
    };
    for (const Case& c : cases) {
        char name[kPageFaceSize] = {};
        // The buffer starts zeroed and its last byte is never copied over, so the name is
        // terminated whatever the length of the case.
        std::strncpy(name, c.face, sizeof name - 1);
        ApplyFaceCostume(costume, c.k, name, sizeof name);
        EXPECT_STREQ(name, c.after) << c.face << " " << c.k;
    }
}

}  // namespace
