// The sprites' key and cell tables: storage only once written, blank reads
// before, and copies that do not share storage.
#include "engine/graphics/lazy_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_record.h"

namespace {

// Supplies the blank value. As it is not zero, a blank read that merely returned zeroed memory
// would fail.
struct Seven {
    static int Make() { return 7; }
};
using Table = LazyTable<int, 4, Seven>;

TEST(LazyTable, ReadsBlankUntilWrittenAndBlankWritesMakeNothing) {
    Table t;
    EXPECT_FALSE(t.Made());
    for (int i = 0; i < Table::size(); ++i) EXPECT_EQ(t[i], 7);
    // Writing the blank value to a table without storage is dropped, so defaults can be written
    // without allocating.
    t.Set(2, 7);
    EXPECT_FALSE(t.Made());
    t.Set(2, 9);
    ASSERT_TRUE(t.Made());
    // Making the storage for entry 2 must also fill the other entries with the blank value.
    EXPECT_EQ(t[1], 7);
    EXPECT_EQ(t[2], 9);
    t.Clear();
    EXPECT_FALSE(t.Made());
    EXPECT_EQ(t[2], 7);
}

TEST(LazyTable, CopiesOwnTheirEntries) {
    Table a;
    a.Edit(0) = 1;
    Table b = a;
    b.Edit(0) = 2;
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(b[0], 2);
    Table blank;
    b = blank;
    EXPECT_FALSE(b.Made());
    EXPECT_EQ(b[0], 7);
    // Self-assignment must not release the storage before copying from it.
    a = a;
    EXPECT_EQ(a[0], 1);
}

TEST(LazyTable, PlainSpriteKeepsItsTablesUnmadeThroughResetsAndRecords) {
    Sprite s;
    s.Reset(0);
    s.ClearKeys();
    ASSERT_EQ(s.CopyKey(3, 1, 1), 1);
    EXPECT_FALSE(s.keys.Made());
    EXPECT_FALSE(s.cells.Made());
    EXPECT_EQ(s.keys[5].scaleX, 1.0f);
    EXPECT_EQ(s.keys[5].alpha, 1.0f);

    u8 record[kSpriteRecordSize] = {};
    ASSERT_EQ(WriteSpriteRecord(s, record, sizeof record), 1);
    EXPECT_FALSE(s.keys.Made());
    Sprite back;
    // Both tables start out made here, so reading a record of blank entries has to drop the old
    // storage and not merely leave it alone.
    back.keys.Edit(4).x = 3.0f;
    std::strcpy(back.cells.Edit(2).name, "x");
    ASSERT_EQ(ReadSpriteRecord(record, sizeof record, &back), 1);
    EXPECT_FALSE(back.keys.Made());
    EXPECT_FALSE(back.cells.Made());
    EXPECT_EQ(back.keys[4].x, 0.0f);
    EXPECT_EQ(back.cells[2].name[0], '\0');
}

TEST(LazyTable, KeyedSpriteKeepsKeyRectanglesOnAPartialReset) {
    Sprite s;
    s.BeginKey();
    s.KeyRect(TWEEN_LERP, 1, 2, 30, 40);
    ASSERT_EQ(s.CommitKey(), 1);
    s.keys.Edit(0).x = 5.0f;
    // A partial reset clears the key's position but keeps its rectangle; only Reset(1) clears the
    // rectangle as well.
    s.Reset(0);
    EXPECT_EQ(s.keys[0].rectWidth, 30);
    EXPECT_EQ(s.keys[0].x, 0.0f);
    s.Reset(1);
    EXPECT_EQ(s.keys[0].rectWidth, 0);
}

}  // namespace
