// The demo's pictures, drawn in code: three backgrounds of one hillside (dusk,
// night, dawn), the cells of a firefly animation over the dusk one, two
// characters with soft edges, and the rule mask of the dawn transition.
#pragma once
#include <string>
#include <vector>

#include "host/sys/types.h"
#include "tests/support/grp_encoder.h"

namespace demo {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// The cells BG_FRAMES steps through, "demo_fly01" to "demo_fly20".
constexpr int kFireflyCells = 20;

// One picture of grd.pac under its resource name.
struct DemoPicture {
    std::string name;
    testsupport::GrpSource source;
    bool alpha = false;  // stored with its alpha plane
};

testsupport::GrpSource DuskBackground();
testsupport::GrpSource NightBackground();
testsupport::GrpSource DawnBackground();
// cell 1 to kFireflyCells; the last leads back into the first.
testsupport::GrpSource FireflyCell(int cell);
testsupport::GrpSource GirlFigure();
testsupport::GrpSource BoyFigure();
// Grey levels of the screen, top row first: the dawn spreads from the sun.
testsupport::Bytes SunriseMaskGrey();

// Every picture above but the mask, in the order the script meets them.
std::vector<DemoPicture> DemoPictures();
// The mask's resource name.
constexpr const char* kRuleMaskName = "demo_rule";

}  // namespace demo
