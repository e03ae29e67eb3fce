/*
 * Turns lines of script text into the bytes of a script file and compares them with bytes written
 * out by hand. A file starts with a 32-bit record count; each record follows as 16-bit length,
 * group and sub-command, then its arguments with the two halves of each byte swapped.
 * AssembleScript goes from text to bytes and reports errors by line, while EncodeScript takes
 * ready records and can give them a false length or count.
 */
#include "tests/support/script_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::AssembleScript;
using testsupport::EncodeScript;
using testsupport::ScriptRecordBytes;

namespace {

// Swaps the halves of each byte, so 0x12 becomes 0x21. Applying it twice gives the input back,
// which is why it can decode as well as encode. The cast drops the bits shifted above the byte.
std::vector<u8> Swapped(std::vector<u8> plain) {
    for (u8& b : plain) b = static_cast<u8>((b << 4) | (b >> 4));
    return plain;
}

// Arguments of the only record, decoded.
std::vector<u8> ArgsOf(const std::string& line) {
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(AssembleScript(line, &bytes, &error)) << line << ": " << error;
    // A failed assembly does not stop here, since EXPECT_TRUE carries on. The first arguments
    // start after 4 bytes of count and 6 of record head, and without this check begin() + 10 would
    // run past a shorter vector.
    if (bytes.size() < 10) return {};
    return Swapped(std::vector<u8>(bytes.begin() + 10, bytes.end()));
}

TEST(ScriptAssemblerTest, WholeFile) {
    std::vector<u8> bytes;
    std::string error;
    ASSERT_TRUE(
        AssembleScript("# a comment\n"
                       "\n"
                       "label start   // trailing comment\n"
                       "0x50 20 u32:7\n",
                       &bytes, &error))
        << error;
    // Comments and the blank line make no record. The length counts group, sub-command and
    // arguments but not itself: 2 + 2 + 6 = 10 for the label, 2 + 2 + 4 = 8 for the number.
    const std::vector<u8> expected = {
        2,  0, 0,    0,                                             // count
        10, 0, 0x10, 0, 0,  0, 0x37, 0x47, 0x16, 0x27, 0x47, 0x00,  // "start\0" swapped
        8,  0, 0x50, 0, 20, 0, 0x70, 0,    0,    0,                 // u32 7 swapped
    };
    EXPECT_EQ(bytes, expected);
}

// Numbers are stored low byte first, so 1.5 (0x3FC00000) becomes 00 00 C0 3F. Quoted text and s:
// add a terminator, b: adds none, and c4: pads with zeros to four bytes. A "#" within quotes
// starts no comment.
TEST(ScriptAssemblerTest, ArgumentTypes) {
    struct Case {
        const char* line;
        std::vector<u8> args;
    } cases[] = {
        {"text 1 u8:255 u16:0x1234 u32:4294967295", {0xFF, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"text 1 i8:-1 i16:-2 i32:-3", {0xFF, 0xFE, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF}},
        {"text 1 f32:1.5", {0x00, 0x00, 0xC0, 0x3F}},
        {"text 1 \"a#b\" s:\"c\"", {'a', '#', 'b', 0, 'c', 0}},
        {"text 1 b:\"ab\"", {'a', 'b'}},
        {"text 1 c4:\"ab\"", {'a', 'b', 0, 0}},
        {"text 1 x:00ff7f z:2", {0x00, 0xFF, 0x7F, 0, 0}},
        {"text 1 \"\\x82\\xa0\\n\\t\\\"\\\\\\0\"", {0x82, 0xA0, '\n', '\t', '"', '\\', 0, 0}},
        {"text 1 \"\x82\xa0 x\"", {0x82, 0xA0, ' ', 'x', 0}},  // Shift-JIS and blanks inside quotes
        {"label \"two words\"", {'t', 'w', 'o', ' ', 'w', 'o', 'r', 'd', 's', 0}},
        // A second byte 0x5C ("\x83\x5c", "\x95\x5c") is part of its character, not an escape.
        {"text 1 \"\x83\x5c\" \"\x95\x5c\x8e\xa6\\n\"", {0x83, 0x5C, 0, 0x95, 0x5C, 0x8E, 0xA6, '\n', 0}},
        {"label \"\x83\x5c\"", {0x83, 0x5C, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ArgsOf(c.line), c.args) << c.line;
}

TEST(ScriptAssemblerTest, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"label a\nbogus 1\n", "line 2: unknown group 'bogus'"},
        {"text\n", "line 1: a record needs a group and a sub-command"},
        {"text 1 u8:256\n", "line 1: number 256 out of range"},
        {"text 1 i8:-129\n", "line 1: number -129 out of range"},
        {"text 1 u16:12x\n", "line 1: bad number '12x'"},
        {"text 1 q:1\n", "line 1: unknown argument type 'q'"},
        {"text 1 7\n", "line 1: argument '7' has no type"},
        {"\n\ntext 1 \"open\n", "line 3: unterminated string"},
        {"text 1 c2:\"abc\"\n", "line 1: text longer than its 2-byte field"},
        {"text 1 x:abc\n", "line 1: odd number of hex digits"},
        {"text 1 \"\\q\"\n", "line 1: unknown escape \\q"},
        {"text 1 z:4096 u8:0\n", "line 1: arguments over 4096 bytes"},
        {"label\n", "line 1: label takes one name"},
    };
    for (const Case& c : cases) {
        // Recognisable contents, to show that a failed assembly leaves the caller's bytes alone.
        std::vector<u8> out = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(AssembleScript(c.text, &out, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(out, (std::vector<u8>{1, 2, 3})) << c.text;
    }
    // Exactly 4096 bytes of arguments are still allowed, one more is the error above. Both outputs
    // may be null when just the verdict matters.
    EXPECT_TRUE(AssembleScript("text 1 z:4096\n", nullptr, nullptr));
}

TEST(ScriptAssemblerTest, RawRecordsForMalformedFiles) {
    ScriptRecordBytes r;
    r.group = 0x20;
    r.sub = 3;
    r.args = {0x12};
    r.overrideLength = true;
    r.length = 2;
    // The count says 9 for one record, and the length says 2 where 2 + 2 + 1 = 5 would be right.
    // Both are written as asked, while the argument is still swapped from 0x12 to 0x21.
    EXPECT_EQ(EncodeScript({r}, 9), (std::vector<u8>{9, 0, 0, 0, 2, 0, 0x20, 0, 3, 0, 0x21}));
    EXPECT_EQ(EncodeScript({}), (std::vector<u8>{0, 0, 0, 0}));
}

}  // namespace
