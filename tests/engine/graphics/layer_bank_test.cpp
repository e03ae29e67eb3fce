/*
 * Checks how LayerBank runs its sprites through a shown flag for each, which decides whether a
 * sprite is animated and whether most getters hand it out. The tests set sprites up directly
 * through At(), show some of them and call Update with a made-up time counted from kNow. Update
 * leaves a flag for each sprite that stepped a cell and returns one code for the whole bank.
 * TakeCellToReload takes that code, gives the name of the new cell and clears the flag.
 */
#include "engine/graphics/layer_bank.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr u32 kNow = 10000;

// A frame animation whose first cell is due 50 ms after kNow.
void StepsACell(Sprite* s) {
    // The pattern is filled with the cell number, so the first step, from cell 1 to cell 2, gives
    // "cell02".
    ASSERT_EQ(1, s->SetFrames("cell%02d", 1, 3, 3, 1, 3, 50));
    s->StartFrames(kNow);
}

// A move over a second from kNow.
void Moves(Sprite* s) {
    s->BeginKey();
    s->KeyPosition(TWEEN_LERP, 100, TWEEN_LERP, 0, 0, 0);
    // Long enough that the sprite is still under way at every time the tests ask about, at most
    // 100 ms after kNow.
    s->KeyDuration(1000);
    s->CommitKey();
    s->StartAt(kNow);
}

class LayerBankTest : public ::testing::Test {
protected:
    // Goes past the shown flags, so hidden sprites can be set up too. Numbers from
    // kLayerMainSprites on count into the further sprites.
    Sprite& At(int index) {
        return index < kLayerMainSprites ? bank->mainSprites[index] : bank->furtherSprites[index - kLayerMainSprites];
    }
    std::unique_ptr<LayerBank> bank = std::make_unique<LayerBank>();
};

TEST_F(LayerBankTest, AFreshBankShowsAndAnimatesNothing) {
    Moves(&At(0));
    StepsACell(&At(6));
    for (int i = 0; i < kLayerBankSprites; ++i) {
        EXPECT_EQ(nullptr, bank->GetAnySprite(i));
        EXPECT_EQ(nullptr, bank->GetCellName(i));
    }
    EXPECT_EQ(&bank->mainSprites[0], bank->GetSprite(0, 0));
    // With 1 as second argument a hidden sprite is withheld; with 0, as above, it is handed out
    // anyway.
    EXPECT_EQ(nullptr, bank->GetSprite(0, 1));
    // 100 ms would have moved sprite 0 and stepped sprite 6, had they been shown.
    EXPECT_EQ(0, bank->Update(kNow + 100, 0));
    EXPECT_EQ(0.0f, At(0).current.x);
    EXPECT_EQ(0, At(6).currentCell);
}

TEST_F(LayerBankTest, IndexesOutsideTheirRangeGiveNothing) {
    for (int i : {-1, kLayerBankSprites}) {
        EXPECT_EQ(nullptr, bank->GetAnySprite(i));
        EXPECT_EQ(0, bank->SetShown(i, 1));
        EXPECT_EQ(0, bank->TakeCellChanged(i, 1));
        EXPECT_EQ(nullptr, bank->GetCellName(i));
        EXPECT_EQ(nullptr, bank->TakeCellToReload(i, kSpriteCellStepped));
    }
    // These two getters take an index into one group only, so their limit is lower than that of
    // the whole bank.
    for (int i : {-1, kLayerMainSprites}) {
        EXPECT_EQ(nullptr, bank->GetSprite(i, 0));
        EXPECT_EQ(nullptr, bank->GetExtraSprite(i));
    }
}

TEST_F(LayerBankTest, SpritesAreReachedByTheirIndexes) {
    for (int i = 0; i < kLayerBankSprites; ++i) bank->SetShown(i, 1);
    EXPECT_EQ(&bank->mainSprites[4], bank->GetAnySprite(4));
    EXPECT_EQ(&bank->furtherSprites[0], bank->GetAnySprite(5));
    // Counts within the further sprites: number 2 here is number 7 in the whole bank.
    EXPECT_EQ(&bank->furtherSprites[2], bank->GetExtraSprite(2));
    bank->SetShown(7, 0);
    EXPECT_EQ(nullptr, bank->GetExtraSprite(2));
    EXPECT_EQ(nullptr, bank->GetAnySprite(7));
}

TEST_F(LayerBankTest, ShowCommandsHideSaveAndRestore) {
    for (int i : {0, 3, 8}) bank->SetShown(i, 1);
    EXPECT_EQ(1, bank->ShowCommand(0, SHOW_SAVE_AND_SET_ALL));
    for (u32 s : bank->shown) EXPECT_EQ(0u, s);
    // Setting all again must not touch the flags saved by the command before, which the restore
    // further down brings back.
    EXPECT_EQ(1, bank->ShowCommand(1, SHOW_SET_ALL));
    for (u32 s : bank->shown) EXPECT_EQ(1u, s);
    EXPECT_EQ(1, bank->ShowCommand(0, 300));  // no such command
    for (u32 s : bank->shown) EXPECT_EQ(1u, s);
    EXPECT_EQ(1, bank->ShowCommand(0, SHOW_RESTORE));
    for (int i = 0; i < kLayerBankSprites; ++i) EXPECT_EQ(i == 0 || i == 3 || i == 8, bank->shown[i] != 0) << i;
    // A plain set-all saves nothing.
    bank->ShowCommand(0, SHOW_SET_ALL);
    // Brings back the first save once more, so sprite 3 is shown again although it was just
    // hidden.
    bank->ShowCommand(0, SHOW_RESTORE);
    EXPECT_EQ(1u, bank->shown[3]);
}

TEST_F(LayerBankTest, UpdateReportsTheLastMainSpriteAndEveryCellStep) {
    // kStill comes first and so is 0: sprites left out of a row are still, and flags left out are
    // false.
    enum Kind { kStill, kMove, kStep };
    struct Case {
        const char* what;
        Kind sprites[kLayerBankSprites];
        int result;
        bool changed[kLayerBankSprites];
    };
    // A still sprite leaves the result alone; a later main sprite that moves (1) or steps (100)
    // overwrites it. In the first case the result is therefore 1 although sprite 0 stepped, and
    // only its flag tells of the step. Further sprites report steps but not moves.
    const Case cases[] = {
        {"a step, then a later sprite moving", {kStep, kStill, kStill, kMove}, 1, {true}},
        {"a move, then a later sprite stepping", {kMove, kStill, kStill, kStep}, 100, {false, false, false, true}},
        {"a still sprite after a step", {kStep, kStill}, 100, {true}},
        {"further sprites do not report moving", {kStill, kStill, kStill, kStill, kStill, kMove}, 0, {}},
        {"a further sprite steps after a move",
         {kMove, kStill, kStill, kStill, kStill, kStill, kStill, kStep},
         100,
         {false, false, false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bank = std::make_unique<LayerBank>();
        for (int i = 0; i < kLayerBankSprites; ++i) {
            bank->SetShown(i, 1);
            if (c.sprites[i] == kMove) Moves(&At(i));
            if (c.sprites[i] == kStep) StepsACell(&At(i));
        }
        // Just past the 50 ms at which the first cell is due, and well within the move.
        EXPECT_EQ(c.result, bank->Update(kNow + 51, 0));
        for (int i = 0; i < kLayerBankSprites; ++i) EXPECT_EQ(c.changed[i], bank->cellChanged[i] != 0) << i;
    }
}

TEST_F(LayerBankTest, AStepIsReloadedOnceWhicheverSpriteReportedLast) {
    for (int i : {0, 3}) bank->SetShown(i, 1);
    StepsACell(&At(0));
    Moves(&At(3));
    const int result = bank->Update(kNow + 51, 0);
    // Sprite 3 reported last, so the code hides the step of sprite 0, which must still be
    // reloaded.
    ASSERT_EQ(kSpriteMoving, result);
    EXPECT_STREQ("cell02", bank->TakeCellToReload(0, result));
    // The call above cleared the flag, so the cell is not loaded twice.
    EXPECT_EQ(nullptr, bank->TakeCellToReload(0, result));
    EXPECT_EQ(nullptr, bank->TakeCellToReload(3, result));

    // Nothing is taken after an update that reported nothing.
    bank->cellChanged[0] = 1;
    EXPECT_EQ(nullptr, bank->TakeCellToReload(0, 0));
    EXPECT_EQ(1, bank->TakeCellChanged(0, 0));
    // A hidden sprite's flag goes without a name.
    bank->SetShown(0, 0);
    EXPECT_EQ(nullptr, bank->TakeCellToReload(0, kSpriteCellStepped));
    EXPECT_EQ(0, bank->TakeCellChanged(0, 0));
}

// Only the shown sprites count: a hidden one may move or step cells.
TEST_F(LayerBankTest, StillWhileNoShownSpriteMovesOrStepsCells) {
    const struct {
        const char* what;
        int index;
        void (*setUp)(Sprite*);
        bool still;
    } cases[] = {
        {"a main sprite at rest", 0, nullptr, true},
        {"a main sprite moving", 2, Moves, false},
        {"a further sprite stepping cells", 7, StepsACell, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto fresh = std::make_unique<LayerBank>();
        bank.swap(fresh);
        if (c.setUp) c.setUp(&At(c.index));
        // The same sprite is asked about twice, first hidden and then shown, so only the flag can
        // change the answer.
        EXPECT_TRUE(bank->IsStill(kNow + 10)) << "hidden";
        bank->SetShown(c.index, 1);
        EXPECT_EQ(bank->IsStill(kNow + 10), c.still);
    }
    // Asked for, a shown sprite's cells leave the bank still until they step.
    At(7).Reset(1);
    StepsACell(&At(8));
    bank->SetShown(8, 1);
    // Starts later than the real step. IsStill has to lower it to the time the cell is due, or the
    // update at step - 1 would already report a step.
    u32 step = kNow + 1000;
    EXPECT_TRUE(bank->IsStill(kNow + 10, &step));
    EXPECT_EQ(bank->Update(step - 1, 0), 0);
    EXPECT_EQ(bank->Update(step, 0), kSpriteCellStepped);
}

}  // namespace
