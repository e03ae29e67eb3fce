/*
 * Checks RuleMask, which turns a grey picture into a timed wipe: a pixel's grey is its level, each
 * level starts one step after the one below it, and Step works out the alpha bytes for a given
 * time. A load sets the size and the timing, Start or SetStartTime fixes the zero point, and Step
 * then answers 2 when it brought a new state, 1 when nothing changed since the last call and 0
 * when nothing runs. The mask files are built in memory, both good and malformed.
 */
#include "engine/graphics/rule_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sys/backend.h"
#include "tests/support/game_folder.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/resource_refs.h"

using testsupport::Bytes;

namespace {

// Grey values 0, 1, ..., levels - 1 repeated over a width x height mask.
Bytes Ramp(int width, int height, int levels) {
    Bytes grey(size_t(width) * height);
    // A 16 x 16 ramp of 256 levels holds each grey once; with 1 level it is all zero.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = u8(i % levels);
    return grey;
}

int Load(RuleMask& m, int width, int height, const Bytes& grey) {
    // The encoded file is gone when Load returns, so what the tests look at later is the mask's
    // own copy.
    const Bytes file = testsupport::EncodeRuleMask(width, height, grey);
    return m.LoadBytes(file.data(), file.size());
}

TEST(RuleMask, TimingFollowsTheLevelsTheStepAndTheDuration) {
    struct Case {
        const char* what;
        i32 step;
        u32 duration;
        int levels;
        i32 levelCount;
        u32 fadeWidth, totalTime;
    };
    // The starts take step * levels. If the duration reaches that far, the rest is the fade width:
    // 1000 - 1 = 999, or 40 - 4 * 10 = 0. If it falls short, the whole duration becomes the fade
    // width and comes on top: 256 * 100 + 1000 = 26600.
    const Case cases[] = {
        {"all zero, defaults", 1, 1000, 1, 1, 999, 1000},
        {"full gradient, step 100", 100, 1000, 256, 256, 1000, 26600},
        {"duration exactly the starts", 10, 40, 4, 4, 0, 40},
        {"step clamped up to 1", -5, 1000, 256, 256, 744, 1000},
        {"step clamped down to 100", 1000, 100, 2, 2, 100, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RuleMask m;
        m.SetStep(c.step);
        m.SetDuration(c.duration);
        ASSERT_EQ(1, Load(m, 16, 16, Ramp(16, 16, c.levels)));
        EXPECT_EQ(c.levelCount, m.levelCount);
        EXPECT_EQ(c.fadeWidth, m.fadeWidth);
        EXPECT_EQ(c.totalTime, m.totalTime);
        EXPECT_EQ(1u, m.active);
    }
    RuleMask m;
    m.SetStep(100);
    // No mask is loaded here. SetStep fills the table of starts by itself, 255 * 100 = 25500.
    EXPECT_EQ(25500, m.levelStart[255]);
}

TEST(RuleMask, RowsAreStoredFromTheBottomUp) {
    RuleMask m;
    const Bytes grey = {1, 2, 3, 4, 5, 6};  // three rows of two, top first
    ASSERT_EQ(1, Load(m, 2, 3, grey));
    EXPECT_EQ(grey, m.mask);
    EXPECT_EQ(2, m.width);
    EXPECT_EQ(3, m.height);
    EXPECT_EQ(6, m.pixelCount);
    // The stored block really is bottom row first.
    const Bytes file = testsupport::EncodeRuleMask(2, 3, grey);
    const Bytes block(file.begin() + kGrpHeaderSize, file.end());
    EXPECT_EQ(testsupport::EncodeRleBlock({5, 6, 3, 4, 1, 2}), block);
}

TEST(RuleMask, LevelsFadeInOneAfterAnother) {
    // Levels 0-3, 10 ms apart, each fading over 100 ms: total 140 ms.
    RuleMask m;
    m.SetStep(10);
    m.SetDuration(140);
    ASSERT_EQ(1, Load(m, 4, 1, {0, 1, 2, 3}));
    ASSERT_EQ(100u, m.fadeWidth);
    m.Start(5000);
    struct Frame {
        u32 at;
        int result;
        Bytes alpha;
    };
    // At 5015 level 0 is 15 ms into its fade, and 255 * 15 / 100 is cut to 38. Level 1 is 5 ms in
    // and gets 12, while levels 2 and 3 only start at 20 and 30 ms.
    const Frame frames[] = {
        {5000, 2, {0, 0, 0, 0}},         {5000, 1, {0, 0, 0, 0}},  // nothing changed since the last call
        {5015, 2, {38, 12, 0, 0}},       {5050, 2, {127, 102, 76, 51}},
        {5125, 2, {255, 255, 255, 242}}, {5140, 2, {255, 255, 255, 255}},  // time is up: all opaque, once more 2
        {5141, 0, {255, 255, 255, 255}},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.at);
        EXPECT_EQ(f.result, m.Step(f.at));
        EXPECT_EQ(f.alpha, Bytes(m.Alpha(), m.Alpha() + 4));
    }
    EXPECT_EQ(0u, m.active);
}

TEST(RuleMask, NoFadeWidthMakesReachedLevelsJumpToOpaque) {
    RuleMask m;
    m.SetStep(10);
    m.SetDuration(40);
    ASSERT_EQ(1, Load(m, 4, 1, {3, 2, 1, 0}));
    ASSERT_EQ(0u, m.fadeWidth);
    m.Start(0);
    // Levels 0 and 1 start at 0 and 10 ms, so both are reached at 15 and go straight to 255, there
    // being no span to ramp over.
    ASSERT_EQ(2, m.Step(15));
    EXPECT_EQ((Bytes{0, 0, 255, 255}), Bytes(m.Alpha(), m.Alpha() + 4));
}

TEST(RuleMask, NothingRunsWithoutALoad) {
    RuleMask m;
    EXPECT_EQ(0, m.Step(10));
    EXPECT_EQ(nullptr, m.Alpha());
    ASSERT_EQ(1, Load(m, 2, 2, {0, 0, 0, 0}));
    EXPECT_EQ(1, m.FreeBuffers());
    EXPECT_EQ(0, m.pixelCount);
    EXPECT_EQ(nullptr, m.Alpha());
}

// What the mask transition sees of a mask: its start, its steps and its size.
TEST(RuleMask, PlaysAsTheTransitionsMask) {
    RuleMask m;
    TransitionMask& asMask = m;
    // Starting from -1 shows that Alpha writes both sizes even when it has no mask to give.
    i32 w = -1, h = -1;
    EXPECT_EQ(nullptr, asMask.Alpha(&w, &h));
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    EXPECT_EQ(0, asMask.Step(5));

    m.SetStep(10);
    m.SetDuration(40);
    ASSERT_EQ(1, Load(m, 2, 3, {3, 2, 1, 0, 0, 0}));
    asMask.SetStartTime(100);
    EXPECT_EQ(2, asMask.Step(115));
    const u8* alpha = asMask.Alpha(&w, &h);
    EXPECT_EQ(2, w);
    EXPECT_EQ(3, h);
    ASSERT_NE(nullptr, alpha);
    EXPECT_EQ((Bytes{0, 0, 255, 255, 255, 255}), Bytes(alpha, alpha + 6));
    EXPECT_EQ(1, asMask.Step(115));
}

TEST(RuleMask, MalformedFilesAreRefusedAndChangeNothing) {
    const Bytes rows = Ramp(4, 4, 16);
    // The rows, then a run of 127 more in a block that declares 16 bytes of output.
    Bytes longRun = testsupport::EncodeRleBlock(rows);
    longRun.insert(longRun.end(), {0xFF, 0x07});
    // The byte at index 4 goes up by the two bytes just added.
    longRun[4] += 2;
    Bytes wrongType = testsupport::EncodeRuleMask(4, 4, rows);
    wrongType[1] = GRP_PLANE_RLE;
    Bytes cut = testsupport::EncodeRuleMask(4, 4, rows);
    cut.pop_back();
    struct Case {
        const char* what;
        Bytes file;
    };
    // The sizes are tried at both extremes: 0 x 46 has no pixels, and 65535 x 65535 has
    // 4294836225, more than a signed 32-bit count holds.
    const Case cases[] = {
        {"another type byte", wrongType},
        {"header only", Bytes(kGrpHeaderSize)},
        {"block cut short by the file", cut},
        {"block smaller than the rows",
         testsupport::AssembleRuleMask(4, 4, testsupport::EncodeRleBlock(Ramp(4, 3, 16)))},
        {"groups expanding past the block's size", testsupport::AssembleRuleMask(4, 4, longRun)},
        {"no pixels", testsupport::AssembleRuleMask(0, 46, testsupport::EncodeRleBlock(rows))},
        {"rows overflowing 32 bits", testsupport::AssembleRuleMask(65535, 65535, testsupport::EncodeRleBlock(rows))},
        {"a block claiming far more than it holds",
         testsupport::AssembleRuleMask(4, 4, Bytes{0x00, 0x00, 0x00, 0x01, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RuleMask m;
        // A small mask is already running when the bad file comes. Its largest grey is 9, so
        // levelCount is 10, and its rows, counts and running state must outlive the refused load.
        ASSERT_EQ(1, Load(m, 2, 1, {7, 9}));
        m.Start(0);
        ASSERT_EQ(2, m.Step(1));
        EXPECT_EQ(0, m.LoadBytes(c.file.data(), c.file.size()));
        EXPECT_EQ((Bytes{7, 9}), m.mask);
        EXPECT_EQ(2, m.pixelCount);
        EXPECT_EQ(10, m.levelCount);
        EXPECT_EQ(1u, m.active);
    }
}

TEST(RuleMask, BlockOutputBeyondTheRowsIsNotLookedAt) {
    RuleMask m;
    // If the spare bytes counted, 201 would make levelCount 202. The largest grey within the rows
    // is 6, hence 7.
    Bytes stored = {5, 6, 1, 2, 200, 201};  // two rows of two, then two spare bytes
    ASSERT_EQ(1, [&] {
        const Bytes file = testsupport::AssembleRuleMask(2, 2, testsupport::EncodeRleBlock(stored));
        return m.LoadBytes(file.data(), file.size());
    }());
    EXPECT_EQ((Bytes{1, 2, 5, 6}), m.mask);
    EXPECT_EQ(7, m.levelCount);
}

TEST(RuleMask, LoadsThroughTheResourceReference) {
    host::UseHeadless();
    testsupport::GameFolder game;
    const Bytes file = testsupport::EncodeRuleMask(3, 2, {0, 1, 2, 3, 4, 5});
    // The entry lies after 11 filler bytes and is followed by more, so both the offset and the
    // size in the reference matter.
    ASSERT_TRUE(game.AddFile("effect.pac", std::string(11, 'x') + std::string(file.begin(), file.end()) + "tail"));
    ASSERT_TRUE(game.AddFile("mask/m01.msk", std::string(file.begin(), file.end())));
    RuleMask m;
    EXPECT_EQ(1, m.Load(testsupport::EntryRef("effect.pac", 11, file.size())));
    EXPECT_EQ((Bytes{0, 1, 2, 3, 4, 5}), m.mask);
    RuleMask loose;
    EXPECT_EQ(1, loose.Load(testsupport::LooseRef("mask/m01.msk")));
    EXPECT_EQ(6, loose.levelCount);
    // An entry that ends inside the block.
    RuleMask shortEntry;
    // The last byte of the block is there in the archive but lies outside the entry, so it must
    // not be used.
    EXPECT_EQ(0, shortEntry.Load(testsupport::EntryRef("effect.pac", 11, file.size() - 1)));
    EXPECT_EQ(0u, shortEntry.active);
    EXPECT_EQ(0, shortEntry.Load(testsupport::LooseRef("mask/none.msk")));
}

}  // namespace
