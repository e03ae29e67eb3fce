/*
 * Checks that a named section of a script resource is loaded as a numbered list of lines that can
 * be read by index or searched by text. Each test writes a loose script file or an archive entry,
 * calls Load and compares the whole list, since line numbers count as much as contents.
 */
#include "engine/resources/section_list.h"

#include "host/sys/backend.h"
#include "tests/support/game_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SectionListTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }

    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (int i = 0; i < list.Count(); ++i) out.push_back(list.Line(i));
        return out;
    }

    testsupport::GameFolder game;
    SectionList list;
};

TEST_F(SectionListTest, LoadsEveryLineOfTheSection) {
    ASSERT_TRUE(
        game.AddFile("script/_words.txt",
                     "[OTHER]\r\nno\r\n[Words]\r\n  Apple ; fruit\r\n\r\n// comment only\r\nPear\r\n[NEXT]\r\nx\r\n"));
    ASSERT_EQ(list.Load("_words", "WORDS"), 1) << "section names ignore case";
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Apple", "", "", "Pear"})) << "blank lines keep the numbering";
    EXPECT_EQ(list.Find("apple"), 0);
    EXPECT_EQ(list.Find("PEAR"), 3);
    // Blank lines are searchable entries as well; the first one sits at index 1.
    EXPECT_EQ(list.Find(""), 1);
    EXPECT_EQ(list.Find("x"), -1);

    char out[4];
    // Four bytes hold three characters and the terminator; a shortened line still counts as
    // success.
    EXPECT_EQ(list.Get(0, out, sizeof out), 1);
    EXPECT_STREQ(out, "App") << "bounded by the caller's buffer";
    // The list has four lines, so 4 is the first index past its end.
    EXPECT_EQ(list.Get(4, out, sizeof out), 0);
    EXPECT_EQ(list.Get(-1, out, sizeof out), 0);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Find("apple"), -1);
}

TEST_F(SectionListTest, FailuresLeaveAnEmptyList) {
    ASSERT_TRUE(game.AddFile("script/_w.txt", "[A]\nx\n[EMPTY]\n[B]\ny\n"));
    struct Case {
        const char* resource;
        const char* section;
    } cases[] = {{"_none", "A"}, {"_w", "MISSING"}, {"_w", "EMPTY"}};
    for (const Case& c : cases) {
        // Fills the list before every failing Load, so a count of 0 proves that the old lines were
        // dropped. A section without lines also counts as a failure.
        ASSERT_EQ(list.Load("_w", "A"), 1);
        EXPECT_EQ(list.Load(c.resource, c.section), 0) << c.resource << "/" << c.section;
        EXPECT_EQ(list.Count(), 0);
    }
}

TEST_F(SectionListTest, SectionAtTheEndOfTheText) {
    // The last section runs to the end of the file; it loads like any other.
    ASSERT_TRUE(game.AddFile("script/_last.txt", "[A]\nx\n[LAST]\none\ntwo"));
    ASSERT_EQ(list.Load("_last", "LAST"), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(SectionListTest, SectionEndsWithItsArchiveEntry) {
    // The next entry starts with plain text and no section header, so reading past the end would
    // add "leak" as a third line.
    ASSERT_TRUE(game.WritePac("srp.pac", {{"_vulgar", "[WORDS]\r\nfoo\r\nbar\r\n"}, {"_next", "leak\r\n[X]\r\n"}}));
    ASSERT_EQ(list.Load("_vulgar", "words"), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"foo", "bar"}));
}

TEST_F(SectionListTest, LongLinesCountOnce) {
    // Counting and storing read lines alike, so a line past 259 bytes is one entry
    // and the stored lines never run into the next section.
    std::string longLine(600, 'w');
    ASSERT_TRUE(game.AddFile("script/_long.txt", "[L]\n" + longLine + "\nshort\n[M]\nm\n"));
    ASSERT_EQ(list.Load("_long", "L"), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{longLine, "short"}));
}

}  // namespace
