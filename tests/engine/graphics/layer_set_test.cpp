/*
 * Tests how a set of 15 layers finds its images, banks and entries, which sprites count as shown,
 * in what order the front layers are drawn, and what a snapshot records. The first tests work on a
 * bare LayerSet with no graphics. The LayerSetDrawTest cases then draw set 0 through a headless
 * GraphicsManager and compare back buffer pixels. There a sprite needs a texture in the slot
 * LayerImageSlot gives, a shown flag in its bank and a source rectangle, and Picture supplies all
 * three.
 */
#include "engine/graphics/layer_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/graphics/graphics_manager.h"
#include "host/sys/backend.h"
#include "host/window/window.h"
#include "tests/support/gpu_setup.h"

namespace {

// The expected slots fit set * 450 + layer * 30 + index: set 1, layer 5, index 3 gives 450 + 150 +
// 3 = 603. Each layer has a stride of 30 slots, yet an index of 10 is already refused with -1.
TEST(LayerSet, ImageSlotsFollowSetLayerAndIndex) {
    struct Case {
        int set, layer, index, slot;
    };
    for (const Case& c :
         {Case{0, 0, 0, 0}, Case{0, 0, 9, 9}, Case{0, 1, 0, 30}, Case{1, 5, 3, 603}, Case{3, 14, 9, 1779},
          Case{4, 0, 0, -1}, Case{-1, 0, 0, -1}, Case{0, 15, 0, -1}, Case{0, 0, 10, -1}, Case{0, 0, -1, -1}}) {
        EXPECT_EQ(c.slot, LayerImageSlot(c.set, c.layer, c.index)) << c.set << " " << c.layer << " " << c.index;
    }
}

TEST(LayerSet, LayersMapOntoTheBackAndFrontBanks) {
    auto set = std::make_unique<LayerSet>();
    // Layers 0 to 4 are back banks and layers 5 to 14 are front banks 0 to 9, so front bank b
    // belongs to layer b + 5.
    EXPECT_EQ(&set->backBanks[4], set->GetBank(4));
    EXPECT_EQ(&set->frontBanks[0], set->GetBank(5));
    EXPECT_EQ(&set->frontBanks[2], set->GetBank(7));
    EXPECT_EQ(&set->frontBanks[9], set->GetBank(14));
    EXPECT_EQ(nullptr, set->GetBank(-1));
    EXPECT_EQ(nullptr, set->GetBank(15));
    EXPECT_EQ(&set->imageNames[14][29], set->GetEntry(14, 29));
    EXPECT_EQ(nullptr, set->GetEntry(14, 30));
    EXPECT_EQ(nullptr, set->GetEntry(15, 0));
    for (const auto& row : set->imageNames)
        for (const LayerImageEntry& e : row) EXPECT_EQ('\0', e.name[0]);
}

// The walks each frame skip a layer by the set's flag table alone: every
// bank must keep its flags in its own row of it, whichever way they are set.
TEST(LayerSet, EachBankKeepsItsShownFlagsInItsOwnRowOfTheTable) {
    auto set = std::make_unique<LayerSet>();
    for (int layer = 0; layer < kLayerCount; ++layer) EXPECT_FALSE(set->LayerShown(layer)) << layer;
    EXPECT_FALSE(set->LayerShown(-1));
    EXPECT_FALSE(set->LayerShown(kLayerCount));
    for (int layer = 0; layer < kLayerCount; ++layer) {
        SCOPED_TRACE(layer);
        LayerBank& bank = *set->GetBank(layer);
        // Varies the sprite index with the layer, so that a flag written to a fixed column would
        // be noticed.
        const int index = layer % kLayerBankSprites;
        ASSERT_EQ(1, bank.SetShown(index, 1));
        EXPECT_EQ(1u, set->shownFlags[layer][index]);
        EXPECT_NE(nullptr, bank.GetAnySprite(index));
        // Exactly one layer may be shown at this point, which holds only because each pass hides
        // its sprite again before the next begins.
        for (int other = 0; other < kLayerCount; ++other) EXPECT_EQ(other == layer, set->LayerShown(other)) << other;
        // Hidden all at once and brought back from the saved flags.
        bank.ShowCommand(0, SHOW_SAVE_AND_SET_ALL);
        // Hiding through the bank's command has to reach the set's table too, or the frame walks
        // would go on visiting a hidden layer.
        EXPECT_FALSE(set->LayerShown(layer));
        bank.ShowCommand(0, SHOW_RESTORE);
        EXPECT_TRUE(set->LayerShown(layer));
        ASSERT_EQ(1, bank.SetShown(index, 0));
        EXPECT_FALSE(set->LayerShown(layer));
    }
}

TEST(LayerSet, FrontLayersAreDrawnInTheFrontOrder) {
    auto set = std::make_unique<LayerSet>();
    // Layer numbers in drawing order, first drawn first. Layer 5 comes after 9, 8, 7 and 6 and so
    // covers them, while 10 to 14 come later still.
    const int initial[kFrontLayerCount] = {9, 8, 7, 6, 5, 10, 11, 12, 13, 14};
    for (int p = 0; p < kFrontLayerCount; ++p) EXPECT_EQ(initial[p], set->FrontLayerAt(p)) << p;
    EXPECT_EQ(-1, set->FrontLayerAt(-1));
    EXPECT_EQ(-1, set->FrontLayerAt(kFrontLayerCount));

    // The script's table may hold anything; banks outside 0-9 are not drawn.
    const i32 order[kFrontLayerCount] = {9, 10, -1, 0, 1, 2, 3, 4, 5, 6};
    ASSERT_EQ(1, set->SetFrontOrder(order));
    // The order table holds front bank numbers while FrontLayerAt answers with layer numbers: bank
    // 9 becomes layer 14 and bank 0 becomes layer 5. A bad bank number leaves -1 in its own
    // position and does not shift the ones after it.
    EXPECT_EQ(14, set->FrontLayerAt(0));
    EXPECT_EQ(-1, set->FrontLayerAt(1));
    EXPECT_EQ(-1, set->FrontLayerAt(2));
    EXPECT_EQ(5, set->FrontLayerAt(3));
}

TEST(LayerSet, SnapshotTakesTheFinalStateMovedByTheEntry) {
    auto set = std::make_unique<LayerSet>();
    LayerBank& bank = *set->GetBank(6);
    LayerImageEntry& entry = *set->GetEntry(6, 0);
    std::strcpy(entry.name, "cA01");
    entry.xOffset = 200;
    entry.yOffset = -100;
    Sprite& s = bank.mainSprites[0];
    s.SetPosition(10, 20, 0);
    s.BeginKey();
    // The key's end position, not the starting position of (10, 20), is what a snapshot has to
    // record, although no time has passed in the animation.
    s.KeyPosition(TWEEN_LERP, 50, TWEEN_LERP, 60, 0, 0);
    s.KeyDuration(500);
    s.CommitKey();

    LayerSnapshot snap;
    // The entry already has a name and the sprite a committed key, but neither may reach the
    // snapshot while the sprite is hidden. The call still returns 1.
    ASSERT_EQ(1, set->TakeSnapshot(6, &snap));
    EXPECT_STREQ("", snap.name);  // hidden: nothing but the defaults
    SpriteState defaults;
    defaults.Reset(1);
    EXPECT_EQ(0, std::memcmp(&defaults, &snap.state, sizeof defaults));

    bank.SetShown(0, 1);
    ASSERT_EQ(1, set->TakeSnapshot(6, &snap));
    EXPECT_STREQ("cA01", snap.name);
    // The key's end point plus the entry's offsets: 50 + 200 = 250 and 60 - 100 = -40.
    EXPECT_EQ(250.0f, snap.state.x);
    EXPECT_EQ(-40.0f, snap.state.y);
    EXPECT_EQ(0, set->TakeSnapshot(15, &snap));
}

constexpr u32 kBlack = 0xFF000000u;

// Gives each test its own 800 x 600 headless window, graphics manager and layer set. The pixel
// checks count on untouched parts of a frame being opaque black.
class LayerSetDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        host::window::WindowDesc d;
        d.className = "LayerSetDrawTest";
        d.title = "layers";
        d.outerWidth = 800;
        d.outerHeight = 600;
        window = host::window::CreateWindow(d);
        ASSERT_NE(nullptr, window);
        ASSERT_EQ(1, gm->Init(window, nullptr, 800, 600, 0));
    }
    void TearDown() override {
        // The manager was initialised on this window, so it has to go before the window is
        // destroyed.
        gm.reset();
        if (window) host::window::DestroyWindow(window);
    }
    // A 100 x 100 picture of one colour on sprite `index` of `layer` in set 0, at (x, y).
    Sprite& Picture(int layer, int index, u32 colour, float x, float y) {
        const int slot = LayerImageSlot(0, layer, index);
        EXPECT_EQ(1, gm->CreateTexture(slot, 100, 100, TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED));
        // Fill takes red, green, blue and alpha, so the colour's bytes are picked out from
        // 0xAARRGGBB. Alpha is fixed at 255 whatever the top byte of colour says.
        gm->GetTexture(slot)->Fill(u8(colour >> 16), u8(colour >> 8), u8(colour), 255);
        LayerBank& bank = *set->GetBank(layer);
        bank.SetShown(index, 1);
        // Indexes past the main sprites continue in furtherSprites from 0. The literal 5 has to
        // stay equal to kLayerMainSprites.
        Sprite& s = index < kLayerMainSprites ? bank.mainSprites[index] : bank.furtherSprites[index - 5];
        s.SetRect(0, 0, 100, 100);
        s.SetPosition(x, y, 0);
        return s;
    }
    // Draws one frame of set 0 and returns its pixels row by row, 800 to a row. They are read
    // before EndFrame, while the frame just drawn is still in the back buffer.
    std::vector<u32> Draw(ScreenOffset offset = {}) {
        EXPECT_EQ(1, gm->device.BeginFrame(1));
        EXPECT_EQ(1, set->Draw(*gm, 0, offset));
        host::gpu::SurfacePtr back;
        gm->Device3D()->GetBackBuffer(0, &back);
        std::vector<u32> out = testsupport::ReadSurfacePixels(*back);
        gm->device.EndFrame(0);
        return out;
    }
    static u32 At(const std::vector<u32>& frame, int x, int y) { return frame[size_t(y) * 800 + x]; }

    host::window::WindowHandle window = nullptr;
    std::unique_ptr<GraphicsManager> gm = std::make_unique<GraphicsManager>();
    std::unique_ptr<LayerSet> set = std::make_unique<LayerSet>();
};

TEST_F(LayerSetDrawTest, AFreshSetDrawsNothing) {
    // Slots 0 to 29 are the stride of layer 0 in set 0. With white textures there and rectangles
    // set below, only the cleared shown flags keep layer 0 off the screen.
    for (int slot = 0; slot < 30; ++slot) {
        gm->CreateTexture(slot, 100, 100, TEXTURE_FORMAT_A8R8G8B8, TEXTURE_POOL_MANAGED);
        gm->GetTexture(slot)->Fill(255, 255, 255, 255);
    }
    for (int l = 0; l < kLayerCount; ++l)
        for (Sprite& s : set->GetBank(l)->mainSprites) s.SetRect(0, 0, 100, 100);
    const std::vector<u32> frame = Draw();
    EXPECT_EQ(std::vector<u32>(800 * 600, kBlack), frame);
    // Sets run from 0 to 3, so set 4 is refused.
    EXPECT_EQ(0, set->Draw(*gm, 4, {}));
}

// The pictures overlap by 50 pixels, and all samples but the first are taken where two of them
// meet. At x 75, for example, layer 6 covers 0 to 99 and layer 5 covers 50 to 149. Layer 14 is set
// up before layer 13, so the result comes from the layer order and not from the order of the
// calls.
TEST_F(LayerSetDrawTest, LayerFiveCoversSixToNineAndLiesUnderTenToFourteen) {
    Picture(6, 0, 0xFFFF0000u, 0, 0);
    Picture(5, 0, 0xFF00FF00u, 50, 0);
    Picture(10, 0, 0xFF0000FFu, 100, 0);
    Picture(9, 0, 0xFFFFFF00u, 0, 100);   // drawn first of the front layers
    Picture(4, 0, 0xFF00FFFFu, 50, 100);  // a back layer, under every front one
    Picture(14, 2, 0xFFFF00FFu, 300, 0);
    Picture(13, 1, 0xFFFFFFFFu, 350, 0);
    const std::vector<u32> f = Draw();
    EXPECT_EQ(0xFFFF0000u, At(f, 25, 50));
    EXPECT_EQ(0xFF00FF00u, At(f, 75, 50));   // 5 over 6
    EXPECT_EQ(0xFF0000FFu, At(f, 125, 50));  // 10 over 5
    EXPECT_EQ(0xFFFFFF00u, At(f, 75, 150));  // 9 over back layer 4
    EXPECT_EQ(0xFFFF00FFu, At(f, 375, 50));  // 14 over 13
}

TEST_F(LayerSetDrawTest, EntryOffsetsMoveMainSpritesOnlyAndTheScreenOffsetMovesAll) {
    set->GetEntry(7, 0)->xOffset = 200;
    set->GetEntry(7, 0)->yOffset = 10;
    set->GetEntry(7, 5)->xOffset = 200;  // never read: further sprites are drawn as they are
    Picture(7, 0, 0xFFFF0000u, 0, 0);
    Picture(7, 5, 0xFF00FF00u, 0, 300);
    const std::vector<u32> f = Draw(ScreenOffset{20, 30});
    // Entry and screen offsets add up: 200 + 20 = 220 across and 10 + 30 = 40 down. The 100 x 100
    // picture therefore ends at (319, 139), and the pixels just left of and above its corner stay
    // black.
    EXPECT_EQ(0xFFFF0000u, At(f, 220, 40));
    EXPECT_EQ(0xFFFF0000u, At(f, 319, 139));
    EXPECT_EQ(kBlack, At(f, 219, 40));
    EXPECT_EQ(kBlack, At(f, 220, 39));
    // The further sprite moves by the screen offset alone, from (0, 300) to (20, 330).
    EXPECT_EQ(0xFF00FF00u, At(f, 20, 330));
    EXPECT_EQ(kBlack, At(f, 19, 330));
}

}  // namespace
