/*
 * Runs short graphics scripts on a headless game and checks the sprites, entries and transition
 * state they leave. The fixture fills the game's folder with small solid pictures, then Run
 * assembles records into a script, loads it and runs one batch. The tests read the result from
 * layer set 0, where the background is bank 0 and front layer n is bank 5 + n. Picture state
 * outlives a script, so a test can call Run twice to see how a second command treats what the
 * first one showed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/game_system.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/headless_game.h"

namespace {

class GraphicsStageTest : public ::testing::Test {
protected:
    // Records name pictures without folder or extension: "cA" is found as chr/cA.grp and "bg01" as
    // grp/bg01.grp.
    void SetUp() override {
        ASSERT_TRUE(h.AddIdleStartScript());
        for (const char* n : {"chr/cA", "chr/cB", "chr/cC", "chr/cD"}) AddPicture(n, 8, 4, 0xFFFF0000u);
        AddPicture("grp/bg01", 16, 12, 0xFF0000FFu);
        AddPicture("grp/anim01", 16, 12, 0xFF0000FFu);
    }
    void AddPicture(const std::string& path, int width, int height, u32 colour) {
        const testsupport::GrpSource source = testsupport::SolidPicture(width, height, colour);
        const testsupport::Bytes grp = testsupport::EncodeGrp(source, GRP_HUFFMAN_LZ);
        ASSERT_TRUE(h.Folder().AddFile(path + ".grp", std::string(grp.begin(), grp.end())));
    }
    // The appended line of text stops the batch. Numbered names (t1, t2) make a second Run load a
    // new script, while the game itself is started just once per test.
    void Run(const std::string& records) {
        std::string error;
        const std::string name = "t" + std::to_string(++runs);
        ASSERT_TRUE(h.AddScript(name, records + "text 0 \"end\"\n", &error)) << error;
        if (!h.Started()) {
            ASSERT_EQ(h.Start(), 1);
        }
        GameSystem& g = h.Game();
        g.locator.RecheckFiles();
        ASSERT_EQ(g.LoadScript(name.c_str()), 1);
        g.variables.sys[SYS_GRAPHIC] = 1;
        // RunScript does nothing unless this flag is set, and the reset below keeps a transition
        // left by an earlier Run out of this one's result.
        g.script.runFlag = 1;
        g.transition.Reset();
        g.RunScript();
    }
    GameSystem& G() { return h.Game(); }
    Sprite& S(int layer) { return G().layerSets[0].GetBank(layer)->mainSprites[0]; }
    u32 Shown(int layer) { return G().layerSets[0].GetBank(layer)->shown[0]; }
    const char* Entry(int layer) { return G().layerSets[0].GetEntry(layer, 0)->name; }
    testsupport::HeadlessGame h;
    int runs = 0;
};

// Coordinates are read unsigned: 65535 stays 65535 and does not become -1.
TEST_F(GraphicsStageTest, Background) {
    Run("graphics 6 u16:0 u16:65535 u16:40 \"bg01\"\n");
    EXPECT_STREQ(Entry(0), "bg01");
    EXPECT_EQ(Shown(0), 1u);
    EXPECT_FLOAT_EQ(S(0).current.x, 65535.0f);
    EXPECT_FLOAT_EQ(S(0).current.y, 40.0f);
}

// No picture called "nomask" was added, so the transition ends up as effect 1, and the entry keeps
// just the part before the '#'.
TEST_F(GraphicsStageTest, MaskFallback) {
    Run("graphics 0 u16:65535 \"bg01#nomask\"\n");
    EXPECT_STREQ(Entry(0), "bg01");
    EXPECT_EQ(G().transition.effectNumber, 1u) << G().transition.prepared;
}

TEST_F(GraphicsStageTest, MultiNoMask) {
    Run("graphics 200 u16:65535 u8:1 \",cA\"\n");
    EXPECT_EQ(G().transition.effectNumber, 1u);
}

// Front layer 3 is bank 5 + 3 = 8. Hiding it ignores the picture named in the record: the entry is
// still "cA", not "cB".
TEST_F(GraphicsStageTest, LayerClearShowZeroHides) {
    Run("graphics 101 u16:0 u8:0 u8:3 \"cA\"\n");
    EXPECT_EQ(Shown(8), 1u);
    EXPECT_STREQ(Entry(8), "cA");
    EXPECT_FLOAT_EQ(S(8).current.x, 0);
    Run("graphics 100 u16:0 u8:0 u8:3 \"cB\"\n");
    EXPECT_EQ(Shown(8), 0u);
    EXPECT_STREQ(Entry(8), "cA");
}

TEST_F(GraphicsStageTest, EntryPosition) {
    Run("graphics 101 u16:0 u8:0 u8:1 \"cA\"\n");
    EXPECT_FLOAT_EQ(S(6).current.x, -200);
}

// The alpha is still 1 right after the batch, so the fade runs over the following frames. It ends
// at the second coordinate pair (3, 4), and the faded picture keeps its entry.
TEST_F(GraphicsStageTest, FadeNowait) {
    Run("graphics 105 u16:0 u8:0 i16:1 i16:2 i16:3 i16:4 u16:100 \"cA\"\n");
    EXPECT_EQ(Shown(5), 1u);
    EXPECT_FLOAT_EQ(S(5).current.alpha, 1.0f);
    for (int i = 0; i < 10; ++i) h.NextFrame();
    EXPECT_FLOAT_EQ(S(5).current.alpha, 0.0f);
    EXPECT_FLOAT_EQ(S(5).current.x, 3);
    EXPECT_FLOAT_EQ(S(5).current.y, 4);
    EXPECT_STREQ(Entry(5), "cA");
}

// Scales are in hundredths and alphas in thousandths: 50 gives 0.5 and 250 gives 0.25. Here the
// layer is the first u8 (2, so bank 7), whereas command 101 takes it from the second.
TEST_F(GraphicsStageTest, Full) {
    Run("graphics 110 u16:0 u8:2 u8:0 i16:1 i16:2 i16:3 i16:4 u16:50 u16:60 u16:200 u16:300 u16:250 u16:1000 u16:100 "
        "\"cA\"\n");
    EXPECT_FLOAT_EQ(S(7).current.scaleX, 0.5f);
    EXPECT_FLOAT_EQ(S(7).current.alpha, 0.25f);
    for (int i = 0; i < 10; ++i) h.NextFrame();
    EXPECT_FLOAT_EQ(S(7).current.scaleX, 2.0f);
    EXPECT_FLOAT_EQ(S(7).current.scaleY, 3.0f);
    EXPECT_FLOAT_EQ(S(7).current.alpha, 1.0f);
    EXPECT_FLOAT_EQ(S(7).current.x, 3);
}

// Two pictures take banks 6 and 7 at x -200 and 200, and the centre picture shown before is
// hidden.
TEST_F(GraphicsStageTest, MultiTwo) {
    Run("graphics 101 u16:0 u8:0 u8:0 \"cD\"\n");
    EXPECT_EQ(Shown(5), 1u);
    Run("graphics 200 u16:0 u8:2 \",cA,cB\"\n");
    EXPECT_EQ(Shown(5), 0u);
    EXPECT_EQ(Shown(6), 1u);
    EXPECT_EQ(Shown(7), 1u);
    EXPECT_STREQ(Entry(6), "cA");
    EXPECT_STREQ(Entry(7), "cB");
    EXPECT_FLOAT_EQ(S(6).current.x, -200);
    EXPECT_FLOAT_EQ(S(7).current.x, 200);
}

TEST_F(GraphicsStageTest, MultiEx) {
    Run("graphics 200 u16:0 u8:3 \",cA,cB,cC\"\n");
    G().SetLayerSpritePosition(0, 6, 0, 10, 77, 0, 1);
    G().SetLayerSpriteScale(0, 6, 0, 0.5f, 0.25f, 1, 1);
    G().SetLayerSpriteAlpha(0, 6, 0, 0.5f, 1);
    // After the leading comma the fields go to banks 5, 6 and 7. An empty field hides its layer.
    // "-" keeps the picture with its y, scale and alpha, but x returns from 10 to the layout's
    // -200. "cD/5/2/3" sets y to 5 and the vertical scale to 3.
    Run("graphics 203 u16:0 u8:3 \",,-,cD/5/2/3\"\n");
    EXPECT_EQ(Shown(5), 0u);
    EXPECT_EQ(Shown(6), 1u);
    EXPECT_STREQ(Entry(6), "cB");
    EXPECT_FLOAT_EQ(S(6).current.x, -200);
    EXPECT_FLOAT_EQ(S(6).current.y, 77);
    EXPECT_FLOAT_EQ(S(6).current.scaleX, 0.5f);
    EXPECT_FLOAT_EQ(S(6).current.alpha, 0.5f);
    EXPECT_EQ(Shown(7), 1u);
    EXPECT_STREQ(Entry(7), "cD");
    EXPECT_FLOAT_EQ(S(7).current.y, 5);
    EXPECT_FLOAT_EQ(S(7).current.scaleY, 3);
}

TEST_F(GraphicsStageTest, MultiExNoSprite) {
    Run("graphics 203 u16:0 u8:1 \",-\"\n");
    EXPECT_EQ(Shown(5), 0u);
}

// Unlike command 203, 202 keeps the x a layer already has (33), while y comes from the field.
TEST_F(GraphicsStageTest, MultiPos) {
    Run("graphics 200 u16:0 u8:1 \",cA\"\n");
    G().SetLayerSpritePosition(0, 5, 0, 33, 77, 0, 1);
    Run("graphics 202 u16:0 u8:1 \",cB/9/0.5/0.5\"\n");
    EXPECT_EQ(Shown(5), 1u);
    EXPECT_FLOAT_EQ(S(5).current.x, 33);
    EXPECT_FLOAT_EQ(S(5).current.y, 9);
    EXPECT_STREQ(Entry(5), "cB");
}

// The pattern is numbered from 1, so cell 0 is "anim01" and cell 19 is "anim20". Cells get their
// names even though anim01 is the one frame picture in the folder.
TEST_F(GraphicsStageTest, Frames) {
    Run("graphics 2 u16:0 \"bg01\"\n");
    Run("graphics 50 z:6 \"anim%02d\"\n");
    EXPECT_STREQ(S(0).cells[0].name, "anim01");
    EXPECT_STREQ(S(0).cells[19].name, "anim20");
    EXPECT_EQ(S(0).frameLastNumber, 20);
}

TEST_F(GraphicsStageTest, MaskParam) {
    Run("graphics 990 u32:2500\ngraphics 991 u32:7\n");
    EXPECT_EQ(G().transitionMask.requestedDuration, 2500u);
    EXPECT_EQ(G().transitionMask.step, 7);
}

TEST_F(GraphicsStageTest, Gate) {
    // BG then LAYER then text chains; BG_CLEAR ends the batch.
    Run("graphics 2 u16:0 \"bg01\"\ngraphics 101 u16:0 u8:0 u8:0 \"cA\"\n");
    // Three records ran, the third being the appended text. In the second script the position
    // stops at 1, before the layer command.
    EXPECT_EQ(G().script.frame.position, 3u);
    Run("graphics 0 u16:0 \"bg01\"\ngraphics 101 u16:0 u8:0 u8:0 \"cA\"\n");
    EXPECT_EQ(G().script.frame.position, 1u);
}

}  // namespace
