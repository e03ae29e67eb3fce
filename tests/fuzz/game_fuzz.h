// Shared by the fuzz targets that run the whole game headless: boxes go
// unanswered instead of stopping the run, and the font library's one-time
// set-up, which it never frees, is not reported as a leak of an input.
// Included by the one source file of each such target.
#pragma once
#include "host/window/headless.h"
#include "host/window/message_box.h"

extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace gamefuzz {

inline void AnyAnswer(const char*, const char*) {}

// After each host reset, which forgets the hook.
inline void AnswerNoBoxes() { host::window::headless::SetUnansweredHook(AnyAnswer); }

}  // namespace gamefuzz
