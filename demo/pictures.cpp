/*
 * Computes the demo's pictures pixel by pixel from formulas, with fixed seeds for whatever looks
 * random, so repeated runs draw the same scene. The backgrounds work out each colour in doubles,
 * layer by layer, and pack it through Opaque, which also does the clamping. The two figures go
 * through Canvas instead: signed distance shapes are laid over one another from back to front, so
 * the order of the Fill calls decides what hides what. FireflyCell adds light to a copy of the
 * dusk background. DemoPictures gathers the results under their resource names, while the rule
 * mask is made separately as plain grey levels.
 */
#include "demo/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace demo {

namespace {

using testsupport::GrpSource;
using testsupport::SolidPicture;

constexpr double kPi = 3.14159265358979323846;
// The dawn's sun, where the rule mask opens from.
constexpr double kSunX = 400, kSunY = 330;

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// Clamps before rounding, so the result fits in eight bits and the shifts in Opaque cannot spill
// into a neighbouring channel. Callers rely on this and pass sums beyond 255.
u32 Channel(double v) { return u32(std::lround(std::clamp(v, 0.0, 255.0))); }
u32 Opaque(double r, double g, double b) { return 0xFF000000u | Channel(r) << 16 | Channel(g) << 8 | Channel(b); }

// The ridge every background shares, so that the three read as one place.
double HillLine(int x) { return 430 + 40 * std::sin(x * 0.012) + 20 * std::sin(x * 0.031 + 1.0); }

// A small fixed generator: the same stars on every build.
struct Scatter {
    u32 seed;
    // The multiplication wraps modulo 2^32, and the top 24 bits divided by 2^24 give a value from
    // 0 up to but not including 1. That is why int(Next() * 800) stays at 799 or less and can
    // index a column unchecked.
    double Next() {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    }
};

// Signed distances, negative inside; shapes are painted with one pixel of
// soft edge, which is what gives the figures their alpha borders.
double Circle(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }
// Exact only for a circle. Elsewhere the smaller radius scales the result, so along the longer
// axis the distance comes out short and the soft edge wider: with radii 9 and 12, a point one
// pixel above the top gives (13/12 - 1) * 9 = 0.75.
double Ellipse(double x, double y, double cx, double cy, double rx, double ry) {
    return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * std::min(rx, ry);
}
// hw and hh are half sizes that already include the rounding. With hw 22 and round 8, a point on
// the middle of the right side has qx = 8, and 8 - 8 gives distance 0.
double Box(double x, double y, double cx, double cy, double hw, double hh, double round) {
    const double qx = std::abs(x - cx) - hw + round, qy = std::abs(y - cy) - hh + round;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - round;
}

// A picture with alpha, painted shape over shape.
class Canvas {
public:
    Canvas(int width, int height) : pic_(SolidPicture(width, height)) {}

    // Paints rgb over every pixel inside the shape, scaled by strength.
    template <class Shape>
    void Fill(u32 rgb, Shape shape, double strength = 1.0) {
        for (int y = 0; y < pic_.height; ++y)
            for (int x = 0; x < pic_.width; ++x) {
                // Samples at the pixel's centre: a distance of 0 covers half, -0.5 or less covers
                // fully and 0.5 or more not at all. Skipping zero cover also keeps Over from
                // dividing by a zero alpha.
                const double cover = Clamp01(0.5 - shape(x + 0.5, y + 0.5)) * strength;
                if (cover > 0) Over(x, y, rgb, cover);
            }
    }
    // Moves the pixels out, so this has to be the last call on a canvas.
    GrpSource Take() { return std::move(pic_); }

private:
    void Over(int x, int y, u32 rgb, double a) {
        u32& p = pic_.pixels[size_t(y) * pic_.width + x];
        // Colours are stored unmultiplied, so each side is weighted by its own alpha and the sum
        // divided by the resulting one. Half cover over a fully transparent pixel gives alpha 0.5
        // and the pure shape colour, which keeps dark fringes off the figures' edges.
        const double da = (p >> 24) / 255.0, oa = a + da * (1 - a);
        auto mix = [&](int shift) {
            const double s = (rgb >> shift) & 0xFF, d = (p >> shift) & 0xFF;
            return (s * a + d * da * (1 - a)) / oa;
        };
        p = Channel(oa * 255) << 24 | Channel(mix(16)) << 16 | Channel(mix(8)) << 8 | Channel(mix(0));
    }

    GrpSource pic_;
};

// Colours are 0xRRGGBB without alpha, and the figures fill them in by position, so reordering the
// fields would silently swap colours.
struct FigureColours {
    u32 hair, skin, eyes, mouth, clothes, trim;
};

constexpr int kFigureWidth = 360, kFigureHeight = 700;
constexpr double kMid = kFigureWidth / 2.0;

// Head and neck of either figure; the front layers' offset shows the picture
// from its row 100, so the face sits near the top of the screen.
void PaintHead(Canvas& c, const FigureColours& k) {
    // The neck spans y 266 to 334: its top lies under the head, which ends at 304, and its foot
    // reaches into the clothes painted later, so no gap opens.
    c.Fill(k.skin, [](double x, double y) { return Box(x, y, kMid, 300, 22, 34, 8); });
    c.Fill(k.skin, [](double x, double y) { return Ellipse(x, y, kMid, 226, 68, 78); });
}

// Call this after the hair, or the fringe could cover the eyes. The highlight is shifted to the
// same side in both eyes, as from a single light.
void PaintEyes(Canvas& c, const FigureColours& k, double rx, double ry) {
    for (double ex : {kMid - 28, kMid + 28}) {
        c.Fill(k.eyes, [=](double x, double y) { return Ellipse(x, y, ex, 240, rx, ry); });
        c.Fill(0xFFFFFF, [=](double x, double y) { return Circle(x, y, ex + 2.5, 235, 2.6); });
    }
}

}  // namespace

GrpSource DuskBackground() {
    GrpSource pic = SolidPicture(kScreenWidth, kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const double t = double(y) / kScreenHeight;
            double r = 40 + 170 * t, g = 30 + 90 * t, b = 110 - 40 * t;
            // Darkens the sky colour rather than replacing it, so the ridge keeps some of the
            // gradient.
            if (y > HillLine(x)) r *= 0.25, g *= 0.3, b *= 0.35;
            const double d = std::hypot(x - 600.0, y - 150.0);
            if (d < 60) {
                // The outer four pixels of the disc fade out: at distance 58, k is 0.5.
                const double k = d > 56 ? (60 - d) / 4 : 1.0;
                r += (250 - r) * k, g += (245 - g) * k, b += (225 - b) * k;
            }
            pic.pixels[size_t(y) * kScreenWidth + x] = Opaque(r, g, b);
        }
    return pic;
}

GrpSource NightBackground() {
    GrpSource pic = SolidPicture(kScreenWidth, kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const double t = double(y) / kScreenHeight;
            double r = 8 + 30 * t, g = 12 + 24 * t, b = 45 + 45 * t;
            if (y > HillLine(x)) r = 10, g = 13, b = 22;
            // A crescent: the moon's disc less a disc beside it.
            const double lit = Clamp01(46 - std::hypot(x - 170.0, y - 120.0));
            const double shade = Clamp01(44 - std::hypot(x - 190.0, y - 108.0));
            // At the moon's centre both discs are 1, so nothing is lit; toward the lower left the
            // second disc ends first and leaves the crescent.
            const double moon = lit * (1 - shade);
            r += (240 - r) * moon, g += (236 - g) * moon, b += (200 - b) * moon;
            pic.pixels[size_t(y) * kScreenWidth + x] = Opaque(r, g, b);
        }
    Scatter s{7};
    for (int i = 0; i < 260; ++i) {
        const int x = int(s.Next() * kScreenWidth), y = int(s.Next() * 400);
        const double light = 120 + 135 * s.Next();
        // All three random values are drawn before this test, so changing it does not move the
        // remaining stars. The radius of 56 exceeds the moon's 46, which also keeps stars off its
        // dark part.
        if (y + 2 >= HillLine(x) || std::hypot(x - 170.0, y - 120.0) < 56) continue;
        pic.pixels[size_t(y) * kScreenWidth + x] = Opaque(light, light, light * 0.9 + 25);
    }
    // Lit windows of a farm on the ridge.
    for (int w = 0; w < 4; ++w) {
        // The ridge changes by at most 1.1 pixels per column, under 9 across a window, so starting
        // 12 below it keeps the whole window on the hill.
        const int x0 = 520 + w * 22, y0 = int(HillLine(x0)) + 12;
        for (int y = y0; y < y0 + 7; ++y)
            for (int x = x0; x < x0 + 9; ++x) pic.pixels[size_t(y) * kScreenWidth + x] = Opaque(250, 200, 110);
    }
    return pic;
}

GrpSource DawnBackground() {
    GrpSource pic = SolidPicture(kScreenWidth, kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            const double t = Clamp01(double(y) / 440);
            double r = 120 + 130 * t, g = 175 + 55 * t, b = 235 - 60 * t;
            const double d = std::hypot(x - kSunX, y - kSunY);
            const double glow = std::exp(-d / 110) * 0.8, disc = Clamp01(52 - d);
            // Taking the larger of glow and disc lets the sun's edge merge into its halo. Blue
            // gets only half the glow, which makes the halo warm.
            r += (255 - r) * std::max(glow, disc), g += (240 - g) * std::max(glow, disc) * 0.9;
            b += (200 - b) * std::max(glow * 0.5, disc);
            const double hill = HillLine(x);
            if (y > hill) {
                const double depth = Clamp01((y - hill) / 150);
                r = 90 - 40 * depth, g = 140 - 50 * depth, b = 80 - 30 * depth;
            }
            pic.pixels[size_t(y) * kScreenWidth + x] = Opaque(r, g, b);
        }
    return pic;
}

GrpSource FireflyCell(int cell) {
    // Drawn once and then copied, so each cell starts from a dusk without fireflies.
    static const GrpSource base = DuskBackground();
    GrpSource pic = base;
    // Cell 1 has phase 0 and cell 20 has 19/20 of a turn; one more step would be a full turn, the
    // same as cell 1.
    const double phase = 2 * kPi * (cell - 1) / kFireflyCells;
    // Each cell restarts from the same seed and draws in the same order, so a firefly keeps its
    // place and path and only the phase moves it.
    Scatter s{31};
    for (int i = 0; i < 16; ++i) {
        const double cx = 40 + s.Next() * 720, cy = 470 + s.Next() * 100;
        const double ax = 20 + s.Next() * 30, ay = 8 + s.Next() * 14, p0 = s.Next() * 2 * kPi;
        // Closed paths and whole numbers of blinks per loop: the last cell runs on into the first.
        const double fx = cx + ax * std::sin(phase + p0), fy = cy + ay * std::sin(2 * phase + p0);
        const double light = 0.55 + 0.45 * std::sin(3 * phase + p0 * 2);
        for (int y = int(fy) - 16; y <= int(fy) + 16; ++y)
            for (int x = int(fx) - 16; x <= int(fx) + 16; ++x) {
                // Paths can leave the screen: a centre at x 40 with a swing of nearly 50 goes past
                // the left edge.
                if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) continue;
                const double d2 = (x - fx) * (x - fx) + (y - fy) * (y - fy);
                const double k = light * (std::exp(-d2 / 12) + 0.45 * std::exp(-d2 / 90));
                u32& p = pic.pixels[size_t(y) * kScreenWidth + x];
                p = Opaque(((p >> 16) & 0xFF) + 230 * k, ((p >> 8) & 0xFF) + 255 * k, (p & 0xFF) + 120 * k);
            }
    }
    return pic;
}

GrpSource GirlFigure() {
    const FigureColours k{0x5A3425, 0xF6D5BE, 0x3A2A48, 0xC0505E, 0xD04A6A, 0xF4F0EA};
    Canvas c(kFigureWidth, kFigureHeight);
    // Long hair behind everything else.
    c.Fill(k.hair, [](double x, double y) {
        // The smaller of two distances joins the shapes; the larger, used below, keeps only what
        // they share.
        return std::min(Ellipse(x, y, kMid, 240, 98, 108), Box(x, y, kMid, 370, 96, 140, 46));
    });
    PaintHead(c, k);
    c.Fill(k.clothes, [](double x, double y) {
        const double spread = 100 + 70 * Clamp01((y - 370) / 330);
        // Shoulders joined to a body that widens from half width 100 to 170, still inside the
        // canvas's 180.
        return std::min(Ellipse(x, y, kMid, 372, 100, 46), std::max(std::abs(x - kMid) - spread, 372 - y));
    });
    c.Fill(k.trim, [](double x, double y) { return Ellipse(x, y, kMid, 336, 46, 20); });
    c.Fill(k.clothes, [](double x, double y) { return Ellipse(x, y, kMid, 348, 14, 10); });
    // The fringe: the top of the head with a wavy lower edge, and locks at the cheeks.
    c.Fill(k.hair, [](double x, double y) {
        // The hair is cut off between y 178 and 198, clear of the eyes, which begin at 228.
        const double edge = 188 + 10 * std::sin((x - kMid) * 0.1);
        return std::max(Ellipse(x, y, kMid, 214, 76, 84), y - edge);
    });
    c.Fill(k.hair, [](double x, double y) {
        return std::min(Box(x, y, kMid - 64, 272, 13, 62, 12), Box(x, y, kMid + 64, 272, 13, 62, 12));
    });
    PaintEyes(c, k, 9, 12);
    for (double bx : {kMid - 42, kMid + 42})
        c.Fill(
            0xF09A9A, [=](double x, double y) { return Ellipse(x, y, bx, 264, 11, 5); }, 0.55);
    c.Fill(k.mouth, [](double x, double y) { return Ellipse(x, y, kMid, 277, 9, 4); });
    return c.Take();
}

GrpSource BoyFigure() {
    const FigureColours k{0x1E2232, 0xEBC3A4, 0x202030, 0x985050, 0x2D3E6E, 0xF2F2F2};
    Canvas c(kFigureWidth, kFigureHeight);
    PaintHead(c, k);
    c.Fill(k.clothes, [](double x, double y) {
        const double spread = 118 + 30 * Clamp01((y - 380) / 320);
        return std::min(Ellipse(x, y, kMid, 380, 118, 52), std::max(std::abs(x - kMid) - spread, 380 - y));
    });
    // The shirt in the jacket's opening and a tie down it.
    c.Fill(k.trim, [](double x, double y) {
        // A wedge widening downward between y 326 and 470. Where the tie starts, at 348, it
        // reaches 10.9 to each side, enough for the tie's 8.
        return std::max({std::abs(x - kMid) - (y - 322) * 0.42, y - 470, 326 - y});
    });
    c.Fill(0x8A2030, [](double x, double y) { return Box(x, y, kMid, 400, 8, 52, 4); });
    c.Fill(k.hair, [](double x, double y) {
        const double edge = 190 + 7 * std::sin((x - kMid) * 0.16);
        return std::min(std::max(Ellipse(x, y, kMid, 208, 75, 74), y - edge),
                        std::min(Ellipse(x, y, kMid - 66, 226, 11, 28), Ellipse(x, y, kMid + 66, 226, 11, 28)));
    });
    for (double ex : {kMid - 28, kMid + 28})
        c.Fill(k.hair, [=](double x, double y) { return Box(x, y, ex, 220, 14, 3, 2); });
    PaintEyes(c, k, 7, 9);
    c.Fill(k.mouth, [](double x, double y) { return Box(x, y, kMid, 278, 11, 2.5, 2); });
    return c.Take();
}

testsupport::Bytes SunriseMaskGrey() {
    testsupport::Bytes grey(size_t(kScreenWidth) * kScreenHeight);
    // The top corners lie farthest from the sun, so d / farthest stays within 1 and the level
    // peaks at 225 + 18 + 12 = 255.
    const double farthest = std::hypot(kSunX, kSunY);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            // The angle jumps from pi to -pi left of the sun; the whole factor 14 in the sine
            // hides that seam.
            const double d = std::hypot(x - kSunX, y - kSunY), angle = std::atan2(y - kSunY, x - kSunX);
            // Rays run ahead of the ring, faintly near the sun.
            const double level = 225 * d / farthest + 18 * std::sin(angle * 14) * Clamp01(d / 150) + 12;
            grey[size_t(y) * kScreenWidth + x] = u8(Channel(level));
        }
    return grey;
}

std::vector<DemoPicture> DemoPictures() {
    std::vector<DemoPicture> all;
    all.push_back({"demo_bg", DuskBackground(), false});
    all.push_back({"demo_girl", GirlFigure(), true});
    all.push_back({"demo_boy", BoyFigure(), true});
    for (int cell = 1; cell <= kFireflyCells; ++cell) {
        char name[16];
        std::snprintf(name, sizeof name, "demo_fly%02d", cell);
        // The name is copied into a std::string, so the buffer can be reused for the next cell.
        all.push_back({name, FireflyCell(cell), false});
    }
    all.push_back({"demo_night", NightBackground(), false});
    all.push_back({"demo_dawn", DawnBackground(), false});
    return all;
}

}  // namespace demo
