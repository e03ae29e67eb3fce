// Pictures into layer sprites and the operations on those sprites, on the
// headless game: slots, entries, shown flags and sprite states looked at after
// each call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/game_system.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/headless_game.h"

namespace {

// The colours are alpha, red, green, blue from the high byte down, and fully opaque. The negative
// effect inverts the three colour channels and leaves alpha alone, so 0xFFFF0000 becomes
// 0xFF00FFFF.
constexpr u32 kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr u32 kCyan = 0xFF00FFFFu;  // red, negative

// Texture slots are numbered in one run: 30 for a layer, 15 layers to a set, hence 450 for a set.
// Slot(1, 8, 2) is 450 + 240 + 2 = 692. Nothing is range checked here, so the caller has to pass a
// real address.
int Slot(int set, int layer, int index) { return set * 450 + layer * 30 + index; }

// The game is not started in SetUp. A test calls Start() itself, which leaves it room to put
// further pictures or scripts into the folder first.
class LayersTest : public ::testing::Test {
protected:
    // The sizes and colours are chosen so that a rectangle or a single pixel tells which picture
    // was loaded. cA01xx00 and cA01bb00 share their size on purpose: they are two costumes of one
    // picture and differ in colour alone.
    void SetUp() override {
        ASSERT_TRUE(h.AddIdleStartScript());
        AddPicture("chr/cA01xx00", 8, 4, kRed);
        AddPicture("chr/cA01bb00", 8, 4, kGreen);
        AddPicture("chr/cWide", 400, 2, kBlue);
        AddPicture("chr/cOther", 6, 3, kGreen);
        AddPicture("grp/bg01", 16, 12, kBlue);
    }

    // A one-colour GRP picture, loose at folder/name.grp.
    void AddPicture(const std::string& path, int width, int height, u32 colour) {
        // With one colour throughout, a single pixel is enough to identify the picture later.
        const testsupport::GrpSource source = testsupport::SolidPicture(width, height, colour);
        const testsupport::Bytes grp = testsupport::EncodeGrp(source, GRP_HUFFMAN_LZ);
        // The string is built from the byte range, not from a C string, because encoded data can
        // hold zero bytes. ASSERT_TRUE returns from this function alone, so a failure here does
        // not stop the rest of SetUp.
        ASSERT_TRUE(h.Folder().AddFile(path + ".grp", std::string(grp.begin(), grp.end())));
    }

    // EXPECT_EQ is used because the ASSERT macros return without a value and so do not compile in
    // a function that returns a reference.
    GameSystem& Start() {
        EXPECT_EQ(h.Start(), 1);
        return h.Game();
    }

    // The top left pixel of a slot's picture; 0 when it holds none.
    u32 FirstPixel(int slot) {
        // The 0 for an empty slot cannot be mistaken for a test colour, since those have 0xFF in
        // the alpha byte. CopyPixels hands over a buffer that the caller has to release with free.
        Texture* texture = h.Game().graphicsManager.GetTexture(slot);
        u32* copy = nullptr;
        if (!texture || !texture->CopyPixels(&copy)) return 0;
        const u32 pixel = copy[0];
        std::free(copy);
        return pixel;
    }

    // These three helpers dereference without a check, so they take valid addresses only. The
    // ranges differ: a bank has shown flags for index 0 to 9, but main sprites for 0 to 4.
    LayerBank& Bank(int set, int layer) { return *h.Game().layerSets[set].GetBank(layer); }
    Sprite& MainSprite(int set, int layer, int index) { return Bank(set, layer).mainSprites[index]; }
    LayerImageEntry& Entry(int set, int layer, int index) { return *h.Game().layerSets[set].GetEntry(layer, index); }

    // GoogleTest builds a new fixture object for each test, so no slots, flags or files carry over
    // from one test to the next.
    testsupport::HeadlessGame h;
};

// The text in what names the table row, as these checks run inside loops where the line alone
// would not tell which case failed.
void ExpectRect(const SpriteState& s, i32 x, i32 y, i32 width, i32 height, const std::string& what) {
    EXPECT_EQ(s.rectX, x) << what;
    EXPECT_EQ(s.rectY, y) << what;
    EXPECT_EQ(s.rectWidth, width) << what;
    EXPECT_EQ(s.rectHeight, height) << what;
}

// Front layers begin at layer 5. Their x offset is half of what the picture leaves free of 800:
// (800 - 400) / 2 = 200 for cWide, (800 - 8) / 2 = 396 for cA01xx00 and 0 for the full-width wh.
// The last row puts cWide on layer 4, a back layer, where both offsets stay 0.
TEST_F(LayersTest, APictureGoesIntoItsLayersSlotAndEntryAndShowsTheSprite) {
    GameSystem& game = Start();
    struct Case {
        const char* name;
        int set, layer, index;
        u32 kind;
        u32 width, height;
        i32 xOffset, yOffset;
    } cases[] = {
        {"bg01", 0, 0, 0, RES_GRP, 16, 12, 0, 0},
        {"bg01", 3, 4, 4, RES_GRP, 16, 12, 0, 0},
        // Front layers sit 100 above their position and, placed by their top
        // left, are centred on the 800-wide screen.
        {"cWide", 0, 5, 1, RES_CHR, 400, 2, 200, -100},
        {"cWide", 2, 14, 3, RES_CHR, 400, 2, 200, -100},
        {"cA01xx00", 1, 9, 0, RES_CHR, 8, 4, 396, -100},
        {"wh", 1, 6, 2, RES_GRP, 800, 600, 0, -100},
        {"cWide", 0, 4, 0, RES_CHR, 400, 2, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.name) + " set " + std::to_string(c.set) + " layer " +
                                 std::to_string(c.layer) + " index " + std::to_string(c.index);
        // After the kind come the colour effect, keepState, shownValue and leaveShown. The values
        // 0, 0, 1, 0 mean no effect, a fresh sprite state, and shown.
        ASSERT_EQ(game.ShowLayerImage(c.name, c.set, c.layer, c.index, c.kind, 0, 0, 1, 0), 1) << what;
        const Texture* picture = game.graphicsManager.GetTexture(Slot(c.set, c.layer, c.index));
        EXPECT_EQ(picture->imageWidth, c.width) << what;
        EXPECT_EQ(picture->imageHeight, c.height) << what;
        const LayerImageEntry& entry = Entry(c.set, c.layer, c.index);
        EXPECT_STREQ(entry.name, c.name) << what;
        EXPECT_EQ(entry.xOffset, c.xOffset) << what;
        EXPECT_EQ(entry.yOffset, c.yOffset) << what;
        EXPECT_EQ(Bank(c.set, c.layer).shown[c.index], 1u) << what;
        // The rectangle covers the whole picture from 0, 0. Centring and the 100 upwards are kept
        // in the entry's offsets and do not move it. The sprite is read here, so the rows keep to
        // index 0 to 4.
        ExpectRect(MainSprite(c.set, c.layer, c.index).current, 0, 0, i32(c.width), i32(c.height), what);
    }
}

TEST_F(LayersTest, TheWorldQuadModeLeavesFrontLayersUncentred) {
    GameSystem& game = Start();
    // The mode has to be set before the load, because the offsets are worked out while the picture
    // is being shown. In the default mode the same picture gets an x offset of 200; here it is 0,
    // while the y offset of -100 remains.
    game.graphicsManager.quadRenderer.SetMode(DRAW_WORLD_QUAD);
    ASSERT_EQ(game.ShowLayerImage("cWide", 0, 7, 0, RES_CHR, 0, 0, 1, 0), 1);
    EXPECT_EQ(Entry(0, 7, 0).xOffset, 0);
    EXPECT_EQ(Entry(0, 7, 0).yOffset, -100);
}

// Index 7 lies past the five main sprites, so there is no Sprite state to look at: what such a
// sprite has is its slot, its entry and its shown flag. A shown value of 0 still counts as success
// and clears the flag.
TEST_F(LayersTest, AFurtherSpriteGetsItsPictureAndShownFlag) {
    GameSystem& game = Start();
    ASSERT_EQ(game.ShowLayerImage("cOther", 0, 6, 7, RES_CHR, 0, 0, 1, 0), 1);
    EXPECT_EQ(FirstPixel(Slot(0, 6, 7)), kGreen);
    EXPECT_EQ(Bank(0, 6).shown[7], 1u);
    EXPECT_STREQ(Entry(0, 6, 7).name, "cOther");
    ASSERT_EQ(game.ShowLayerImage("cOther", 0, 6, 7, RES_CHR, 0, 0, 0, 0), 1);
    EXPECT_EQ(Bank(0, 6).shown[7], 0u);
}

TEST_F(LayersTest, TheEntryKeepsABoundedNameWithNothingOfTheOldOneBehindIt) {
    // The name has 41 characters and the entry keeps the first 31. The load succeeds all the same,
    // so the file is looked up by the full name and only the stored copy is cut.
    AddPicture("chr/c0123456789012345678901234567890123456789", 2, 2, kRed);
    GameSystem& game = Start();
    ASSERT_EQ(game.ShowLayerImage("c0123456789012345678901234567890123456789", 0, 5, 0, RES_CHR, 0, 0, 1, 0), 1);
    EXPECT_STREQ(Entry(0, 5, 0).name, "c012345678901234567890123456789");
    ASSERT_EQ(game.ShowLayerImage("cOther", 0, 5, 0, RES_CHR, 0, 0, 1, 0), 1);
    const LayerImageEntry& entry = Entry(0, 5, 0);
    EXPECT_STREQ(entry.name, "cOther");
    // The check goes on to the end of the array, past the terminator, because EXPECT_STREQ would
    // not notice leftovers of the long name behind the short one.
    for (size_t i = std::strlen("cOther"); i < sizeof entry.name; ++i) EXPECT_EQ(entry.name[i], '\0') << i;
}

TEST_F(LayersTest, TheReloadNameLoadsTheEntrysPictureAgain) {
    GameSystem& game = Start();
    ASSERT_EQ(game.ShowLayerImage("cA01xx00", 1, 8, 2, RES_CHR, 0, 0, 1, 0), 1);
    // Something else in the slot, as a screen might leave it.
    ASSERT_EQ(game.LoadImage("cOther", Slot(1, 8, 2), RES_CHR), 1);
    // The name "-" stands for the one in the entry. LoadImage above replaced the picture in the
    // slot but not the entry, which is why the red picture can come back.
    ASSERT_EQ(game.ShowLayerImage("-", 1, 8, 2, RES_CHR, 0, 0, 1, 0), 1);
    EXPECT_EQ(FirstPixel(Slot(1, 8, 2)), kRed);
    EXPECT_STREQ(Entry(1, 8, 2).name, "cA01xx00");
    ExpectRect(MainSprite(1, 8, 2).current, 0, 0, 8, 4, "reloaded");
}

TEST_F(LayersTest, NothingToLoadChangesNothing) {
    GameSystem& game = Start();
    ASSERT_EQ(game.ShowLayerImage("cA01xx00", 0, 5, 0, RES_CHR, 0, 0, 1, 0), 1);
    // A position other than 0 makes a reset visible: if a failed load still reset the sprite, the
    // comparison of the states below would fail.
    MainSprite(0, 5, 0).SetPosition(12, 34, 0);
    // Both are copies, not references; a reference would be compared with itself and the test
    // could not fail.
    const LayerImageEntry before = Entry(0, 5, 0);
    const SpriteState state = MainSprite(0, 5, 0).current;
    struct Case {
        const char* name;
        int layer;
    } cases[] = {
        {"", 5},
        {"cMissing", 5},
        {"bg01", 5},  // a background is not a character picture
        {"-", 6},     // an empty entry
    };
    // The calls ask for the negative effect while the entry holds none. An entry written before
    // the picture is known to exist would therefore differ from the copy.
    for (const Case& c : cases)
        EXPECT_EQ(game.ShowLayerImage(c.name, 0, c.layer, 0, RES_CHR, COLOUR_NEGATIVE, 0, 1, 0), 0) << c.name;
    EXPECT_EQ(game.ShowLayerImage(nullptr, 0, 5, 0, RES_CHR, 0, 0, 1, 0), 0);
    EXPECT_EQ(FirstPixel(Slot(0, 5, 0)), kRed);
    EXPECT_EQ(std::memcmp(&Entry(0, 5, 0), &before, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&MainSprite(0, 5, 0).current, &state, sizeof state), 0);
    // Reloading the empty entry on layer 6 must neither set the shown flag nor put a texture into
    // the slot.
    EXPECT_EQ(Bank(0, 6).shown[0], 0u);
    EXPECT_EQ(game.graphicsManager.GetTexture(Slot(0, 6, 0))->texture, nullptr);
}

TEST_F(LayersTest, LayerAddressesOutsideTheTablesLoadNothing) {
    // Valid addresses are set 0 to 3, layer 0 to 14 and index 0 to 9. Each part has to be checked
    // by itself, since the slot number alone does not reveal a bad one: layer 15 of set 0 works
    // out at 450, the first slot of set 1.
    GameSystem& game = Start();
    struct Case {
        int set, layer, index;
    } cases[] = {{-1, 0, 0}, {4, 0, 0}, {0, -1, 0}, {0, 15, 0}, {0, 0, -1}, {0, 0, 10}, {0, 14, 29}};
    for (const Case& c : cases)
        EXPECT_EQ(game.ShowLayerImage("cOther", c.set, c.layer, c.index, RES_CHR, 0, 0, 1, 0), 0)
            << c.set << " " << c.layer << " " << c.index;
    // Layer 0 index 10 would have been slot 10, layer 14 index 29 that of set 1's first sprite.
    EXPECT_EQ(game.graphicsManager.GetTexture(10)->texture, nullptr);
    EXPECT_EQ(game.graphicsManager.GetTexture(450)->texture, nullptr);
}

// The sprite before the call: at x 50 with a rectangle of its own, shown or not.
TEST_F(LayersTest, KeepStateShownValueAndLeaveShownDecideWhatTheSpriteKeeps) {
    GameSystem& game = Start();
    // The state is reset when keepState and leaveShown are 0 and the shown value is not. The
    // rectangle follows the new picture except when the shown value hides the sprite. With
    // leaveShown the shown value is ignored and the old flag stays, and the position is kept even
    // though keepState is 0.
    struct Case {
        const char* what;
        u32 shownBefore;
        int keepState, shownValue, leaveShown;
        u32 shownAfter;
        float x;        // 50 kept, 0 reset
        i32 rectWidth;  // 8 the picture's, 3 the old one
    } cases[] = {
        {"fresh", 1, 0, 1, 0, 1, 0, 8},
        {"fresh from hidden", 0, 0, 1, 0, 1, 0, 8},
        {"keep state", 1, 1, 1, 0, 1, 50, 8},
        {"hidden by the shown value", 1, 0, 0, 0, 0, 50, 3},
        {"shown value 2 counts as shown", 0, 1, 2, 0, 2, 50, 8},
        {"leave a hidden sprite hidden", 0, 0, 1, 1, 0, 50, 8},
        {"leave a shown sprite shown", 1, 0, 0, 1, 1, 50, 8},
    };
    for (const Case& c : cases) {
        Sprite& sprite = MainSprite(2, 3, 1);
        // Starting over from Reset keeps one row from inheriting the state the row before it left.
        // The width of 3 differs from the picture's 8, so an untouched rectangle can be told from
        // a new one.
        sprite.Reset(1);
        sprite.SetPosition(50, 60, 0);
        sprite.SetRect(1, 2, 3, 4);
        Bank(2, 3).shown[1] = c.shownBefore;
        ASSERT_EQ(game.ShowLayerImage("cA01xx00", 2, 3, 1, RES_CHR, 0, c.keepState, c.shownValue, c.leaveShown), 1)
            << c.what;
        EXPECT_EQ(Bank(2, 3).shown[1], c.shownAfter) << c.what;
        EXPECT_EQ(sprite.current.x, c.x) << c.what;
        // Current and target are both checked, so that a change made to just one of them fails.
        EXPECT_EQ(sprite.target.x, c.x) << c.what;
        EXPECT_EQ(sprite.current.rectWidth, c.rectWidth) << c.what;
        EXPECT_EQ(sprite.target.rectWidth, c.rectWidth) << c.what;
    }
}

TEST_F(LayersTest, TheColourEffectIsAppliedAndKeptInTheEntry) {
    GameSystem& game = Start();
    // The effect is worked into the pixels in the slot, and its number goes into the entry so that
    // a later reload can apply it again.
    ASSERT_EQ(game.ShowLayerImage("cA01xx00", 0, 10, 0, RES_CHR, COLOUR_NEGATIVE, 0, 1, 0), 1);
    EXPECT_EQ(FirstPixel(Slot(0, 10, 0)), kCyan);
    EXPECT_EQ(Entry(0, 10, 0).colourEffect, u8(COLOUR_NEGATIVE));
    ASSERT_EQ(game.ShowLayerImage("cA01xx00", 0, 10, 0, RES_CHR, COLOUR_NONE, 0, 1, 0), 1);
    EXPECT_EQ(FirstPixel(Slot(0, 10, 0)), kRed);
    EXPECT_EQ(Entry(0, 10, 0).colourEffect, u8(COLOUR_NONE));
}

TEST_F(LayersTest, AListedPictureIsMarkedSeen) {
    // bg00 is listed but not shown, which proves that being listed does not mark a picture as
    // seen. The call below uses capitals, so both finding the file and matching the list have to
    // ignore case.
    ASSERT_TRUE(h.Folder().AddFile("script/_var.txt", "[HCG]\nbg00\nbg01\n"));
    GameSystem& game = Start();
    ASSERT_EQ(game.ShowLayerImage("BG01", 0, 0, 0, RES_GRP, 0, 0, 1, 0), 1);
    EXPECT_EQ(game.variables.IsCgSeen("bg01"), 1);
    EXPECT_EQ(game.variables.IsCgSeen("bg00"), 0);
}

// Costume 2 turns cA01xx00 into cA01bb00; the entry keeps the script's name,
// so going back to the plain pictures and reloading brings back the plain one.
TEST_F(LayersTest, ReloadingTheFrontLayersFollowsTheCostumeSetting) {
    GameSystem& game = Start();
    game.costume.Parse("4,2,aa,bb");
    // The costume is applied while a picture loads, so the setting has to be in place before the
    // calls below. Changing it later leaves loaded slots as they are until they are reloaded.
    game.variables.sys[SYS_CLOTHES] = 2;
    for (int layer : {0, 5, 9, 14}) ASSERT_EQ(game.ShowLayerImage("cA01xx00", 1, layer, 0, RES_CHR, 0, 0, 1, 0), 1);
    // Hiding does not prevent the load: the slot gets the green picture. It is still green after
    // the reload, which shows that the hidden layer was passed over.
    ASSERT_EQ(game.ShowLayerImage("cA01xx00", 1, 6, 0, RES_CHR, 0, 0, 0, 0), 1);  // hidden
    // The slot first holds the negative of the green costume. After the switch to plain pictures,
    // the reload has to give the negative of red, which takes both the script's name and the
    // effect from the entry.
    ASSERT_EQ(game.ShowLayerImage("cA01xx00", 1, 8, 0, RES_CHR, COLOUR_NEGATIVE, 0, 1, 0), 1);
    EXPECT_EQ(FirstPixel(Slot(1, 5, 0)), kGreen);
    EXPECT_STREQ(Entry(1, 5, 0).name, "cA01xx00");
    // A reload that started the sprite afresh would put x back to 0.
    MainSprite(1, 9, 0).SetPosition(70, 80, 0);

    game.variables.sys[SYS_CLOTHES] = 0;
    ASSERT_EQ(game.ReloadFrontLayers(1), 1);
    EXPECT_EQ(FirstPixel(Slot(1, 5, 0)), kRed);
    EXPECT_EQ(FirstPixel(Slot(1, 9, 0)), kRed);
    EXPECT_EQ(FirstPixel(Slot(1, 14, 0)), kRed);
    EXPECT_EQ(FirstPixel(Slot(1, 8, 0)), kCyan) << "the kept colour effect";
    EXPECT_EQ(FirstPixel(Slot(1, 6, 0)), kGreen) << "a hidden layer is left";
    EXPECT_EQ(FirstPixel(Slot(1, 0, 0)), kGreen) << "a back layer is left";
    EXPECT_EQ(MainSprite(1, 9, 0).current.x, 70) << "the state is kept";
    EXPECT_STREQ(Entry(1, 5, 0).name, "cA01xx00");
    EXPECT_EQ(Bank(1, 6).shown[0], 0u);

    EXPECT_EQ(game.ReloadFrontLayers(-1), 0);
    EXPECT_EQ(game.ReloadFrontLayers(4), 0);
}

TEST_F(LayersTest, GetLayerSpriteSetsTheShownFlagFirstAndGivesOnlyMainSprites) {
    GameSystem& game = Start();
    // The last three arguments are whether to set the shown flag, the value for it, and whether to
    // refuse a hidden sprite. The first two calls leave the flag at 0, so the same sprite is
    // returned without the refusal and withheld with it.
    EXPECT_EQ(game.GetLayerSprite(1, 3, 2, 0, 0, 0), &MainSprite(1, 3, 2));
    EXPECT_EQ(game.GetLayerSprite(1, 3, 2, 0, 0, 1), nullptr);
    // This call succeeds on a sprite that was hidden until now, which works only if the flag is
    // set before it is tested.
    EXPECT_EQ(game.GetLayerSprite(1, 3, 2, 1, 1, 1), &MainSprite(1, 3, 2));
    EXPECT_EQ(game.GetLayerSprite(1, 7, 4, 0, 0, 0), &Bank(1, 7).mainSprites[4]);
    // Index 9 has a flag but no main sprite: the result is null, yet the flag has been set.
    EXPECT_EQ(game.GetLayerSprite(1, 7, 9, 1, 1, 0), nullptr);
    EXPECT_EQ(Bank(1, 7).shown[9], 1u);
    EXPECT_EQ(game.GetLayerSprite(1, 7, 2, 1, 0, 0), &Bank(1, 7).mainSprites[2]);
    EXPECT_EQ(Bank(1, 7).shown[2], 0u);
    struct Case {
        int set, layer, index;
    } outside[] = {{-1, 0, 0}, {4, 0, 0}, {0, -1, 0}, {0, 15, 0}, {0, 0, -1}, {0, 0, 10}};
    // These calls ask for the flag to be set to 1. The sum over every bank below would exceed 2 if
    // one of them had written to another sprite's flag.
    for (const Case& c : outside) EXPECT_EQ(game.GetLayerSprite(c.set, c.layer, c.index, 1, 1, 0), nullptr);
    // Only (1, 3, 2) and (1, 7, 9) were shown.
    u32 shown = 0;
    for (const LayerSet& set : game.layerSets)
        for (int layer = 0; layer < kLayerCount; ++layer)
            for (u32 s : set.GetBank(layer)->shown) shown += s;
    EXPECT_EQ(shown, 2u);
}

// One operation with its arguments, and what it leaves in the sprite.
struct SpriteOperation {
    // Three tests share these records: one on shown sprites, one on hidden ones and one on
    // addresses outside the tables. An operation added to the list is covered by all three.
    const char* name;
    // Acts on (set, layer, index); operations that take onlyIfShown get it.
    std::function<int(GameSystem&, int set, int layer, int index, int onlyIfShown)> run;
    // It expects a sprite fresh from PrepareSprite with run applied once, since the numbers it
    // compares depend on that starting state.
    std::function<void(const Sprite&, const std::string& what)> check;
    // When false, run ignores its last argument and the operation leaves a hidden sprite alone
    // whatever the caller wants.
    bool takesOnlyIfShown;
};

// The sprite each operation starts from: a committed key to x 100 over 1000
// ms, a second key being edited, modes set on every channel, frames set.
void PrepareSprite(Sprite& s) {
    // The order matters: Reset comes first because it would undo the rest, and a key has to be
    // begun before it is edited and committed. Afterwards keyCount is 1, keys[0] is the committed
    // key and keys[1] is the one under edit, which is where the key operations write.
    s.Reset(1);
    s.SetPositionModes(16, 17, 16);
    s.SetRotationModes(16, 16, 16);
    s.SetScaleModes(16, 16, 16);
    s.SetAlphaAndMode(0.5f, 16);
    s.BeginKey();
    s.KeyPosition(16, 100, 0, 0, 0, 0);
    s.KeyDuration(1000);
    s.CommitKey();
    // The 3 ends up as frameLastNumber and the 100 as the milliseconds of a cell. Checks below
    // rely on both, so changing them here means changing them there.
    s.SetFrames("cell%02d", 1, 3, 3, 1, 3, 100);
}

// The frame time is handed in because one check compares against it. The list holds for that
// moment only and has to be built anew once frames have run.
std::vector<SpriteOperation> SpriteOperations(u32 frameTime) {
    using S = const Sprite&;
    using W = const std::string&;
    // Setting a value directly has to reach all three states, or a running animation could bring
    // the old value back. The lambdas that use this helper capture by value, since they are called
    // after this function has returned.
    auto allStates = [](S s, const std::function<void(const SpriteState&)>& f) {
        f(s.current);
        f(s.start);
        f(s.target);
    };
    return {
        {"SetLayerSpritePosition",
         [](GameSystem& g, int s, int l, int i, int o) { return g.SetLayerSpritePosition(s, l, i, 10, 20, 30, o); },
         [=](S s, W w) {
             allStates(s, [&](const SpriteState& st) {
                 EXPECT_EQ(st.x, 10) << w;
                 EXPECT_EQ(st.y, 20) << w;
                 EXPECT_EQ(st.z, 30) << w;
                 // The modes were prepared as 16, 17 and 16, a sum of 49, so 0 shows that the
                 // operation cleared them.
                 EXPECT_EQ(st.posModeX + st.posModeY + st.posModeZ, 0) << w;
             });
         },
         true},
        {"SetLayerSpriteRotation",
         [](GameSystem& g, int s, int l, int i, int o) { return g.SetLayerSpriteRotation(s, l, i, 45, 90, 180, o); },
         [=](S s, W w) {
             allStates(s, [&](const SpriteState& st) {
                 EXPECT_EQ(st.rotX, 45) << w;
                 EXPECT_EQ(st.rotY, 90) << w;
                 EXPECT_EQ(st.rotZ, 180) << w;
                 EXPECT_EQ(st.rotModeX + st.rotModeY + st.rotModeZ, 0) << w;
             });
         },
         true},
        {"SetLayerSpriteScale",
         [](GameSystem& g, int s, int l, int i, int o) { return g.SetLayerSpriteScale(s, l, i, 2, 3, 4, o); },
         [=](S s, W w) {
             allStates(s, [&](const SpriteState& st) {
                 EXPECT_EQ(st.scaleX, 2) << w;
                 EXPECT_EQ(st.scaleY, 3) << w;
                 EXPECT_EQ(st.scaleZ, 4) << w;
                 EXPECT_EQ(st.scaleModeX + st.scaleModeY + st.scaleModeZ, 0) << w;
             });
         },
         true},
        {"SetLayerSpriteAlpha",
         [](GameSystem& g, int s, int l, int i, int o) { return g.SetLayerSpriteAlpha(s, l, i, 0.25f, o); },
         [=](S s, W w) {
             allStates(s, [&](const SpriteState& st) {
                 // Exact comparison works because 0.25 has an exact binary form, as do the 0.5 and
                 // 0.75 used elsewhere.
                 EXPECT_EQ(st.alpha, 0.25f) << w;
                 EXPECT_EQ(st.alphaMode, 0) << w;
             });
         },
         true},
        {"ClearLayerSpriteKeys",
         [](GameSystem& g, int s, int l, int i, int) { return g.ClearLayerSpriteKeys(s, l, i); },
         [](S s, W w) {
             EXPECT_EQ(s.keyCount, 0) << w;
             EXPECT_EQ(s.keysPending, 0u) << w;
             // Clearing the keys also drops the frame animation, whose last number was 3.
             EXPECT_EQ(s.frameLastNumber, 0) << w;
         },
         false},
        {"FinishLayerSprite keeping keys",
         [](GameSystem& g, int s, int l, int i, int) { return g.FinishLayerSprite(s, l, i, 0); },
         [](S s, W w) {
             // No time passes between the start and this call, so x can be 100 only because the
             // key was run to its end at once. The key is used up by that, while the frames
             // survive.
             EXPECT_EQ(s.current.x, 100) << w;
             EXPECT_EQ(s.keyCount, 0) << w;
             EXPECT_EQ(s.frameLastNumber, 3) << w;
         },
         false},
        {"FinishLayerSprite clearing keys",
         [](GameSystem& g, int s, int l, int i, int) { return g.FinishLayerSprite(s, l, i, 1); },
         [](S s, W w) {
             EXPECT_EQ(s.current.x, 100) << w;
             // With 1 as the last argument the frame animation goes as well.
             EXPECT_EQ(s.frameLastNumber, 0) << w;
         },
         false},
        {"BeginLayerSpriteKey",
         [](GameSystem& g, int s, int l, int i, int) { return g.BeginLayerSpriteKey(s, l, i, 0); },
         [](S s, W w) {
             // Without the commit argument the key under edit is begun again and the count stays
             // at 1.
             EXPECT_EQ(s.keyCount, 1) << w;
             // The new key starts from the last committed one, its modes cleared.
             EXPECT_EQ(s.keys[1].x, 100) << w;
             EXPECT_EQ(s.keys[1].posModeX, 0) << w;
         },
         false},
        {"BeginLayerSpriteKey committing",
         [](GameSystem& g, int s, int l, int i, int) { return g.BeginLayerSpriteKey(s, l, i, 1); },
         [](S s, W w) {
             // The key under edit is committed first, which raises the count from 1 to 2. Nobody
             // gave that key a position: its 100 was carried over from keys[0].
             EXPECT_EQ(s.keyCount, 2) << w;
             EXPECT_EQ(s.keys[1].x, 100) << w;
         },
         false},
        {"KeyLayerSpritePosition",
         [](GameSystem& g, int s, int l, int i, int) { return g.KeyLayerSpritePosition(s, l, i, 16, 5, 17, 6, 0); },
         [](S s, W w) {
             // The arguments are pairs of mode and value for x and y. There is no pair for z,
             // which gets mode 0 and value 0. The last argument of 0 leaves the key open, so
             // keyCount stays at 1.
             const SpriteState& k = s.keys[1];
             EXPECT_EQ(s.keyCount, 1) << w;
             EXPECT_EQ(k.posModeX, 16) << w;
             EXPECT_EQ(k.x, 5) << w;
             EXPECT_EQ(k.posModeY, 17) << w;
             EXPECT_EQ(k.y, 6) << w;
             EXPECT_EQ(k.posModeZ, 0) << w;
             EXPECT_EQ(k.z, 0) << w;
         },
         false},
        {"KeyLayerSpritePosition committing",
         [](GameSystem& g, int s, int l, int i, int) { return g.KeyLayerSpritePosition(s, l, i, 16, 5, 17, 6, 1); },
         [](S s, W w) {
             // The same key is closed this time, and keyCount moves on to 2.
             EXPECT_EQ(s.keyCount, 2) << w;
             EXPECT_EQ(s.keys[1].x, 5) << w;
         },
         false},
        {"KeyLayerSpriteRotation",
         [](GameSystem& g, int s, int l, int i, int) {
             return g.KeyLayerSpriteRotation(s, l, i, 16, 10, 32, 20, 48, 30, 1);
         },
         [](S s, W w) {
             // Rotation takes a pair for z too. The six numbers all differ, so swapped arguments
             // would show.
             const SpriteState& k = s.keys[1];
             EXPECT_EQ(s.keyCount, 2) << w;
             EXPECT_EQ(k.rotModeX, 16) << w;
             EXPECT_EQ(k.rotX, 10) << w;
             EXPECT_EQ(k.rotModeY, 32) << w;
             EXPECT_EQ(k.rotY, 20) << w;
             EXPECT_EQ(k.rotModeZ, 48) << w;
             EXPECT_EQ(k.rotZ, 30) << w;
         },
         false},
        {"KeyLayerSpriteScale",
         [](GameSystem& g, int s, int l, int i, int) { return g.KeyLayerSpriteScale(s, l, i, 16, 2, 17, 3, 0); },
         [](S s, W w) {
             const SpriteState& k = s.keys[1];
             EXPECT_EQ(s.keyCount, 1) << w;
             EXPECT_EQ(k.scaleModeX, 16) << w;
             EXPECT_EQ(k.scaleX, 2) << w;
             EXPECT_EQ(k.scaleModeY, 17) << w;
             EXPECT_EQ(k.scaleY, 3) << w;
             EXPECT_EQ(k.scaleModeZ, 0) << w;
             // The channel without arguments gets 1 here, not the 0 used for position, because a
             // scale of 0 would flatten the sprite.
             EXPECT_EQ(k.scaleZ, 1) << w;
         },
         false},
        {"KeyLayerSpriteAlpha",
         [](GameSystem& g, int s, int l, int i, int) { return g.KeyLayerSpriteAlpha(s, l, i, 0.75f, 16, 1); },
         [](S s, W w) {
             // Alpha takes its value before its mode, the reverse of the other key operations.
             EXPECT_EQ(s.keyCount, 2) << w;
             EXPECT_EQ(s.keys[1].alpha, 0.75f) << w;
             EXPECT_EQ(s.keys[1].alphaMode, 16) << w;
         },
         false},
        {"KeyLayerSpriteDuration",
         [](GameSystem& g, int s, int l, int i, int) { return g.KeyLayerSpriteDuration(s, l, i, 500); },
         [](S s, W w) {
             EXPECT_EQ(s.keyCount, 1) << w;
             EXPECT_EQ(s.keys[1].duration, 500u) << w;
         },
         false},
        {"CommitLayerSpriteKey",
         [](GameSystem& g, int s, int l, int i, int) { return g.CommitLayerSpriteKey(s, l, i); },
         [](S s, W w) { EXPECT_EQ(s.keyCount, 2) << w; }, false},
        {"StartLayerSpriteAt",
         [](GameSystem& g, int s, int l, int i, int) { return g.StartLayerSpriteAt(s, l, i, 1234); },
         [](S s, W w) {
             EXPECT_EQ(s.startTime, 1234u) << w;
             // Both times are set to the moment given. The 1000 ms of the committed key are not
             // added by this call.
             EXPECT_EQ(s.endTime, 1234u) << w;
         },
         false},
        {"SetLayerSpriteFrames",
         [](GameSystem& g, int s, int l, int i, int) {
             return g.SetLayerSpriteFrames(s, l, i, "face%03d", 7, 9, 3, 2, 3, 250);
         },
         [](S s, W w) {
             // The numbers 7 to 9 fill three cells through the pattern. The loop start is given as
             // 2, counting from one, and stored as 1, counting from zero.
             EXPECT_STREQ(s.cells[0].name, "face007") << w;
             EXPECT_STREQ(s.cells[2].name, "face009") << w;
             EXPECT_EQ(s.cells[0].duration, 250u) << w;
             EXPECT_EQ(s.frameLastNumber, 9) << w;
             EXPECT_EQ(s.loopStartCell, 1) << w;
         },
         false},
        {"StartLayerSpriteFrames",
         [](GameSystem& g, int s, int l, int i, int) { return g.StartLayerSpriteFrames(s, l, i, 99); },
         [=](S s, W w) {
             // The 99 passed in does not become the start time, which is the game's frame time.
             // The next cell is due 100 ms later, the cell duration set in PrepareSprite.
             EXPECT_EQ(s.frameStartTime, frameTime) << w;
             EXPECT_EQ(s.nextCellTime, frameTime + 100) << w;
         },
         false},
    };
}

// States and cells are compared byte by byte, including what lies behind a cell name's terminator.
// A new field of Sprite has to be added here before the tests notice a change in it.
bool SameSprite(const Sprite& a, const Sprite& b) {
    for (int i = 0; i < kSpriteKeyCount; ++i)
        if (std::memcmp(&a.keys[i], &b.keys[i], sizeof(SpriteState)) != 0) return false;
    for (int i = 0; i < kSpriteFrameCellCount; ++i)
        if (std::memcmp(&a.cells[i], &b.cells[i], sizeof(FrameCell)) != 0) return false;
    return std::memcmp(&a.current, &b.current, sizeof a.current) == 0 &&
           std::memcmp(&a.target, &b.target, sizeof a.target) == 0 && a.keyCount == b.keyCount &&
           a.startTime == b.startTime && a.frameLastNumber == b.frameLastNumber && a.frameStartTime == b.frameStartTime;
}

TEST_F(LayersTest, EachSpriteOperationActsOnAShownSprite) {
    GameSystem& game = Start();
    h.RunFrames(2);
    // A frame time of 0 would look the same as a start time that was never set.
    ASSERT_NE(game.frameTime, 0u);
    for (const SpriteOperation& op : SpriteOperations(game.frameTime)) {
        Sprite& sprite = MainSprite(1, 12, 3);
        Bank(1, 12).shown[3] = 1;
        PrepareSprite(sprite);
        // The prepared sprite has a key but is not running. It is started here so that the
        // finishing operations have something to bring to its end.
        sprite.StartAt(game.frameTime);
        EXPECT_EQ(op.run(game, 1, 12, 3, 1), 1) << op.name;
        op.check(sprite, op.name);
    }
}

TEST_F(LayersTest, AHiddenSpriteIsLeftAloneUnlessTheCallerTakesHiddenOnes) {
    GameSystem& game = Start();
    Sprite reference;
    // This sprite belongs to no bank, so no operation can reach it, and it stays as PrepareSprite
    // left it.
    PrepareSprite(reference);
    for (const SpriteOperation& op : SpriteOperations(game.frameTime)) {
        Sprite& sprite = MainSprite(0, 2, 4);
        Bank(0, 2).shown[4] = 0;
        PrepareSprite(sprite);
        // A hidden sprite is not an error: the address is valid, so the result is 1 although
        // nothing was done.
        EXPECT_EQ(op.run(game, 0, 2, 4, 1), 1) << op.name;
        EXPECT_TRUE(SameSprite(sprite, reference)) << op.name;
        if (!op.takesOnlyIfShown) continue;
        EXPECT_EQ(op.run(game, 0, 2, 4, 0), 1) << op.name;
        op.check(sprite, std::string(op.name) + " on a hidden sprite");
        // Working on a hidden sprite must not make it visible.
        EXPECT_EQ(Bank(0, 2).shown[4], 0u) << op.name;
    }
}

TEST_F(LayersTest, SpriteOperationsOutsideTheTablesDoNothing) {
    GameSystem& game = Start();
    // Index 5 and 9 have a flag and an entry but no main sprite, so for these operations they
    // count as outside, just like 10.
    struct Case {
        int set, layer, index;
    } outside[] = {{-1, 0, 0}, {4, 0, 0}, {0, -1, 0}, {0, 15, 0}, {0, 0, -1}, {0, 0, 5}, {0, 0, 9}, {0, 0, 10}};
    // Everything is shown first, so a sprite that a bad address reached by mistake would not
    // escape notice by being hidden.
    for (LayerSet& set : game.layerSets)
        for (int layer = 0; layer < kLayerCount; ++layer) set.GetBank(layer)->ShowCommand(1, SHOW_SET_ALL);
    for (const SpriteOperation& op : SpriteOperations(game.frameTime))
        for (const Case& c : outside)
            EXPECT_EQ(op.run(game, c.set, c.layer, c.index, 0), 0)
                << op.name << " " << c.set << " " << c.layer << " " << c.index;
    // A sprite that no test code has touched since Start equals a newly constructed one, so this
    // serves as the reference for all banks.
    Sprite untouched;
    for (LayerSet& set : game.layerSets)
        for (int layer = 0; layer < kLayerCount; ++layer)
            for (const Sprite& s : set.GetBank(layer)->mainSprites) EXPECT_TRUE(SameSprite(s, untouched));
}

// Layer 7 is front bank 2: its sprites finish, those of back bank 2 and of the
// other front banks go on.
TEST_F(LayersTest, FinishingASpriteRunsItsOwnLayersBankToTheEnd) {
    GameSystem& game = Start();
    for (int layer : {2, 6, 7, 8}) {
        // The sprites have to be shown, as finishing leaves a hidden one alone.
        Bank(0, layer).ShowCommand(1, SHOW_SET_ALL);
        for (int i : {0, 1}) {
            PrepareSprite(MainSprite(0, layer, i));
            MainSprite(0, layer, i).StartAt(game.frameTime);
        }
    }
    ASSERT_EQ(game.FinishLayerSprite(0, 7, 0, 0), 1);
    EXPECT_EQ(MainSprite(0, 7, 0).current.x, 100);
    // Sprite 1 was not named in the call but shares the bank, and it is finished along with sprite
    // 0.
    EXPECT_EQ(MainSprite(0, 7, 1).current.x, 100);
    for (int layer : {2, 6, 8}) EXPECT_EQ(MainSprite(0, layer, 0).keyCount, 1) << layer;
}

TEST_F(LayersTest, HidingTheFrontLayersAndShowingThemBringsBackWhatWasShown) {
    GameSystem& game = Start();
    // The flags are set at scattered places, including index 7, which has no main sprite, so
    // hiding and restoring must cover all ten flags of a bank.
    Bank(0, 5).shown[0] = 1;
    Bank(0, 9).shown[3] = 1;
    Bank(0, 14).shown[7] = 1;
    Bank(0, 4).shown[0] = 1;
    Bank(1, 5).shown[0] = 1;
    ASSERT_EQ(game.ShowFrontLayers(0), 1);
    for (int layer = kFirstFrontLayer; layer < kLayerCount; ++layer)
        for (u32 s : Bank(0, layer).shown) EXPECT_EQ(s, 0u) << layer;
    EXPECT_EQ(Bank(0, 4).shown[0], 1u) << "back layers stay";
    EXPECT_EQ(Bank(1, 5).shown[0], 1u) << "only layer set 0";
    ASSERT_EQ(game.ShowFrontLayers(1), 1);
    EXPECT_EQ(Bank(0, 5).shown[0], 1u);
    EXPECT_EQ(Bank(0, 9).shown[3], 1u);
    EXPECT_EQ(Bank(0, 14).shown[7], 1u);
    // This flag was 0 before hiding, so showing again has to restore the old pattern and not
    // simply set everything.
    EXPECT_EQ(Bank(0, 5).shown[1], 0u);

    // Front layers are counted from 0 here: 4 is layer 5 + 4 = 9. The valid numbers are 0 to 9, so
    // 10 would be layer 15 and is refused.
    ASSERT_EQ(game.ShowFrontLayer(4, 0), 1);
    EXPECT_EQ(Bank(0, 9).shown[3], 0u);
    EXPECT_EQ(Bank(0, 5).shown[0], 1u);
    ASSERT_EQ(game.ShowFrontLayer(4, 1), 1);
    EXPECT_EQ(Bank(0, 9).shown[3], 1u);
    EXPECT_EQ(game.ShowFrontLayer(-1, 0), 0);
    EXPECT_EQ(game.ShowFrontLayer(10, 0), 0);
    EXPECT_EQ(Bank(0, 9).shown[3], 1u);
}

// The frame loads each cell of a frame animation through the layer's entry.
TEST_F(LayersTest, FrameAnimationCellsAreLoadedIntoTheLayer) {
    AddPicture("chr/cell01", 4, 4, kRed);
    AddPicture("chr/cell02", 4, 4, kGreen);
    GameSystem& game = Start();
    // One frame runs first so that the game's clock is going before the animation takes its start
    // time from it.
    h.RunFrames(1);
    // The sprite has to be shown before the frames are set, because the two calls below leave a
    // hidden sprite alone.
    ASSERT_EQ(game.ShowLayerImage("cell01", 2, 6, 1, RES_CHR, 0, 0, 1, 0), 1);
    ASSERT_EQ(game.SetLayerSpriteFrames(2, 6, 1, "cell%02d", 1, 2, 2, 1, 2, 50), 1);
    ASSERT_EQ(game.StartLayerSpriteFrames(2, 6, 1, 0), 1);
    h.RunFrames(1);  // 34 ms: the first cell still
    EXPECT_EQ(FirstPixel(Slot(2, 6, 1)), kRed);
    // This frame goes past the 50 ms of the first cell, so the second picture replaces the first
    // in the slot and its name goes into the entry.
    h.RunFrames(1);
    EXPECT_EQ(FirstPixel(Slot(2, 6, 1)), kGreen);
    EXPECT_STREQ(Entry(2, 6, 1).name, "cell02");
}

}  // namespace
