// Stands in for the debugger output.
#pragma once

namespace host::sys {

// Writes the text to stderr, cut at 4 KB. Headless: also kept for tests.
void DebugOutput(const char* text);

namespace headless {
// Everything written through DebugOutput since UseHeadless(), in order.
const char* DebugLog();
void ClearDebugLog();
}  // namespace headless

}  // namespace host::sys
