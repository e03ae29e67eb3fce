// Compiled scripts in a test game folder, written from the assembler's text form.
#pragma once
#include <string>

#include "tests/support/game_folder.h"

namespace testsupport {

// Assembles text and adds it as the loose script "script/<name>.sct". False on an
// assembler error, with the message in error when given.
bool AddScript(GameFolder& folder, const std::string& name, const std::string& text, std::string* error = nullptr);

// A "start" that stops at once on a line of text, for tests that only need the
// game to start.
bool AddIdleStartScript(GameFolder& folder);

}  // namespace testsupport
