// The backlog ring: pages kept oldest first with the stage's layers at the
// time, the oldest dropped after 32, and the list's scrolling kept inside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "game/game_system.h"
#include "tests/support/headless_game.h"

namespace {

// Puts the number in the first text line, so a test can tell which page it gets back after the
// ring has moved its entries.
TextPage Page(int number) {
    TextPage page;
    std::snprintf(page.lines[0], sizeof page.lines[0], "line %d", number);
    return page;
}

TEST(BacklogStoreTest, PagesAreListedOldestFirstAndThe33rdDropsTheOldest) {
    auto store = std::make_unique<BacklogStore>();
    for (int i = 0; i < kBacklogEntries; ++i) store->Append(Page(i), 1);
    EXPECT_EQ(store->count, kBacklogEntries);
    for (int p = 0; p < kBacklogEntries; ++p)
        EXPECT_EQ(std::string(store->EntryAt(p)->lines[0]), "line " + std::to_string(p));
    // The line count of 2 differs from the 1 given to the earlier pages, so a count left over from
    // the dropped page would show up below.
    store->Append(Page(32), 2);
    EXPECT_EQ(store->count, kBacklogEntries);
    EXPECT_STREQ(store->EntryAt(0)->lines[0], "line 1");
    EXPECT_STREQ(store->EntryAt(kBacklogEntries - 1)->lines[0], "line 32");
    // lineCounts is indexed by storage slot, not by list position, so the position has to go
    // through order first. EntryAt takes the list position directly.
    EXPECT_EQ(store->lineCounts[store->order[kBacklogEntries - 1]], 2);
    EXPECT_EQ(store->EntryAt(kBacklogEntries), nullptr);
}

TEST(BacklogStoreTest, SnapshotNamesAreCutToTheirField) {
    auto store = std::make_unique<BacklogStore>();
    Sprite sprite;
    sprite.SetPosition(10, 20, 0);
    const std::string longName(60, 'c');
    // The first argument picks the bank: 1 is the front, whose layers are stored after the
    // kBacklogBackLayers back ones. The offsets are added to the sprite's position, giving x = 10
    // + 5 and y = 20 - 5.
    store->SetLayerSnapshot(1, 3, longName.c_str(), &sprite, 5, -5);
    const LayerSnapshot& s = store->snapshots[0][kBacklogBackLayers + 3];
    EXPECT_EQ(std::string(s.name), std::string(kLayerImageNameSize - 1, 'c'));
    EXPECT_FLOAT_EQ(s.state.x, 15.0f);
    EXPECT_FLOAT_EQ(s.state.y, 15.0f);
    // Out of range: nothing written anywhere.
    store->SetLayerSnapshot(2, 0, "x", &sprite, 0, 0);
    store->SetLayerSnapshot(0, 5, "x", &sprite, 0, 0);
    store->SetLayerSnapshot(1, 10, "x", &sprite, 0, 0);
    // The one name found is that of the valid call above; a second would mean a refused index had
    // landed in another layer's snapshot.
    int named = 0;
    for (const LayerSnapshot& each : store->snapshots[0]) named += each.name[0] != '\0';
    EXPECT_EQ(named, 1);
}

TEST(BacklogStoreTest, TheListScrollsOnlyInsideItself) {
    struct Case {
        int count;
        i32 perPage;
        float fraction;
        i32 firstShown;
    } cases[] = {
        {10, 4, 1.0f, 6},  {10, 4, 0.0f, 0}, {3, 4, 1.0f, 0},  // fewer entries than a page: never negative
        {10, 0, 1.0f, 9},                                      // a page of at least one entry
        {10, 99, 1.0f, 0},                                     // at most 32
    };
    for (const Case& c : cases) {
        auto store = std::make_unique<BacklogStore>();
        for (int i = 0; i < c.count; ++i) store->Append(Page(i), 1);
        store->SetPerPage(c.perPage);
        EXPECT_GE(store->perPage, 1);
        EXPECT_LE(store->perPage, kBacklogEntries);
        // Starting away from 0 makes the cases that expect 0 prove that the scroll really wrote
        // the position.
        store->firstShown = 1;
        store->ScrollToFraction(c.fraction);
        EXPECT_EQ(store->firstShown, c.firstShown) << c.count << " " << c.perPage;
    }
}

TEST(BacklogStoreTest, ScrollStaysStillWhenEverythingFits) {
    auto store = std::make_unique<BacklogStore>();
    for (int i = 0; i < 3; ++i) store->Append(Page(i), 1);
    store->SetPerPage(4);
    EXPECT_EQ(store->Scroll(1), 0);
    EXPECT_EQ(store->ScrollToNewest(), 0);
    // The limit must follow the new pages without another SetPerPage: 8 entries less 4 per page
    // gives 4.
    for (int i = 3; i < 8; ++i) store->Append(Page(i), 1);
    EXPECT_EQ(store->ScrollToNewest(), 4);
    EXPECT_EQ(store->Scroll(1), 0);
    EXPECT_EQ(store->Scroll(-2), 1);
    EXPECT_EQ(store->firstShown, 2);
    // Only two steps are left, so the move stops at 0. The result is still 1, as it tells whether
    // the list moved, not how far.
    EXPECT_EQ(store->Scroll(-5), 1);
    EXPECT_EQ(store->firstShown, 0);
}

TEST(BacklogStoreTest, AFractionJustBelowTheEndIsNotTheEnd) {
    auto store = std::make_unique<BacklogStore>();
    for (int i = 0; i < 20; ++i) store->Append(Page(i), 1);
    store->SetPerPage(4);
    store->maxFirstShown = 16;
    store->ScrollToFraction(0.9999f);
    // 15 * 0.9999 is 14.9985, cut to 14, plus 1 gives 15: one short of the end at 16, which takes
    // a full 1.0.
    EXPECT_EQ(store->firstShown, static_cast<i32>(15 * 0.9999f) + 1);
}

TEST(BacklogStoreTest, EachPageKeepsTheStageLayersOfItsMoment) {
    testsupport::HeadlessGame h;
    GameSystem& game = h.Game();
    LayerSet& stage = game.layerSets[0];
    std::strcpy(stage.imageNames[0][0].name, "bg01");
    stage.imageNames[0][0].xOffset = 7;
    stage.backBanks[0].shown[0] = 1;
    stage.backBanks[0].mainSprites[0].SetPosition(3, 4, 0);
    // Image names share one index across back and front layers, while frontBanks counts from 0, so
    // both lines mean front layer 2.
    std::strcpy(stage.imageNames[kFirstFrontLayer + 2][0].name, "c01a");
    stage.frontBanks[2].shown[0] = 1;
    ASSERT_EQ(game.AddBacklogEntry(Page(0), 1), 1);
    // The character leaves before the next page.
    stage.frontBanks[2].shown[0] = 0;
    // The name "c01a" is still set on the stage; only the shown flag keeps the layer out of this
    // page's snapshot.
    ASSERT_EQ(game.AddBacklogEntry(Page(1), 1), 1);

    const LayerSnapshot* bg = game.backlog.SnapshotAt(0, 0);
    ASSERT_NE(bg, nullptr);
    EXPECT_STREQ(bg->name, "bg01");
    // The sprite's x of 3 plus the image's xOffset of 7.
    EXPECT_FLOAT_EQ(bg->state.x, 10.0f);
    EXPECT_STREQ(game.backlog.SnapshotAt(0, kBacklogBackLayers + 2)->name, "c01a");
    // A hidden layer is stored with an empty name and neutral state, while page 0 keeps its own
    // copy.
    const LayerSnapshot* gone = game.backlog.SnapshotAt(1, kBacklogBackLayers + 2);
    EXPECT_STREQ(gone->name, "");
    EXPECT_FLOAT_EQ(gone->state.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(gone->state.alpha, 1.0f);
    EXPECT_STREQ(game.backlog.EntryAt(1)->lines[0], "line 1");
}

}  // namespace
