// The stage as the game frame draws it: layer sets with their entries' offsets
// and front order, single sprites and buttons.
#include <gtest/gtest.h>

#include <memory>

#include "game/game_system.h"
#include "host/window/headless.h"
#include "tests/support/headless_game.h"
#include "tests/support/stage_pictures.h"

namespace {

// Fills layers and a button with solid colours, draws one frame and reads single pixels, so that a
// colour tells which picture lies on top. The layer tests place pictures through Put and let
// NextFrame draw the stage. The button test instead calls DrawButtons itself between BeginFrame
// and EndFrame, which leaves the stage's layers out of the picture.
constexpr u32 kBlack = 0x000000, kGrey = 0x202020, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h->AddIdleStartScript());
        ASSERT_EQ(h->Start(), 1);
        h->NextFrame();
    }
    GameSystem& Game() { return h->Game(); }
    u32 Colour(int x, int y) const { return h->FramePixel(x, y) & 0xFFFFFFu; }
    // Works on layer set 0 only. The height parameter h hides the host member of the same name, so
    // the body reaches the game through Game().
    void Put(int layer, int index, float x, float y, int w, int h, u32 rgb) {
        ASSERT_EQ(testsupport::PutLayerPicture(Game(), 0, layer, index, x, y, w, h, rgb), 1);
    }

    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>();
};

// Main sprites move by their entries' offsets, further sprites do not; hidden
// sprites and other layer sets are not drawn.
TEST_F(StageTest, ShownLayerSpritesAreDrawnWithTheirPictures) {
    GameSystem& game = Game();
    Put(0, 0, 0, 0, 800, 600, kGrey);
    Put(2, 1, 100, 100, 100, 100, kRed);
    // Index 0 is the main sprite, so the offsets apply: 300,120 plus 50,-20 puts it at 350,100 to
    // 449,199. The grey probes at 320,130 and 360,205 show its unmoved place empty.
    Put(5, 0, 300, 120, 100, 100, kGreen);
    game.layerSets[0].GetEntry(5, 0)->xOffset = 50;
    game.layerSets[0].GetEntry(5, 0)->yOffset = -20;
    // Index 7 is a further sprite and stays at x 600 to 649 despite the offset of 100; the probe
    // at 710,410 finds grey there.
    Put(6, 7, 600, 400, 50, 50, kBlue);
    game.layerSets[0].GetEntry(6, 7)->xOffset = 100;
    Put(3, 0, 500, 100, 50, 50, kRed);
    game.layerSets[0].GetBank(3)->SetShown(0, 0);
    // Fills the whole frame with blue in layer set 1, so drawing that set would be able to spoil
    // the grey probes.
    ASSERT_EQ(testsupport::PutLayerPicture(game, 1, 0, 0, 0, 0, 800, 600, kBlue), 1);
    ASSERT_EQ(h->NextFrame(), 1);

    const struct {
        int x, y;
        u32 colour;
    } probes[] = {
        {5, 5, kGrey},      {150, 150, kRed},   {99, 150, kGrey},  {199, 199, kRed},  {200, 150, kGrey},
        {360, 110, kGreen}, {449, 199, kGreen}, {320, 130, kGrey}, {360, 205, kGrey}, {610, 410, kBlue},
        {649, 449, kBlue},  {710, 410, kGrey},  {520, 120, kGrey}, {795, 595, kGrey},
    };
    for (const auto& p : probes) EXPECT_EQ(Colour(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(StageTest, FrontLayersCoverEachOtherInTheFrontOrder) {
    constexpr int kLayers[] = {5, 6, 9, 10, 14};
    constexpr u32 kColours[] = {0x100000, 0x200000, 0x300000, 0x400000, 0x500000};
    // Values in order count front layers from layer 5, and later positions are drawn over earlier
    // ones. In 4,3,2,1,0,5,... layer 9 comes first, 5 comes fifth and 10 follows, so 5 covers 9
    // but 10 covers 5. With 12 in the last position layer 14 is not drawn, which leaves 10 on top.
    struct Case {
        const char* name;
        i32 order[kFrontLayerCount];
        u32 shown;  // bit i: kLayers[i]
        u32 top;
    } cases[] = {
        {"5 over 6", {4, 3, 2, 1, 0, 5, 6, 7, 8, 9}, 0b00011, 0x100000},
        {"5 over 9", {4, 3, 2, 1, 0, 5, 6, 7, 8, 9}, 0b00101, 0x100000},
        {"6 over 9", {4, 3, 2, 1, 0, 5, 6, 7, 8, 9}, 0b00110, 0x200000},
        {"10 over 5", {4, 3, 2, 1, 0, 5, 6, 7, 8, 9}, 0b01001, 0x400000},
        {"14 over all", {4, 3, 2, 1, 0, 5, 6, 7, 8, 9}, 0b11111, 0x500000},
        {"reversed: 5 over all", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 0b11111, 0x100000},
        // A position naming no front layer draws nothing there.
        {"out of the table", {4, 3, 2, 1, 0, 5, 6, 7, 8, 12}, 0b11111, 0x400000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each case, so that no picture or order is left over from the case before.
        h.reset();
        h = std::make_unique<testsupport::HeadlessGame>();
        SetUp();
        for (int i = 0; i < 5; ++i)
            if (c.shown & (1u << i)) Put(kLayers[i], 0, 200, 200, 100, 100, kColours[i]);
        Game().layerSets[0].SetFrontOrder(c.order);
        ASSERT_EQ(h->NextFrame(), 1);
        EXPECT_EQ(Colour(250, 250), c.top);
    }
}

// A button moved and faded by its parent, its caption drawn in the same place.
TEST_F(StageTest, ButtonsFollowTheirParentAndCarryTheirCaption) {
    GameSystem& game = Game();
    constexpr int kSlot = 3000;
    ASSERT_EQ(testsupport::FillImageSlot(game, kSlot, 40, 40, 0xFFFFFF), 1);
    ASSERT_EQ(game.graphicsManager.CreateTextTexture(25, 64, 64, TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED), 1);
    ASSERT_EQ(game.graphicsManager.GetTextTexture(25)->Fill(255, 0, 0, 255), 1);

    // The button keeps this sprite's address, so the sprite has to live through the draws below.
    Sprite parent;
    parent.SetPosition(100, 50, 0);
    parent.SetAlpha(0.5f);
    Button& button = game.widgets[0];
    button.sprite.SetPosition(200, 200, 0);
    button.sprite.SetRect(0, 0, 40, 40);
    button.imageSlot = kSlot;
    button.parent = &parent;
    button.captionId = 1;
    // Limits the caption to 20 by 20 pixels of its 64 by 64 texture, leaving the rest of the
    // button plain for the first probe.
    button.captionRect[2] = button.captionRect[3] = 20;

    GraphicsDevice& device = game.graphicsManager.device;
    ASSERT_EQ(device.BeginFrame(1), 1);
    // The second argument is an end, not a count: 0,1 covers widget 0, while 1,1 is empty and
    // returns 0. An end beyond kWidgetCount is accepted.
    EXPECT_EQ(game.DrawButtons(0, 1), 1);
    EXPECT_EQ(game.DrawButtons(1, 1), 0);
    EXPECT_EQ(game.DrawButtons(kWidgetCount - 1, kWidgetCount + 50), 1);
    ASSERT_EQ(device.EndFrame(1), 1);

    auto near = [](u32 colour, u32 r, u32 g, u32 b) {
        // Allows a rounding difference of 3. Adding on both sides avoids subtracting unsigned
        // values, which would wrap when a is below e.
        auto close = [](u32 a, u32 e) { return a + 3 >= e && a <= e + 3; };
        return close(colour >> 16 & 0xFF, r) && close(colour >> 8 & 0xFF, g) && close(colour & 0xFF, b);
    };
    // Half white, then half red over it where the caption lies.
    EXPECT_TRUE(near(Colour(335, 285), 0x7F, 0x7F, 0x7F)) << std::hex << Colour(335, 285);
    // The button lands at 300,250. Half white over black gives 0x7F; half red over that gives
    // (0x7F + 0xFF) / 2 = 0xBF in red and 0x7F / 2 = 0x3F in the others.
    EXPECT_TRUE(near(Colour(305, 255), 0xBF, 0x3F, 0x3F)) << std::hex << Colour(305, 255);
    EXPECT_EQ(Colour(295, 255), kBlack);
    // This point would lie inside the button if the parent's 100,50 were not added.
    EXPECT_EQ(Colour(235, 235), kBlack);
}

}  // namespace
