// What the graphics commands read from their argument bytes: the layouts of
// every sub-command family, the transition prefix, records cut short, front
// layers and names out of range, and the rule for frame-name patterns.
#include "game/script/graphics_args.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/script/script_program.h"
#include "tests/support/assembled_command.h"
#include "tests/support/script_assembler.h"

namespace {

ScriptCommand Command(const std::string& line) { return testsupport::AssembledCommand(line); }

// A graphics record of `size` argument bytes, each 0x11 (never a terminator).
ScriptCommand Filled(u16 sub, size_t size) {
    // Builds the record by hand, because the tests need argument lengths that cut a field short.
    ScriptCommand command;
    std::memset(&command, 0, sizeof command);
    command.group = SCRIPT_GRAPHICS;
    command.sub = sub;
    // The length counts the record's head as well as the arguments. The readers must go by it to
    // know where the arguments end, not by what the buffer holds.
    command.length = u32(kScriptRecordHead + size);
    // As a front layer number 0x11 is 17, beyond the last layer 9, so a front picture command
    // filled this way is refused even when it is long enough.
    std::memset(command.args, 0x11, size);
    return command;
}

// The decoded picture command in one line: transition, colour effect, clear
// and show flags, layer, motion, values and name.
std::string Describe(const PictureCommand& p) {
    // Indexed by the motion's numeric value, so the words must stand in the same order as the
    // motion constants; a motion added in between would shift the names after it.
    static const char* const kMotions[] = {"still",    "entry", "at",   "move", "fade-in",
                                           "fade-out", "zoom",  "full", "image"};
    char text[256];
    std::snprintf(text, sizeof text, "T%u fx%u clear%u show%u %s%d %s (%d,%d)-(%d,%d) s%u,%u-%u,%u a%u-%u d%u %s",
                  p.transition, p.colourEffect, p.clearFront, p.show, p.background ? "bg" : "front",
                  p.background ? p.layer : p.frontLayer, kMotions[p.motion], p.x0, p.y0, p.x1, p.y1, p.scaleX0,
                  p.scaleY0, p.scaleX1, p.scaleY1, p.alpha0, p.alpha1, p.duration, p.name);
    return text;
}

// Compares each decoded command as a whole line of text, so a field the layout should leave at
// zero is checked along with those it reads. The 0xEE bytes would show up as 238 if a skipped byte
// were taken for a value.
TEST(GraphicsArgsTest, PictureCommandsReadTheirLayouts) {
    // Bytes the layouts do not read hold 0xEE.
    struct Case {
        // The sub-command's number and its arguments, with single quotes around the name to spare
        // the table its escapes.
        const char* line;
        const char* decoded;
    } cases[] = {
        {"0 u16:7 'bg01'", "T7 fx0 clear1 show1 bg0 still (0,0)-(0,0) s0,0-0,0 a0-0 d0 bg01"},
        {"1 u16:8 u8:3 'bg02'", "T8 fx3 clear1 show1 bg0 still (0,0)-(0,0) s0,0-0,0 a0-0 d0 bg02"},
        {"2 u16:9 'bg03'", "T9 fx0 clear0 show1 bg0 still (0,0)-(0,0) s0,0-0,0 a0-0 d0 bg03"},
        {"3 u16:1 u8:2 'bg04'", "T1 fx2 clear0 show1 bg0 still (0,0)-(0,0) s0,0-0,0 a0-0 d0 bg04"},
        // Positions are unsigned: 65535 is a position, not -1.
        {"4 u16:2 u16:65535 u16:40 'bg05'", "T2 fx0 clear1 show1 bg0 at (65535,40)-(0,0) s0,0-0,0 a0-0 d0 bg05"},
        {"5 u16:2 u8:1 u16:30 u16:65000 'bg06'", "T2 fx1 clear1 show1 bg0 at (30,65000)-(0,0) s0,0-0,0 a0-0 d0 bg06"},
        {"6 u16:0 u16:10 u16:20 'bg07'", "T0 fx0 clear0 show1 bg0 at (10,20)-(0,0) s0,0-0,0 a0-0 d0 bg07"},
        {"7 u16:0 u8:4 u16:11 u16:21 'bg08'", "T0 fx4 clear0 show1 bg0 at (11,21)-(0,0) s0,0-0,0 a0-0 d0 bg08"},
        // Movements are signed.
        {"8 u16:3 i16:-100 i16:-2 i16:300 i16:4 u16:1500 'bg09'",
         "T3 fx0 clear1 show1 bg0 move (-100,-2)-(300,4) s0,0-0,0 a0-0 d1500 bg09"},
        {"9 u16:3 u8:5 i16:1 i16:2 i16:3 i16:-4 u16:600 'bg10'",
         "T3 fx5 clear1 show1 bg0 move (1,2)-(3,-4) s0,0-0,0 a0-0 d600 bg10"},
        {"10 u16:0 i16:5 i16:6 i16:7 i16:8 u16:9 'bg11'",
         "T0 fx0 clear0 show1 bg0 move (5,6)-(7,8) s0,0-0,0 a0-0 d9 bg11"},
        {"11 u16:0 u8:6 i16:-5 i16:-6 i16:-7 i16:-8 u16:10 'bg12'",
         "T0 fx6 clear0 show1 bg0 move (-5,-6)-(-7,-8) s0,0-0,0 a0-0 d10 bg12"},
        {"12 u16:4 u8:0xEE i16:1 i16:2 i16:3 i16:4 u16:100 u16:110 u16:120 u16:130 u16:2000 'bg13'",
         "T4 fx0 clear1 show1 bg0 zoom (1,2)-(3,4) s100,110-120,130 a0-0 d2000 bg13"},
        {"13 u16:4 u8:7 u8:0xEE i16:1 i16:2 i16:3 i16:4 u16:50 u16:60 u16:70 u16:80 u16:90 'bg14'",
         "T4 fx7 clear1 show1 bg0 zoom (1,2)-(3,4) s50,60-70,80 a0-0 d90 bg14"},
        {"14 u16:0 u8:0xEE i16:-1 i16:0 i16:1 i16:2 u16:1 u16:2 u16:3 u16:4 u16:5 'bg15'",
         "T0 fx0 clear0 show1 bg0 zoom (-1,0)-(1,2) s1,2-3,4 a0-0 d5 bg15"},
        {"15 u16:0 u8:8 u8:0xEE i16:9 i16:8 i16:7 i16:6 u16:5 u16:4 u16:3 u16:2 u16:1 'bg16'",
         "T0 fx8 clear0 show1 bg0 zoom (9,8)-(7,6) s5,4-3,2 a0-0 d1 bg16"},
        {"100 u16:5 u8:0 u8:3 'ch01'", "T5 fx0 clear0 show0 front3 entry (0,0)-(0,0) s0,0-0,0 a0-0 d0 ch01"},
        {"100 u16:5 u8:1 u8:0 'ch01'", "T5 fx0 clear0 show1 front0 entry (0,0)-(0,0) s0,0-0,0 a0-0 d0 ch01"},
        {"101 u16:6 u8:2 u8:9 'ch02'", "T6 fx2 clear0 show1 front9 entry (0,0)-(0,0) s0,0-0,0 a0-0 d0 ch02"},
        {"102 u16:0 u8:1 i16:-10 i16:20 i16:-30 i16:40 u16:700 'ch03'",
         "T0 fx0 clear0 show1 front1 move (-10,20)-(-30,40) s0,0-0,0 a0-0 d700 ch03"},
        {"103 u16:0 u8:3 u8:2 i16:1 i16:2 i16:3 i16:4 u16:5 'ch04'",
         "T0 fx3 clear0 show1 front2 move (1,2)-(3,4) s0,0-0,0 a0-0 d5 ch04"},
        {"104 u16:0 u8:4 i16:1 i16:2 i16:3 i16:4 u16:5 'ch05'",
         "T0 fx0 clear0 show1 front4 fade-in (1,2)-(3,4) s0,0-0,0 a0-0 d5 ch05"},
        {"105 u16:0 u8:5 i16:1 i16:2 i16:3 i16:4 u16:5 'ch06'",
         "T0 fx0 clear0 show1 front5 fade-out (1,2)-(3,4) s0,0-0,0 a0-0 d5 ch06"},
        {"106 u16:0 u8:6 u8:0xEE i16:1 i16:2 i16:3 i16:4 u16:10 u16:20 u16:30 u16:40 u16:50 'ch07'",
         "T0 fx0 clear0 show1 front6 zoom (1,2)-(3,4) s10,20-30,40 a0-0 d50 ch07"},
        {"107 u16:0 u8:1 u8:7 u8:0xEE i16:1 i16:2 i16:3 i16:4 u16:10 u16:20 u16:30 u16:40 u16:50 'ch08'",
         "T0 fx1 clear0 show1 front7 zoom (1,2)-(3,4) s10,20-30,40 a0-0 d50 ch08"},
        {"108 u16:0 u8:8 'ch09'", "T0 fx0 clear0 show1 front8 image (0,0)-(0,0) s0,0-0,0 a0-0 d0 ch09"},
        {"110 u16:0 u8:2 u8:0xEE i16:1 i16:2 i16:3 i16:4 u16:10 u16:20 u16:30 u16:40 u16:250 u16:1000 u16:800 'ch10'",
         "T0 fx0 clear0 show1 front2 full (1,2)-(3,4) s10,20-30,40 a250-1000 d800 ch10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = std::string("graphics ") + c.line;
        // The assembler's strings stand in double quotes, so the table's single ones are swapped
        // before the line is assembled.
        for (char& ch : line)
            if (ch == '\'') ch = '"';
        PictureCommand p;
        ASSERT_EQ(ReadPictureCommand(Command(line), &p), 1);
        EXPECT_EQ(Describe(p), c.decoded);
        // The layer field numbers backgrounds and front layers in one sequence: a background is 0
        // here, and front layer 3 is kFirstFrontLayer + 3.
        EXPECT_EQ(p.layer, p.background ? 0 : kFirstFrontLayer + p.frontLayer);
        // None of these cases uses transition 65535, the one that splits a mask name off the text.
        EXPECT_STREQ(p.mask, "");
    }
}

// Checks how a name is taken from the text: split at "#" for transition 65535, kept whole
// otherwise, commas included, and emptied when it exceeds 31 characters. It is never shortened, as
// a shortened name could stand for a different picture.
TEST(GraphicsArgsTest, PictureNamesAndTheRuleMaskPrefix) {
    // The two sides of the limit. The length is measured after the split, so 31 characters
    // followed by "#m" still fit, while 32 lose the name but keep the mask.
    const std::string name31(31, 'n'), name32(32, 'n');
    struct Case {
        const char* label;
        std::string line;
        std::string name, mask;
    } cases[] = {
        {"mask split off", "graphics 0 u16:65535 \"bg01#m01\"", "bg01", "m01"},
        {"rule mask without a mask name", "graphics 2 u16:65535 \"bg01\"", "bg01", ""},
        {"only the mask transition splits", "graphics 2 u16:3 \"bg#01\"", "bg#01", ""},
        {"a name is taken whole, commas and all", "graphics 101 u16:0 u8:0 u8:1 \"a,b\"", "a,b", ""},
        {"a name an entry keeps", "graphics 2 u16:0 \"" + name31 + "\"", name31, ""},
        {"a name too long for an entry loads nothing", "graphics 2 u16:0 \"" + name32 + "\"", "", ""},
        {"too long beside its mask", "graphics 2 u16:65535 \"" + name32 + "#m\"", "", "m"},
        {"a long name fitting after the split", "graphics 2 u16:65535 \"" + name31 + "#m\"", name31, "m"},
        {"no text at all", "graphics 2 u16:0", "", ""},
        {"a text no name fits names no mask either", "graphics 2 u16:65535 \"" + std::string(1100, 'x') + "#m\"", "",
         ""},
        // No terminator of its own: the text runs to the end of the arguments.
        {"a text filling the record", "graphics 2 u16:65535 b:\"" + std::string(kScriptArgsSize - 2, 'y') + "\"", "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PictureCommand p;
        ASSERT_EQ(ReadPictureCommand(Command(c.line), &p), 1);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.mask, c.mask);
    }
}

// Tries every picture sub-command one byte short of its fixed fields and then at exactly that
// length, so a wrong size in any one layout shows up.
TEST(GraphicsArgsTest, PictureCommandsCutShortOrPastTheFrontLayersAreRefused) {
    struct Case {
        u16 sub;
        // The sum of the fixed field sizes. For BG_MOVE_EX it is 2 for the transition, 1 for the
        // effect, 8 for four coordinates and 2 for the duration, 13 in all; LAYER_FULL comes to
        // 26.
        size_t nameAt;  // where the fixed fields end
    } cases[] = {
        {BG_CLEAR, 2},
        {BG_CLEAR_EX, 3},
        {BG, 2},
        {BG_EX, 3},
        {BG_POS_CLEAR, 6},
        {BG_POS_CLEAR_EX, 7},
        {BG_POS, 6},
        {BG_POS_EX, 7},
        {BG_MOVE_CLEAR, 12},
        {BG_MOVE_CLEAR_EX, 13},
        {BG_MOVE, 12},
        {BG_MOVE_EX, 13},
        {BG_ZOOM_CLEAR, 21},
        {BG_ZOOM_CLEAR_EX, 22},
        {BG_ZOOM, 21},
        {BG_ZOOM_EX, 22},
        {LAYER_CLEAR, 4},
        {LAYER, 4},
        {LAYER_MOVE, 13},
        {LAYER_MOVE_EX, 14},
        {LAYER_FADE, 13},
        {LAYER_FADE_NOWAIT, 13},
        {LAYER_ZOOM, 22},
        {LAYER_ZOOM_EX, 23},
        {LAYER_IMAGE, 3},
        {LAYER_FULL, 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        PictureCommand p;
        // One byte short: the last fixed field is incomplete, or absent if it is a single byte.
        ScriptCommand command = Filled(c.sub, c.nameAt - 1);
        EXPECT_EQ(ReadPictureCommand(command, &p), 0);
        // The buffer behind the record does not count, whatever it holds.
        std::memset(command.args + c.nameAt - 1, 1, 8);
        EXPECT_EQ(ReadPictureCommand(command, &p), 0);
        // Every fixed field and no text: the front layer byte 0x11 lies past 9.
        command = Filled(c.sub, c.nameAt);
        // Relies on the numbering: the background sub-commands lie below LAYER_CLEAR and the front
        // ones from it upwards.
        const bool front = c.sub >= LAYER_CLEAR;
        // With the fixed fields complete, a missing text is no error for a background and gives an
        // empty name. The front commands are refused for their layer number, not their length.
        EXPECT_EQ(ReadPictureCommand(command, &p), front ? 0 : 1);
        if (!front) {
            EXPECT_STREQ(p.name, "");
        }
    }

    PictureCommand p;
    // Layer 10 is the first one past the end. The two lines below try other layouts, where the
    // layer byte stands at a different offset, or a value far outside the range.
    EXPECT_EQ(ReadPictureCommand(Command("graphics 101 u16:0 u8:0 u8:10 \"ch\""), &p), 0);
    EXPECT_EQ(ReadPictureCommand(Command("graphics 108 u16:0 u8:255 \"ch\""), &p), 0);
    EXPECT_EQ(ReadPictureCommand(Command("graphics 100 u16:0 u8:0 u8:12 \"ch\""), &p), 0);
    // Other commands, other groups.
    EXPECT_EQ(ReadPictureCommand(Command("graphics 150"), &p), 0);
    EXPECT_EQ(ReadPictureCommand(Command("graphics 200 u16:0 u8:1 \",a\""), &p), 0);
    // The arguments would suit a background picture, but the group is flow: the sub-command's
    // number alone must not decide.
    EXPECT_EQ(ReadPictureCommand(Command("flow 2 u16:0 \"bg\""), &p), 0);
}

// A pattern may hold at most one conversion, and it must take a plain int, as "%d" and "%03i" do.
// "%s" wants a pointer, "%ld" a long and "%*d" a second argument, so these are refused, while "%%"
// is plain text and does not count.
TEST(GraphicsArgsTest, FramePatternsFollowTheSpritesCellNames) {
    struct Case {
        // The length that matters is that of the formatted name, not of the pattern. For cell
        // number 20, 29 letters and "%d" give 31 characters, which fit; 30 letters give 32, which
        // do not.
        std::string pattern;
        int accepted;
    } cases[] = {
        {"bg_anim%02d", 1},
        {"bg_anim%d", 1},
        {"bg%03i", 1},
        {"100%%_%d", 1},
        // No conversion: every cell shows the one picture.
        {"bg_still", 1},
        {"%s", 0},
        {"bg%d_%d", 0},
        {"bg%n", 0},
        {"bg%*d", 0},
        {"bg%ld", 0},
        {"bg%", 0},
        {"bg%f", 0},
        // Cells keep 31 bytes: the widest name (number 20) must fit whole.
        {std::string(29, 'c') + "%d", 1},
        {std::string(30, 'c') + "%d", 0},
        {std::string(31, 'c'), 1},
        {std::string(32, 'c'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        FramesCommand f;
        // The pattern starts at byte 6: one unread byte, two for the cell time and three more
        // unread.
        const int read = ReadFramesCommand(Command("graphics 50 u8:0xEE u16:120 x:eeeeee \"" + c.pattern + "\""), &f);
        ASSERT_EQ(read, c.accepted);
        // After a refusal the contents of the command have no meaning and are not compared.
        if (!read) continue;
        EXPECT_EQ(f.cellTime, 120);
        EXPECT_EQ(f.pattern, c.pattern);
    }
    FramesCommand f;
    // Five bytes end inside the fixed fields. Six zero bytes with an empty pattern, in the next
    // check, are complete and accepted.
    EXPECT_EQ(ReadFramesCommand(Filled(BG_FRAMES, 5), &f), 0);
    EXPECT_EQ(ReadFramesCommand(Command("graphics 50 z:6 \"\""), &f), 1);
    EXPECT_EQ(ReadFramesCommand(Command("graphics 51 z:6 \"a%d\""), &f), 0);
}

// Fields count from 1 and front layers from 0, so a field usually goes to the layer one below its
// number. Two pictures are the exception: they take layers 1 and 2.
TEST(GraphicsArgsTest, SeveralCharactersGoToConsecutiveFrontLayers) {
    struct Case {
        // The layer is -1 when nothing may be placed: field 0, a field beyond the count, such as
        // field 3 of 2, or one past the tenth layer, as field 11 stays even with a count of 255.
        int count, field, layer;
    } cases[] = {
        {1, 1, 0},    {2, 1, 1},  {2, 2, 2},  {3, 1, 0},  {3, 3, 2},    {10, 10, 9},
        {11, 11, -1}, {2, 3, -1}, {0, 1, -1}, {5, 0, -1}, {255, 10, 9}, {255, 11, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(MultiImageLayer(c.count, c.field), c.layer) << c.count << " " << c.field;
}

// What one front layer should have received. Layers that a case does not list are expected to stay
// unused.
struct FieldCase {
    int layer;
    MultiImageFieldKind kind;
    const char* name;
    // Tells a y of 0 that was written from one that was left out; the latter is replaced by the y
    // of the layer's entry when the values are worked out.
    u8 yGiven;
    i32 y;
    float scaleX, scaleY;
};

// Goes through all the front layers and not just the listed ones, so a field that landed on the
// wrong layer fails twice: where it is missing and where it turned up.
void ExpectFields(const MultiImageCommand& m, const std::vector<FieldCase>& used) {
    for (int layer = 0; layer < kFrontLayerCount; ++layer) {
        SCOPED_TRACE(layer);
        const MultiImageField& f = m.fields[layer];
        const FieldCase* want = nullptr;
        for (const FieldCase& c : used)
            if (c.layer == layer) want = &c;
        if (!want) {
            // An unused layer's other members are not compared, as its kind alone says that there
            // is nothing to read.
            EXPECT_EQ(f.kind, MULTI_FIELD_NONE);
            continue;
        }
        EXPECT_EQ(f.kind, want->kind);
        EXPECT_STREQ(f.name, want->name);
        EXPECT_EQ(f.yGiven, want->yGiven);
        // Without a given y the member holds no agreed value, so it is left out of the comparison.
        if (want->yGiven) {
            EXPECT_EQ(f.y, want->y);
        }
        EXPECT_FLOAT_EQ(f.scaleX, want->scaleX);
        EXPECT_FLOAT_EQ(f.scaleY, want->scaleY);
    }
}

// The three sub-commands treat a field differently. 200 takes it as a bare name, slashes included.
// 202 splits it at "/" and calls it VALUES if there is one. 203 treats a bare name as VALUES at
// the defaults, and "-" alone as KEEP.
TEST(GraphicsArgsTest, SeveralCharactersReadTheirFields) {
    // One character more than an entry's name can hold; the field still counts as a name, but an
    // empty one.
    const std::string long32(32, 'q');
    struct Case {
        const char* label;
        std::string line;
        u16 transition;
        u8 count;
        // Values follow the name as y, scale x and scale y, and one left blank keeps its default.
        // "d/ /2" therefore gives no y, a scale x of 2 and a scale y of 1.
        std::vector<FieldCase> fields;
    } cases[] = {
        // Field 0 is not read; two pictures stand at entries 1 and 2.
        {"two names",
         "graphics 200 u16:4 u8:2 \"skip, a ,b\"",
         4,
         2,
         {{1, MULTI_FIELD_NAME, "a", 0, 0, 1, 1}, {2, MULTI_FIELD_NAME, "b", 0, 0, 1, 1}}},
        {"one name", "graphics 200 u16:0 u8:1 \",a\"", 0, 1, {{0, MULTI_FIELD_NAME, "a", 0, 0, 1, 1}}},
        // MULTI_IMAGE's names are names: a "/" is a folder.
        {"a name with a folder",
         "graphics 200 u16:0 u8:1 \",sub/a\"",
         0,
         1,
         {{0, MULTI_FIELD_NAME, "sub/a", 0, 0, 1, 1}}},
        {"fields missing", "graphics 200 u16:0 u8:3 \",a\"", 0, 3, {{0, MULTI_FIELD_NAME, "a", 0, 0, 1, 1}}},
        {"a name too long for an entry",
         "graphics 200 u16:0 u8:1 \"," + long32 + "\"",
         0,
         1,
         {{0, MULTI_FIELD_NAME, "", 0, 0, 1, 1}}},
        {"no fields", "graphics 200 u16:65535 u8:0 \",a,b\"", 65535, 0, {}},
        {"values",
         "graphics 202 u16:0 u8:2 \",a,b/100/0.5/1.5\"",
         0,
         2,
         {{1, MULTI_FIELD_NAME, "a", 0, 0, 1, 1}, {2, MULTI_FIELD_VALUES, "b", 1, 100, 0.5f, 1.5f}}},
        {"values left out keep their defaults",
         "graphics 202 u16:0 u8:3 \",c/-20,d/ /2,e/7//\"",
         0,
         3,
         {{0, MULTI_FIELD_VALUES, "c", 1, -20, 1, 1},
          {1, MULTI_FIELD_VALUES, "d", 0, 0, 2, 1},
          {2, MULTI_FIELD_VALUES, "e", 1, 7, 1, 1}}},
        {"empty, kept and given",
         "graphics 203 u16:0 u8:3 \",,-,c/5/2/3\"",
         0,
         3,
         {{1, MULTI_FIELD_KEEP, "-", 0, 0, 1, 1}, {2, MULTI_FIELD_VALUES, "c", 1, 5, 2, 3}}},
        {"a bare name placed at the defaults",
         "graphics 203 u16:0 u8:1 \",d\"",
         0,
         1,
         {{0, MULTI_FIELD_VALUES, "d", 0, 0, 1, 1}}},
        {"a kept picture with values",
         "graphics 203 u16:0 u8:1 \",-/9/1/1\"",
         0,
         1,
         {{0, MULTI_FIELD_VALUES, "-", 1, 9, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MultiImageCommand m;
        // An empty field list, or fewer fields than the count promises, is still a readable
        // command; the layers concerned just stay unused.
        ASSERT_EQ(ReadMultiImageCommand(Command(c.line), &m), 1);
        EXPECT_EQ(m.transition, c.transition);
        EXPECT_EQ(m.count, c.count);
        ExpectFields(m, c.fields);
    }
}

// A count above ten does not make the command fail: the first ten fields land on their layers and
// the rest are ignored.
TEST(GraphicsArgsTest, FieldsPastTheLastFrontLayerAreDropped) {
    std::string text = "p0";
    // Text field 0 is skipped by the reader, so "p1" is the first to be placed and goes to layer
    // 0, "p10" goes to layer 9, and "p11" and "p12" find no layer.
    for (int i = 1; i <= 12; ++i) text += ",p" + std::to_string(i);
    MultiImageCommand m;
    ASSERT_EQ(ReadMultiImageCommand(Command("graphics 200 u16:0 u8:12 \"" + text + "\""), &m), 1);
    for (int layer = 0; layer < kFrontLayerCount; ++layer)
        EXPECT_EQ(std::string(m.fields[layer].name), "p" + std::to_string(layer + 1)) << layer;

    // The transition and the count take three bytes, so two are not enough.
    EXPECT_EQ(ReadMultiImageCommand(Filled(MULTI_IMAGE_EX, 2), &m), 0);
    // 201 lies between two known numbers but is not one of these commands, although its arguments
    // would fit.
    EXPECT_EQ(ReadMultiImageCommand(Command("graphics 201 u16:0 u8:1 \",a\""), &m), 0);
}

// A transition by mask cannot run without a loaded mask and falls back to transition 1. Other
// numbers pass through unchanged, even 65534, its nearest neighbour, so an unknown number is not
// corrected here.
TEST(GraphicsArgsTest, TheRuleMaskTransitionNeedsItsMask) {
    struct Case {
        u16 number;
        // Whether a mask is loaded at the time, not whether this command named one: a mask loaded
        // earlier also serves.
        int maskReady;
        int prepared;
    } cases[] = {
        {kRuleMaskTransition, 1, kRuleMaskTransition},
        // No mask loaded, by the command or ever: the 500 ms fade.
        {kRuleMaskTransition, 0, 1},
        {20, 0, 20},
        {0, 0, 0},
        {65534, 0, 65534},
    };
    for (const Case& c : cases) EXPECT_EQ(ResolveTransition(c.number, c.maskReady), c.prepared) << c.number;
}

// The sources rank in this order: values written in the field, then those of the sprite the layer
// showed if the field is "-", then the entry's y with scale 1 and alpha 1.
TEST(GraphicsArgsTest, AKeptFieldTakesTheValuesOfWhatItsLayerShowed) {
    // The y of 40 differs from the sprite's 34 and the field's 5, so a result shows where it came
    // from.
    const CharaPosition entry = {-200, 40};
    Sprite shown;
    // Of this position just the y of 34 is carried over; the result has no member for x.
    shown.SetPosition(12, 34, 0);
    shown.SetScale(0.5f, 2.0f, 1);
    shown.SetAlpha(0.75f);

    MultiImageCommand m;
    // With three fields there is no shift, so layer 0 holds the kept field, layer 1 the one with
    // values and layer 2 the bare name.
    ASSERT_EQ(ReadMultiImageCommand(Command("graphics 203 u16:0 u8:3 \",-,c/5/2/3,d\""), &m), 1);
    struct Case {
        const char* name;
        // Refers into m, which has to stay alive and unchanged while the table is in use.
        const MultiImageField& field;
        // Null stands for a layer that showed nothing. For "given" a sprite is passed on purpose,
        // to show that its values, alpha 0.75 among them, are ignored.
        const Sprite* kept;
        MultiImageValues values;
    } cases[] = {
        {"kept from the sprite", m.fields[0], &shown, {34, 0.5f, 2.0f, 0.75f}},
        // Nothing shown there: the entry's y, scale 1, alpha 1.
        {"kept, nothing shown", m.fields[0], nullptr, {40, 1, 1, 1}},
        {"given", m.fields[1], &shown, {5, 2, 3, 1}},
        {"a bare name", m.fields[2], nullptr, {40, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MultiImageValues v = MultiImageExValues(c.field, c.kept, entry);
        EXPECT_FLOAT_EQ(v.y, c.values.y);
        EXPECT_FLOAT_EQ(v.scaleX, c.values.scaleX);
        EXPECT_FLOAT_EQ(v.scaleY, c.values.scaleY);
        EXPECT_FLOAT_EQ(v.alpha, c.values.alpha);
    }
}

// Writes a command to bytes and reads it back from a script record whose arguments are those
// bytes, so the writer and the reader must agree on every offset tested.
TEST(GraphicsArgsTest, DeferredRecordsAreTheirArguments) {
    DeferredCommand d;
    // Gives the fields that are not set below a defined content before the whole structure is
    // written out.
    d.Reset();
    d.layer = 3;
    std::strcpy(d.image, "ch05");
    d.positionOn = 1;
    d.position[0] = -12.5f;
    d.alphaOn = 1;
    d.alpha = 0.25f;
    d.duration = 400;
    std::strcpy(d.face, "f01");
    d.queue = kDeferredQueueB;
    d.delay = 900;
    d.skippable = 0;
    u8 bytes[kDeferredCommandSize];
    ASSERT_EQ(WriteDeferredCommand(d, bytes, sizeof bytes), 1);
    // The script line takes raw bytes as hex text, two digits each with the high half first: 0x4f
    // becomes "4f".
    std::string hex;
    for (u8 b : bytes) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }

    DeferredCommand read;
    // The target is not reset first; what the checks below find in it has to come from the record.
    ASSERT_EQ(ReadDeferredArgs(Command("graphics 250 x:" + hex), &read), 1);
    EXPECT_EQ(read.layer, 3u);
    EXPECT_STREQ(read.image, "ch05");
    EXPECT_EQ(read.positionOn, 1u);
    EXPECT_FLOAT_EQ(read.position[0], -12.5f);
    EXPECT_EQ(read.alphaOn, 1u);
    EXPECT_FLOAT_EQ(read.alpha, 0.25f);
    EXPECT_EQ(read.duration, 400u);
    EXPECT_STREQ(read.face, "f01");
    EXPECT_EQ(read.queue, kDeferredQueueB);
    EXPECT_EQ(read.delay, 900u);
    EXPECT_EQ(read.skippable, 0u);

    // Two hex digits fewer make the arguments one byte too short, and the reader must refuse
    // instead of filling in the rest.
    EXPECT_EQ(ReadDeferredArgs(Command("graphics 250 x:" + hex.substr(0, hex.size() - 2)), &read), 0);
    // The right bytes under a different sub-command are not a deferred record.
    EXPECT_EQ(ReadDeferredArgs(Command("graphics 251 x:" + hex), &read), 0);
}

TEST(GraphicsArgsTest, MovieEffectAndOverlayCommandsReadTheirFields) {
    MovieCommand movie;
    ASSERT_EQ(ReadMovieCommand(Command("graphics 300 u8:3 u16:0x1234 \"op, movie\""), &movie), 1);
    EXPECT_EQ(movie.bank, 3);
    EXPECT_EQ(movie.index, 0x1234);
    // The comma and the space belong to the name here: the text is not split into fields.
    EXPECT_STREQ(movie.name, "op, movie");
    // The bank and the index need three bytes.
    EXPECT_EQ(ReadMovieCommand(Filled(MOVIE_PLAY, 2), &movie), 0);

    LayerMovieCommand layerMovie;
    ASSERT_EQ(ReadLayerMovieCommand(Command("graphics 310 u16:640 u16:65535 u8:1 \" ed.mpg , unused\""), &layerMovie),
              1);
    EXPECT_EQ(layerMovie.x, 640);
    // The position is unsigned, so 65535 stays as it is and does not become -1.
    EXPECT_EQ(layerMovie.y, 65535);
    EXPECT_EQ(layerMovie.loop, 1);
    // Unlike the movie above, this command takes the first comma field and trims the blanks around
    // it.
    EXPECT_STREQ(layerMovie.name, "ed.mpg");
    // Two coordinates and the loop byte make five bytes.
    EXPECT_EQ(ReadLayerMovieCommand(Filled(LAYER_MOVIE, 4), &layerMovie), 0);

    // Both flash commands share one layout, so they are read from the same arguments.
    for (u16 sub : {FLASH, FLASH_OPTIONAL}) {
        SCOPED_TRACE(sub);
        FlashCommand flash;
        // Four single bytes and three times of two bytes come to ten, which is why a record of
        // nine is refused below.
        const std::string args = " u8:255 u8:128 u8:1 u8:2 u16:100 u16:200 u16:65535";
        ASSERT_EQ(ReadFlashCommand(Command("graphics " + std::to_string(sub) + args), &flash), 1);
        EXPECT_EQ(flash.red, 255);
        EXPECT_EQ(flash.green, 128);
        EXPECT_EQ(flash.blue, 1);
        EXPECT_EQ(flash.blend, 2);
        EXPECT_EQ(flash.time1, 100);
        EXPECT_EQ(flash.time2, 200);
        EXPECT_EQ(flash.time3, 65535);
        EXPECT_EQ(ReadFlashCommand(Filled(sub, 9), &flash), 0);
    }

    QuakeCommand quake;
    ASSERT_EQ(ReadQuakeCommand(Command("graphics 410 u8:99 u8:6"), &quake), 1);
    // The reader passes on an unusual direction as written, so a range check, where one is needed,
    // falls to the code that uses it.
    EXPECT_EQ(quake.direction, 99);
    EXPECT_EQ(quake.count, 6);
    EXPECT_EQ(ReadQuakeCommand(Filled(QUAKE, 1), &quake), 0);

    // Sub-command 500 has no flag byte and reports 1, while 501 and 510 read theirs first and hand
    // on values other than 0 and 1 unchanged. The name is the whole text, commas included.
    struct OverlayCase {
        std::string line;
        u8 flag;
        const char* name;
    } overlays[] = {
        {"graphics 500 \"cal_01, x\"", 1, "cal_01, x"},
        {"graphics 501 u8:0 \"cal_02\"", 0, "cal_02"},
        {"graphics 501 u8:2 \"cal_03\"", 2, "cal_03"},
        {"graphics 510 u8:1 \"gauge\"", 1, "gauge"},
        {"graphics 500", 1, ""},
        {"graphics 510 u8:1", 1, ""},
    };
    for (const OverlayCase& c : overlays) {
        SCOPED_TRACE(c.line);
        OverlayCommand overlay;
        ASSERT_EQ(ReadOverlayCommand(Command(c.line), &overlay), 1);
        EXPECT_EQ(overlay.flag, c.flag);
        EXPECT_STREQ(overlay.name, c.name);
    }
    OverlayCommand overlay;
    // These two need their flag byte, so empty arguments are refused, whereas 500 accepts them
    // with an empty name.
    EXPECT_EQ(ReadOverlayCommand(Filled(CALENDAR_SHOW, 0), &overlay), 0);
    EXPECT_EQ(ReadOverlayCommand(Filled(NAVI_GAUGE_IMAGE, 0), &overlay), 0);

    u32 ms = 0;
    for (u16 sub : {MASK_PARAM, MASK_STEP}) {
        // The highest bit of this value is set, and it must come back as a large unsigned time,
        // with its four bytes in the right order.
        ASSERT_EQ(ReadMaskTimeCommand(Command("graphics " + std::to_string(sub) + " u32:0x89abcdef"), &ms), 1);
        EXPECT_EQ(ms, 0x89abcdefu);
        EXPECT_EQ(ReadMaskTimeCommand(Filled(sub, 3), &ms), 0);
    }
    // A complete time under a number that is neither of the two mask commands.
    EXPECT_EQ(ReadMaskTimeCommand(Command("graphics 992 u32:1"), &ms), 0);
}

// The table gives a layer for each of the ten positions, and merging replaces a position when its
// value is a front layer from 0 to 9.
TEST(GraphicsArgsTest, TheFrontOrderTakesOnlyFrontLayers) {
    FrontOrderCommand table;
    ASSERT_EQ(ReadFrontOrderCommand(Command("graphics 900 x:09080706050403020100"), &table), 1);
    // Starts from an order that differs from the table's in most positions, so the result 9 to 0
    // shows that the values were really taken over.
    i32 order[kFrontLayerCount] = {4, 3, 2, 1, 0, 5, 6, 7, 8, 9};
    MergeFrontOrder(table, order);
    for (int i = 0; i < kFrontLayerCount; ++i) EXPECT_EQ(order[i], 9 - i) << i;

    // Values above 9 would be drawn as layers outside the ten; their positions keep what they drew.
    ASSERT_EQ(ReadFrontOrderCommand(Command("graphics 900 x:000a02ff04050607080b"), &table), 1);
    // The order enters this merge as 9 down to 0. The values 0x0a, 0xff and 0x0b at positions 1, 3
    // and 9 are out of range, so those positions keep 8, 6 and 0.
    MergeFrontOrder(table, order);
    // The merge does not make the order a permutation: layers 0, 6 and 8 stand here twice, while
    // 1, 3 and 9 are missing.
    const i32 expected[kFrontLayerCount] = {0, 8, 2, 6, 4, 5, 6, 7, 8, 0};
    for (int i = 0; i < kFrontLayerCount; ++i) EXPECT_EQ(order[i], expected[i]) << i;

    // One byte for each of the ten layers is required; a table of nine is refused as a whole.
    EXPECT_EQ(ReadFrontOrderCommand(Filled(PARAM_TABLE, 9), &table), 0);
}

}  // namespace
