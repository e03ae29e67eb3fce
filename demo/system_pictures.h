// The demo's system pictures, drawn in code at build time: the choice item's
// three cells, the quit question with its text written in by the font code,
// the yes/no buttons and the saved notice, and where "_system" places them so
// the whole-game test can find them on screen.
#pragma once
#include <string>
#include <vector>

#include "tests/support/grp_encoder.h"

namespace demo {

// SELECT in the demo's "_system".
constexpr int kSelectWidth = 360, kSelectHeight = 44, kSelectPosY = 220, kSelectNextY = 16;
// MESSAGE in the demo's "_system": the question's picture and its buttons.
constexpr int kMessageX = 200, kMessageY = 180, kMessageWidth = 400, kMessageHeight = 180;
constexpr int kMessageButtonX = 50, kMessageButtonY = 116, kMessageButtonWidth = 120, kMessageButtonHeight = 40;
constexpr int kMessageButtonNextX = 180;

struct SystemPicture {
    std::string name;
    testsupport::GrpSource source;
};
// "sys_select", "sys_message_base_01" (the quit question), "sys_message_base_06"
// (the quick save's notice) and "sys_message_button".
// Without a font on the building machine the buttons get a circle and a cross
// instead of their words, and the question's text is left out.
std::vector<SystemPicture> SystemPictures();

}  // namespace demo
