/*
 * Checks how a script goes from assembled text to stored bytes to decoded commands, and which
 * state survives each step. Script text is assembled, written under the headless root and loaded
 * through a resource reference, after which records are read by index, by fetch position or by
 * label. The program's current frame holds name, position, resume position and script id; loading
 * replaces part of it, and push and pop copy it to and from the call stack. Later tests cover the
 * deferred command queues and the byte layouts of frames, call stacks and deferred commands.
 */
#include "game/script/script_program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources/resource_locator.h"
#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/headless.h"
#include "tests/support/game_folder.h"
#include "tests/support/resource_refs.h"
#include "tests/support/script_assembler.h"

using testsupport::AssembleScript;
using testsupport::EncodeScript;
using testsupport::ScriptRecordBytes;

namespace {

// The result is a complete script image, with the 4-byte record count in front of the records. A
// syntax error fails the test through EXPECT but does not stop it, so the caller still gets
// whatever bytes were produced.
std::vector<u8> Assemble(const std::string& text) {
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(AssembleScript(text, &bytes, &error)) << error;
    return bytes;
}

class ScriptProgramTest : public ::testing::Test {
protected:
    // The headless backend has to be selected first, because WriteFile puts its files under that
    // backend's root.
    void SetUp() override {
        host::UseHeadless();
        program = std::make_unique<ScriptProgram>();
    }

    // Writes a file under the headless root; returns its relative path.
    std::string WriteFile(const std::string& name, const std::vector<u8>& bytes) {
        // Binary mode keeps 0x0A bytes in the script from being translated. The stream closes when
        // the function returns, so the bytes are on disk before the caller loads them.
        std::ofstream f(std::string(host::sys::headless::Root()) + "/" + name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return name;
    }

    // Every call overwrites the same script.bin, so a load sees just the newest bytes. The name
    // becomes the frame's name and is independent of the file name.
    int LoadBytes(const std::vector<u8>& bytes, const char* name = "s") {
        return program->Load(testsupport::LooseRef(WriteFile("script.bin", bytes).c_str()), name);
    }

    std::unique_ptr<ScriptProgram> program;
};

TEST_F(ScriptProgramTest, LoadDecodesArgumentsFromAnOffset) {
    // The first record has 5 argument bytes: two for the u16 and three for "ab" with its
    // terminator. The second also has 5, "here" plus its terminator.
    std::vector<u8> script = Assemble(
        "text 3 u16:0x1234 \"ab\"\n"
        "label here\n");
    // The file keeps group and sub-command plain and the arguments nibble-swapped.
    ASSERT_EQ(script.size(), 4u + (6 + 5) + (6 + 5));
    // Bytes 0 to 3 hold the record count. The first record follows with its length at 4, group at
    // 6, sub-command at 8 and arguments from 10. The length counts group, sub-command and
    // arguments but not its own two bytes, so a record takes length + 2 bytes.
    EXPECT_EQ(script[4], 9);      // length 4 + 5 arguments
    EXPECT_EQ(script[8], 3);      // sub-command
    EXPECT_EQ(script[10], 0x43);  // 0x34 swapped
    EXPECT_EQ(script[12], 0x16);  // 'a'

    // Three foreign bytes in front put the script at offset 3. A load that ignored the offset
    // would take them as part of the record count.
    std::vector<u8> file = {0xde, 0xad, 0xbe};
    file.insert(file.end(), script.begin(), script.end());
    ASSERT_EQ(program->Load(testsupport::EntryRef(WriteFile("archive.pac", file).c_str(), 3, script.size()), "first"),
              1);
    EXPECT_EQ(program->RecordCount(), 2);
    EXPECT_STREQ(program->frame.name, "first");

    ScriptCommand cmd;
    ASSERT_EQ(program->GetCommand(0, &cmd), 1);
    EXPECT_EQ(cmd.length, 9u);
    EXPECT_EQ(cmd.group, SCRIPT_TEXT);
    EXPECT_EQ(cmd.sub, 3);
    // Arguments come back with their nibbles restored and in little-endian order, so 0x34 comes
    // first and 0x12 second. The text starts right behind them at args + 2.
    EXPECT_EQ(cmd.args[0] | (cmd.args[1] << 8), 0x1234);
    EXPECT_STREQ(reinterpret_cast<const char*>(cmd.args + 2), "ab");
    ASSERT_EQ(program->GetCommand(1, &cmd), 1);
    EXPECT_EQ(cmd.group, SCRIPT_FLOW);
    EXPECT_EQ(cmd.sub, kFlowLabel);
    EXPECT_STREQ(reinterpret_cast<const char*>(cmd.args), "here");
}

TEST_F(ScriptProgramTest, TextStoredWithoutTerminatorStillEndsInZero) {
    // Odd and even lengths: the record block always has a zero behind the bytes.
    for (const char* text : {"text 1 b:\"abc\"", "text 1 b:\"abcd\""}) {
        ASSERT_EQ(LoadBytes(Assemble(text)), 1) << text;
        const u8* record = program->Record(0);
        ASSERT_NE(record, nullptr);
        // Subtracting the length of the line without its letters leaves the letter count: 3 for
        // "abc" and 4 for "abcd".
        const size_t n = std::strlen(text) - std::strlen("text 1 b:\"\"");
        // The arguments start behind the 6-byte record header. A strlen of exactly n needs a zero
        // directly after the last stored byte, which the file itself does not supply.
        EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(record + 6)), n) << text;
        ScriptCommand cmd;
        ASSERT_EQ(program->GetCommand(0, &cmd), 1);
        EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(cmd.args)), n) << text;
    }
}

TEST_F(ScriptProgramTest, ScriptIdComesFromTheFirstScriptIdRecord) {
    // Two id records with different values tell the first match from the last: 12 must win over
    // 13.
    ASSERT_EQ(LoadBytes(Assemble("system 20 u32:12\nsystem 20 u32:13\n")), 1);
    EXPECT_EQ(program->frame.scriptId, 12u);

    // None in the file: the previous script's id stays.
    ASSERT_EQ(LoadBytes(Assemble("text 1 \"x\"\n")), 1);
    EXPECT_EQ(program->frame.scriptId, 12u);

    // A record too short for a u32 contributes what it has.
    ASSERT_EQ(LoadBytes(Assemble("system 20 u8:5\n")), 1);
    EXPECT_EQ(program->frame.scriptId, 5u);

    // Only group 0x50 sub-command 20 counts.
    ASSERT_EQ(LoadBytes(Assemble("system 21 u32:99\nflow 20 u32:98\n")), 1);
    EXPECT_EQ(program->frame.scriptId, 5u);
}

TEST_F(ScriptProgramTest, LoadKeepsCallStackAndResumePosition) {
    ASSERT_EQ(LoadBytes(Assemble("label a\nlabel b\n"), "one"), 1);
    program->frame.position = 1;
    // The value 7 lies beyond the two records of this script, so it also shows that a load leaves
    // the resume position as it was, while the position goes back to 0.
    program->frame.resumePosition = 7;
    ASSERT_EQ(program->PushCall(), 1);
    ASSERT_EQ(LoadBytes(Assemble("label c\n"), "two"), 1);
    EXPECT_STREQ(program->frame.name, "two");
    EXPECT_EQ(program->frame.position, 0u);
    EXPECT_EQ(program->frame.resumePosition, 7u);
    EXPECT_EQ(program->Depth(), 1);
    // The pushed entry is a copy of the frame. It still says "one" after the load has renamed the
    // current frame to "two".
    EXPECT_STREQ(program->CallStackEntry(0)->name, "one");
}

// Builds a one-record script whose arguments are all 'a', with no terminator. A length of 0 or
// more is written as given even if it contradicts the argument count; the default of -1 leaves it
// to the encoder, since 0 is itself a value to test.
std::vector<u8> Record(u16 group, u16 sub, size_t args, int length = -1) {
    ScriptRecordBytes r;
    r.group = group;
    r.sub = sub;
    r.args.assign(args, 'a');
    if (length >= 0) {
        r.overrideLength = true;
        r.length = static_cast<u16>(length);
    }
    return EncodeScript({r});
}

TEST_F(ScriptProgramTest, MalformedScriptsAreRefusedAndTheOldOneStays) {
    const std::vector<u8> good = Record(0x10, 0, 4);
    std::vector<u8> twoCounted = good;
    // The count is little-endian, so changing byte 0 claims two records while the bytes still hold
    // one.
    twoCounted[0] = 2;
    std::vector<u8> hugeCount = good;
    hugeCount[0] = hugeCount[1] = hugeCount[2] = hugeCount[3] = 0xFF;
    std::vector<u8> cutShort = good;
    cutShort.pop_back();
    // Length says 4 + 10 arguments, the file holds 4.
    std::vector<u8> longLength = Record(0x10, 0, 4, 14);
    std::vector<u8> countOnly = {1, 0, 0, 0};
    std::vector<u8> noCount = {1, 0};

    // Pairs a description, printed when an expectation fails, with the bytes to be refused.
    // Lengths 0 and 3 are below the 4 bytes that group and sub-command take. The 4097-byte case is
    // well formed but one byte over the argument limit.
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    } cases[] = {
        {"empty file", {}},
        {"count cut short", noCount},
        {"count with no records", countOnly},
        {"count beyond the records", twoCounted},
        {"count beyond any file", hugeCount},
        {"last record cut short", cutShort},
        {"length beyond the file", longLength},
        {"length 0", Record(0x10, 0, 0, 0)},
        {"length 3", Record(0x10, 0, 0, 3)},
        {"arguments over 4096", Record(0x20, 1, 4097)},
    };
    for (const Case& c : cases) {
        // A fresh valid script goes in before each case, so one case cannot influence the next.
        // Position 1 and id 4 differ from a new frame's values, which makes a partial overwrite by
        // the refused load visible.
        ASSERT_EQ(LoadBytes(Assemble("label keep\nsystem 20 u32:4\n"), "old"), 1);
        program->frame.position = 1;
        EXPECT_EQ(LoadBytes(c.bytes, "new"), 0) << c.what;
        EXPECT_STREQ(program->frame.name, "old") << c.what;
        EXPECT_EQ(program->frame.position, 1u) << c.what;
        EXPECT_EQ(program->frame.scriptId, 4u) << c.what;
        EXPECT_EQ(program->RecordCount(), 2) << c.what;
        EXPECT_EQ(program->FindLabel("keep"), 0) << c.what;
        // The same bytes are refused from memory too, so the checks do not depend on the file
        // path. For the empty case the size is 0 and data() may be null.
        EXPECT_EQ(program->LoadFromMemory(c.bytes.data(), c.bytes.size(), "new"), 0) << c.what;
        EXPECT_STREQ(program->frame.name, "old") << c.what;
    }
}

TEST_F(ScriptProgramTest, LimitsThatStillLoad) {
    // A full argument buffer, and a script with no records at all.
    ASSERT_EQ(LoadBytes(Record(0x20, 1, 4096)), 1);
    ScriptCommand cmd;
    ASSERT_EQ(program->GetCommand(0, &cmd), 1);
    // The length is 4096 argument bytes plus 4 for group and sub-command.
    EXPECT_EQ(cmd.length, 4100u);
    EXPECT_EQ(cmd.args[4095], 'a');
    // Four zero bytes are a valid count of 0. The load succeeds and renames the frame, unlike an
    // empty file, which is refused for lacking the count.
    ASSERT_EQ(LoadBytes({0, 0, 0, 0}, "empty"), 1);
    EXPECT_EQ(program->RecordCount(), 0);
    EXPECT_EQ(program->GetCommand(0, &cmd), 0);
    EXPECT_STREQ(program->frame.name, "empty");
}

TEST_F(ScriptProgramTest, TextFillingTheWholeBufferStillEnds) {
    // A label of 4096 bytes with no terminator in the file: the fetched command's
    // text must end inside the command, and searching with it must find it.
    ASSERT_EQ(LoadBytes(Record(0x10, 0, kScriptArgsSize)), 1);
    auto cmd = std::make_unique<ScriptCommand>();
    ASSERT_EQ(program->GetCommand(0, cmd.get()), 1);
    const char* text = reinterpret_cast<const char*>(cmd->args);
    // The bound is the size of the array, so the scan cannot leave the command even if no zero is
    // found.
    EXPECT_EQ(strnlen(text, sizeof cmd->args), kScriptArgsSize);
    EXPECT_EQ(program->FindLabel(text), 0);
}

TEST_F(ScriptProgramTest, NamesAndPathsRefused) {
    const std::vector<u8> script = Assemble("label a\n");
    const ResourceRef ref = testsupport::LooseRef(WriteFile("ok.bin", script).c_str());
    // The frame's name field is 128 bytes. 127 characters and a terminator just fit, while 128
    // characters would leave no room for it.
    const std::string longest(127, 'n');
    const std::string tooLong(128, 'n');
    ASSERT_EQ(program->Load(ref, "old"), 1);
    EXPECT_EQ(program->Load(ref, tooLong.c_str()), 0);
    EXPECT_EQ(program->Load(ref, ""), 0);
    EXPECT_EQ(program->Load(ref, nullptr), 0);
    EXPECT_EQ(program->Load(testsupport::LooseRef(""), "x"), 0);
    EXPECT_EQ(program->Load(testsupport::LooseRef("missing.bin"), "x"), 0);
    EXPECT_EQ(program->Load(testsupport::EntryRef("ok.bin", 1000, 4), "x"), 0);               // offset past the end
    EXPECT_EQ(program->Load(testsupport::EntryRef("ok.bin", 0, script.size() + 1), "x"), 0);  // longer than the file
    EXPECT_STREQ(program->frame.name, "old");
    ASSERT_EQ(program->Load(ref, longest.c_str()), 1);
    EXPECT_EQ(std::string(program->frame.name), longest);
    // Reloading under the frame's own name.
    ASSERT_EQ(program->Load(ref, program->frame.name), 1);
    EXPECT_EQ(std::string(program->frame.name), longest);
}

TEST_F(ScriptProgramTest, ScriptInsideAnArchiveEndsAtItsEntry) {
    // "cut" counts three records but holds two; the next entry's bytes make the
    // third, which must not be read.
    const std::vector<u8> script = Assemble("label a\nlabel b\nlabel c\n");
    // This size includes the 4-byte count, so it is also the offset in the whole script where the
    // third record begins. Each label record takes 6 + 2 bytes, giving 4 + 16 = 20.
    const size_t twoRecords = Assemble("label a\nlabel b\n").size();
    ASSERT_EQ(script[0], 3);
    const std::string whole(script.begin(), script.end());
    testsupport::GameFolder game;
    ASSERT_TRUE(game.WritePac(
        "srp.pac", {{"whole", whole}, {"cut", whole.substr(0, twoRecords)}, {"next", whole.substr(twoRecords)}}));
    ResourceLocator locator;
    ResourceRef ref;
    ASSERT_EQ(locator.Find("cut", RES_SCRIPT, 0, &ref), 1);
    EXPECT_EQ(program->Load(ref, "cut"), 0);
    // Nothing was loaded before, so a count of 0 shows that the two complete records of "cut" were
    // not kept.
    EXPECT_EQ(program->RecordCount(), 0);

    ASSERT_EQ(locator.Find("whole", RES_SCRIPT, 0, &ref), 1);
    ASSERT_EQ(program->Load(ref, "whole"), 1);
    EXPECT_EQ(program->RecordCount(), 3);
}

TEST_F(ScriptProgramTest, FetchMovesThePositionEvenPastTheEnd) {
    ASSERT_EQ(LoadBytes(Assemble("text 1 \"a\"\ntext 2 \"b\"\n")), 1);
    ScriptCommand cmd;
    // The second argument says whether to advance. With 0 the command at the position is read and
    // the position stays, so the next call reads the same record again.
    EXPECT_EQ(program->Fetch(&cmd, 0), 1);
    EXPECT_EQ(cmd.sub, 1);
    EXPECT_EQ(program->frame.position, 0u);
    EXPECT_EQ(program->Fetch(&cmd, 1), 1);
    EXPECT_EQ(program->Fetch(&cmd, 1), 1);
    EXPECT_EQ(cmd.sub, 2);
    // Position 2 is already behind the last record. The fetch fails, yet the position still goes
    // from 2 to 3, so a caller cannot take a failed fetch as leaving it in place.
    EXPECT_EQ(program->Fetch(&cmd, 1), 0);
    EXPECT_EQ(program->frame.position, 3u);
    EXPECT_EQ(program->GetCommand(-1, &cmd), 0);
}

// Ten records; "dup" at 2 and 6, "end" at 1 and 9, the rest plain commands.
std::string LabelScript() {
    // The text "dup" at 3 checks that the group and sub-command are compared as well as the text.
    // The label "du" at 4 checks that a mere prefix does not match.
    return "text 0\n"
           "label end\n"
           "label dup\n"
           "text 0 \"dup\"\n"  // same text, not a label
           "label du\n"
           "text 0\n"
           "label dup\n"
           "text 0\n"
           "text 0\n"
           "label end\n";
}

// The search runs four cursors in turn, one step per pass. Cursor 0 goes forward from the start, 1
// backward from position - 1, 2 forward from position + 1, and 3 backward from the last record.
// From position 4, pass 0 looks at 0, 3, 5 and 9; in pass 1 cursor 1 reaches 2 before cursor 2
// reaches 6, so 2 is found. Changing the cursor order changes which duplicate a script jumps to.
TEST_F(ScriptProgramTest, DuplicateLabelsFollowTheSearchOrder) {
    ASSERT_EQ(LoadBytes(Assemble(LabelScript())), 1);
    struct Case {
        u32 position;
        const char* label;
        i32 found;
    } cases[] = {
        {0, "dup", 2},                  // the forward cursors meet 2 first
        {7, "dup", 6},                  // the backward cursor from the position
        {8, "dup", 6}, {5, "dup", 6},   // cursor 2 reaches 6 in pass 0
        {4, "dup", 2},                  // 2 and 6 both in pass 1: cursor 1 goes first
        {0, "end", 1},                  // cursor 2 at 1 before cursor 3 at 9, same pass
        {5, "end", 9},                  // cursor 3 at 9 in pass 0
        {2, "end", 1},                  // cursor 1 at 1 before cursor 3 at 9, same pass
        {3, "end", 9}, {20, "end", 9},  // a position past the end: only cursors 0 and 3 run
        {4, "du", 4},  {0, "nothing", -1},
    };
    for (const Case& c : cases) {
        // The position is set anew for each case because the result depends on it.
        program->frame.position = c.position;
        EXPECT_EQ(program->FindLabel(c.label), c.found) << c.label << " from " << c.position;
    }
}

TEST_F(ScriptProgramTest, JumpToLabel) {
    ASSERT_EQ(LoadBytes(Assemble(LabelScript())), 1);
    program->frame.position = 8;
    // From position 8 the backward cursor sees 7 and then 6, ahead of the forward cursor that
    // would reach the other "dup" at 2.
    EXPECT_EQ(program->JumpToLabel("dup"), 1);
    EXPECT_EQ(program->frame.position, 6u);
    EXPECT_EQ(program->JumpToLabel("missing"), 0);
    EXPECT_EQ(program->JumpToLabel(""), 0);
    EXPECT_EQ(program->JumpToLabel(nullptr), 0);
    // The three failed jumps left the position at the last successful target.
    EXPECT_EQ(program->frame.position, 6u);

    ScriptProgram empty;
    EXPECT_EQ(empty.FindLabel("dup"), -1);
}

TEST_F(ScriptProgramTest, CallStackHoldsTwentyFrames) {
    ScriptFrame top;
    EXPECT_EQ(program->PeekCall(&top), 0);
    EXPECT_EQ(program->PopCall(), 0);
    for (int i = 0; i < kCallStackDepth; ++i) {
        // Each frame gets distinct values in all four fields, so a swapped order or a field left
        // out of the copy shows up when the frames are popped.
        std::snprintf(program->frame.name, sizeof program->frame.name, "s%d", i);
        program->frame.position = static_cast<u32>(i);
        program->frame.resumePosition = static_cast<u32>(100 + i);
        program->frame.scriptId = static_cast<u32>(200 + i);
        ASSERT_EQ(program->PushCall(), 1) << i;
    }
    // A push onto a full stack is refused and the depth stays put, so the oldest caller is not
    // overwritten.
    EXPECT_EQ(program->PushCall(), 0);
    EXPECT_EQ(program->Depth(), kCallStackDepth);

    // Peek copies the top entry without removing it, which the unchanged depth confirms.
    ASSERT_EQ(program->PeekCall(&top), 1);
    EXPECT_STREQ(top.name, "s19");
    EXPECT_EQ(program->Depth(), kCallStackDepth);
    for (int i = kCallStackDepth - 1; i >= 0; --i) {
        ASSERT_EQ(program->PopCall(), 1);
        EXPECT_EQ(program->frame.name, "s" + std::to_string(i));
        EXPECT_EQ(program->frame.position, static_cast<u32>(i));
        EXPECT_EQ(program->frame.resumePosition, static_cast<u32>(100 + i));
        EXPECT_EQ(program->frame.scriptId, static_cast<u32>(200 + i));
    }
    EXPECT_EQ(program->PopCall(), 0);
}

TEST_F(ScriptProgramTest, CallStackFromASaveIsChecked) {
    std::strcpy(program->frame.name, "caller");
    program->frame.position = 5;
    ASSERT_EQ(program->PushCall(), 1);
    // The block has a fixed size that does not depend on the depth: a 4-byte little-endian depth,
    // then the frames, each starting with its 128-byte name followed by the position.
    std::vector<u8> block(kCallStackBytes);
    ASSERT_EQ(program->WriteCallStack(block.data(), block.size()), 1);
    EXPECT_EQ(block[0], 1);
    // Seven bytes are compared so that the terminator behind "caller" is checked too.
    EXPECT_EQ(std::memcmp(&block[4], "caller", 7), 0);
    EXPECT_EQ(block[4 + 128], 5);

    ScriptProgram restored;
    ASSERT_EQ(restored.ReadCallStack(block.data(), block.size()), 1);
    EXPECT_EQ(restored.Depth(), 1);
    ASSERT_EQ(restored.PopCall(), 1);
    EXPECT_STREQ(restored.frame.name, "caller");
    EXPECT_EQ(restored.frame.position, 5u);

    // A name filling its whole field is cut to 127 bytes.
    std::vector<u8> unterminated = block;
    std::memset(&unterminated[4], 'x', kScriptNameSize);
    ASSERT_EQ(restored.ReadCallStack(unterminated.data(), unterminated.size()), 1);
    EXPECT_EQ(std::strlen(restored.CallStackEntry(0)->name), kScriptNameSize - 1);

    // 21 is one above the limit. The other two are negative when taken as signed, so an upper
    // bound on a signed depth alone would let them through.
    for (u32 depth : {21u, 0xFFFFFFFFu, 0x80000000u}) {
        std::vector<u8> bad = block;
        for (int i = 0; i < 4; ++i) bad[i] = static_cast<u8>(depth >> (8 * i));
        EXPECT_EQ(restored.ReadCallStack(bad.data(), bad.size()), 0) << depth;
        // The depth of 1 comes from the previous successful read, so a refused block leaves the
        // existing stack in place.
        EXPECT_EQ(restored.Depth(), 1);
    }
    // One byte short is refused even though the single used frame would fit, because the whole
    // block is required.
    EXPECT_EQ(restored.ReadCallStack(block.data(), block.size() - 1), 0);
}

TEST_F(ScriptProgramTest, FrameBytesTerminateTheName) {
    std::vector<u8> bytes(kScriptFrameSize, 'q');
    ScriptFrame frame;
    ASSERT_EQ(ReadScriptFrame(bytes.data(), bytes.size(), &frame), 1);
    EXPECT_EQ(std::strlen(frame.name), kScriptNameSize - 1);
    // The four bytes behind the name are 'q', or 0x71, as well. They show that the position is
    // read from directly after the name field.
    EXPECT_EQ(frame.position, 0x71717171u);
    EXPECT_EQ(ReadScriptFrame(bytes.data(), bytes.size() - 1, &frame), 0);

    // A two-byte character that the terminator would cut in half is dropped whole.
    bytes[kScriptNameSize - 2] = 0x82;
    bytes[kScriptNameSize - 1] = 0xA0;
    ASSERT_EQ(ReadScriptFrame(bytes.data(), bytes.size(), &frame), 1);
    EXPECT_EQ(std::string(frame.name), std::string(kScriptNameSize - 2, 'q'));
}

TEST_F(ScriptProgramTest, ConstructionResetAndFree) {
    EXPECT_EQ(program->runFlag, 1u);
    EXPECT_EQ(program->charaPositions[1].x, -200);
    EXPECT_EQ(program->charaPositions[2].x, 200);
    EXPECT_EQ(program->charaPositions[0].x, 0);

    // Free with nothing loaded leaves the frame alone, even with reset.
    std::strcpy(program->frame.name, "kept");
    program->Free(1);
    EXPECT_STREQ(program->frame.name, "kept");

    ASSERT_EQ(LoadBytes(Assemble("label a\n"), "loaded"), 1);
    ASSERT_EQ(program->PushCall(), 1);
    // Without reset, Free drops the records but keeps the frame and the call stack.
    program->Free(0);
    EXPECT_EQ(program->RecordCount(), 0);
    EXPECT_STREQ(program->frame.name, "loaded");
    EXPECT_EQ(program->Depth(), 1);

    // A script has to be loaded again, since Free with nothing loaded returns before any reset.
    ASSERT_EQ(LoadBytes(Assemble("label a\n"), "again"), 1);
    program->runFlag = 0;
    program->charaPositions[3].y = 9;
    program->targetLayerSet = 1;
    program->lineRead = 1;
    program->menuGroupPictures = 1;
    program->menuGroups[4].placed = 3;
    program->Free(1);
    EXPECT_EQ(program->frame.name[0], 0);
    EXPECT_EQ(program->Depth(), 0);
    EXPECT_EQ(program->lineRead, 0u);
    EXPECT_EQ(program->menuGroupPictures, 0u);
    EXPECT_EQ(program->menuGroups[4].placed, 0);
    // The run flag, character positions and target layer flag lie outside the reset. They keep the
    // values set above, while the frame, call stack, line flag and menu groups are cleared.
    EXPECT_EQ(program->runFlag, 0u);
    EXPECT_EQ(program->charaPositions[3].y, 9);
    EXPECT_EQ(program->targetLayerSet, 1u);
}

// Starts from the reset values so that the layer is the one field that differs between queued
// commands.
DeferredCommand Deferred(u32 layer) {
    DeferredCommand c;
    c.Reset();
    c.layer = layer;
    return c;
}

TEST_F(ScriptProgramTest, DeferredQueuesDropWhenFull) {
    // The layers cycle through 0 to 9, so entry 19 holds layer 19 % 10 = 9, which is checked
    // below.
    for (int i = 0; i < kDeferredQueueASize; ++i) EXPECT_EQ(program->QueueDeferredA(Deferred(i % 10)), 1);
    EXPECT_EQ(program->QueueDeferredA(Deferred(0)), 0);
    EXPECT_EQ(program->queueACount, kDeferredQueueASize);
    for (int i = 0; i < kDeferredQueueBSize; ++i) EXPECT_EQ(program->QueueDeferredB(Deferred(9)), 1);
    EXPECT_EQ(program->QueueDeferredB(Deferred(9)), 0);
    EXPECT_EQ(program->queueBCount, kDeferredQueueBSize);
    EXPECT_EQ(program->queueA[19].pending, 1u);
    EXPECT_EQ(program->queueA[19].command.layer, 9u);

    program->queueAStarted = 1;
    program->queueBStartTime = 5;
    // Clearing also resets the entries, not just the counts: a stale pending flag or image name
    // would otherwise remain in a slot.
    program->ClearDeferredQueues();
    EXPECT_EQ(program->queueACount, 0);
    EXPECT_EQ(program->queueBCount, 0);
    EXPECT_EQ(program->queueAStarted, 0u);
    EXPECT_EQ(program->queueBStartTime, 0u);
    EXPECT_EQ(program->queueA[0].pending, 0u);
    EXPECT_STREQ(program->queueA[0].command.image, "-");

    // Front layers are 0..9; a layer beyond them has nothing to act on.
    EXPECT_EQ(program->QueueDeferredA(Deferred(10)), 0);
    EXPECT_EQ(program->QueueDeferredB(Deferred(0xFFFFFFFF)), 0);
    EXPECT_EQ(program->queueACount + program->queueBCount, 0);
}

TEST(DeferredCommandTest, ResetValues) {
    DeferredCommand c;
    // Filling the object with a nonzero pattern makes any field that Reset leaves untouched show
    // up, including those expected to be 0.
    std::memset(&c, 0x55, sizeof c);
    c.Reset();
    EXPECT_STREQ(c.image, "-");
    EXPECT_STREQ(c.face, "-");
    EXPECT_EQ(c.layer, 0u);
    EXPECT_EQ(c.positionOn, 0u);
    EXPECT_EQ(c.position[2], 0.0f);
    EXPECT_EQ(c.scale[0], 1.0f);
    EXPECT_EQ(c.scale[2], 1.0f);
    EXPECT_EQ(c.alpha, 1.0f);
    EXPECT_EQ(c.duration, 0u);
    EXPECT_EQ(c.skippable, 1u);
    EXPECT_EQ(c.queue, 0u);
}

TEST(DeferredCommandTest, ReadsTheScriptLayout) {
    // Command 250's arguments, with both names filling their 32 bytes.
    std::vector<u8> bytes;
    std::string error;
    // Names of exactly 32 bytes leave no terminator in the arguments, so the reader must add one
    // in the struct for the strings to end.
    const std::string name32(32, 'n'), face32(32, 'f');
    ASSERT_TRUE(AssembleScript("graphics 250 u16:7 u32:3 c32:\"" + name32 +
                                   "\" u16:0 u32:1 f32:10 f32:20 f32:30 u32:0 z:12 u32:1 f32:2 f32:3 f32:4 "
                                   "u32:1 f32:0.5 u32:400 c32:\"" +
                                   face32 + "\" u16:0x200 u32:250 u32:0",
                               &bytes, &error))
        << error;
    // The size is the 4-byte count, the 6-byte record header and the command block. The layer
    // starts at byte 2 of that block, right behind the u16, so fields are packed without alignment
    // padding.
    ASSERT_EQ(bytes.size(), 4 + 6 + kDeferredCommandSize);
    // Skipping 10 bytes leaves the arguments, which are still nibble-swapped as in the file and
    // must be decoded before they are read.
    std::vector<u8> args(bytes.begin() + 10, bytes.end());
    DecodeScriptBytes(args.data(), static_cast<i32>(args.size()));

    DeferredCommand c;
    ASSERT_EQ(ReadDeferredCommand(args.data(), args.size(), &c), 1);
    EXPECT_EQ(c.kind, 7);
    EXPECT_EQ(c.layer, 3u);
    EXPECT_EQ(std::string(c.image), name32);
    EXPECT_EQ(c.positionOn, 1u);
    EXPECT_EQ(c.position[1], 20.0f);
    EXPECT_EQ(c.rotationOn, 0u);
    EXPECT_EQ(c.scaleOn, 1u);
    EXPECT_EQ(c.scale[2], 4.0f);
    EXPECT_EQ(c.alphaOn, 1u);
    EXPECT_EQ(c.alpha, 0.5f);
    EXPECT_EQ(c.duration, 400u);
    EXPECT_EQ(std::string(c.face), face32);
    EXPECT_EQ(c.queue, kDeferredQueueB);
    EXPECT_EQ(c.delay, 250u);
    EXPECT_EQ(c.skippable, 0u);

    std::vector<u8> again(kDeferredCommandSize);
    ASSERT_EQ(WriteDeferredCommand(c, again.data(), again.size()), 1);
    // Writing must reproduce the decoded arguments byte for byte, including the unused rotation
    // values and the full 32-byte names without a terminator.
    EXPECT_EQ(again, args);
    EXPECT_EQ(ReadDeferredCommand(args.data(), args.size() - 1, &c), 0);
}

TEST(ScriptBytesTest, DecodeAndSplit) {
    u8 bytes[] = {0x12, 0xF0, 0xAB};
    // Zero and negative counts must change nothing. A negative count converted to unsigned would
    // run far beyond the array.
    DecodeScriptBytes(bytes, 0);
    DecodeScriptBytes(bytes, -3);
    EXPECT_EQ(bytes[0], 0x12);
    DecodeScriptBytes(bytes, 2);
    EXPECT_EQ(bytes[0], 0x21);
    EXPECT_EQ(bytes[1], 0x0F);
    EXPECT_EQ(bytes[2], 0xAB);

    u8 args[kScriptArgsSize];
    u16 group = 0, sub = 0;
    // Length 6 means two argument bytes after group and sub-command. The letters are stored
    // plainly and come out unchanged, so splitting a record does not decode it; that is a separate
    // step.
    const u8 record[] = {6, 0, 0x30, 0, 2, 0, 'h', 'i', 0, 0};
    ASSERT_EQ(SplitScriptRecord(record, &group, &sub, args), 1);
    EXPECT_EQ(group, 0x30);
    EXPECT_EQ(sub, 2);
    EXPECT_EQ(args[1], 'i');
    // Length 3 cannot cover group and sub-command. Refusing it also avoids a negative argument
    // count of 3 - 4.
    const u8 shortRecord[] = {3, 0, 0x30, 0, 2, 0};
    EXPECT_EQ(SplitScriptRecord(shortRecord, &group, &sub, args), 0);
}

}  // namespace
