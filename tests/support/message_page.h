// A started game ready to show a message page: the voice "v1" (1.5 s) in
// vic.pac, text textures 0 and 1, the message window 800 x 200 at y 400 with
// its text at (20, 20), and text shown at once.
#pragma once
#include "tests/support/headless_game.h"

namespace testsupport {

bool StartOnMessageWindow(HeadlessGame& h);

}  // namespace testsupport
