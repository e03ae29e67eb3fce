/*
 * Checks a reader that shows a file, or a region of one, as a stream with positions counted from
 * the region's start. The fixture writes files straight into the headless root with the C library,
 * and the tests open them through the reader, some by names in another case. Plain reads, seeks
 * and ReadAll come first. A table of text cases then runs ReadTextLine over a file and over the
 * same bytes in memory.
 */
#include "host/sys/file_reader.h"

#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/headless.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>
#include <string>
#include <vector>

using namespace host::sys;

namespace {

class FileReaderTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void Write(const std::string& rel, const std::string& bytes) {
        FILE* f = std::fopen((std::string(headless::Root()) + "/" + rel).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Starts wherever the reader stands and ends at the first Read that gives 0.
    static std::string ReadRest(FileReader* r) {
        std::string out;
        char buf[3];  // small, so reads cross their own ends many times
        while (size_t n = r->Read(buf, sizeof buf)) out.append(buf, n);
        return out;
    }
};

TEST_F(FileReaderTest, RegionsInsideTheFileOpenAndOthersDoNot) {
    Write("Data.PAC", "0123456789");
    struct Case {
        // The large values guard the range check against overflow: 1 + ~0 wraps to 0 and ~0 + 2
        // wraps to 1, so a plain sum would let both through. An empty region may start at the end,
        // 10, but not at 11.
        u64 offset, size;
        bool opens;
        const char* bytes;
    } cases[] = {
        {0, 10, true, "0123456789"}, {3, 4, true, "3456"},    {6, 4, true, "6789"},
        {10, 0, true, ""},           {0, 0, true, ""},        {6, 5, false, ""},
        {11, 0, false, ""},          {1, ~u64(0), false, ""}, {~u64(0), 2, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.size);
        FileReader r;
        ASSERT_EQ(c.opens, r.Open("data.pac", c.offset, c.size));
        EXPECT_EQ(c.opens, r.IsOpen());
        if (!c.opens) continue;
        EXPECT_EQ(c.size, r.Size());
        EXPECT_EQ(c.bytes, ReadRest(&r));
        EXPECT_EQ(c.size, r.Tell());
        EXPECT_EQ(0u, r.Remaining());
    }
    FileReader whole;
    ASSERT_TRUE(whole.Open("DATA.pac"));
    EXPECT_EQ(10u, whole.Size());
    EXPECT_EQ("0123456789", ReadRest(&whole));
}

TEST_F(FileReaderTest, FilesThatDoNotOpen) {
    Write("bg.pac", "abc");
    ASSERT_EQ(0, mkdir((std::string(headless::Root()) + "/folder").c_str(), 0777));
    FileReader r;
    EXPECT_FALSE(r.Open("missing.pac"));
    EXPECT_FALSE(r.Open("folder"));
    EXPECT_FALSE(r.Open(nullptr));
    headless::FailOpenMatching("BG.PAC");
    // The fault pattern matches in spite of the different case, and it hits opens of a region too.
    EXPECT_FALSE(r.Open("bg.pac"));
    EXPECT_FALSE(r.Open("bg.pac", 0, 1));
    headless::FailOpenMatching("");
    ASSERT_TRUE(r.Open("bg.pac", 1, 1));
    // A failed open leaves nothing open, not the reader's earlier file.
    EXPECT_FALSE(r.Open("missing.pac"));
    EXPECT_FALSE(r.IsOpen());
    char c = 0;
    EXPECT_EQ(0u, r.Read(&c, 1));
    EXPECT_EQ(0u, r.Size());
}

TEST_F(FileReaderTest, ReadsStopAtTheRegionsEnd) {
    Write("a.pac", "HDRentryNEXT");
    FileReader r;
    // The region is the 5 bytes of entry. Four more bytes follow in the file, so a read that
    // ignored the region would show NEXT.
    ASSERT_TRUE(r.Open("a.pac", 3, 5));
    char buf[16] = {};
    EXPECT_EQ(5u, r.Read(buf, sizeof buf)) << "short at the end, never into the next entry";
    EXPECT_EQ("entry", std::string(buf, 5));
    EXPECT_EQ(0u, r.Read(buf, sizeof buf));

    ASSERT_TRUE(r.Seek(1));
    EXPECT_EQ(1u, r.Tell());
    // Only 4 bytes are left from position 1. The next call gets all 4, which shows that the
    // refused one did not move the position.
    EXPECT_FALSE(r.ReadExact(buf, 5)) << "exact reads do not run short either";
    ASSERT_TRUE(r.ReadExact(buf, 4));
    EXPECT_EQ("ntry", std::string(buf, 4));

    ASSERT_TRUE(r.Seek(5)) << "the end itself is a position";
    EXPECT_FALSE(r.Seek(6));
    EXPECT_EQ(5u, r.Tell()) << "a refused seek keeps the position";
    ASSERT_TRUE(r.Seek(0));
    EXPECT_EQ("entry", ReadRest(&r));
}

TEST_F(FileReaderTest, ReadAllIsCapped) {
    Write("a.pac", "xxABCDEyy");
    FileReader r;
    ASSERT_TRUE(r.Open("a.pac", 2, 5));
    char skip[2];
    // Moves the reader off the start, so ReadAll has to go back by itself.
    ASSERT_TRUE(r.ReadExact(skip, 2));
    // Old contents must be replaced, not added to.
    std::vector<u8> all = {1, 2, 3};
    ASSERT_TRUE(r.ReadAll(&all, 5)) << "from the region's start, wherever the reader stood";
    EXPECT_EQ(std::string("ABCDE"), std::string(all.begin(), all.end()));
    // A cap below the region's 5 bytes makes the call fail and empties the vector; the first 4
    // bytes are not given instead.
    EXPECT_FALSE(r.ReadAll(&all, 4));
    EXPECT_TRUE(all.empty());
    FileReader closed;
    EXPECT_FALSE(closed.ReadAll(&all, 100));
}

// ---- text mode

struct TextCase {
    const char* name;
    std::string bytes;
    // Buffer size passed to ReadTextLine, terminator included. With 4, a piece holds up to 3
    // bytes, so abcdefgh comes back as abc, def and gh with its newline.
    int size;
    i64 end;  // region size; -1: whole file
    std::vector<std::string> lines;
};

// Takes the headless root and Write from FileReaderTest; the cases come from the table below.
class TextLineTest : public FileReaderTest, public ::testing::WithParamInterface<TextCase> {};

// The file itself and the same bytes already read.
TEST_P(TextLineTest, ReadsAsTheOriginalTextMode) {
    const TextCase& c = GetParam();
    Write("t.txt", c.bytes);
    // OpenBytes takes no region here, so the bytes are cut by hand to match what the file reader
    // may see.
    const std::string region = c.end < 0 ? c.bytes : c.bytes.substr(0, static_cast<size_t>(c.end));
    for (bool inMemory : {false, true}) {
        SCOPED_TRACE(inMemory ? "bytes" : "file");
        FileReader r;
        if (inMemory)
            ASSERT_TRUE(r.OpenBytes(reinterpret_cast<const u8*>(region.data()), region.size()));
        else
            ASSERT_TRUE(c.end < 0 ? r.Open("t.txt") : r.Open("t.txt", 0, static_cast<u64>(c.end)));
        std::vector<std::string> got;
        // One byte more than the reader is told about. Its '#' must survive all the calls.
        std::vector<char> buf(static_cast<size_t>(c.size) + 1, '#');
        while (char* line = r.ReadTextLine(buf.data(), c.size)) {
            ASSERT_EQ(buf.data(), line);
            ASSERT_LT(std::string(line).size(), static_cast<size_t>(c.size));
            got.push_back(line);
            // Ends the test if the reader keeps giving lines without moving on, which would
            // otherwise loop for good.
            ASSERT_LT(got.size(), 100u);
        }
        EXPECT_EQ('#', buf[static_cast<size_t>(c.size)]);  // never past size
        EXPECT_EQ(c.lines, got);
    }
}

// CR LF becomes one newline, a lone CR stays, and 0x1A ends the text without being returned. A
// region that ends between CR and LF leaves the CR as it is. At a split the pair takes one place:
// a, b and the newline fill a size of 4 together with the terminator. A size of 1 has room for the
// terminator only, so no line comes back.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLineTest,
    ::testing::Values(TextCase{"crlf", "a\r\nbb\r\n", 64, -1, {"a\n", "bb\n"}},
                      TextCase{"lf_and_last_unterminated", "a\nb", 64, -1, {"a\n", "b"}},
                      TextCase{"lone_cr_kept", "a\rb\r\r\nc\r", 64, -1, {"a\rb\r\n", "c\r"}},
                      TextCase{"ctrl_z_ends_file",
                               "a\r\nb\x1a"
                               "c\r\n",
                               64,
                               -1,
                               {"a\n", "b"}},
                      TextCase{"ctrl_z_after_cr",
                               "a\r\x1a"
                               "b",
                               64,
                               -1,
                               {"a\r"}},
                      TextCase{"end_bound", "key=1\r\nnext\r\n", 64, 7, {"key=1\n"}},
                      TextCase{"end_bound_mid_line", "abcdef", 64, 3, {"abc"}},
                      TextCase{"end_bound_between_cr_lf", "ab\r\ncd", 64, 3, {"ab\r"}},
                      TextCase{"long_line_split", "abcdefgh\n", 4, -1, {"abc", "def", "gh\n"}},
                      TextCase{"crlf_at_split_point", "ab\r\ncd", 4, -1, {"ab\n", "cd"}},
                      TextCase{"sjis_bytes_untouched", "\x95\x5c\x83\x5c\r\n", 64, -1, {"\x95\x5c\x83\x5c\n"}},
                      TextCase{"empty", "", 64, -1, {}}, TextCase{"size_one_reads_nothing", "abc", 1, -1, {}}),
    [](const ::testing::TestParamInfo<TextCase>& p) { return std::string(p.param.name); });

TEST_F(FileReaderTest, TextInsideARegionEndsAtItsEnd) {
    // A text inside an archive: an entry from offset 4, 10 bytes long.
    Write("a.pac", std::string("HDR!") + "x=1\r\ny=2\r\n" + "NEXT");
    FileReader r;
    // Each line takes 5 bytes with its CR LF, so the region covers 4 to 13 and stops right before
    // NEXT.
    ASSERT_TRUE(r.Open("a.pac", 4, 10));
    char buf[64];
    std::vector<std::string> got;
    while (r.ReadTextLine(buf, sizeof buf)) got.push_back(buf);
    EXPECT_EQ((std::vector<std::string>{"x=1\n", "y=2\n"}), got);

    // Lines and plain reads share one position; the end-of-text byte is not passed.
    Write("b.txt",
          "ab\r\ncd\x1a"
          "ef");
    ASSERT_TRUE(r.Open("b.txt"));
    ASSERT_NE(nullptr, r.ReadTextLine(buf, sizeof buf));
    // Counts bytes of the file, not the 3 characters handed out: a, b, CR and LF.
    EXPECT_EQ(4u, r.Tell());
    ASSERT_NE(nullptr, r.ReadTextLine(buf, sizeof buf));
    EXPECT_STREQ("cd", buf);
    // Index 6 is the 0x1A itself, so the next line read meets it again and also gives null.
    EXPECT_EQ(6u, r.Tell());
    EXPECT_EQ(nullptr, r.ReadTextLine(buf, sizeof buf));
    EXPECT_EQ(6u, r.Tell());
    // A plain read gives the 0x1A and what follows as ordinary bytes.
    EXPECT_EQ(std::string("\x1a"
                          "ef"),
              ReadRest(&r));
}

}  // namespace
