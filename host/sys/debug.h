// Stands in for the debugger output.
#pragma once

namespace host::sys {

// Writes the text to stderr, cut at 4 KB. Headless: also kept for tests.
void DebugOutput(const char* text);

}  // namespace host::sys
