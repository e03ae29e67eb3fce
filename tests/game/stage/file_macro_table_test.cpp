/*
 * Loads macro texts into a table, from loose files and from an archive entry, and checks which
 * lines become entries and how they are found again. A text goes through Load, which empties the
 * table and fills it in file order; Find turns a name into an index, and Value and Name read the
 * entry at that index. Entries can be empty, so the count may be higher than the number of names
 * that can be found. The last test works on a single macro without a table.
 */
#include "game/stage/file_macro_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/sys/backend.h"
#include "tests/support/game_folder.h"
#include "tests/support/pac_writer.h"
#include "tests/support/resource_refs.h"

namespace {

using Macros = std::vector<std::pair<std::string, std::string>>;

// One table serves all the loads of a test, so a case also shows that nothing of the text before
// it is left behind.
class FileMacroTableTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }

    // Writes the text over the same file each time and loads it again. The result of Load is
    // handed back unchecked, because some cases expect 0.
    int LoadLoose(const std::string& text) {
        EXPECT_TRUE(game.AddFile("script/_filemacro.txt", text));
        return table.Load(testsupport::LooseRef("script/_filemacro.txt"));
    }

    testsupport::GameFolder game;
    FileMacroTable table;
};

TEST_F(FileMacroTableTest, ReadsTheMacroLinesOfItsSection) {
    // One character more than a name can have: 15 characters are accepted, as fm_012345678912
    // shows.
    const std::string sixteen = "fm_0123456789abc";  // 16 characters
    struct Case {
        const char* what;
        std::string text;
        int loaded;
        Macros macros;  // name to find, value found; each in file order
        // Kept apart from the list of macros because an entry with too long a name counts but
        // cannot be found.
        int count;
    } cases[] = {
        {"names ignore case", "[FILEMACRO]\nFM_Room=bg/ov\n", 1, {{"fm_room", "bg/ov"}}, 1},
        {"headers ignore case, lines before the header are ignored",
         "fm_early=x\n[other]\n  [FileMacro]  \nfm_a=b\n",
         1,
         {{"fm_a", "b"}},
         1},
        {"two =, an empty value or name, no =, and another prefix are skipped",
         "[FILEMACRO]\nfm_a=b=c\nfm_a=\n=x\nfm_b\nx_a=b\nfm=x\nfm_c = d / e \n",
         1,
         {{"fm_c", "d / e"}},
         1},
        {"comments end a line",
         "[FILEMACRO]\nfm_x=bg \t; the base\nfm_y=a//b\n",
         1,
         {{"fm_x", "bg"}, {"fm_y", "a"}},
         2},
        {"a name too long is counted as an empty entry",
         "[FILEMACRO]\n" + sixteen + "=a\nfm_012345678912=b\n",
         1,
         {{"fm_012345678912", "b"}},
         2},
        {"nothing after [END] is read", "[FILEMACRO]\nfm_a=1\n[end]\n[FILEMACRO]\nfm_b=2\n", 1, {{"fm_a", "1"}}, 1},
        {"[END] before the header ends the text too", "[END]\n[FILEMACRO]\nfm_a=1\n", 0, {}, 0},
        {"text mode: CR LF, and 0x1A ends the text",
         "[FILEMACRO]\r\nfm_a=1\r\nfm_b=2\x1a\nfm_c=3\n",
         1,
         {{"fm_a", "1"}, {"fm_b", "2"}},
         2},
        {"no header, no macros", "fm_a=1\n", 0, {}, 0},
        {"the rest of a line longer than a line is not a line of its own",
         "[FILEMACRO]\n;" + std::string(1100, ' ') + "fm_tail=x\nfm_a=1\n",
         1,
         {{"fm_a", "1"}},
         1},
        {"a long value is cut to the line",
         "[FILEMACRO]\nfm_long=" + std::string(1100, 'v') + "\n",
         1,
         {{"fm_long", std::string(1023 - 8, 'v')}},
         1},
    };
    // The two long cases rest on a line limit of 1023 characters. In the cut value, "fm_long="
    // takes 8 of them and leaves 1015 for the value; in the other, fm_tail lies beyond the limit
    // of a comment line and must be dropped with it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadLoose(c.text), c.loaded);
        EXPECT_EQ(table.Count(), c.count);
        // Starts below the first index, so that each macro found must have a higher index than the
        // one before it.
        int last = -1;
        for (const auto& [name, value] : c.macros) {
            const int index = table.Find(name.c_str());
            ASSERT_GE(index, 0) << name;
            EXPECT_GT(index, last) << name << " in file order";
            last = index;
            // The comparison below builds on a C string, which must not be null, so the test stops
            // here if there is no value.
            ASSERT_NE(table.Value(index), nullptr);
            EXPECT_EQ(table.Value(index), value) << name;
        }
    }
}

TEST_F(FileMacroTableTest, FindsOnlyMacroNamesThatAreThere) {
    // The first name has 16 characters and takes index 0 as an empty entry, which is why fm_a is
    // expected at 1.
    ASSERT_EQ(LoadLoose("[FILEMACRO]\nfm_0123456789abc=a\nfm_a=b\n"), 1);
    struct Case {
        const char* name;
        int index;
    } cases[] = {{"fm_a", 1},
                 {"FM_A", 1},
                 {"fm_b", -1},
                 {"a", -1},
                 {"fm_", -1},
                 {"", -1},
                 {nullptr, -1},
                 {"fm_0123456789abc", -1},
                 {"fm_0123456789ab", -1}};
    // The name cut to 15 characters is not found either, so a name that is too long is dropped
    // whole and not shortened.
    for (const Case& c : cases) EXPECT_EQ(table.Find(c.name), c.index) << (c.name ? c.name : "null");
    EXPECT_EQ(table.Value(0), nullptr) << "the entry of the long name stays empty";
    EXPECT_STREQ(table.Name(0), "");
    EXPECT_STREQ(table.Name(1), "fm_a");
    // An index past the end gives null, while the empty entry at 0 gives an empty name. Callers
    // can tell the two apart.
    EXPECT_EQ(table.Name(2), nullptr);
    EXPECT_EQ(table.Value(2), nullptr);
    EXPECT_EQ(table.Value(-1), nullptr);

    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.Find("fm_a"), -1);
}

TEST_F(FileMacroTableTest, AMissingOrUnreadableTextLeavesTheTableEmpty) {
    // The table is filled first, so the count of 0 after the failed load shows that Load empties
    // it even when there is nothing to read.
    ASSERT_EQ(LoadLoose("[FILEMACRO]\nfm_a=b\n"), 1);
    ResourceRef none;
    ClearResourceRef(&none);
    EXPECT_EQ(table.Load(none), 0);
    EXPECT_EQ(table.Count(), 0);
    // This reference is well formed but names a file that is not in the folder.
    EXPECT_EQ(table.Load(testsupport::LooseRef("script/_nothing.txt")), 0);
    EXPECT_EQ(table.Find("fm_a"), -1);
}

// The entry ends without a line end; the next entry's bytes would continue its
// last line and add lines of their own.
TEST_F(FileMacroTableTest, AnEntryOfAnArchiveEndsAtItsSize) {
    const std::string text = "[FILEMACRO]\nfm_a=bg01/ov";
    // Reading on past the first entry would turn the value into bg01/ov02 and add fm_b, so both
    // mistakes would show in the checks below.
    ASSERT_TRUE(game.WritePac("srp.pac", {{"_filemacro", text}, {"_next", "02\nfm_b=bg02\n[END]\n"}}));
    // The first entry's data begins where the data area of an archive with two entries begins, and
    // the size passed is what must stop the reading.
    ASSERT_EQ(table.Load(testsupport::EntryRef("srp.pac", testsupport::PacDataBase(2), text.size())), 1);
    EXPECT_EQ(table.Count(), 1);
    ASSERT_EQ(table.Find("fm_a"), 0);
    EXPECT_STREQ(table.Value(0), "bg01/ov");
    EXPECT_EQ(table.Find("fm_b"), -1);
}

// The buffer holds the value and its ending zero, rounded up to an even size: "abc" needs 4 and
// gets 4, "abcd" needs 5 and gets 6.
TEST(FileMacroTest, SetRefusesWhatDoesNotFitAndRoundsTheValueBuffer) {
    struct Case {
        const char* name;
        const char* value;
        int result;
        u32 size;
    } cases[] = {
        {"fm_a", "abc", 1, 4}, {"fm_a", "abcd", 1, 6},          {"fm_0123456789ab", "x", 1, 2}, {nullptr, "x", 0, 0},
        {"", "x", 0, 0},       {"fm_0123456789abc", "x", 0, 0}, {"fm_a", nullptr, 0, 0},        {"fm_a", "", 0, 0},
    };
    for (const Case& c : cases) {
        FileMacro macro;
        // Each case starts from a filled macro, so that a refused Set has something it could
        // damage.
        ASSERT_EQ(macro.Set("fm_old", "old"), 1);
        EXPECT_EQ(macro.Set(c.name, c.value), c.result) << (c.name ? c.name : "null");
        if (c.result) {
            EXPECT_STREQ(macro.name, c.name);
            EXPECT_STREQ(macro.value, c.value);
            EXPECT_EQ(macro.valueSize, c.size);
        } else {
            EXPECT_STREQ(macro.name, "fm_old") << "a refused Set keeps the old contents";
            EXPECT_STREQ(macro.value, "old");
        }
    }
    FileMacro macro;
    ASSERT_EQ(macro.Set("fm_a", "b"), 1);
    macro.Clear();
    EXPECT_STREQ(macro.name, "");
    // Clear leaves no value at all, not an empty string, and the size goes back to 0 with it.
    EXPECT_EQ(macro.value, nullptr);
    EXPECT_EQ(macro.valueSize, 0u);
}

}  // namespace
