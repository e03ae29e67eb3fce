#include "demo/message_window.h"

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

using testsupport::Argb;

constexpr int kBorder = 3;
// The name tab, as NP_DRAW_* gives it.
constexpr int kTabX = 16, kTabY = 8, kTabWidth = 180, kTabHeight = 34;
constexpr int kCell = 24, kCells = 4;

// A night-blue pane, lighter toward the top, with a pale border and a darker
// tab for the speaker's name; translucent so the scene shows through.
testsupport::GrpSource WindowFrame() {
    testsupport::GrpSource pic;
    pic.width = kWindowWidth;
    pic.height = kWindowHeight;
    pic.pixels.resize(size_t(kWindowWidth) * kWindowHeight);
    for (int y = 0; y < kWindowHeight; ++y)
        for (int x = 0; x < kWindowWidth; ++x) {
            const int edge = std::min(std::min(x, y), std::min(kWindowWidth - 1 - x, kWindowHeight - 1 - y));
            const double t = double(y) / kWindowHeight;
            u32 p = Argb(190, int(30 - 12 * t), int(40 - 14 * t), int(80 - 20 * t));
            const bool inTab = x >= kTabX && x < kTabX + kTabWidth && y >= kTabY && y < kTabY + kTabHeight;
            if (inTab) {
                const bool tabEdge =
                    x == kTabX || x == kTabX + kTabWidth - 1 || y == kTabY || y == kTabY + kTabHeight - 1;
                p = tabEdge ? Argb(230, 200, 190, 150) : Argb(215, 12, 16, 40);
            }
            if (edge < kBorder) p = Argb(240, 210, 215, 235);
            pic.pixels[size_t(y) * kWindowWidth + x] = p;
        }
    return pic;
}

// A pale downward triangle in four cells side by side, sinking a little
// further in each.
testsupport::GrpSource ClickWait() {
    testsupport::GrpSource pic = testsupport::SolidPicture(kCell * kCells, kCell);
    for (int cell = 0; cell < kCells; ++cell) {
        const int drop = cell < 2 ? cell * 2 : (kCells - cell) * 2;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < kCell; ++x) {
                const int half = 10 - y * 10 / 12;
                if (std::abs(x - kCell / 2) <= half)
                    pic.pixels[size_t(y + 5 + drop) * pic.width + cell * kCell + x] = Argb(255, 240, 225, 170);
            }
    }
    return pic;
}

}  // namespace

std::vector<WindowPicture> MessageWindowPictures() {
    return {{"sys_window_frame", WindowFrame()}, {"sys_click_wait", ClickWait()}};
}

}  // namespace demo
