// One line of script assembly turned into the record the interpreter fetches,
// for tests of how a command group reads its arguments.
#pragma once
#include <string>

#include "game/script/script_command.h"

namespace testsupport {

// The first record of the assembled line, as ScriptProgram hands it out; a
// line that does not assemble fails the test and gives a zeroed record.
ScriptCommand AssembledCommand(const std::string& line);

}  // namespace testsupport
