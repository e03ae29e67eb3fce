// Chooses between the real host backends and their headless twins.
// The program runs on the real ones; tests call UseHeadless() before anything else.
#pragma once

namespace host {

// Switches every host module to its headless backend and resets the headless state
// (virtual clock at 0, empty event queue, no queued answers, empty drive table).
void UseHeadless();
bool IsHeadless();

}  // namespace host
