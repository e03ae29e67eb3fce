/*
 * Builds synthetic pictures, times frame callbacks and compares the pixels of two frames. TimeAll
 * drives the timing: it calls each callback once to warm up, then goes through rounds of RunOnce
 * and reduces each callback's means with Summary. In a cold run, RunOnce calls FlushCaches before
 * each frame but outside the timed span. Pixels are 32-bit with alpha in the top byte, which the
 * opacity test, the premultiplying and the comparison all rely on.
 */
#include "bench/support/frame_bench.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tests/support/gpu_setup.h"

namespace bench {

host::window::WindowHandle OpenBenchWindow(int width, int height) {
    host::window::WindowDesc d;
    d.className = "bench";
    d.title = "bench";
    d.outerWidth = width;
    d.outerHeight = height;
    return host::window::CreateWindow(d);
}

u32 Padding(const Picture& p) { return IsOpaque(p) ? 0xFFFFFFFFu : 0; }

bool IsOpaque(const Picture& p) {
    for (u32 v : p.pixels)
        if ((v >> 24) != 0xFF) return false;
    return true;
}

// Doubles from 1, so 400 gives 512, 512 stays 512 and 0 gives 1. v must not exceed 0x80000000:
// beyond that p would shift to 0 and the loop would not end.
u32 NextPow2(u32 v) {
    u32 p = 1;
    while (p < v) p <<= 1;
    return p;
}

Picture Character(u32 seed, u32 w, u32 h) {
    Picture p{w, h, testsupport::OpaquePicture(w, h, seed)};
    // The ellipse of a 400 x 600 figure, scaled to the picture.
    const double cx = double(w) * 0.5, cy = double(h) * 320.0 / 600.0;
    const double rx = double(w) * 170.0 / 400.0, ry = double(h) * 280.0 / 600.0;
    for (u32 y = 0; y < p.h; ++y)
        for (u32 x = 0; x < p.w; ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            // Depth inside the rim in units of 6 pixels, measured along x. At w = 400, rx is 170,
            // so alpha is 0 on the rim and reaches 255 six pixels inward.
            double d = (1.0 - std::sqrt(dx * dx + dy * dy)) * rx / 6.0;
            double a = d < 0 ? 0 : (d > 1 ? 1 : d);
            u32& v = p.pixels[size_t(y) * p.w + x];
            v = (v & 0xFFFFFF) | (u32(std::lround(a * 255)) << 24);
        }
    return p;
}

std::vector<u32> Premultiplied(const Picture& p) {
    std::vector<u32> pm(p.pixels.size());
    for (size_t i = 0; i < pm.size(); ++i) {
        u32 v = p.pixels[i], a = v >> 24;
        u32 r = ((v >> 16) & 0xFF) * a / 255, g = ((v >> 8) & 0xFF) * a / 255, b = (v & 0xFF) * a / 255;
        pm[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
    return pm;
}

Figure Summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // v must not be empty. With the 11 values TimeAll passes, index 5 is the true median.
    return Figure{v[v.size() / 2], v.front(), v.back()};
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

void FlushCaches() {
    static std::vector<u8> buffer(kFlushBytes);
    static u8 round = 0;
    ++round;
    for (size_t i = 0; i < buffer.size(); i += 64) buffer[i] = u8(buffer[i] + round);
}

double RunOnce(const std::function<void()>& frame, bool cold) {
    double total = 0;
    const int frames = cold ? kColdFrames : kWarmFrames;
    for (int i = 0; i < frames; ++i) {
        if (cold) FlushCaches();
        const auto a = Clock::now();
        frame();
        total += Ms(a, Clock::now());
    }
    return total / frames;
}

std::vector<Figure> TimeAll(const std::vector<std::function<void()>>& frames, bool cold) {
    for (const auto& f : frames)
        if (f) f();  // warm up
    std::vector<std::vector<double>> times(frames.size());
    for (int i = 0; i < kRuns; ++i)
        for (size_t k = 0; k < frames.size(); ++k)
            if (frames[k]) times[k].push_back(RunOnce(frames[k], cold));
    std::vector<Figure> out;
    for (size_t k = 0; k < frames.size(); ++k) out.push_back(frames[k] ? Summary(times[k]) : Figure{});
    return out;
}

int FrameDifference(const std::vector<u32>& a, const std::vector<u32>& b) {
    // 256 lies above the largest possible channel difference, 255, so it cannot be mistaken for a
    // measured one.
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int sh = 0; sh < 24; sh += 8) {
            const int d = std::abs(int((a[i] >> sh) & 0xFF) - int((b[i] >> sh) & 0xFF));
            if (d > worst) worst = d;
        }
    return worst;
}

void PrintFigure(const char* side, const Figure& f) {
    std::printf(" %s %7.3f ms [%7.3f-%7.3f]", side, f.median, f.low, f.high);
}

void PinToOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpu = sched_getcpu();
    // sched_getcpu gives -1 on failure, and core 0 is taken then.
    CPU_SET(cpu >= 0 ? cpu : 0, &set);
    sched_setaffinity(0, sizeof set, &set);
}

}  // namespace bench
