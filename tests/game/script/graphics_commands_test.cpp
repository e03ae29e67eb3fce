// The graphics commands run by the interpreter: deferred picture changes queued
// and run on the virtual clock, the front layers' drawing order, and the
// commands that let the batch go on.
#include "game/script/graphics_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game_system.h"
#include "tests/support/headless_game.h"

namespace {

// A DEFERRED record's arguments in the assembler's form.
std::string DeferredArgs(u16 queue, u32 delay, size_t size = kDeferredCommandSize) {
    DeferredCommand d;
    d.Reset();
    d.layer = 1;
    d.queue = queue;
    d.delay = delay;
    u8 bytes[kDeferredCommandSize];
    EXPECT_EQ(WriteDeferredCommand(d, bytes, sizeof bytes), 1);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex = "x:";
    for (size_t i = 0; i < size; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

std::string Deferred(u16 queue, u32 delay) { return "graphics 250 " + DeferredArgs(queue, delay) + "\n"; }

class GraphicsCommandsTest : public ::testing::Test {
protected:
    // "start" loaded; a line of text at its end stops the batch.
    void Start(const std::string& records) {
        std::string error;
        ASSERT_TRUE(h->AddScript("start", records + "text 0 \"end\"\n", &error)) << error;
        ASSERT_EQ(Game().StartScript(), 1);
    }

    void Batch() {
        Game().script.runFlag = 1;
        ASSERT_EQ(Game().RunScript(), 1);
    }

    GameSystem& Game() { return h->Game(); }
    ScriptProgram& Script() { return Game().script; }

    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>();
};

TEST_F(GraphicsCommandsTest, DeferredChangesGoToTheQueueTheyName) {
    struct Case {
        const char* name;
        u16 queue;
        i32 countA, countB;
    } cases[] = {
        {"at once", kDeferredNow, 0, 0}, {"queue A", kDeferredQueueA, 1, 0}, {"queue B", kDeferredQueueB, 0, 1},
        {"no queue", 0x300, 0, 0},       {"no queue either", 0x101, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h = std::make_unique<testsupport::HeadlessGame>();
        Start(Deferred(c.queue, 0));
        Batch();
        EXPECT_EQ(Script().queueACount, c.countA);
        EXPECT_EQ(Script().queueBCount, c.countB);
        // The batch went on to its line of text.
        EXPECT_EQ(Script().frame.position, 2u);
    }
}

TEST_F(GraphicsCommandsTest, QueueAIsTimedFromTheEndOfTheBatch) {
    Start(Deferred(kDeferredQueueA, 300) + Deferred(kDeferredQueueA, 0) + Deferred(kDeferredQueueB, 0));
    ASSERT_EQ(h->Start(), 1);
    // The frames run on the virtual clock until the batch has run.
    for (int i = 0; i < 10 && !Script().queueAStarted; ++i) h->NextFrame();
    ASSERT_EQ(Script().queueAStarted, 1u);
    ASSERT_EQ(Script().queueACount, 2);
    ASSERT_EQ(Script().queueBCount, 1);
    const u32 started = Script().queueAStartTime;
    EXPECT_EQ(Script().queueA[0].pending, 1u);
    EXPECT_EQ(Script().queueA[1].pending, 1u);

    bool ranLate = false;
    for (int frame = 0; frame < 20; ++frame) {
        ASSERT_EQ(h->NextFrame(), 1);
        const u32 elapsed = Game().frameTime - started;
        SCOPED_TRACE(elapsed);
        // Due once more time than its delay has passed.
        EXPECT_EQ(Script().queueA[0].pending, elapsed > 300 ? 0u : 1u);
        EXPECT_EQ(Script().queueA[1].pending, elapsed > 0 ? 0u : 1u);
        ranLate = ranLate || !Script().queueA[0].pending;
    }
    EXPECT_TRUE(ranLate);
    // Queue B waits for a voice.
    EXPECT_EQ(Script().queueB[0].pending, 1u);
    EXPECT_EQ(Script().queueACount, 2);
}

TEST_F(GraphicsCommandsTest, AFullQueueDropsTheChangesBeyondIt) {
    std::string records;
    for (int i = 0; i < kDeferredQueueASize + 1; ++i) records += Deferred(kDeferredQueueA, u32(i));
    for (int i = 0; i < kDeferredQueueBSize + 1; ++i) records += Deferred(kDeferredQueueB, u32(i));
    Start(records);
    Batch();
    EXPECT_EQ(Script().queueACount, kDeferredQueueASize);
    EXPECT_EQ(Script().queueBCount, kDeferredQueueBSize);
    EXPECT_EQ(Script().queueA[kDeferredQueueASize - 1].command.delay, u32(kDeferredQueueASize - 1));
}

TEST_F(GraphicsCommandsTest, RecordsTheGroupCannotReadArePassedOver) {
    const char* const records[] = {
        // A change one byte short of its record.
        "graphics 250 ",
        "graphics 0 u8:1",
        "graphics 108 u16:0",
        // Front layers past the tenth.
        "graphics 101 u16:0 u8:0 u8:10 \"ch01\"",
        "graphics 100 u16:0 u8:0 u8:200 \"ch01\"",
        // A frame pattern with a second conversion.
        "graphics 50 z:6 \"bg%d_%s\"",
        "graphics 400 u8:255 u8:255",
        // Sub-commands the group does not have.
        "graphics 16 u16:0 \"bg\"",
        "graphics 109 u16:0 u8:0 \"ch\"",
        "graphics 999",
    };
    for (const char* record : records) {
        SCOPED_TRACE(record);
        h = std::make_unique<testsupport::HeadlessGame>();
        std::string line = record;
        if (line == "graphics 250 ") line += DeferredArgs(kDeferredQueueA, 0, kDeferredCommandSize - 1);
        Start(line + "\n" + Deferred(kDeferredQueueA, 5));
        Batch();
        ASSERT_EQ(Script().queueACount, 1);
        EXPECT_EQ(Script().queueA[0].command.delay, 5u);
    }
}

TEST_F(GraphicsCommandsTest, TheOptionalFlashIsLeftOutWhenFinishingEffectsAreOff) {
    Start("graphics 401 u8:255 u8:255 u8:255 u8:0 u16:100 u16:100 u16:100\n" + Deferred(kDeferredQueueA, 0));
    Game().variables.sys[SYS_FINISH_EFFECT] = 0;
    Batch();
    EXPECT_EQ(Script().queueACount, 1);
}

TEST_F(GraphicsCommandsTest, AMovieThatDoesNotOpenLetsTheScriptGoOn) {
    Start("graphics 300 u8:0 u16:0 \"no_such_movie\"\n" + Deferred(kDeferredQueueA, 0));
    Batch();
    EXPECT_EQ(Script().queueACount, 1);
}

TEST_F(GraphicsCommandsTest, TheFrontOrderOfLayerSetZeroTakesTheTable) {
    Start("graphics 900 x:00010203040506070809\ngraphics 900 x:ff090a0807060504030c\n");
    const i32 initial[kFrontLayerCount] = {4, 3, 2, 1, 0, 5, 6, 7, 8, 9};
    for (int i = 0; i < kFrontLayerCount; ++i) ASSERT_EQ(Game().layerSets[0].frontOrder[i], initial[i]);
    Batch();
    // Values past the front layers leave their positions drawing what they drew.
    const i32 expected[kFrontLayerCount] = {0, 9, 2, 8, 7, 6, 5, 4, 3, 9};
    for (int i = 0; i < kFrontLayerCount; ++i) {
        EXPECT_EQ(Game().layerSets[0].frontOrder[i], expected[i]) << i;
        EXPECT_EQ(Game().layerSets[1].frontOrder[i], initial[i]) << i;
    }
}

}  // namespace
