// The demo's message window: its pictures, drawn in code at build time, and
// where "_system" places the window, so the whole-game test can look for them.
#pragma once
#include <string>
#include <vector>

#include "tests/support/grp_encoder.h"

namespace demo {

// MESSAGEWINDOW's MW_DRAW_* in the demo's "_system".
constexpr int kWindowX = 20, kWindowY = 410, kWindowWidth = 760, kWindowHeight = 175;

struct WindowPicture {
    std::string name;
    testsupport::GrpSource source;
};
// The frame (name tab included) and the click-wait cells, with alpha.
std::vector<WindowPicture> MessageWindowPictures();

}  // namespace demo
