/*
 * Pins the byte layout of saved sprites. Golden builds the expected bytes by hand, and the tests
 * compare them with what the writers produce, then read them back and write again to cover the
 * other direction. A state record takes 128 bytes and a sprite record 3852, the latter holding
 * four states, the key table, the cell table and the counters. The remaining tests cover resuming
 * a running sprite, damaged values and buffers that are too short.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/sprite.h"
#include "engine/graphics/sprite_record.h"

namespace {

// Hand-placed little-endian values at the offsets the records define.
struct Golden {
    std::vector<u8> bytes;
    explicit Golden(std::size_t n) : bytes(n, 0) {}
    // Stores the low byte first by shifting, so the expected bytes do not depend on the host's
    // byte order.
    void U16(std::size_t at, u16 v) {
        bytes[at] = static_cast<u8>(v);
        bytes[at + 1] = static_cast<u8>(v >> 8);
    }
    void U32(std::size_t at, u32 v) {
        for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<u8>(v >> (8 * i));
    }
    void F32(std::size_t at, float v) {
        // Copies the bit pattern unchanged; a cast would convert the number instead.
        u32 bits;
        std::memcpy(&bits, &v, 4);
        U32(at, bits);
    }
    // Leaves out the terminator and relies on the zero-filled buffer to supply it.
    void Text(std::size_t at, const char* s) { std::memcpy(&bytes[at], s, std::strlen(s)); }
    // A state at its defaults: scales, alpha and the four factors are 1.0.
    void DefaultState(std::size_t at) {
        for (std::size_t off : {24, 28, 32, 36, 40, 44, 48, 52}) F32(at + off, 1.0f);
    }
};

std::vector<u8> WriteState(const SpriteState& s) {
    // The filler makes a byte the writer skips stand out, since unused places are expected to be
    // 0.
    std::vector<u8> out(kSpriteStateRecordSize, 0xEE);
    EXPECT_EQ(WriteSpriteState(s, out.data(), out.size()), 1);
    return out;
}

std::vector<u8> WriteSprite(const Sprite& s) {
    std::vector<u8> out(kSpriteRecordSize, 0xEE);
    EXPECT_EQ(WriteSpriteRecord(s, out.data(), out.size()), 1);
    return out;
}

TEST(SpriteStateRecord, EveryFieldSitsAtItsOffset) {
    SpriteState s;
    s.Reset(1);
    s.x = 1.5f;
    s.y = -2.0f;
    s.z = 3.0f;
    s.rotX = 10.0f;
    s.rotY = 20.0f;
    s.rotZ = 30.0f;
    s.scaleX = 0.5f;
    s.scaleY = 0.25f;
    s.scaleZ = 2.0f;
    s.alpha = 0.75f;
    s.factors[0] = 4.0f;
    s.factors[3] = 7.0f;
    s.phaseX = 90.0f;
    s.phaseZ = 270.0f;
    s.rectX = -1;
    s.rectY = 0x12345678;
    s.rectWidth = 640;
    s.rectHeight = 480;
    s.posModeX = TWEEN_LERP;
    s.posModeZ = TWEEN_COSINE;
    s.rotModeY = TWEEN_SPIN_FORWARD;
    s.scaleModeZ = TWEEN_LERP;
    s.alphaMode = TWEEN_HOLD;
    // Reserved words must survive a round trip too, so they get recognisable values.
    s.reserved[2] = 0xBEEF;
    s.rectModeX = TWEEN_VELOCITY;
    s.rectModeHeight = TWEEN_LERP;
    s.reserved2 = 0xCAFEF00D;
    s.duration = 1234;

    // Fields left unset, such as phaseY at 60, are expected to hold zero.
    Golden g(128);
    g.F32(0, 1.5f);
    g.F32(4, -2.0f);
    g.F32(8, 3.0f);
    g.F32(12, 10.0f);
    g.F32(16, 20.0f);
    g.F32(20, 30.0f);
    g.F32(24, 0.5f);
    g.F32(28, 0.25f);
    g.F32(32, 2.0f);
    g.F32(36, 0.75f);
    g.F32(40, 4.0f);
    g.F32(44, 1.0f);
    g.F32(48, 1.0f);
    g.F32(52, 7.0f);
    g.F32(56, 90.0f);
    g.F32(64, 270.0f);
    // -1 is stored in two's complement, so all its bits are set.
    g.U32(68, 0xFFFFFFFF);
    g.U32(72, 0x12345678);
    g.U32(76, 640);
    g.U32(80, 480);
    // Modes take two bytes each: position from 84, rotation from 90, scale from 96, alpha at 102.
    // The numbers are literal so that renumbering the mode constants fails here instead of
    // silently changing saved data.
    g.U16(84, 16);
    g.U16(88, 64);
    g.U16(92, 33);
    g.U16(100, 16);
    g.U16(102, 32);
    g.U16(108, 0xBEEF);
    g.U16(112, 17);
    g.U16(118, 16);
    g.U32(120, 0xCAFEF00D);
    g.U32(124, 1234);

    EXPECT_EQ(WriteState(s), g.bytes);
    SpriteState back;
    back.Reset(1);
    ASSERT_EQ(ReadSpriteState(g.bytes.data(), g.bytes.size(), &back), 1);
    // Writing the state that was read compares all 128 bytes, so a field lost in reading shows up
    // without being named.
    EXPECT_EQ(WriteState(back), g.bytes);
    EXPECT_EQ(back.rectY, 0x12345678);
    EXPECT_EQ(back.alphaMode, TWEEN_HOLD);
}

TEST(SpriteStateRecord, ShortBuffersAreRefusedUntouched) {
    SpriteState s;
    s.Reset(1);
    // One byte short is enough for a refusal, and neither side may be left partly filled.
    std::vector<u8> buf(kSpriteStateRecordSize - 1, 0xAB);
    EXPECT_EQ(WriteSpriteState(s, buf.data(), buf.size()), 0);
    EXPECT_EQ(buf, std::vector<u8>(kSpriteStateRecordSize - 1, 0xAB));
    s.x = 9.0f;
    EXPECT_EQ(ReadSpriteState(buf.data(), buf.size(), &s), 0);
    EXPECT_EQ(s.x, 9.0f);
}

// Default sprite bytes, then the fields set in the test, each at its offset.
TEST(SpriteRecord, MatchesTheHandBuiltLayout) {
    Sprite s;
    s.current.x = 11.0f;
    s.start.y = 12.0f;
    s.target.alpha = 0.5f;
    s.delta.rectWidth = -7;
    s.centreX = 400.0f;
    s.reserved = 0x01020304;
    s.keys.Edit(0).x = 21.0f;
    s.keys.Edit(19).duration = 900;
    s.keyCount = 2;
    s.keysPending = 1;
    s.cells.Edit(0).duration = 100;
    std::strcpy(s.cells.Edit(0).name, "bg01");
    std::strcpy(s.cells.Edit(19).name, "bg20");
    s.frameLastNumber = 20;
    s.loopStartCell = 1;
    s.lastCell = 19;
    s.loopEndCell = 18;
    s.currentCell = 5;
    s.startTime = 0x11111111;
    s.endTime = 0x22222222;
    s.frameStartTime = 0x33333333;
    s.nextCellTime = 0x44444444;

    Golden g(3852);
    // The states follow a four-byte type word: current, start, target and delta, 128 bytes apart.
    // Even the delta starts with the default ones.
    for (std::size_t at : {4, 132, 260, 388}) g.DefaultState(at);
    // Twenty keys of 128 bytes run from 528 to 3088, where the key count follows.
    for (int k = 0; k < 20; k++) g.DefaultState(528 + 128 * k);
    g.F32(4, 11.0f);
    g.F32(132 + 4, 12.0f);
    g.F32(260 + 36, 0.5f);
    g.U32(388 + 76, static_cast<u32>(-7));
    g.F32(516, 400.0f);
    // centreY was not set, so this is the default middle value as stored.
    g.F32(520, 9990.0f);
    g.U32(524, 0x01020304);
    g.F32(528, 21.0f);
    g.U32(528 + 19 * 128 + 124, 900);
    g.U32(3088, 2);
    g.U32(3092, 1);
    g.U32(3096, 100);
    g.Text(3100, "bg01");
    // A cell takes 36 bytes, a duration and then a 32-byte name. The last one starts at 3096 + 684
    // = 3780, with its name at 3784.
    g.Text(3096 + 19 * 36 + 4, "bg20");
    g.U32(3816, 20);
    g.U32(3820, 1);
    g.U32(3824, 19);
    g.U32(3828, 18);
    g.U32(3832, 5);
    g.U32(3836, 0x11111111);
    g.U32(3840, 0x22222222);
    g.U32(3844, 0x33333333);
    g.U32(3848, 0x44444444);

    EXPECT_EQ(WriteSprite(s), g.bytes);

    // The type word is whatever the writer's memory held; it is never read.
    g.U32(0, 0xDEADBEEF);
    Sprite back;
    ASSERT_EQ(ReadSpriteRecord(g.bytes.data(), g.bytes.size(), &back), 1);
    // The writer puts 0 in the type word, so the expected bytes go back to 0 before the
    // comparison.
    g.U32(0, 0);
    EXPECT_EQ(WriteSprite(back), g.bytes);
}

TEST(SpriteRecord, ARestoredSpriteAnimatesOnExactlyLikeTheOriginal) {
    Sprite a;
    a.SetPosition(10.0f, 20.0f, 0.0f);
    a.SetRect(0, 0, 32, 32);
    for (int i = 1; i <= 3; i++) {
        a.BeginKey();
        a.KeyPosition(TWEEN_LERP, 10.0f + 50.0f * i, TWEEN_SINE, 40.0f, 0, 0.0f);
        a.KeyRotation(0, 0.0f, 0, 0.0f, TWEEN_SPIN_FORWARD, 7.0f);
        a.KeyAlpha(TWEEN_LERP, 1.0f / i);
        a.KeyRect(TWEEN_LERP, 0, 0, static_cast<i16>(32 * i), 32);
        a.KeyDuration(300);
        a.CommitKey();
    }
    a.SetFrames("ch_%03d", 1, 4, 4, 2, 4, 70);
    a.StartFrames(1000);
    a.StartAt(1000);
    a.Update(1000, 0);
    // The first key ran from 1000 to 1300, so at 1400 the sprite is saved in the middle of its
    // queue.
    a.Update(1400, 0);

    std::vector<u8> bytes = WriteSprite(a);
    Sprite b;
    ASSERT_EQ(ReadSpriteRecord(bytes.data(), bytes.size(), &b), 1);
    EXPECT_EQ(WriteSprite(b), bytes);
    // The three keys last until 1900, so the loop also covers the time after the queue has run
    // out. Comparing whole records at each step catches a difference before it reaches a visible
    // value.
    for (u32 now = 1433; now < 2500; now += 33) {
        ASSERT_EQ(a.Update(now, 0), b.Update(now, 0)) << now;
        ASSERT_EQ(WriteSprite(a), WriteSprite(b)) << now;
    }
}

TEST(SpriteRecord, ReadingClampsIndexesAndTerminatesNames) {
    Sprite s;
    // Starts from a valid record and damages chosen words, so each result below comes from a known
    // change.
    std::vector<u8> bytes = WriteSprite(s);
    Golden g(0);
    g.bytes = bytes;
    g.U32(3088, 50);                       // key count
    g.U32(3092, 1);                        // keys pending
    g.U32(3820, 0xFFFFFFF0);               // loop start cell -16
    g.U32(3824, 99);                       // last cell
    g.U32(3832, 0x80000000);               // current cell
    std::memset(&g.bytes[3100], 'x', 32);  // cell 0's name without a terminator
    // Cell 1's name ends in a two-byte character that the terminator would halve.
    std::memset(&g.bytes[3136], 'y', 30);
    // These are bytes 30 and 31 of the name. Ending it at byte 31 would leave the first half of
    // the character behind, so the reader drops both and 30 letters remain.
    g.bytes[3166] = 0x82;
    g.bytes[3167] = 0xA0;
    g.U32(3816, 5);  // frame animation on

    Sprite back;
    ASSERT_EQ(ReadSpriteRecord(g.bytes.data(), g.bytes.size(), &back), 1);
    // Counts and cell indexes are held to 0..19: 50 and 99 both become 19, while -16 and the word
    // with its top bit set, negative when signed, become 0.
    EXPECT_EQ(back.keyCount, 19);
    EXPECT_EQ(back.loopStartCell, 0);
    EXPECT_EQ(back.lastCell, 19);
    EXPECT_EQ(back.currentCell, 0);
    // The name field holds 32 bytes, and the last one is given up for the terminator.
    EXPECT_EQ(std::strlen(back.GetCellName()), 31u);
    EXPECT_EQ(std::string(back.cells[1].name), std::string(30, 'y'));
    // The clamped sprite runs without touching anything outside its tables.
    SpriteState state;
    back.GetFinalState(&state);
    // Thirty updates are enough to drain the 19 keys, whose durations are the default 0.
    for (u32 now = 1; now < 3000; now += 100) back.Update(now, 1);
    EXPECT_EQ(back.keyCount, 0);
}

TEST(SpriteRecord, ShortBuffersAreRefusedAndTheSpriteKeptWhole) {
    Sprite s;
    s.SetPosition(5.0f, 5.0f, 5.0f);
    std::vector<u8> bytes = WriteSprite(s);
    std::vector<u8> small(kSpriteRecordSize - 1, 0xAB);
    EXPECT_EQ(WriteSpriteRecord(s, small.data(), small.size()), 0);
    EXPECT_EQ(small, std::vector<u8>(kSpriteRecordSize - 1, 0xAB));

    Sprite other;
    other.SetPosition(1.0f, 2.0f, 3.0f);
    // The bytes are valid but the stated size is one too small, so the refusal rests on the size
    // alone and the old position stays.
    EXPECT_EQ(ReadSpriteRecord(bytes.data(), bytes.size() - 1, &other), 0);
    EXPECT_EQ(other.current.x, 1.0f);
}

}  // namespace
