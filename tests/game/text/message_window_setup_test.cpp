// The message window built from "_system": section MESSAGEWINDOW into the
// message text, the window buttons and their order, the bar's shown and hidden
// positions, the word list, and the pictures and text textures at start-up.
#include "game/text/message_window_setup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/text_utils.h"
#include "game/game_system.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/headless_game.h"

namespace {

// The figures follow from an 800 x 600 screen and a 200 x 40 bar. A right bar shows at x 600 and
// hides at 800, and a bottom one shows at y 560 and hides at 600, so each hidden place lies just
// off the edge. Both "none" types and the unknown type 6 give an all-zero placement with no slide.
TEST(ButtonBarTest, HiddenPositionsLieLevelWithTheShownOnes) {
    constexpr i32 W = 800, H = 600, w = 200, h = 40;
    const struct {
        u16 type;
        ButtonBarPlacement placement;
    } cases[] = {
        {BAR_NONE, {0, 0, 0, 0, 0}},
        {BAR_NONE_ALT, {0, 0, 0, 0, 0}},
        {BAR_TOP, {1, 0, 0, 0, -h}},
        {BAR_RIGHT, {1, W - w, 0, W, 0}},
        {BAR_BOTTOM, {1, W - w, H - h, W - w, H}},
        {BAR_LEFT, {1, 0, H - h, -w, H - h}},
        {6, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const ButtonBarPlacement p = PlaceButtonBar(c.type, W, H, w, h);
        EXPECT_EQ(p.slides, c.placement.slides) << c.type;
        EXPECT_EQ(p.shownX, c.placement.shownX) << c.type;
        EXPECT_EQ(p.shownY, c.placement.shownY) << c.type;
        EXPECT_EQ(p.hiddenX, c.placement.hiddenX) << c.type;
        EXPECT_EQ(p.hiddenY, c.placement.hiddenY) << c.type;
        // A slide runs along one axis.
        if (p.slides) {
            // Comparing the two results with != is an exclusive or: exactly one coordinate may
            // change. A bar that moved diagonally would fail, and so would one whose hidden place
            // equals its shown place.
            EXPECT_TRUE((p.shownX == p.hiddenX) != (p.shownY == p.hiddenY)) << c.type;
        }
    }
}

// The return value follows the first field, so "0,..." gives 0 even though its other fields are
// complete. Placement is the second field, x the third, and width and height the last two. Empty
// and null values count as no button and give 0.
TEST(WindowButtonTest, ValuesGiveTheirEightFields) {
    WindowButtonEntry s;
    EXPECT_EQ(ParseWindowButton("1,1,10,0,0,0,40,20", &s), 1);
    EXPECT_EQ(s.placement, 1);
    EXPECT_EQ(s.x, 10);
    EXPECT_EQ(s.width, 40);
    EXPECT_EQ(s.height, 20);
    EXPECT_EQ(ParseWindowButton("0,0,10,10,0,0,40,20", &s), 0);
    EXPECT_EQ(ParseWindowButton("", &s), 0);
    EXPECT_EQ(ParseWindowButton(nullptr, &s), 0);
    // A value that stops early is still accepted, and the fields it lacks read as 0. The entry is
    // reused from the calls above, so the width of 0 also shows that the first call's 40 is not
    // carried over.
    EXPECT_EQ(ParseWindowButton("1,0,5", &s), 1);
    EXPECT_EQ(s.x, 5);
    EXPECT_EQ(s.width, 0);
}

// Window 0 uses the bare section name. Numbers from 1 are appended with two digits, and picture
// names follow the same pattern, as window 2 shows.
TEST(WindowNamesTest, NumberedWindowsGetNumberedNames) {
    char out[32];
    EXPECT_EQ(MessageWindowSection(0, out, sizeof out), 1);
    EXPECT_STREQ(out, "MESSAGEWINDOW");
    EXPECT_EQ(MessageWindowSection(1, out, sizeof out), 1);
    EXPECT_STREQ(out, "MESSAGEWINDOW01");
    EXPECT_EQ(MessageWindowImageName("sys_window_base", 2, out, sizeof out), 1);
    EXPECT_STREQ(out, "sys_window_base02");
    // "sys_window_base02" needs 17 characters and a terminator, so 10 bytes cannot hold it. The
    // call then returns 0 and empties the buffer, so neither a cut name nor the previous result
    // can be mistaken for a picture's name.
    EXPECT_EQ(MessageWindowImageName("sys_window_base", 2, out, 10), 0);
    EXPECT_STREQ(out, "");
}

class MessageWindowSetupTest : public ::testing::Test {
protected:
    // The game object over a "_system" with these MESSAGEWINDOW lines, set up
    // as start-up does (without pictures: there is no device).
    GameSystem& Build(const std::string& lines, const std::string& more = "") {
        // The text must be in place before the load below reads it. The lines land inside
        // [MESSAGEWINDOW], while the second argument comes after them and may open sections of its
        // own.
        h->SetSystemText(testsupport::SystemText("Title", "Brand") + "[MESSAGEWINDOW]\r\n" + lines + more);
        GameSystem& game = h->Game();
        // This has to be EXPECT: the fatal ASSERT macros return without a value and so do not
        // compile in a function that returns a reference. A failed load is therefore reported, but
        // the test goes on.
        EXPECT_EQ(game.LoadMessageWindowConfig(0), 1);
        return game;
    }

    // Held by pointer so that a test can swap in a fresh game halfway, as the font test does for
    // each of its cases.
    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>("");
};

// An empty section is not a failure, since Build expects the load to return 1. Each key that is
// left out falls back to its own default.
TEST_F(MessageWindowSetupTest, MissingKeysKeepTheDefaults) {
    GameSystem& game = Build("");
    const MessageText& m = game.messageText;
    EXPECT_EQ(game.widgetCount, 0);
    EXPECT_EQ(m.windowButtonCount, 0);
    EXPECT_EQ(m.windowOnlyButtonCount, 0);
    EXPECT_EQ(m.fontSize, 24);
    EXPECT_STREQ(m.fontFace, kDefaultMessageFont);
    EXPECT_EQ(m.lineStep, 36);
    EXPECT_EQ(m.columnCount, 56);
    EXPECT_EQ(m.textColour, 0xffffffu);
    EXPECT_EQ(m.vulgarWordColour, 0xff0000u);
    EXPECT_EQ(m.vulgarWords.Count(), 0);
    // No MW_DRAW_WIDTH or MW_DRAW_HEIGHT: an empty window, hidden.
    EXPECT_EQ(m.windowSprite.current.rectWidth, 0);
    EXPECT_EQ(m.windowSprite.current.rectHeight, 0);
    EXPECT_FLOAT_EQ(m.windowSprite.current.alpha, 0.0f);
}

TEST_F(MessageWindowSetupTest, TheSectionFillsTheMessageText) {
    GameSystem& game = Build(
        "MW_DRAW_POS_X=65526\r\nMW_DRAW_POS_Y=420\r\nMW_DRAW_WIDTH=780\r\nMW_DRAW_HEIGHT=170\r\n"
        "TEXT_FONT_NAME=Gothic\r\nTEXT_FONT=20\r\nTEXT_FONT_WEIGHT=700\r\n"
        "TEXT_MAX=40\r\nTEXT_FRONT_H=4\r\nTEXT_BACK_H=2\r\nTEXT_BRACKETS_H=0\r\n"
        "TEXT_COLOR=0x123456\r\nTEXT_READ_COLOR=abcdef\r\nTEXT_DRAW_POS_X=30\r\nTEXT_DRAW_POS_Y=25\r\n"
        "TEXT_DRAW_NEXT=30\r\nNP_DRAW_FLAG=1\r\nNAME_DRAW_TYPE=1\r\nNP_DRAW_WIDTH=160\r\n"
        "CW_DRAW_PAT=8\r\nCW_DRAW_WIDTH=24\r\nCW_DRAW_TIME=80\r\n"
        "FACE_WINDOW_FLAG=1\r\nFACE_CMP_SIZE=3\r\nFACE_POS_X=90\r\nVULGAR_WORD_COLOR=00ff00\r\n");
    const MessageText& m = game.messageText;
    EXPECT_EQ(m.windowX, -10);  // read as u16
    EXPECT_EQ(m.windowY, 420);
    // 65526 is 65536 - 10, so as a signed 16-bit value it becomes -10. The sprite gets the signed
    // number too, which lets a window begin left of the screen instead of far off to the right.
    EXPECT_FLOAT_EQ(m.windowSprite.current.x, -10.0f);
    EXPECT_FLOAT_EQ(m.windowSprite.current.y, 420.0f);
    EXPECT_EQ(m.windowSprite.current.rectWidth, 780);
    EXPECT_EQ(m.windowSprite.current.rectHeight, 170);
    EXPECT_STREQ(m.fontFace, "Gothic");
    EXPECT_EQ(m.fontSize, 20);
    EXPECT_EQ(m.fontWeight, 700);
    // The columns are the 4 front ones, the 40 of TEXT_MAX and the 2 back ones, 46 in all. Index 3
    // is therefore the last front column, 44 the first back column (4 + 40), and 46 the first
    // index past the line.
    EXPECT_EQ(m.columnCount, 46);
    EXPECT_EQ(m.lineClasses[3], LINE_CLASS_FRONT);
    EXPECT_EQ(m.lineClasses[44], LINE_CLASS_BACK);
    EXPECT_EQ(m.lineClasses[46], LINE_CLASS_NONE);
    // Colours are hexadecimal with or without the 0x prefix; this value has it and the next one
    // does not.
    EXPECT_EQ(m.textColour, 0x123456u);
    EXPECT_EQ(m.readTextColour, 0xabcdefu);
    EXPECT_EQ(m.textX, 30);
    EXPECT_EQ(m.textY, 25);
    EXPECT_EQ(m.lineStep, 30);
    EXPECT_EQ(m.namePlateFlag, 1);
    EXPECT_EQ(m.nameDrawType, 1);
    EXPECT_EQ(m.namePlateWidth, 160);
    EXPECT_EQ(m.clickWaitCells, 8);
    EXPECT_EQ(m.clickWaitWidth, 24);
    EXPECT_EQ(m.clickWaitTime, 80);
    // The face window switch is stored among the system variables, not in the message text like
    // its neighbours.
    EXPECT_EQ(game.variables.sys[SYS_FACE_WINDOW], 1);
    EXPECT_EQ(m.faceCompareSize, 3);
    EXPECT_EQ(m.faceX, 90);
    EXPECT_EQ(m.vulgarWordColour, 0x00ff00u);
}

// An empty face or a size of 0 means that the player chose nothing. The two are settled
// separately, so a chosen face can go with the configured size and the other way round.
TEST_F(MessageWindowSetupTest, ThePlayersFontWins) {
    const struct {
        const char* face;
        u32 size;
        const char* wantFace;
        u16 wantSize;
    } cases[] = {
        {"", 0, "Gothic", 20},
        {"Mincho", 0, "Mincho", 20},
        {"", 28, "Gothic", 28},
    };
    for (const auto& c : cases) {
        h = std::make_unique<testsupport::HeadlessGame>("");
        h->SetSystemText(testsupport::SystemText("Title", "Brand") +
                         "[MESSAGEWINDOW]\r\nTEXT_FONT_NAME=Gothic\r\nTEXT_FONT=20\r\n");
        GameSystem& game = h->Game();
        // The player's choice has to be stored before the load, because the load is what settles
        // the font in use.
        CopyText(game.messageText.userFontFace, sizeof game.messageText.userFontFace, c.face);
        game.messageText.userFontSize = c.size;
        game.LoadMessageWindowConfig(0);
        EXPECT_STREQ(game.messageText.fontFace, c.wantFace) << c.face << c.size;
        EXPECT_EQ(game.messageText.fontSize, c.wantSize) << c.face << c.size;
    }
}

// Six button lines yield four widgets: TWB_SKIP is off by its first field, and TWB_MENU names
// placement 7, which is neither the window (0) nor the bar (1). The bar's lines come first in the
// text, yet its buttons end up after the window's.
TEST_F(MessageWindowSetupTest, ButtonsKeepKeyOrderWindowOnesFirst) {
    GameSystem& game = Build(
        "TEXT_BUTTON_TYPE=2\r\nTWM_WIDTH=800\r\nTWM_HEIGHT=40\r\n"
        "TWB_CLOSE=1,1,700,0,0,0,40,20\r\n"
        "TWB_AUTO=1,1,10,0,0,20,40,20\r\n"
        "TWB_SKIP=0,0,10,10,0,0,40,20\r\n"
        "TWB_BACKLOG=1,0,600,140,40,0,50,24\r\n"
        "TWB_SHOTCAMERA=1,0,650,140,90,0,50,24\r\n"
        "TWB_MENU=1,7,0,0,0,0,10,10\r\n");
    const MessageText& m = game.messageText;
    // Fatal, because the loop below reads four widgets whatever the count is.
    ASSERT_EQ(game.widgetCount, 4);
    // The first count covers just the window's own buttons and the second covers both groups, so
    // widgets 0 and 1 hang from the window and 2 and 3 from the bar.
    EXPECT_EQ(m.windowOnlyButtonCount, 2);
    EXPECT_EQ(m.windowButtonCount, 4);
    const struct {
        u32 code;
        u16 value;
        const Sprite* parent;
        float x, y;
        i32 sourceY;
        const char* hover;
    } want[] = {
        {UI_WINDOW_BACKLOG, 0x100, &m.windowSprite, 600, 140, 0, "sse_001"},
        {UI_WINDOW_SHOTCAMERA, 0x100, &m.windowSprite, 650, 140, 0, ""},
        {UI_WINDOW_CLOSE, 0x101, &m.barSprite, 700, 0, 0, "sse_001"},
        {UI_WINDOW_AUTO, 0x101, &m.barSprite, 10, 0, 20, "sse_001"},
    };
    for (int i = 0; i < 4; ++i) {
        const Button& b = game.widgets[i];
        EXPECT_EQ(b.eventCode, want[i].code) << i;
        EXPECT_EQ(b.value, want[i].value) << i;
        EXPECT_EQ(b.parent, want[i].parent) << i;
        EXPECT_FLOAT_EQ(b.sprite.current.x, want[i].x) << i;
        EXPECT_FLOAT_EQ(b.sprite.current.y, want[i].y) << i;
        EXPECT_EQ(b.sprite.current.rectY, want[i].sourceY) << i;
        EXPECT_STREQ(b.hoverSound, want[i].hover) << i;
        EXPECT_EQ(b.kind, kWindowButtonKind) << i;
        EXPECT_EQ(b.cellLayout, 1) << i;
        EXPECT_EQ(b.hitMode, 1) << i;
        EXPECT_EQ(b.imageSlot, u32(kWindowButtonSlot)) << i;
        EXPECT_EQ(b.ownerSlot, SCREEN_SLOT_MESSAGE) << i;
        EXPECT_EQ(b.hitRect[2], b.sourceRect[2]) << i;
    }
    EXPECT_STREQ(game.widgets[0].clickSound, "sse_002");
    EXPECT_STREQ(game.widgets[1].clickSound, "");

    // The top bar waits above the screen, transparent.
    EXPECT_EQ(m.barX, 0);
    EXPECT_EQ(m.barY, 0);
    // The sprite holds the current place while barX and barY keep the shown one. For a top bar 40
    // high the hidden y is 0 - 40.
    EXPECT_FLOAT_EQ(m.barSprite.current.y, -40.0f);
    EXPECT_FLOAT_EQ(m.barSprite.current.alpha, 0.0f);
    EXPECT_EQ(m.barSprite.current.rectWidth, 800);
    EXPECT_EQ(m.barHoverArea[2], 800);
    EXPECT_EQ(m.barHoverArea[3], 40);
    EXPECT_EQ(m.barShown, 0u);

    // The fade picks buttons by their value: 0x101 marks those on the bar, so the window's button
    // keeps its full alpha.
    game.SetWindowButtonAlpha(0x101, 0.5f);
    EXPECT_FLOAT_EQ(game.widgets[0].sprite.current.alpha, 1.0f);
    EXPECT_FLOAT_EQ(game.widgets[3].sprite.current.alpha, 0.5f);
}

// The shown place is 800 - 300 = 500 by 600 - 40 = 560. Hiding moves only y, to the screen's
// bottom edge at 600.
TEST_F(MessageWindowSetupTest, ABottomBarWaitsBelowItsShownPlace) {
    GameSystem& game = Build("TEXT_BUTTON_TYPE=4\r\nTWM_WIDTH=300\r\nTWM_HEIGHT=40\r\n");
    const MessageText& m = game.messageText;
    EXPECT_EQ(m.barX, 500);
    EXPECT_EQ(m.barY, 560);
    EXPECT_FLOAT_EQ(m.barSprite.current.x, 500.0f);
    EXPECT_FLOAT_EQ(m.barSprite.current.y, 600.0f);
}

// A second load on the same game replaces the first one's settings, so the font goes from 20 to 30
// and the button comes from section 02.
TEST_F(MessageWindowSetupTest, NumberedWindowsReadTheirOwnSection) {
    GameSystem& game = Build("TEXT_FONT=20\r\n", "[MESSAGEWINDOW02]\r\nTEXT_FONT=30\r\nTWB_SKIP=1,0,0,0,0,0,8,8\r\n");
    EXPECT_EQ(game.messageText.fontSize, 20);
    game.LoadMessageWindowConfig(2);
    EXPECT_EQ(game.messageText.fontSize, 30);
    EXPECT_EQ(game.widgetCount, 1);
    EXPECT_EQ(game.widgets[0].eventCode, u32(UI_WINDOW_SKIP));
}

TEST_F(MessageWindowSetupTest, ListedWordsComeFromTheirOwnText) {
    // The list is a file of its own and must exist before Build, whose load reads it. Its section
    // header is not counted as a word, and Line counts from 0.
    ASSERT_TRUE(h->Folder().AddFile("script/_vulgarword.txt", "[VULGARWORD]\r\nfoo\r\nbar\r\n"));
    GameSystem& game = Build("");
    ASSERT_EQ(game.messageText.vulgarWords.Count(), 2);
    EXPECT_STREQ(game.messageText.vulgarWords.Line(1), "bar");
}

TEST_F(MessageWindowSetupTest, TheWideLayoutsFourThreeListLowersTheWindow) {
    h->SetSystemText(testsupport::SystemText("Title", "Brand", "WINDOW_WIDE_MODE=1\r\nWINDOW_MODE=0,0\r\n") +
                     "[MESSAGEWINDOW]\r\nMW_DRAW_POS_Y=400\r\n");
    GameSystem& game = h->Game();
    game.LoadMessageWindowConfig(0);
    EXPECT_FLOAT_EQ(game.messageText.windowSprite.current.y, 460.0f);
    // The shift of 60 is worked out anew in each call: once this variable is 1, the same 400 comes
    // back unchanged.
    game.variables.sys[SYS_WINDOW_ASPECT] = 1;
    EXPECT_FLOAT_EQ(game.AdjustLayoutY(400.0f), 400.0f);
}

TEST(MessageWindowStartTest, StartUpLoadsThePicturesAndMakesTheTextTextures) {
    testsupport::HeadlessGame h(testsupport::SystemText("Title", "Brand") +
                                "[MESSAGEWINDOW]\r\nTWB_SKIP=1,0,0,0,0,0,8,8\r\n");
    testsupport::GrpSource source;
    source.width = source.height = 8;
    source.pixels.assign(64, 0xFF102030);
    const testsupport::Bytes grp = testsupport::EncodeGrp(source, GRP_HUFFMAN_LZ);
    // The file has to be there before Start, which loads the pictures. Building the string from a
    // range keeps zero bytes, at which a C string would end.
    ASSERT_TRUE(h.Folder().AddFile("system/sys_window_frame.grp", std::string(grp.begin(), grp.end())));
    ASSERT_TRUE(h.AddIdleStartScript());
    ASSERT_EQ(h.Start(), 1);
    GameSystem& game = h.Game();
    EXPECT_EQ(game.graphicsManager.GetTexture(kWindowFrameSlot)->imageWidth, 8u);
    // No base picture was added, so its width stays 0, and start-up has succeeded all the same.
    EXPECT_EQ(game.graphicsManager.GetTexture(kWindowBaseSlot)->imageWidth, 0u);
    for (int slot : {kMessageTextSlot, kMessageEdgeSlot}) {
        const TextTexture* text = game.graphicsManager.GetTextTexture(slot);
        // Fatal, since the next lines read through the pointer. The expected size is the whole 800
        // x 600 screen, although the section gives the window no size at all.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->imageWidth, 800u) << slot;
        EXPECT_EQ(text->imageHeight, 600u) << slot;
    }
    EXPECT_EQ(game.messageText.windowButtonCount, 1);
}

}  // namespace
