/*
 * Assembles one line of script into bytes, loads them as a program and copies out record 0,
 * reporting a failure of any step through EXPECT, which lets the caller's test run on.
 */
#include "tests/support/assembled_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/script/script_program.h"
#include "tests/support/script_assembler.h"

namespace testsupport {

ScriptCommand AssembledCommand(const std::string& line) {
    std::vector<u8> bytes;
    std::string error;
    EXPECT_TRUE(AssembleScript(line + "\n", &bytes, &error)) << error;
    ScriptProgram program;
    EXPECT_EQ(program.LoadFromMemory(bytes.data(), bytes.size(), "t"), 1);
    ScriptCommand command;
    // Cleared first, so a failed fetch does not hand back stray stack bytes.
    std::memset(&command, 0, sizeof command);
    EXPECT_EQ(program.GetCommand(0, &command), 1);
    return command;
}

}  // namespace testsupport
