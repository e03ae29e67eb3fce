/*
 * Checks a byte writer and a byte reader against a record whose bytes are placed by hand. The
 * function Fields walks a Sample in either direction, and the record tests compare the results of
 * RecordSize, WriteRecord and ReadRecord with that same layout. The other tests go after the
 * edges: failures that stick, access past the end, gaps, a growing vector, and text fields that
 * are padded or cut without splitting a two-byte character. Output buffers are mostly prefilled
 * with 0xEE, so a byte left alone can be told from a zero that was written.
 */
#include "host/sys/byte_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace host::sys;

namespace {

using Bytes = std::vector<u8>;

// One of each kind of field, with a gap, in the packed layout of a 32-bit program.
struct Sample {
    u8 kind = 0;
    u16 count = 0;
    u32 flags = 0;
    i8 delta = 0;
    i16 offset = 0;
    i32 start = 0;
    float scale = 0.0f;
    u64 stamp = 0;
    char name[9] = {};  // an 8-byte field and the terminator it may lack
    u8 raw[3] = {};
};
// Adds up to 39 packed bytes. sizeof(Sample) would not do: it includes alignment padding and the
// ninth byte of name. The last 2 are the gap, which has no member.
constexpr size_t kSampleSize = 1 + 2 + 4 + 1 + 2 + 4 + 4 + 8 + 8 + 3 + 2;

// The order of the calls is the layout. The sample is not const because a reader stores through
// the same references that a writer only reads.
template <class Io>
void Fields(Io& io, Sample& s) {
    io.U8(s.kind);
    io.U16(s.count);
    io.U32(s.flags);
    io.I8(s.delta);
    io.I16(s.offset);
    io.I32(s.start);
    io.F32(s.scale);
    io.U64(s.stamp);
    // Buffer size and field size differ on purpose: eight letters fill the field with no
    // terminator among the bytes, and the ninth buffer byte lets the reader add one.
    io.Text(s.name, sizeof s.name, 8);
    io.Bytes(s.raw, sizeof s.raw);
    io.Skip(2);
}

// The multi-byte integers have bytes that differ from one another, so a swapped order shows. For
// example -300 is 0xFED4 and must come out as D4 FE.
Sample FilledSample() {
    Sample s;
    s.kind = 0x81;
    s.count = 0x1234;
    s.flags = 0xDEADBEEF;
    s.delta = -2;
    s.offset = -300;
    s.start = -70000;
    s.scale = 1.0f;
    s.stamp = 0x0102030405060708ull;
    std::strcpy(s.name, "abcdefgh");
    s.raw[0] = 7;
    s.raw[2] = 9;
    return s;
}

// The sample's bytes placed by hand.
const Bytes kSampleBytes = {
    0x81,                                            // kind
    0x34, 0x12,                                      // count
    0xEF, 0xBE, 0xAD, 0xDE,                          // flags
    0xFE,                                            // delta
    0xD4, 0xFE,                                      // offset
    0x90, 0xEE, 0xFE, 0xFF,                          // start
    0x00, 0x00, 0x80, 0x3F,                          // scale
    0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // stamp
    'a',  'b',  'c',  'd',  'e',  'f',  'g',  'h',   // name
    7,    0,    9,                                   // raw
    0,    0,                                         // gap
};

// Compares member by member, since padding between members has no set value and a memcmp of the
// whole struct could differ by chance. Names are compared as C strings, so bytes behind the
// terminator do not count.
void ExpectSame(const Sample& a, const Sample& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.delta, b.delta);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.stamp, b.stamp);
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(0, std::memcmp(a.raw, b.raw, sizeof a.raw));
}

TEST(ByteCodecTest, ValuesAreLittleEndianBothWays) {
    ASSERT_EQ(kSampleBytes.size(), kSampleSize);
    const Sample s = FilledSample();
    Bytes out(kSampleSize, 0xEE);
    ByteWriter w(out.data(), out.size());
    // The cast is needed because Fields takes a plain reference. The object really is const, so
    // the writer must only read what it is given.
    Fields(w, const_cast<Sample&>(s));
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(w.remaining(), 0u);
    EXPECT_EQ(out, kSampleBytes);

    ByteReader r(kSampleBytes.data(), kSampleBytes.size());
    EXPECT_EQ(r.U8(), 0x81);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.U32(), 0xDEADBEEFu);
    EXPECT_EQ(r.I8(), -2);
    EXPECT_EQ(r.I16(), -300);
    EXPECT_EQ(r.I32(), -70000);
    EXPECT_EQ(r.F32(), 1.0f);
    EXPECT_EQ(r.U64(), 0x0102030405060708ull);
    r.Seek(0);
    // Reads across two fields, lowest byte first: 0x81 + 0x34 * 0x100 + 0x12 * 0x10000 = 0x123481.
    EXPECT_EQ(r.Uint(3), 0x123481u);
    EXPECT_TRUE(r.ok());
}

TEST(ByteCodecTest, ReadingPastTheEndGivesZeroAndStaysFailed) {
    const Bytes three = {1, 2, 3};
    ByteReader r(three.data(), three.size());
    EXPECT_EQ(r.U16(), 0x0201);
    // One byte left: the value is not half read.
    EXPECT_EQ(r.U16(), 0);
    EXPECT_FALSE(r.ok());
    // The failed read moved the position from 2 to the end, so nothing remains for a loop that
    // runs on remaining().
    EXPECT_EQ(r.position(), three.size());
    EXPECT_EQ(r.remaining(), 0u);
    // A failed reader gives nothing more, even where bytes would be.
    r.Seek(0);
    EXPECT_EQ(r.U8(), 0);
    EXPECT_FALSE(r.ok());

    // The size is what the reader is told it has. Uint(9) gets 16 bytes and Uint(0) gets 3, so in
    // those two cases the width is refused and not the length.
    struct Case {
        const char* what;
        size_t size;
        void (*read)(ByteReader&);
    } cases[] = {
        {"seek beyond", 3, [](ByteReader& x) { x.Seek(4); }},
        {"skip beyond", 3, [](ByteReader& x) { x.Skip(4); }},
        {"take beyond", 3, [](ByteReader& x) { EXPECT_EQ(x.Take(4), nullptr); }},
        {"u32 of 3", 3, [](ByteReader& x) { EXPECT_EQ(x.U32(), 0u); }},
        {"u64 of 7", 7, [](ByteReader& x) { EXPECT_EQ(x.U64(), 0u); }},
        {"f32 of 3", 3, [](ByteReader& x) { EXPECT_EQ(x.F32(), 0.0f); }},
        {"no width", 3, [](ByteReader& x) { EXPECT_EQ(x.Uint(0), 0u); }},
        {"too wide", 16, [](ByteReader& x) { EXPECT_EQ(x.Uint(9), 0u); }},
        {"empty", 0, [](ByteReader& x) { EXPECT_EQ(x.U8(), 0); }},
    };
    // With only 0xFF in the data, a zero result can come from the failure alone.
    const Bytes ones(16, 0xFF);
    for (const Case& c : cases) {
        ByteReader x(ones.data(), c.size);
        c.read(x);
        EXPECT_FALSE(x.ok()) << c.what;
    }

    // A null pointer counts as an empty buffer whatever length comes with it, so the first read
    // fails without touching it.
    ByteReader none(nullptr, 8);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.U8(), 0);
    EXPECT_FALSE(none.ok());
}

// Both destinations start out non-zero, so the zeros prove that the failing call cleared them. The
// 2 bytes that do exist are not handed over either.
TEST(ByteCodecTest, AFailedRunOrTextComesBackZeroed) {
    const Bytes two = {'h', 'i'};
    u8 run[4] = {9, 9, 9, 9};
    char text[4] = {'x', 'x', 'x', 'x'};
    ByteReader r(two.data(), two.size());
    r.Bytes(run, sizeof run);
    EXPECT_FALSE(r.ok());
    for (u8 b : run) EXPECT_EQ(b, 0);
    ByteReader t(two.data(), two.size());
    t.Text(text, sizeof text);
    EXPECT_FALSE(t.ok());
    for (char c : text) EXPECT_EQ(c, 0);
}

TEST(ByteCodecTest, WritingPastTheEndStoresNothing) {
    // The writer is given 6 of the 10 bytes; the rest must stay as they were.
    Bytes buffer(10, 0xEE);
    ByteWriter w(buffer.data(), 6);
    w.U32(0x04030201);
    // Only 2 of the 6 bytes are left and this needs 4, so not even the first two are stored.
    w.U32(0x08070605);
    EXPECT_FALSE(w.ok());
    // Going back does not clear the failure: 0x55 is dropped and the first byte stays 1.
    w.Seek(0);
    w.U8(0x55);
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));

    struct Case {
        const char* what;
        void (*write)(ByteWriter&);
    } cases[] = {
        {"seek beyond", [](ByteWriter& x) { x.Seek(7); }},
        {"skip beyond", [](ByteWriter& x) { x.Skip(7); }},
        {"run beyond", [](ByteWriter& x) { x.Bytes("1234567", 7); }},
        {"text beyond", [](ByteWriter& x) { x.Text("a", 7); }},
        {"u64 of 6", [](ByteWriter& x) { x.U64(1); }},
        {"too wide", [](ByteWriter& x) { x.Uint(1, 9); }},
    };
    for (const Case& c : cases) {
        Bytes b(10, 0xEE);
        ByteWriter x(b.data(), 6);
        c.write(x);
        EXPECT_FALSE(x.ok()) << c.what;
        // Compares all 10 bytes, so a partial write inside the 6 shows as well as a stray one
        // behind them. A refused Skip must not leave zeros either.
        EXPECT_EQ(b, Bytes(10, 0xEE)) << c.what;
    }
}

TEST(ByteCodecTest, PositionsAndGaps) {
    Bytes buffer(8, 0xEE);
    ByteWriter w(buffer.data(), buffer.size());
    // Seek leaves the bytes it passes as they were, unlike Skip, so the first two are still 0xEE
    // at the end.
    w.Seek(2);
    w.U16(0x0201);
    w.Skip(3);  // a gap is written as zeros
    EXPECT_EQ(w.position(), 7u);
    EXPECT_EQ(w.remaining(), 1u);
    // Position 8 equals the size. Standing at the end is allowed and is no failure.
    w.Seek(8);
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(buffer, (Bytes{0xEE, 0xEE, 1, 2, 0, 0, 0, 0xEE}));

    ByteReader r(buffer.data(), buffer.size());
    r.Skip(2);
    // Take gives a pointer into the reader's own buffer, not a copy, so it is good only as long as
    // that buffer.
    const u8* at = r.Take(2);
    ASSERT_EQ(at, buffer.data() + 2);
    EXPECT_EQ(r.position(), 4u);
    EXPECT_EQ(r.remaining(), 4u);
    r.Seek(8);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteCodecTest, AVectorGrowsFromItsEnd) {
    Bytes out = {0xAA};
    ByteWriter w(&out);
    EXPECT_EQ(w.position(), 1u);
    w.U16(0x0302);
    // The size is 3 at this point, so indexes 3 and 4 become the zeros and the 6 lands at index 5.
    // A writer over a fixed buffer fails on such a Seek instead.
    w.Seek(5);  // beyond the end: filled with zeros
    w.U8(6);
    // Going back overwrites in place: 0xAA becomes 1 and the size stays 6.
    w.Seek(0);
    w.U8(1);
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(w.size(), 6u);
    EXPECT_EQ(out, (Bytes{1, 2, 3, 0, 0, 6}));

    ByteWriter none(static_cast<std::vector<u8>*>(nullptr));
    none.U8(1);
    EXPECT_FALSE(none.ok());
}

// At most outSize - 1 bytes are kept, and a character whose second byte would fall off goes whole:
// a, 0x82, 0xA0 into 3 bytes has room for 2, so only a remains. A lead byte that the field itself
// leaves without a partner is not dropped.
TEST(ByteCodecTest, ReadingATextFieldAlwaysTerminates) {
    // "\x82\xa0" is one two-byte character.
    struct Case {
        const char* what;
        // Fields with NULs inside are built with an explicit length, as a plain literal would end
        // at the first one.
        std::string field;
        size_t outSize;
        std::string expected;
    } cases[] = {
        {"padded", std::string("ab\0\0", 4), 8, "ab"},
        {"fills the field, room for the terminator", "abcd", 5, "abcd"},
        {"fills the field and the buffer", "abcd", 4, "abc"},
        {"larger than the buffer", "abcdef", 3, "ab"},
        {"a character would lose its second byte",
         "a\x82\xa0"
         "b",
         3, "a"},
        {"a character fits whole",
         "a\x82\xa0"
         "b",
         4, "a\x82\xa0"},
        {"a broken lead byte at the end is kept", std::string("ab\x82\0", 4), 4, "ab\x82"},
        {"bytes after the terminator are dropped", std::string("a\0zz", 4), 4, "a"},
    };
    for (const Case& c : cases) {
        std::vector<char> out(c.outSize, 'x');
        ByteReader r(reinterpret_cast<const u8*>(c.field.data()), c.field.size());
        r.Text(out.data(), out.size(), c.field.size());
        EXPECT_TRUE(r.ok()) << c.what;
        // The field is used up whole even where the text was cut, so a following field would start
        // at the right place.
        EXPECT_EQ(r.remaining(), 0u) << c.what;
        EXPECT_EQ(std::string(out.data()), c.expected) << c.what;
        // Zero behind the text, to the end of the buffer.
        for (size_t i = c.expected.size(); i < out.size(); ++i) EXPECT_EQ(out[i], 0) << c.what << " at " << i;
    }

    // No buffer: the field is still stepped over.
    const Bytes field = {'a', 'b', 1};
    ByteReader r(field.data(), field.size());
    r.Text(nullptr, 0, 2);
    EXPECT_EQ(r.U8(), 1);
}

// The cut respects characters here too: a, b, 0x82, 0xA0 into 3 bytes would leave 0x82 alone, so
// it is dropped and its place filled with 0.
TEST(ByteCodecTest, WritingATextFieldPadsOrCuts) {
    struct Case {
        const char* what;
        std::string text;
        // Size of the source buffer, not of the text: 5 for abcd takes in its terminator, while 3
        // for abcdef stops the writer after abc though more letters follow.
        size_t textSize;
        size_t fieldSize;
        std::string expected;
    } cases[] = {
        {"padded with NUL", "ab", 3, 5, std::string("ab\0\0\0", 5)},
        {"fills the field without a terminator", "abcd", 5, 4, "abcd"},
        {"cut to the field", "abcdef", 7, 4, "abcd"},
        {"source buffer without a terminator", "abcdef", 3, 5, std::string("abc\0\0", 5)},
        {"a character is not split", "ab\x82\xa0", 5, 3, std::string("ab\0", 3)},
        {"a character fits whole", "a\x82\xa0", 4, 3, "a\x82\xa0"},
    };
    for (const Case& c : cases) {
        // One byte more than the writer is told about. It must still be 0xEE afterwards.
        Bytes out(c.fieldSize + 1, 0xEE);
        ByteWriter w(out.data(), c.fieldSize);
        w.Text(c.text.c_str(), c.textSize, c.fieldSize);
        EXPECT_TRUE(w.ok()) << c.what;
        EXPECT_EQ(std::string(out.begin(), out.end() - 1), c.expected) << c.what;
        EXPECT_EQ(out.back(), 0xEE) << c.what;
    }

    Bytes out(3, 0xEE);
    ByteWriter w(out.data(), out.size());
    // Null text counts as empty, so the field becomes zeros.
    w.Text(nullptr, 3);
    EXPECT_EQ(out, Bytes(3, 0));
}

TEST(ByteCodecTest, ARecordRoundTripsThroughItsOneFieldList) {
    const Sample s = FilledSample();
    // The skipped bytes count too: 39, not the 37 that carry fields.
    EXPECT_EQ(RecordSize(s), kSampleSize);
    Bytes out(kSampleSize, 0xEE);
    ASSERT_TRUE(WriteRecord(s, out.data(), out.size()));
    EXPECT_EQ(out, kSampleBytes);

    Sample back;
    ASSERT_TRUE(ReadRecord(out.data(), out.size(), &back));
    ExpectSame(back, s);
}

// Writer and reader walk the same list: every byte the writer puts down is one
// the reader takes back into the same field, so changing any byte outside the
// gap shows in the record read, and writing that record gives the changed bytes.
TEST(ByteCodecTest, WriterAndReaderCannotDrift) {
    const size_t gap = kSampleSize - 2;
    for (size_t at = 0; at < kSampleSize; ++at) {
        Bytes changed = kSampleBytes;
        // Flipping the lowest bit turns no letter of name into a NUL. A NUL there would make the
        // reader drop the letters behind it, and the bytes written again would differ.
        changed[at] ^= 0x01;
        Sample back;
        ASSERT_TRUE(ReadRecord(changed.data(), changed.size(), &back)) << at;
        Bytes again(kSampleSize, 0xEE);
        ASSERT_TRUE(WriteRecord(back, again.data(), again.size())) << at;
        if (at < gap) {
            EXPECT_EQ(again, changed) << at;
        } else {
            EXPECT_EQ(again, kSampleBytes) << at;  // the gap is written as 0 whatever was read
        }
    }
}

TEST(ByteCodecTest, AWrongSizeIsRefusedWhole) {
    const Sample original = FilledSample();
    for (size_t size : {kSampleSize - 1, kSampleSize + 1, size_t{0}}) {
        Bytes bytes = kSampleBytes;
        bytes.resize(size, 0x77);
        Sample s = original;
        // With 0x66 everywhere, each field would come out different from the sample, so one stored
        // before the refusal would show.
        std::memset(bytes.data(), 0x66, size);
        EXPECT_FALSE(ReadRecord(bytes.data(), size, &s)) << size;
        ExpectSame(s, original);

        // The spare byte catches a write behind the given size, and leaves something to check when
        // that size is 0.
        Bytes out(size + 1, 0xEE);
        EXPECT_FALSE(WriteRecord(original, out.data(), size)) << size;
        EXPECT_EQ(out, Bytes(size + 1, 0xEE)) << size;
    }
    Sample s;
    // The size is right in both calls, so the null pointer alone is the reason for the refusal.
    EXPECT_FALSE(ReadRecord(nullptr, kSampleSize, &s));
    EXPECT_FALSE(WriteRecord(s, nullptr, kSampleSize));
}

// Reading a field list straight from a short buffer fails part way; read into a
// temporary and taken over only when ok(), the record is never half changed.
TEST(ByteCodecTest, AShortBufferLeavesNoPartialRecord) {
    const Sample applied = FilledSample();
    Sample target = applied;
    Bytes other = kSampleBytes;
    other[0] = 0x42;
    other[1] = 0x99;

    // Gives 36 of the 39 bytes. The three raw bytes sit at 34 to 36, so the last one is missing
    // and the run fails as a whole.
    ByteReader r(other.data(), other.size() - 3);
    Sample temporary;
    // Fields does not stop at a failure. The calls after it keep the reader failed, so one look at
    // ok() at the end is enough.
    Fields(r, temporary);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(temporary.kind, 0x42);  // the fields before the end were read
    EXPECT_EQ(temporary.raw[0], 0);   // the one across it was not
    if (r.ok()) target = temporary;
    ExpectSame(target, applied);
}

}  // namespace
