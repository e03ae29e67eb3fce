// What the menu commands of the flow group read from their arguments and hand
// on to their menus.
#include "game/script/flow_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/script/script_program.h"
#include "tests/support/assembled_command.h"
#include "tests/support/script_assembler.h"

namespace {

ScriptCommand Command(const std::string& line) { return testsupport::AssembledCommand(line); }

TEST(FlowCommandsTest, MenuCommandsReadTheirHeadFieldsAndTransitionPrefix) {
    struct Case {
        const char* name;
        const char* line;
        u16 transition, count;
        const char* fields[3];
        const char* mask;
        int changesStage;
    } cases[] = {
        {"map menu", "flow 41 u16:7 u16:3 \" bg , btn \"", 7, 3, {"bg", "btn", ""}, "", 1},
        // The prefix applies to the buttons' field alone.
        {"map, mask", "flow 41 u16:65535 u16:2 \"bg#x,btn#m1\"", 65535, 2, {"bg#x", "btn", ""}, "m1", 1},
        {"bare map, mask", "flow 91 u16:65535 u16:1 \"bg,btn#m2,more\"", 65535, 1, {"bg", "btn", "more"}, "m2", 1},
        {"entry menu", "flow 42 u16:4 u16:12 \"bg,sheet,over\"", 4, 12, {"bg", "sheet", "over"}, "", 1},
        {"entry, mask", "flow 42 u16:65535 u16:9 \"bg#x,sh#y,ov#m3\"", 65535, 9, {"bg#x", "sh#y", "ov"}, "m3", 1},
        // Without a background of its own the stage stays, whatever transition is named.
        {"entry over the stage", "flow 42 u16:4 u16:2 \"-,sheet,over\"", 4, 2, {"-", "sheet", "over"}, "", 0},
        {"ring, mask", "flow 92 u16:65535 u16:9 \"RING_A#m4\"", 65535, 9, {"RING_A", "", ""}, "m4", 1},
        // Only the rule-mask transition splits at "#".
        {"ring select", "flow 92 u16:3 u16:0 \"RING#B\"", 3, 0, {"RING#B", "", ""}, "", 1},
        {"no text", "flow 41 u16:2 u16:5", 2, 5, {"", "", ""}, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuCommand menu;
        ASSERT_EQ(ReadMenuCommand(Command(c.line), &menu), 1);
        EXPECT_EQ(menu.transition, c.transition);
        EXPECT_EQ(menu.count, c.count);
        for (int i = 0; i < 3; ++i) EXPECT_STREQ(menu.fields[i], c.fields[i]) << i;
        EXPECT_STREQ(menu.mask, c.mask);
        EXPECT_EQ(menu.changesStage, c.changesStage);
    }
}

TEST(FlowCommandsTest, AMenuTextFillingTheWholeRecordIsCutToItsFields) {
    // No terminator of its own: the text runs to the end of the arguments.
    const std::string text(kScriptArgsSize - 4, 'a');
    MenuCommand menu;
    ASSERT_EQ(ReadMenuCommand(Command("flow 92 u16:65535 u16:0 b:\"" + text + "\""), &menu), 1);
    EXPECT_EQ(std::strlen(menu.fields[0]), kTokenBufferSize - 1);
    EXPECT_STREQ(menu.mask, "");
}

TEST(FlowCommandsTest, OtherCommandsAreNoMenus) {
    MenuCommand menu;
    for (const char* line : {"flow 1 u8:1 u8:1 \"a\"", "flow 50 i16:0 i16:0 i16:1 i16:1 \"b\"", "graphics 41 u16:0"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(ReadMenuCommand(Command(line), &menu), 0);
    }
}

}  // namespace
