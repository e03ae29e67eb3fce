// Image names into image slots on the headless game: solid colours, the
// costume rule, file macros and composites, looked at pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/game_system.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/headless_game.h"

namespace {

// The bytes are alpha, red, green and blue from the top down. Clear has alpha 0, so whatever lies
// below it shows through.
constexpr u32 kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u, kClear = 0x00000000u;
constexpr int kSide = 8;
constexpr int kSlot = 100;

class ImagesTest : public ::testing::Test {
protected:
    // Only the start script is added here. Each test puts its own pictures and macros into the
    // folder and then calls Start, since the macros are read from there.
    void SetUp() override { ASSERT_TRUE(h.AddIdleStartScript()); }

    // An 8 x 8 character picture, loose in chr/, coloured by position.
    void AddPicture(const std::string& name, const std::function<u32(int x, int y)>& colour) {
        testsupport::GrpSource source;
        source.width = source.height = kSide;
        // Rows run from the top and each from the left, the order in which Quadrants picks its
        // pixels out again.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) source.pixels.push_back(colour(x, y));
        const testsupport::Bytes grp = testsupport::EncodeGrp(source, GRP_HUFFMAN_LZ);
        ASSERT_TRUE(h.Folder().AddFile("chr/" + name + ".grp", std::string(grp.begin(), grp.end())));
    }

    // The usual parts: an opaque red base, a blue left half, a green top half.
    void AddParts() {
        // The halves overlap in the top left corner and leave the bottom right one open. There the
        // last part drawn and the base can be told apart at a glance.
        AddPicture("bg01", [](int, int) { return kRed; });
        AddPicture("ov_left", [](int x, int) { return x < kSide / 2 ? kBlue : kClear; });
        AddPicture("ov_top", [](int, int y) { return y < kSide / 2 ? kGreen : kClear; });
    }

    void SetMacros(const std::string& lines) {
        ASSERT_TRUE(h.Folder().AddFile("script/_filemacro.txt", "[FILEMACRO]\n" + lines));
    }

    // Expects success without stopping the test, because a function that returns a value cannot
    // use the ASSERT macros.
    GameSystem& Start() {
        EXPECT_EQ(h.Start(), 1);
        return h.Game();
    }

    std::vector<u32> Pixels(int slot) {
        Texture* texture = h.Game().graphicsManager.GetTexture(slot);
        u32* copy = nullptr;
        // An empty result stands for a slot without a picture, so a comparison with expected
        // colours fails cleanly and does not read through a null pointer.
        if (!texture || !texture->CopyPixels(&copy)) return {};
        std::vector<u32> out(copy, copy + size_t(texture->imageWidth) * texture->imageHeight);
        // The copy belongs to the caller and is released with free once the vector has its own.
        std::free(copy);
        return out;
    }

    // Quadrants of an 8 x 8 picture: top left, top right, bottom left, bottom right.
    std::vector<u32> Quadrants(int slot) {
        const std::vector<u32> p = Pixels(slot);
        if (p.size() != size_t(kSide * kSide)) return {};
        // For a side of 8 these are pixels 0, 7, 56 and 63, the four corners. Each speaks for its
        // quadrant because the test pictures have one colour in each.
        return {p[0], p[kSide - 1], p[(kSide - 1) * kSide], p[kSide * kSide - 1]};
    }

    testsupport::HeadlessGame h;
};

TEST(ParseColourNameTest, KnowsTheFiveColoursIgnoringCase) {
    struct Case {
        const char* name;
        int known;
        u8 red, green, blue;
    } cases[] = {
        {"bl", 1, 0, 0, 0},   {"BL", 1, 0, 0, 0},   {"Wh", 1, 255, 255, 255}, {"rD", 1, 255, 0, 0},
        {"gr", 1, 0, 255, 0}, {"bu", 1, 0, 0, 255}, {"b", 0, 9, 9, 9},        {"blu", 0, 9, 9, 9},
        {" bl", 0, 9, 9, 9},  {"", 0, 9, 9, 9},     {nullptr, 0, 9, 9, 9},
    };
    for (const Case& c : cases) {
        // 9 is in none of the five colours, so the checks also show that an unknown name leaves
        // the outputs untouched.
        u8 r = 9, g = 9, b = 9;
        EXPECT_EQ(ParseColourName(c.name, &r, &g, &b), c.known) << (c.name ? c.name : "null");
        EXPECT_EQ(r, c.red);
        EXPECT_EQ(g, c.green);
        EXPECT_EQ(b, c.blue);
    }
}

TEST_F(ImagesTest, ASolidColourFillsAScreenSizedPicture) {
    GameSystem& game = Start();
    // A colour name needs no file and works for all three kinds, which is why nothing was added to
    // the folder for this test.
    for (u32 kind : {u32(RES_GRP), u32(RES_CHR), u32(RES_SYSTEM)}) {
        ASSERT_EQ(game.LoadImage("Bu", kSlot, kind), 1);
        const Texture* texture = game.graphicsManager.GetTexture(kSlot);
        EXPECT_EQ(texture->imageWidth, 800u);
        EXPECT_EQ(texture->imageHeight, 600u);
        const std::vector<u32> pixels = Pixels(kSlot);
        ASSERT_EQ(pixels.size(), 800u * 600u);
        EXPECT_EQ(pixels.front(), kBlue);
        EXPECT_EQ(pixels.back(), kBlue);
    }
    // The count is one past the last slot, so the name is good and only the slot is refused.
    EXPECT_EQ(game.LoadImage("bl", kImageTextureCount, RES_GRP), 0);
}

TEST_F(ImagesTest, TheCostumeRuleRewritesOnlyCharacterPicturesThatFitIt) {
    GameSystem& game = Start();
    // Two characters from position 4 are replaced. Costume 2 turns cA01xx00 into cA01bb00, while
    // cA01x has 5 characters and cannot hold the bytes up to 6.
    game.costume.Parse("4,2,aa,bb,c");
    struct Case {
        const char* name;
        u32 kind;
        u8 costume;
        const char* looked;
    } cases[] = {
        {"cA01xx00", RES_CHR, 2, "cA01bb00"}, {"CA01xx00", RES_CHR, 1, "CA01aa00"},
        {"cA01xx00", RES_CHR, 0, "cA01xx00"},  // the plain pictures
        {"cA01xx00", RES_GRP, 2, "cA01xx00"},  // not a character picture
        {"aA01xx00", RES_CHR, 2, "aA01xx00"},  // does not begin with c
        {"cA01xx00", RES_CHR, 3, "cA01xx00"},  // a code shorter than the length
        {"cA01xx00", RES_CHR, 4, "cA01xx00"},  // beyond the codes configured
        {"cA01x", RES_CHR, 1, "cA01x"},        // too short for the replaced bytes
    };
    for (const Case& c : cases) {
        game.variables.sys[SYS_CLOTHES] = c.costume;
        const std::string given = c.name;
        char looked[kImageNameSize];
        // No such pictures exist in the folder, so the result is not checked. What counts is the
        // name that was looked for, which is reported even when the load fails.
        game.LoadImage(given.c_str(), kSlot, c.kind, looked, sizeof looked);
        EXPECT_STREQ(looked, c.looked) << c.name << " costume " << int(c.costume);
        // The rule must work on a copy: the caller's own string stays as it was.
        EXPECT_EQ(given, c.name);
    }
}

TEST_F(ImagesTest, TheCostumeVariantIsThePictureLoaded) {
    // Both pictures exist, so a load that ignored the rule would also succeed; only the colour
    // shows which one was taken.
    AddPicture("cA01bb00", [](int, int) { return kGreen; });
    AddPicture("cA01xx00", [](int, int) { return kRed; });
    GameSystem& game = Start();
    game.costume.Parse("4,2,aa,bb");
    game.variables.sys[SYS_CLOTHES] = 2;
    ASSERT_EQ(game.LoadImage("cA01xx00", kSlot, RES_CHR), 1);
    EXPECT_EQ(Pixels(kSlot).front(), kGreen);
    game.variables.sys[SYS_CLOTHES] = 0;
    ASSERT_EQ(game.LoadImage("cA01xx00", kSlot, RES_CHR), 1);
    EXPECT_EQ(Pixels(kSlot).front(), kRed);
}

TEST_F(ImagesTest, ACompositeBlendsItsPartsInOrderAndLeavesOutMissingOnes) {
    AddParts();
    // Alpha is 0x80 in the bottom right quadrant alone, so the other three must stay pure red and
    // show that clear pixels change nothing.
    AddPicture("ov_half", [](int x, int y) { return x >= kSide / 2 && y >= kSide / 2 ? 0x800000FFu : kClear; });
    GameSystem& game = Start();
    // The first part is the base and sets the result: without it the whole composite fails, while
    // a later missing or empty part is passed over. Order decides where parts overlap, so the top
    // left is green when ov_top comes last and blue when ov_left does.
    struct Case {
        const char* text;
        int result;
        std::vector<u32> quadrants;
    } cases[] = {
        {"bg01/missing/ov_left", 1, {kBlue, kRed, kBlue, kRed}},
        {" bg01 / ov_left / ov_top ", 1, {kGreen, kGreen, kBlue, kRed}},
        {"bg01/ov_top/ov_left", 1, {kBlue, kGreen, kBlue, kRed}},
        // Half-transparent blue over red: red falls by half, blue rises by half.
        {"bg01/ov_half", 1, {kRed, kRed, kRed, 0xFF7F007Fu}},
        {"bg01", 1, {kRed, kRed, kRed, kRed}},
        {"bg01//", 1, {kRed, kRed, kRed, kRed}},
        {"missing/bg01", 0, {}},
        {"", 0, {}},
    };
    for (const Case& c : cases) {
        // The slot is emptied first, so that the colours read afterwards must come from this case
        // and not from the one before it.
        game.graphicsManager.GetTexture(kSlot)->Release();
        EXPECT_EQ(game.LoadCompositeImage(kSlot, c.text), c.result) << c.text;
        if (c.result) {
            EXPECT_EQ(Quadrants(kSlot), c.quadrants) << c.text;
        }
    }
}

// The macros come from an archive entry followed by another whose lines would
// define a macro of their own if the first were read past its end.
TEST_F(ImagesTest, AFileMacroLoadsItsCompositeWhereverANameIsLoaded) {
    AddParts();
    ASSERT_TRUE(h.Folder().AddPacEntry("srp.pac", "_filemacro", "[FILEMACRO]\nFM_Room=bg01/ov_left"));
    ASSERT_TRUE(h.Folder().AddPacEntry("srp.pac", "_after", "\nfm_after=bg01\n"));
    GameSystem& game = Start();
    // Without the size limit the next entry would be read as a second macro and the count would be
    // 2.
    ASSERT_EQ(game.fileMacros.Count(), 1);
    EXPECT_EQ(game.fileMacros.Find("fm_after"), -1);
    for (u32 kind : {u32(RES_GRP), u32(RES_CHR)}) {
        // The macro was written as FM_Room, so this also shows that the lookup from LoadImage
        // ignores case.
        ASSERT_EQ(game.LoadImage("fm_room", kSlot, kind), 1);
        EXPECT_EQ(Quadrants(kSlot), (std::vector<u32>{kBlue, kRed, kBlue, kRed}));
    }
}

TEST_F(ImagesTest, AMacroInsideACompositeIsBlendedWholeOverTheParts) {
    AddParts();
    // fm_over is blended by itself first and gives green, green, blue and clear. Laid over the red
    // base, only its clear quadrant lets the red through. fm_outer adds a second level with a
    // missing part, which must change nothing.
    SetMacros("fm_over=ov_left/ov_top\nfm_room=bg01/fm_over\nfm_outer=fm_room/missing\n");
    GameSystem& game = Start();
    const std::vector<u32> expected = {kGreen, kGreen, kBlue, kRed};
    ASSERT_EQ(game.LoadImage("fm_room", kSlot, RES_GRP), 1);
    EXPECT_EQ(Quadrants(kSlot), expected);
    ASSERT_EQ(game.LoadCompositeImage(kSlot, "bg01/fm_over"), 1);
    EXPECT_EQ(Quadrants(kSlot), expected);
    ASSERT_EQ(game.LoadImage("fm_outer", kSlot, RES_GRP), 1);
    EXPECT_EQ(Quadrants(kSlot), expected);
}

// Slot 2248 is the scratch of another screen's own group pictures.
TEST_F(ImagesTest, CompositesKeepToScratchSlotsOfTheirOwn) {
    AddParts();
    SetMacros("fm_over=ov_left/ov_top\n");
    GameSystem& game = Start();
    constexpr int kOtherScratch = 2248;
    // The slot gets a red picture before it becomes a target itself. The clear quadrant expected
    // below proves that the composite replaces the old picture and does not blend over it.
    ASSERT_EQ(game.LoadImage("bg01", kOtherScratch, RES_CHR), 1);
    ASSERT_EQ(game.LoadImage("fm_over", kOtherScratch, RES_CHR), 1);
    EXPECT_EQ(Quadrants(kOtherScratch), (std::vector<u32>{kGreen, kGreen, kBlue, kClear}));
    // The nested macro needs a scratch picture. If it were built in slot 2248, the check that
    // follows would find other colours there.
    ASSERT_EQ(game.LoadCompositeImage(kSlot, "bg01/fm_over"), 1);
    EXPECT_EQ(Quadrants(kOtherScratch), (std::vector<u32>{kGreen, kGreen, kBlue, kClear}));
    // After a load the scratch slots hold no textures, so their memory is not kept and no later
    // composite can pick up old parts.
    for (int level = 0; level < kCompositeDepthLimit; ++level)
        EXPECT_EQ(game.graphicsManager.GetTexture(kCompositeScratchFirstSlot + level)->texture, nullptr) << level;
}

TEST_F(ImagesTest, MacroCyclesAndChainsTooDeepAreRefused) {
    AddParts();
    std::string chain;  // fm_cK names fm_c(K+1); the last names the base picture
    // fm_c0 passes through one macro more than the limit before it reaches bg01, and fm_c1 through
    // exactly as many as the limit. The two stand on either side of the border.
    for (int k = 0; k < kCompositeDepthLimit; ++k)
        chain += "fm_c" + std::to_string(k) + "=fm_c" + std::to_string(k + 1) + "\n";
    chain += "fm_c" + std::to_string(kCompositeDepthLimit) + "=bg01\n";
    SetMacros(chain +
              "fm_self=fm_self\n"
              "fm_selfpart=bg01/fm_selfpart/ov_left\n"
              "fm_a=bg01/fm_b\n"
              "fm_b=fm_a/ov_top\n"
              "fm_ring1=fm_ring2\nfm_ring2=fm_ring3\nfm_ring3=fm_ring1\n");
    GameSystem& game = Start();
    // In fm_a the part fm_b begins with fm_a again. That base is refused, so fm_b fails as a
    // whole, ov_top is lost with it, and only the red of bg01 is left. fm_self has no other base
    // to fall back on and fails outright.
    struct Case {
        std::string name;
        int result;
        std::vector<u32> quadrants;
    } cases[] = {
        {"fm_self", 0, {}},
        {"fm_ring1", 0, {}},
        // A part that leads back into its own macro is left out like a missing one.
        {"fm_selfpart", 1, {kBlue, kRed, kBlue, kRed}},
        {"fm_a", 1, {kRed, kRed, kRed, kRed}},
        // As deep as the scratch slots go, and one level deeper.
        {"fm_c1", 1, {kRed, kRed, kRed, kRed}},
        {"fm_c0", 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game.LoadImage(c.name.c_str(), kSlot, RES_CHR), c.result) << c.name;
        if (c.result) {
            EXPECT_EQ(Quadrants(kSlot), c.quadrants) << c.name;
        }
    }
}

TEST_F(ImagesTest, ALayerColourEffectWorksOnThatLayersImageSlot) {
    AddPicture("cA", [](int x, int) { return x < kSide / 2 ? kRed : 0xFF102030u; });
    GameSystem& game = Start();
    constexpr int kLayerSet = 1, kLayer = 7, kIndex = 3;
    // Each layer has 30 slots and each set 15 layers, so this one is (1 * 15 + 7) * 30 + 3 = 663.
    constexpr int kLayerSlot = (kLayerSet * 15 + kLayer) * 30 + kIndex;
    ASSERT_EQ(game.LoadImage("cA", kLayerSlot, RES_CHR), 1);
    // No effect still counts as success, and the pixels must come out unchanged. The next call
    // therefore starts from the original colours.
    EXPECT_EQ(game.ApplyLayerColourEffect(kLayerSet, kLayer, kIndex, COLOUR_NONE), 1);
    EXPECT_EQ(Quadrants(kLayerSlot), (std::vector<u32>{kRed, 0xFF102030u, kRed, 0xFF102030u}));
    EXPECT_EQ(game.ApplyLayerColourEffect(kLayerSet, kLayer, kIndex, COLOUR_NEGATIVE), 1);
    // Each colour byte becomes 255 less its value while alpha stays: 0x10, 0x20 and 0x30 turn into
    // 0xEF, 0xDF and 0xCF.
    EXPECT_EQ(Quadrants(kLayerSlot), (std::vector<u32>{0xFF00FFFFu, 0xFFEFDFCFu, 0xFF00FFFFu, 0xFFEFDFCFu}));
    struct Case {
        // Each number needs its own check, since the slot formula can hide a bad one: layer 15 of
        // set 0 would give slot 450, which is layer 0 of set 1, and index 30 would give the first
        // slot of the next layer.
        int layerSet, layer, index;
        // Slots 10-29 of a layer's block hold no sprite's picture.
    } outside[] = {{-1, 0, 0}, {4, 0, 0}, {0, -1, 0}, {0, 15, 0}, {0, 0, -1}, {0, 0, 10}, {0, 0, 30}};
    for (const Case& c : outside)
        EXPECT_EQ(game.ApplyLayerColourEffect(c.layerSet, c.layer, c.index, COLOUR_NEGATIVE), 0)
            << c.layerSet << " " << c.layer << " " << c.index;
}

}  // namespace
