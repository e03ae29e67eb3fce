// The confirmation box on the headless host: the quit request's question and
// its answers, the script mode, the first frame that takes no input, the
// layout keys, a missing picture, and the notice that slides in and out.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game_system.h"
#include "host/window/constants.h"
#include "host/window/headless.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/headless_game.h"

using namespace host::window;

namespace {

// The picture at (200, 200), 400 x 200; yes at (250, 320), no 200 to its right,
// each 100 x 40.
const char kMessageSection[] =
    "[MESSAGE]\r\nMES_POS_X=200\r\nMES_POS_Y=200\r\nMES_WIDTH=400\r\nMES_HEIGHT=200\r\n"
    "MES_B_POS_X=50\r\nMES_B_POS_Y=120\r\nMES_B_WIDTH=100\r\nMES_B_HEIGHT=40\r\nMES_B_NEXT_X=200\r\n"
    "MES_B_NEXT_Y=0\r\n";
// Middles of the buttons: yes at x = 200 + 50 + 100 / 2 = 300, no 200 further right, both at y =
// 200 + 120 + 40 / 2 = 340. They follow from kMessageSection and must change with it.
constexpr int kYesX = 300, kNoX = 500, kButtonY = 340;
// Two different colours, so that one pixel tells which of the pictures is on the screen.
constexpr u32 kBoxColour = 0x204060, kNoticeColour = 0x608020;
// The button picture: yes and no cells side by side, a row per state.
constexpr u32 kCellColours[3][2] = {{0x101010, 0x202020}, {0x30A030, 0xA03030}, {0x50F050, 0xF05050}};

// Makes an opaque picture of one colour and encodes it as a GRP file. The bytes are returned in a
// string, which may hold zeros.
std::string Picture(int width, int height, u32 rgb) {
    const testsupport::GrpSource source = testsupport::SolidPicture(width, height, 0xFF000000u | rgb);
    const testsupport::Bytes grp = testsupport::EncodeGrp(source, GRP_HUFFMAN_LZ);
    return std::string(grp.begin(), grp.end());
}

std::string ButtonPicture() {
    testsupport::GrpSource source;
    source.width = 200;
    source.height = 120;
    source.pixels.resize(200 * 120);
    // Rows of 40 and columns of 100 pick the cell: pixel (150, 50) falls in row 1, column 1, the
    // hover colour of the no button.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) source.pixels[size_t(y) * 200 + x] = 0xFF000000u | kCellColours[y / 40][x / 100];
    const testsupport::Bytes grp = testsupport::EncodeGrp(source, GRP_HUFFMAN_LZ);
    return std::string(grp.begin(), grp.end());
}

class ConfirmBoxTest : public ::testing::Test {
protected:
    void SetUp() override { Begin(kMessageSection, true); }
    // Starts a game with the given layout. Tests that need another layout or a fresh game call it,
    // or SetUp, again; every reference into the earlier game is invalid afterwards.
    void Begin(const std::string& section, bool pictures) {
        h.reset();
        h = std::make_unique<testsupport::HeadlessGame>(testsupport::SystemText("Title", "Brand") + section);
        if (pictures) {
            // The pictures go into the folder before Start, so they are there from the first frame
            // on.
            ASSERT_TRUE(h->Folder().AddFile("system/sys_message_base_01.grp", Picture(400, 200, kBoxColour)));
            ASSERT_TRUE(h->Folder().AddFile("system/sys_message_base_06.grp", Picture(400, 200, kNoticeColour)));
            ASSERT_TRUE(h->Folder().AddFile("system/sys_message_button.grp", ButtonPicture()));
        }
        ASSERT_TRUE(h->AddIdleStartScript());
        ASSERT_EQ(h->Start(), 1);
        h->RunFrames(2);
    }
    GameSystem& Game() { return h->Game(); }
    void CloseRequest() {
        // The message is only queued here; the frame that follows takes it from the queue and
        // opens the box.
        headless::PushMessage(Game().gameWindow.Handle(), WM_CLOSE, 0, 0);
        h->NextFrame();
    }
    // Hover, then a press and its release.
    void ClickAt(int x, int y) {
        h->MoveMouse(x, y);
        h->NextFrame();
        h->Click(x, y);
        h->NextFrame();
    }
    void RightClick() {
        // The point lies above the box picture, which starts at y = 200, so a right click answers
        // wherever the mouse is.
        h->MouseDown(400, 100, MOUSE_RIGHT);
        h->NextFrame();
        h->MouseUp(400, 100, MOUSE_RIGHT);
        h->NextFrame();
    }
    // Drops the alpha byte, as the colours above are plain RGB.
    u32 Rgb(int x, int y) { return h->FramePixel(x, y) & 0xFFFFFF; }

    std::unique_ptr<testsupport::HeadlessGame> h;
};

TEST_F(ConfirmBoxTest, TheCloseRequestAsksInTheGamesOwnBox) {
    CloseRequest();
    GameSystem& g = Game();
    EXPECT_EQ(g.confirmBox.open, 1u);
    EXPECT_EQ(g.gameMode, MODE_MESSAGE_BOX);
    // Zero host boxes shows that the question was asked by the game's own box and not by the
    // system's.
    EXPECT_EQ(headless::BoxCount(), 0);
    // A second request while it asks opens nothing else.
    CloseRequest();
    EXPECT_EQ(headless::BoxCount(), 0);
    // A box that is already open refuses a second one and returns 0.
    EXPECT_EQ(g.OpenConfirmBox(1, 0xFFFF, 1), 0);

    h->RunFrames(1);
    // Ten pixels inside the picture's corner and clear of both buttons, so this is the colour of
    // the box itself.
    EXPECT_EQ(Rgb(210, 210), kBoxColour);
    EXPECT_EQ(Rgb(kYesX, kButtonY), kCellColours[0][0]);
    EXPECT_EQ(Rgb(kNoX, kButtonY), kCellColours[0][1]);
    h->MoveMouse(kNoX, kButtonY);
    h->RunFrames(2);
    // Under the mouse the button changes to the second row of its picture.
    EXPECT_EQ(Rgb(kNoX, kButtonY), kCellColours[1][1]);
}

TEST_F(ConfirmBoxTest, TheQuitQuestionEndsOnYesAndRestoresTheScreenOtherwise) {
    const struct {
        const char* what;
        bool yes, no, right;
        bool freeSlot;  // asked before the first page, as while the stage plays
        u32 running;
    } cases[] = {
        {"yes", true, false, false, false, 0},
        {"no", false, true, false, false, 1},
        {"no before the first page", false, true, false, true, 1},
        {"yes before the first page", true, false, false, true, 0},
        {"a right click", false, false, true, false, 1},
        {"a right click with a click on yes is a no", true, false, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        GameSystem& g = Game();
        // A free slot holds the very word the quit request's yes writes.
        if (c.freeSlot) g.screenSlots[g.screenSlotId].state = SCR_FREE;
        // Recorded after the slot may have been freed, so a "no" has to bring back the free state
        // too.
        const u16 mode = g.gameMode, slotId = g.screenSlotId;
        u16 states[kScreenSlotCount];
        for (int i = 0; i < kScreenSlotCount; ++i) states[i] = g.screenSlots[i].state;
        CloseRequest();
        ASSERT_EQ(g.confirmBox.open, 1u);
        h->MoveMouse(c.no ? kNoX : kYesX, kButtonY);
        h->NextFrame();
        // No frame runs between this press and the left one, so the box sees both together and the
        // right button must win.
        if (c.right) h->MouseDown(kYesX, kButtonY, MOUSE_RIGHT);
        if (c.yes || c.no) h->MouseDown(c.no ? kNoX : kYesX, kButtonY);
        h->NextFrame();
        // Both releases are over yes whatever was pressed. In the "no" cases this also shows that
        // the place of the release does not change the answer.
        h->MouseUp(kYesX, kButtonY);
        h->MouseUp(kYesX, kButtonY, MOUSE_RIGHT);
        h->NextFrame();
        EXPECT_EQ(g.running, c.running);
        EXPECT_EQ(g.confirmBox.open, 0u);
        EXPECT_EQ(headless::BoxCount(), 0);
        // A yes has ended the program, so there is no screen whose return could be checked.
        if (!c.running) continue;
        EXPECT_EQ(g.gameMode, mode);
        EXPECT_EQ(g.screenSlotId, slotId);
        for (int i = 0; i < kScreenSlotCount; ++i) EXPECT_EQ(g.screenSlots[i].state, states[i]) << i;
    }
}

TEST_F(ConfirmBoxTest, AYesInScreenModeWritesItsRequestIntoTheCurrentSlot) {
    // Picture 4 is not among those Begin adds, so it is put into the running game's folder here.
    ASSERT_TRUE(h->Folder().AddFile("system/sys_message_base_04.grp", Picture(400, 200, kBoxColour)));
    h->NextFrame();
    GameSystem& g = Game();
    ASSERT_EQ(g.BuildChoice(0, 1, "- xA,a", 0), 0);
    h->NextFrame();
    // The arguments are the number of the picture, the request that a yes writes, and 1 for screen
    // mode, where the answer goes to the current slot.
    ASSERT_EQ(g.OpenConfirmBox(4, SCR_RESUME, 1), 1);
    ClickAt(kYesX, kButtonY);
    EXPECT_EQ(g.confirmBox.open, 0u);
    EXPECT_EQ(g.gameMode, MODE_SELECT);
    EXPECT_EQ(g.screenSlotId, SCREEN_SLOT_SELECT);
    // Checked before another frame runs, because the menu would already have consumed the request.
    EXPECT_EQ(g.screenSlots[SCREEN_SLOT_SELECT].state, SCR_RESUME);
    EXPECT_EQ(g.running, 1u);
    // The menu takes the request; with no resume point it waits on.
    h->NextFrame();
    EXPECT_EQ(g.screenSlots[SCREEN_SLOT_SELECT].state, SCR_IDLE);
}

TEST_F(ConfirmBoxTest, InScriptModeANoLetsTheScriptGoOnAndAYesEnds) {
    const struct {
        const char* what;
        bool yes;
        u32 running, runFlag;
    } cases[] = {{"right click", false, 1, 1}, {"yes", true, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        GameSystem& g = Game();
        ASSERT_EQ(g.OpenConfirmBox(1, 0xFFFF, 0), 1);
        // Cleared after the box has opened, so a 1 at the end comes from the right click's "no".
        g.script.runFlag = 0;
        h->NextFrame();  // the frame that takes no input
        if (c.yes)
            ClickAt(kYesX, kButtonY);
        else
            RightClick();
        EXPECT_EQ(g.confirmBox.open, 0u);
        EXPECT_EQ(g.running, c.running);
        EXPECT_EQ(g.script.runFlag, c.runFlag);
        // Both answers give the mode back to the message, even the yes that ends the program.
        EXPECT_EQ(g.gameMode, MODE_MESSAGE);
    }
}

TEST_F(ConfirmBoxTest, AClickInTheFrameTheBoxOpensDoesNothing) {
    GameSystem& g = Game();
    // The mouse already rests where yes will appear; without the frame that takes no input the
    // click below would quit at once.
    h->MoveMouse(kYesX, kButtonY);
    h->NextFrame();
    headless::PushMessage(g.gameWindow.Handle(), WM_CLOSE, 0, 0);
    // Click runs the frame itself, so the close request and the press arrive in the same one, and
    // the box is open directly after it.
    h->Click(kYesX, kButtonY);
    ASSERT_EQ(g.confirmBox.open, 1u);
    // Further frames show that the ignored press is not taken up later either.
    h->RunFrames(3);
    EXPECT_EQ(g.confirmBox.open, 1u);
    EXPECT_EQ(g.running, 1u);
    ClickAt(kYesX, kButtonY);
    EXPECT_EQ(g.running, 0u);
}

TEST_F(ConfirmBoxTest, MissingLayoutKeysPutThePictureAtTheOriginWithNothingShown) {
    // Replaces the game that SetUp built with one whose system text has no section for the box.
    Begin("", true);
    GameSystem& g = Game();
    ASSERT_EQ(g.OpenConfirmBox(1, 0xFFFF, 1), 1);
    const SpriteState& s = g.confirmBox.boxSprite.current;
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(s.y, 0.0f);
    // With no size given the part of the picture to draw is empty, so opening the box succeeds but
    // shows nothing.
    EXPECT_EQ(s.rectWidth, 0);
    EXPECT_EQ(s.rectHeight, 0);
    EXPECT_EQ(g.confirmBox.yesButton.hitRect[2], 0);
}

TEST_F(ConfirmBoxTest, AMissingPictureRefusesAndTheCloseRequestFallsBackToTheHostsQuestion) {
    const struct {
        const char* what;
        const char* removed;
    } cases[] = {{"question", "system/sys_message_base_01.grp"}, {"buttons", "system/sys_message_button.grp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // The picture is taken out of the running game's folder, so the refusal comes from opening
        // the box and not from starting the game.
        ASSERT_TRUE(h->Folder().Remove(c.removed));
        h->NextFrame();
        GameSystem& g = Game();
        const u16 mode = g.gameMode;
        EXPECT_EQ(g.OpenConfirmBox(1, 0xFFFF, 1), 0);
        EXPECT_EQ(g.confirmBox.open, 0u);
        EXPECT_EQ(g.gameMode, mode);

        // The answer has to be queued before the request, since the host's question is put and
        // answered within that one frame.
        headless::QueueAnswer(IDNO);
        CloseRequest();
        // Exactly one host box. The calls that were refused above have not opened any.
        EXPECT_EQ(headless::BoxCount(), 1);
        EXPECT_EQ(g.running, 1u);
        EXPECT_EQ(g.gameMode, mode);
        headless::QueueAnswer(IDYES);
        CloseRequest();
        EXPECT_EQ(g.running, 0u);
    }
}

TEST_F(ConfirmBoxTest, ANoticeSlidesInStaysAndVanishesAfterFourteenHundredMilliseconds) {
    GameSystem& g = Game();
    // There is no picture 9 in the folder; the notice is refused and leaves nothing active.
    EXPECT_EQ(g.ShowNotice(9), 0);
    EXPECT_EQ(g.confirmBox.noticeActive, 0u);
    ASSERT_EQ(g.ShowNotice(6), 1);
    const u32 start = g.frameTime;
    // The notice starts 50 pixels above its resting place at y = 200 and fully transparent.
    EXPECT_EQ(g.confirmBox.noticeSprite.current.y, 150.0f);
    EXPECT_EQ(g.confirmBox.noticeSprite.current.alpha, 0.0f);
    bool seen = false;
    // The limit of 3000 milliseconds ends the loop if the notice does not vanish by itself.
    while (g.confirmBox.noticeActive && g.frameTime - start < 3000) {
        h->NextFrame();
        const u32 t = g.frameTime - start;
        // Looks only at the middle of the notice's time, well away from sliding in and fading out,
        // where position and colour must be steady.
        if (t > 300 && t < 1100) {
            seen |= Rgb(210, 210) == kNoticeColour;
            EXPECT_EQ(g.confirmBox.noticeSprite.current.y, 200.0f) << t;
        }
    }
    const u32 elapsed = g.frameTime - start;
    EXPECT_GE(elapsed, 1400u);
    // Time moves in frame steps, so the end is noticed up to two steps after the 1400
    // milliseconds.
    EXPECT_LT(elapsed, 1400u + 2 * testsupport::kFrameStepMs);
    EXPECT_TRUE(seen);
    // One more frame has to be drawn before the picture is gone from the screen.
    h->NextFrame();
    EXPECT_NE(Rgb(210, 210), kNoticeColour);
}

}  // namespace
