// The variable and system commands: each sub-command's argument layout read
// from an assembled record, and what the game is left with when it runs them.
#include "game/script/system_args.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/platform/random.h"
#include "game/game_system.h"
#include "tests/support/assembled_command.h"
#include "tests/support/headless_game.h"

namespace {

// Single quotes stand for double ones, so the lines read as the assembler's.
ScriptCommand Command(const std::string& text) {
    // Both kinds of quote work here: apostrophes are turned into double quotes, and double quotes
    // already in the text, as the long-text test writes them, pass through unchanged.
    std::string line = "system " + text;
    std::replace(line.begin(), line.end(), '\'', '"');
    return testsupport::AssembledCommand(line);
}

// Written as operator/left bank:left index/right bank:right index, so "1/2:300/0:7" is operator 1
// on entry 300 of bank 2 with a right side of bank 0, the literal 7.
std::string Describe(const VariableOperation& o) {
    return std::to_string(o.op) + "/" + std::to_string(o.leftBank) + ":" + std::to_string(o.leftIndex) + "/" +
           std::to_string(o.rightBank) + ":" + std::to_string(o.rightIndex);
}

// Prints every field, used or not, so a value that lands in the wrong field shows up as well as a
// wrong value. The quotes around the text make an empty one visible.
std::string Describe(const SystemCommand& s) {
    return std::to_string(s.sub) + " if " + Describe(s.condition) + " do " + Describe(s.operation) + " set" +
           std::to_string(s.set) + " v" + std::to_string(s.value) + " ms" + std::to_string(s.milliseconds) + " '" +
           s.text + "'";
}

TEST(SystemArgsTest, EverySubCommandReadsItsLayout) {
    // An operation is stored as operator, left bank, right bank, then left index and right index:
    // both banks come before both indexes. Sub-command 1 holds one such group and leaves the
    // condition at zero; sub-command 2 holds two, the condition first and then the operation.
    struct Case {
        const char* line;
        const char* decoded;
    } cases[] = {
        {"0", "0 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms0 ''"},
        {"1 u8:1 u8:2 u8:0 u16:300 u16:7", "1 if 0/0:0/0:0 do 1/2:300/0:7 set0 v0 ms0 ''"},
        {"2 u8:4 u8:5 u8:1 u16:9 u16:10 u8:3 u8:7 u8:6 u16:1999 u16:2",
         "2 if 4/5:9/1:10 do 3/7:1999/6:2 set0 v0 ms0 ''"},
        {"3 u8:1", "3 if 0/0:0/0:0 do 0/0:0/0:0 set1 v0 ms0 ''"},
        {"4 u8:0 'ev_01'", "4 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms0 'ev_01'"},
        {"20 u16:1234", "20 if 0/0:0/0:0 do 0/0:0/0:0 set0 v1234 ms0 ''"},
        {"21 'Chapter 1'", "21 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms0 'Chapter 1'"},
        {"22 'At the sea'", "22 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms0 'At the sea'"},
        {"30 u16:300", "30 if 0/0:0/0:0 do 0/0:0/0:0 set0 v300 ms0 ''"},
        {"40 u32:70000", "40 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms70000 ''"},
        {"41 u32:500", "41 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms500 ''"},
        {"42 u32:3000", "42 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms3000 ''"},
        {"50", "50 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms0 ''"},
        {"53", "53 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms0 ''"},
        {"55", "55 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms0 ''"},
        {"60", "60 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms0 ''"},
        {"61", "61 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms0 ''"},
        {"100 'race,3'", "100 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms0 'race,3'"},
        // A caption may be empty; the name ends at its terminator.
        {"21", "21 if 0/0:0/0:0 do 0/0:0/0:0 set0 v0 ms0 ''"},
        {"4 u8:1 'ev_02' 'ignored'", "4 if 0/0:0/0:0 do 0/0:0/0:0 set1 v0 ms0 'ev_02'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SystemCommand s;
        ASSERT_EQ(ReadSystemCommand(Command(c.line), &s), 1);
        EXPECT_EQ(Describe(s), c.decoded);
    }
}

TEST(SystemArgsTest, RecordsShortOfTheirFieldsOrOfNoSubCommandAreRefused) {
    // An operation takes three u8 and two u16, seven bytes. The first line brings six, and the
    // second brings twelve of the fourteen that a condition and an operation need. The waits 40 to
    // 42 want a full u32, so three bytes are still too few.
    const char* const refused[] = {
        // Short of their fixed fields.
        "1 u8:1 u8:1 u8:0 u16:0 u8:1",
        "2 u8:0 u8:1 u8:0 u16:0 u16:0 u8:0 u8:1 u8:0 u16:0",
        "3",
        "4",
        "20 u8:7",
        "30 u8:1",
        "40 u16:500",
        "41",
        "42 u16:1 u8:0",
        // Sub-commands the group does not have.
        "5",
        "23",
        "49",
        "54",
        "56",
        "62",
        "99",
        "101",
    };
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        SystemCommand s;
        EXPECT_EQ(ReadSystemCommand(Command(line), &s), 0);
    }
    // Sub-command 0 needs no arguments and is accepted in its own group, so the changed group
    // alone must cause the refusal.
    ScriptCommand other = Command("0");
    other.group = SCRIPT_SOUND;
    SystemCommand s;
    EXPECT_EQ(ReadSystemCommand(other, &s), 0);
}

TEST(SystemArgsTest, LongTextsAreCutOrRefusedByWhatTheyName) {
    // A seen-flag name cut short would name another picture.
    const std::string name(kTokenBufferSize - 1, 'n');
    // The name above is the longest that fits the token buffer with its terminator. One letter
    // more makes sub-command 4 refuse the record, while a caption two letters longer is accepted
    // and cut back to the same length.
    SystemCommand s;
    ASSERT_EQ(ReadSystemCommand(Command("4 u8:1 \"" + name + "\""), &s), 1);
    EXPECT_EQ(std::string(s.text), name);
    EXPECT_EQ(ReadSystemCommand(Command("4 u8:1 \"" + name + "n\""), &s), 0);
    // A caption is cut by its owner anyway.
    ASSERT_EQ(ReadSystemCommand(Command("21 \"" + name + "nn\""), &s), 1);
    EXPECT_EQ(std::string(s.text), name);
    // The mini-game's argument fits its 256-byte field.
    ASSERT_EQ(ReadSystemCommand(Command("100 \"" + std::string(400, 'm') + "\""), &s), 1);
    EXPECT_EQ(std::string(s.text), std::string(kMiniGameArgumentSize - 1, 'm'));
}

class SystemCommandsTest : public ::testing::Test {
protected:
    // Goes through Build so that a test can ask for a fresh game, name lists included, as often as
    // it has cases.
    void SetUp() override { Build(); }

    void Build() {
        h = std::make_unique<testsupport::HeadlessGame>();
        // ev_01 is listed only as a picture, scene_a only as a scene, and "both" under each
        // heading, which lets the seen-flag test tell which list a name is looked up in first.
        h->Folder().AddFile("script/_var.txt", "[HCG]\nev_01\nboth\n[HSC]\nscene_a\nboth\n");
    }

    // "start" of these lines and a line of text loaded, and its first batch run;
    // the record the script stands at afterwards.
    u32 RunBatch(const std::string& lines) {
        // These checks are expectations because a fatal assertion cannot be used in a function
        // that returns a value. A failed step is reported and the remaining steps still run.
        std::string error;
        EXPECT_TRUE(h->AddScript("start", lines + "\ntext 0 \"end\"\n", &error)) << error;
        // The script is added after the game was built, and one test adds "start" twice to the
        // same game, so the game must look at its folder again before starting.
        Game().locator.RecheckFiles();
        EXPECT_EQ(Game().StartScript(), 1);
        Game().script.runFlag = 1;
        EXPECT_EQ(Game().RunScript(), 1);
        // The position is that of the next record to run. A wait in record 0 gives 1, while a
        // single command that does not wait gives 2, as the text record has then run too.
        return Game().script.frame.position;
    }

    // Counts newlines plus one, so the lines must not end in a newline. Callers add one more for
    // the text record that RunBatch appends.
    static u32 LineCount(const std::string& lines) { return u32(std::count(lines.begin(), lines.end(), '\n') + 1); }

    GameSystem& Game() { return h->Game(); }
    std::unique_ptr<testsupport::HeadlessGame> h;
};

TEST_F(SystemCommandsTest, ArithmeticStoresItsClampedResult) {
    // Each batch first sets $tmp 0 to 250, $tmp 1 to 3 and $glo 5 to 9.
    const std::string setup =
        "system 1 u8:0 u8:1 u8:0 u16:0 u16:250\n"
        "system 1 u8:0 u8:1 u8:0 u16:1 u16:3\n"
        "system 1 u8:0 u8:2 u8:0 u16:5 u16:9\n";
    // Bank 0 on the right makes the index the number itself. Adding gives 250 + 10 = 260, stored
    // as 255; subtracting gives 3 - 10, stored as 0; multiplying takes $glo 5 and gives 3 * 9 =
    // 27. In the other-bank case 250 is compared with 9, the condition holds, and 250 / 2 leaves
    // 125. A literal on the left of a condition makes it fail, even for 3 against 3.
    struct Case {
        const char* what;
        const char* line;
        i32 bank, index, value;
    } cases[] = {
        {"add up to the top", "system 1 u8:1 u8:1 u8:0 u16:0 u16:10", VAR_TMP, 0, 255},
        {"subtract below zero", "system 1 u8:2 u8:1 u8:0 u16:1 u16:10", VAR_TMP, 1, 0},
        {"multiply by a variable", "system 1 u8:3 u8:1 u8:2 u16:1 u16:5", VAR_TMP, 1, 27},
        {"a literal left side does nothing", "system 1 u8:0 u8:0 u8:0 u16:1 u16:7", VAR_TMP, 1, 3},
        {"condition holds", "system 2 u8:0 u8:1 u8:0 u16:1 u16:3 u8:0 u8:2 u8:0 u16:5 u16:77", VAR_GLO, 5, 77},
        {"condition fails", "system 2 u8:1 u8:1 u8:0 u16:1 u16:3 u8:0 u8:2 u8:0 u16:5 u16:77", VAR_GLO, 5, 9},
        {"condition on a literal", "system 2 u8:0 u8:0 u8:0 u16:3 u16:3 u8:0 u8:2 u8:0 u16:5 u16:77", VAR_GLO, 5, 9},
        {"condition on another bank", "system 2 u8:2 u8:1 u8:2 u16:0 u16:5 u8:4 u8:1 u8:0 u16:0 u16:2", VAR_TMP, 0,
         125},
        {"reset", "system 0", VAR_GLO, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build();
        const std::string lines = setup + c.line;
        // Arithmetic never ends the batch.
        EXPECT_EQ(RunBatch(lines), LineCount(lines) + 1);
        EXPECT_EQ(Game().variables.Get(c.bank, c.index), c.value);
    }
}

TEST_F(SystemCommandsTest, ResetClearsTheScriptBanksOnly) {
    // A value other than zero goes into every bank first; otherwise a bank that was wrongly
    // cleared would look the same as one left alone.
    for (i32 bank : {VAR_TMP, VAR_GLO, VAR_MAP, VAR_STA, VAR_SYS}) Game().variables.Set(bank, 3, 44);
    RunBatch("system 0");
    EXPECT_EQ(Game().variables.Get(VAR_TMP, 3), 0);
    EXPECT_EQ(Game().variables.Get(VAR_GLO, 3), 0);
    EXPECT_EQ(Game().variables.Get(VAR_MAP, 3), 0);
    EXPECT_EQ(Game().variables.Get(VAR_STA, 3), 44);
    EXPECT_EQ(Game().variables.Get(VAR_SYS, 3), 44);
}

TEST_F(SystemCommandsTest, SeenFlagsFollowTheNameLists) {
    // "EV_01" must mark ev_01, so names match without regard to case. Sub-command 3 sets or clears
    // every flag in both lists, while 4 touches one name. After "3 u8:1", clearing "both"
    // therefore leaves its scene flag at 1, since only its picture flag is cleared.
    struct Case {
        const char* lines;
        int cg, scene, both, bothScene;  // ev_01, scene_a and "both" in each list
    } cases[] = {
        {"system 4 u8:1 \"EV_01\"", 1, 0, 0, 0},
        {"system 4 u8:1 \"scene_a\"", 0, 1, 0, 0},
        // A name in both lists is a picture: its scene flag stays.
        {"system 4 u8:1 \"both\"", 0, 0, 1, 0},
        {"system 3 u8:1", 1, 1, 1, 1},
        {"system 3 u8:1\nsystem 4 u8:0 \"ev_01\"\nsystem 4 u8:0 \"scene_a\"", 0, 0, 1, 1},
        {"system 3 u8:1\nsystem 4 u8:0 \"both\"", 1, 1, 0, 1},
        {"system 3 u8:1\nsystem 3 u8:0", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Build();
        RunBatch(c.lines);
        const VariableStore& v = Game().variables;
        EXPECT_EQ(v.IsCgSeen("ev_01"), c.cg);
        EXPECT_EQ(v.IsSceneSeen("scene_a"), c.scene);
        EXPECT_EQ(v.IsCgSeen("both"), c.both);
        EXPECT_EQ(v.IsSceneSeen("both"), c.bothScene);
    }
}

TEST_F(SystemCommandsTest, TheScriptIdNamesTheReadTextFromTheNextRecordOn) {
    // Counted from 0, records 0 to 3 set ids and record 4 is the text. A record is marked under
    // the id in force when it starts: record 1 switches to 9 but still counts for 7, and records 2
    // to 4 count for 9, as 2000 and 65535 change nothing.
    RunBatch("system 20 u16:7\nsystem 20 u16:9\nsystem 20 u16:2000\nsystem 20 u16:65535");
    // Past the read-text table an id is ignored: the last good one stays.
    EXPECT_EQ(Game().script.frame.scriptId, 9u);
    const VariableStore& v = Game().variables;
    // The loader took 7 from the first record; records 1 and 2 were read as 7's.
    EXPECT_EQ(v.IsTextRead(7, 0), 1);
    EXPECT_EQ(v.IsTextRead(7, 1), 1);
    EXPECT_EQ(v.IsTextRead(7, 2), 0);
    EXPECT_EQ(v.IsTextRead(9, 2), 1);
    EXPECT_EQ(v.IsTextRead(9, 4), 1);
}

TEST_F(SystemCommandsTest, CaptionsAreStoredCut) {
    // Sub-command 21 fills caption 0 and 22 fills caption 1. The second text has to stay longer
    // than kCaptionSize - 1, or the cut would no longer be tested.
    RunBatch("system 21 \"Chapter 1\"\nsystem 22 \"" + std::string(80, 'c') + "\"");
    EXPECT_STREQ(Game().variables.Caption(0), "Chapter 1");
    EXPECT_EQ(std::string(Game().variables.Caption(1)), std::string(kCaptionSize - 1, 'c'));
}

TEST_F(SystemCommandsTest, RandomKeepsTheLowByteOfTheRemainder) {
    // 0 must give 0 without a division, and 1 leaves only the remainder 0. With 300 the remainder
    // can pass a byte: 299 & 0xFF is stored as 43.
    for (u16 n : {u16(0), u16(1), u16(6), u16(300), u16(65535)}) {
        SCOPED_TRACE(n);
        for (u32 seed : {1u, 77u, 4242u}) {
            Build();
            // A starting value of 200 shows that the command really writes its result, above all
            // where that result is 0.
            Game().variables.glo[0] = 200;
            SeedRandom(seed);
            const int expected = n ? (Random() % n) & 0xFF : 0;
            // Seeded a second time so that the command draws the same number the expectation was
            // worked out from. This holds only while nothing in RunBatch draws a number before the
            // command does.
            SeedRandom(seed);
            RunBatch("system 30 u16:" + std::to_string(n));
            EXPECT_EQ(Game().variables.glo[0], expected);
        }
    }
    // The whole range reaches 255 but no further.
    Build();
    int highest = 0;
    // Of the remainders 0 to 299 only 255 itself is stored as 255, because 256 to 299 wrap to 0 to
    // 43. The draws go on from the last seed used above, so fewer rounds or another seed could
    // miss it.
    for (int i = 0; i < 400; ++i) {
        ASSERT_EQ(Game().ExecSystemCommand(Command("30 u16:300")), 1);
        highest = std::max<int>(highest, Game().variables.glo[0]);
    }
    EXPECT_EQ(highest, 255);
}

TEST_F(SystemCommandsTest, EachWaitEndsTheBatchWithItsKind) {
    struct Case {
        const char* line;
        u32 kind, parameter;
    } cases[] = {
        {"system 40 u32:500", WAIT_TIME, 500},
        {"system 41 u32:700", WAIT_TIME_NOSKIP, 700},
        {"system 42 u32:3000", WAIT_MUSIC_TIME, 3000},
        {"system 50", WAIT_BUFFER0, 0},
        {"system 51", WAIT_BUFFER1, 0},
        {"system 52", WAIT_BUFFER2, 0},
        {"system 53", WAIT_BUFFER3, 0},
        {"system 55", WAIT_CLICK, 0},
        {"system 60", WAIT_MOVIE, 0},
        {"system 61", WAIT_MOVIE_NOSKIP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Build();
        // The record after the wait is the next batch's first.
        EXPECT_EQ(RunBatch(c.line), 1u);
        EXPECT_EQ(Game().waitManager.kind, c.kind);
        EXPECT_EQ(Game().waitManager.parameter, c.parameter);
        // A wait also has to move the game itself into its waiting mode and screen slot; recording
        // the kind and parameter is not enough.
        EXPECT_EQ(Game().gameMode, MODE_WAIT);
        EXPECT_EQ(Game().screenSlotId, SCREEN_SLOT_WAIT);
    }
}

// The folder has no mini-game configuration, so none can start.
TEST_F(SystemCommandsTest, AMiniGameThatDoesNotStartLetsTheStoryGoOn) {
    // Fills the whole field, leaving no terminator, so the exact comparison below fails unless the
    // command writes its own after the cut text.
    std::memset(Game().miniGameArgument, 'x', sizeof Game().miniGameArgument);
    // Position 2 shows that the command did not end the batch: the text record after it was
    // reached.
    EXPECT_EQ(RunBatch("system 100 \"" + std::string(300, 'a') + "\""), 2u);
    EXPECT_EQ(std::string(Game().miniGameArgument), std::string(kMiniGameArgumentSize - 1, 'a'));
    RunBatch("system 100 \"race\"");
    EXPECT_STREQ(Game().miniGameArgument, "race");
    // "race" ends at index 4. Index 5 still held an 'a' from the first run, so a zero there shows
    // that the field is cleared beyond the terminator and not just overwritten at its start.
    EXPECT_EQ(Game().miniGameArgument[5], 0);
    EXPECT_EQ(Game().systemMode, SYSTEM_GAME);
}

TEST_F(SystemCommandsTest, OtherSubCommandsArePassedOver) {
    // Sub-command 43 comes right after the timed waits and carries a u32 like theirs, yet must
    // start no wait. All three lines are skipped, so the position is 3 + 1 = 4.
    const std::string lines = "system 5 u8:1\nsystem 43 u32:10\nsystem 99";
    EXPECT_EQ(RunBatch(lines), LineCount(lines) + 1);
    EXPECT_EQ(Game().waitManager.kind, WAIT_NONE);
}

}  // namespace
